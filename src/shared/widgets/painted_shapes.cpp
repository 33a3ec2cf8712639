/*
 * Paints three decorative items with QPainter: a radial glow, a diagonal gradient fill and a
 * rounded logo tile with an optional layered shadow. Every setter goes through assign(), which
 * skips unchanged values, emits the item's notify signal and schedules a repaint. The glow and the
 * gradient paint into a fixed 96×96 texture that is stretched over the item.
 */
#include "painted_shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <type_traits>

namespace {

// A soft gradient looks the same painted small and stretched with smooth filtering, and a small
// texture costs a fraction of painting and uploading one the size of the item (these can cover
// most of a window).
constexpr QSize kSoftTexture(96, 96);

QColor transparentOf(QColor color)
{
    // Keeps the hue and zeroes only the alpha, so the glow fades to a transparent version of its
    // own colour rather than towards transparent black.
    color.setAlphaF(0);
    return color;
}

QLinearGradient diagonal(const QRectF& box, const QColor& from, const QColor& to)
{
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// Stores a new value; when it differs, tells QML through `notify` and repaints the item.
template<typename Item, typename Value>
void assign(Item* item, Value& member, const Value& value, void (Item::*notify)())
{
    // Floating values compare fuzzily, so a radius or inset nudged by rounding does not trigger a
    // repaint.
    if constexpr (std::is_floating_point_v<Value>) {
        if (qFuzzyCompare(member, value))
            return;
    } else if (member == value) {
        return;
    }
    member = value;
    Q_EMIT(item->*notify)();
    item->update();
}

} // namespace

RadialGlow::RadialGlow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setTextureSize(kSoftTexture);
}

void RadialGlow::setColor(const QColor& color) { assign(this, m_color, color, &RadialGlow::colorChanged); }

void RadialGlow::paint(QPainter* painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty())
        return;
    // The fade radius is half the shorter side: on a 200×100 item the colour is gone 50 units from
    // the centre, and the rest of the ellipse is painted with the transparent end colour.
    QRadialGradient gradient(box.center(), std::min(box.width(), box.height()) / 2);
    gradient.setColorAt(0, m_color);
    gradient.setColorAt(1, transparentOf(m_color));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(box);
}

DiagonalGradient::DiagonalGradient(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setTextureSize(kSoftTexture);
}

void DiagonalGradient::setFrom(const QColor& color) { assign(this, m_from, color, &DiagonalGradient::colorsChanged); }

void DiagonalGradient::setTo(const QColor& color) { assign(this, m_to, color, &DiagonalGradient::colorsChanged); }

void DiagonalGradient::paint(QPainter* painter)
{
    const QRectF box = boundingRect();
    painter->fillRect(box, diagonal(box, m_from, m_to));
}

LogoTile::LogoTile(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LogoTile::setFrom(const QColor& color) { assign(this, m_from, color, &LogoTile::lookChanged); }

void LogoTile::setTo(const QColor& color) { assign(this, m_to, color, &LogoTile::lookChanged); }

void LogoTile::setShadow(const QColor& color) { assign(this, m_shadow, color, &LogoTile::lookChanged); }

void LogoTile::setRadius(qreal radius) { assign(this, m_radius, radius, &LogoTile::lookChanged); }

void LogoTile::setInset(qreal inset) { assign(this, m_inset, inset, &LogoTile::lookChanged); }

void LogoTile::paint(QPainter* painter)
{
    const QRectF tile = boundingRect().adjusted(m_inset, m_inset, -m_inset, -m_inset);
    if (tile.isEmpty())
        return;
    painter->setPen(Qt::NoPen);
    if (m_shadow.alpha() > 0 && m_inset > 0) {
        // A soft shadow as layers of faint rounded rectangles, each a little larger and lower.
        constexpr int kLayers = 10;
        // With inset 10, spread is 7; the outermost layer grows by 7, widening 4.2 on each side,
        // rising 1.4 and reaching 7 lower, all shifted down 2.5, with corners of radius plus 4.2.
        const qreal spread = m_inset * 0.7;
        QColor layer = m_shadow;
        // Each layer carries a tenth of the shadow's alpha, so near the tile, where all ten
        // overlap, they stack to a darker shade just under the full alpha.
        layer.setAlphaF(m_shadow.alphaF() / kLayers);
        painter->setBrush(layer);
        for (int i = kLayers; i >= 1; --i) {
            const qreal grow = spread * i / kLayers;
            const QRectF r =
                tile.adjusted(-grow * 0.6, -grow * 0.2, grow * 0.6, grow).translated(0, m_inset * 0.25);
            painter->drawRoundedRect(r, m_radius + grow * 0.6, m_radius + grow * 0.6);
        }
    }
    painter->setBrush(diagonal(tile, m_from, m_to));
    painter->drawRoundedRect(tile, m_radius, m_radius);
}
