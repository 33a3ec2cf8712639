/*
 * Paints the logo tile into the largest square that fits the item, anchored at its top-left
 * corner: a rounded square filled with a diagonal gradient, then the mark centred on it. Every
 * size is laid out on a 72-unit grid and scaled to the real side, so the tile looks the same at
 * any size.
 */
#include "features/update/update_logo_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

UpdateLogoPainter::UpdateLogoPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void UpdateLogoPainter::setMarkColor(const QColor& color)
{
    // The same colour again skips both the repaint and the signal.
    if (color == m_markColor)
        return;
    m_markColor = color;
    update();
    Q_EMIT markColorChanged();
}

void UpdateLogoPainter::paint(QPainter* painter)
{
    // For example, a 144×100 item gives side 100 and scale ≈1.39, so the corner radius is ≈27.8,
    // the mark ≈47.2 and its offset (100−47.2)/2 ≈26.4 on both axes; a zero or negative size
    // paints nothing.
    const qreal side = qMin(width(), height());
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal scale = side / 72.0;
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(0x0F, 0x4C, 0x81));
    gradient.setColorAt(1, QColor(0x1F, 0x6F, 0xEB));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, side, side), 20 * scale, 20 * scale);
    painter->fillPath(tile, gradient);

    const qreal mark = 34 * scale;
    // Saving and restoring the painter keeps the translation from applying to anything painted
    // later.
    painter->save();
    painter->translate((side - mark) / 2, (side - mark) / 2);
    paintMark(painter, mark, m_markColor);
    painter->restore();
}

void UpdateLogoPainter::paintMark(QPainter* painter, qreal side, const QColor& color)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    // All shapes are fractions of the side, so paintMark scales with whatever square it is given.
    painter->drawRect(QRectF(0.125 * side, 0.125 * side, 0.25 * side, 0.75 * side));
    painter->drawRect(QRectF(0.5 * side, 0.375 * side, 0.25 * side, 0.5 * side));
    painter->drawEllipse(QPointF(0.78 * side, 0.25 * side), 0.13 * side, 0.13 * side);
}
