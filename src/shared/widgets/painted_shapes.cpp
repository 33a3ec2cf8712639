#include "painted_shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QColor transparentOf(QColor color)
{
    color.setAlphaF(0);
    return color;
}

} // namespace

namespace {

// A soft gradient looks the same painted small and stretched with smooth filtering, and a small
// texture costs a fraction of painting and uploading one the size of the item (these can cover
// most of a window).
constexpr QSize kSoftTexture(96, 96);

} // namespace

RadialGlow::RadialGlow(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setTextureSize(kSoftTexture);
}

void RadialGlow::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void RadialGlow::paint(QPainter* painter)
{
    const QRectF box = boundingRect();
    if (box.isEmpty())
        return;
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

void DiagonalGradient::setFrom(const QColor& color)
{
    if (color == m_from)
        return;
    m_from = color;
    emit colorsChanged();
    update();
}

void DiagonalGradient::setTo(const QColor& color)
{
    if (color == m_to)
        return;
    m_to = color;
    emit colorsChanged();
    update();
}

void DiagonalGradient::paint(QPainter* painter)
{
    const QRectF box = boundingRect();
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
    painter->fillRect(box, gradient);
}

LogoTile::LogoTile(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void LogoTile::changed()
{
    emit lookChanged();
    update();
}

void LogoTile::setFrom(const QColor& color)
{
    if (color != m_from) {
        m_from = color;
        changed();
    }
}

void LogoTile::setTo(const QColor& color)
{
    if (color != m_to) {
        m_to = color;
        changed();
    }
}

void LogoTile::setShadow(const QColor& color)
{
    if (color != m_shadow) {
        m_shadow = color;
        changed();
    }
}

void LogoTile::setRadius(qreal radius)
{
    if (!qFuzzyCompare(radius, m_radius)) {
        m_radius = radius;
        changed();
    }
}

void LogoTile::setInset(qreal inset)
{
    if (!qFuzzyCompare(inset, m_inset)) {
        m_inset = inset;
        changed();
    }
}

void LogoTile::paint(QPainter* painter)
{
    const QRectF tile = boundingRect().adjusted(m_inset, m_inset, -m_inset, -m_inset);
    if (tile.isEmpty())
        return;
    painter->setPen(Qt::NoPen);
    if (m_shadow.alpha() > 0 && m_inset > 0) {
        // A soft shadow as layers of faint rounded rectangles, each a little larger and lower.
        constexpr int kLayers = 10;
        const qreal spread = m_inset * 0.7;
        QColor layer = m_shadow;
        layer.setAlphaF(m_shadow.alphaF() / kLayers);
        painter->setBrush(layer);
        for (int i = kLayers; i >= 1; --i) {
            const qreal grow = spread * i / kLayers;
            const QRectF r =
                tile.adjusted(-grow * 0.6, -grow * 0.2, grow * 0.6, grow).translated(0, m_inset * 0.25);
            painter->drawRoundedRect(r, m_radius + grow * 0.6, m_radius + grow * 0.6);
        }
    }
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
    painter->setBrush(gradient);
    painter->drawRoundedRect(tile, m_radius, m_radius);
}
