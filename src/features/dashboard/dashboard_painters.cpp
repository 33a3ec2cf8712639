/*
 * Two Qt Quick painted items draw the dashboard's charts with QPainter. Each setter stores a value
 * only when it differs, emits the matching change signal and calls update() so that paint() runs
 * again. LineChartPainter's paint maps the totals to points through pointsOf and topValue, then
 * draws the line, the faded area, the dots and the labels, with each label's slot sized by
 * labelWidth. DonutPainter's paint turns the values into arcs through arcsOf, sizes the ring with
 * radiusOf and strokes each arc in a palette colour. The geometry helpers are static and read only
 * their arguments.
 */
#include "dashboard_painters.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// The colour is taken by value, so the caller's colour keeps its alpha; the given alpha replaces
// whatever alpha the copy had.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

// ---- LineChartPainter --------------------------------------------------------------------------

LineChartPainter::LineChartPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

qreal LineChartPainter::topValue(const QList<qreal>& totals)
{
    // An empty list gives 0, which takes the 100 fallback, as does a list whose largest total is
    // not above 0.
    const qreal largest = totals.isEmpty() ? 0 : *std::max_element(totals.begin(), totals.end());
    // Example: a largest total of 200 puts 230 at the top, so the highest point sits 15% below the
    // top edge.
    return largest > 0 ? largest * 1.15 : 100.0;
}

QList<QPointF> LineChartPainter::pointsOf(const QList<qreal>& totals, const QSizeF& size)
{
    const qreal plotHeight = size.height() - kLabelBand;
    const qreal top = topValue(totals);
    const qsizetype n = totals.size();
    const qreal span = size.width() - 2 * kSideInset;
    QList<QPointF> points;
    for (qsizetype i = 0; i < n; ++i) {
        // Example: 3 totals on a width of 324 give a span of 300 and x = 12, 162 and 312. A single
        // total goes to 162, and the division by n - 1 happens only when n is at least 2.
        const qreal x = n >= 2 ? kSideInset + qreal(i) / qreal(n - 1) * span : kSideInset + span / 2;
        // Example: height 240 gives plotHeight 200; with a top of 230, a total of 115 lands at 200
        // - 0.5 * 200 = 100.
        points.append({x, plotHeight - totals[i] / top * plotHeight});
    }
    return points;
}

qreal LineChartPainter::labelWidth(int count, qreal width)
{
    if (count <= 0)
        return 1;
    // Example: a width of 324 and 6 labels give 300 / 6 = 50, clamped to 12; 60 labels give 5. A
    // count of 0 returns 1 rather than dividing by zero.
    return std::clamp((width - 2 * kSideInset) / count, 1.0, 12.0);
}

void LineChartPainter::setLabels(const QStringList& labels)
{
    // The equality check stops a rebinding to the same list from emitting dataChanged and
    // repainting.
    if (m_labels == labels)
        return;
    m_labels = labels;
    Q_EMIT dataChanged();
    update();
}

void LineChartPainter::setTotals(const QList<qreal>& totals)
{
    if (m_totals == totals)
        return;
    m_totals = totals;
    Q_EMIT dataChanged();
    update();
}

void LineChartPainter::setLineColor(const QColor& color)
{
    if (m_lineColor == color)
        return;
    m_lineColor = color;
    Q_EMIT lookChanged();
    update();
}

void LineChartPainter::setDotColor(const QColor& color)
{
    if (m_dotColor == color)
        return;
    m_dotColor = color;
    Q_EMIT lookChanged();
    update();
}

void LineChartPainter::setLabelColor(const QColor& color)
{
    if (m_labelColor == color)
        return;
    m_labelColor = color;
    Q_EMIT lookChanged();
    update();
}

void LineChartPainter::setLabelFont(const QFont& font)
{
    if (m_labelFont == font)
        return;
    m_labelFont = font;
    Q_EMIT lookChanged();
    update();
}

void LineChartPainter::paint(QPainter* painter)
{
    const QList<QPointF> points = pointsOf(m_totals, size());
    // No totals means nothing is drawn, not even the labels.
    if (points.isEmpty())
        return;
    const qreal plotHeight = height() - kLabelBand;
    painter->setRenderHint(QPainter::Antialiasing);

    QPainterPath line(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    QPen pen(withAlpha(m_lineColor, 0.7), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->strokePath(line, pen);

    // The area copies the stroked line and closes it down to the plot's bottom, so the fill
    // follows the line exactly.
    QPainterPath area = line;
    area.lineTo(points.last().x(), plotHeight);
    area.lineTo(points.first().x(), plotHeight);
    area.closeSubpath();
    // The gradient runs from the item's top to the plot's bottom, not from the line, so the fill's
    // strength depends on height alone.
    QLinearGradient fade(0, 0, 0, plotHeight);
    fade.setColorAt(0, withAlpha(m_lineColor, 0.2));
    fade.setColorAt(1, withAlpha(m_lineColor, 0));
    painter->fillPath(area, fade);
    if (points.size() == 1)   // no area under a single point: its vertical line
        painter->strokePath(area, QPen(withAlpha(m_lineColor, 0.2), 1));

    // The dots are drawn after the line and the fill so that they sit on top of both.
    painter->setBrush(m_dotColor);
    painter->setPen(QPen(m_dotColor, 2));
    for (const QPointF& p : points)
        painter->drawEllipse(p, 4, 4);

    painter->setFont(m_labelFont);
    painter->setPen(m_labelColor);
    const QFontMetricsF metrics(m_labelFont);
    // The cap of 12 keeps labels from running into each other; a label wider than that still
    // shows whole, centred on its point.
    const qreal maxWidth = labelWidth(int(points.size()), width());
    // Labels beyond the number of points are ignored, and points beyond the number of labels get
    // no label.
    for (qsizetype i = 0; i < points.size() && i < m_labels.size(); ++i) {
        const qreal w = std::max(maxWidth, metrics.horizontalAdvance(m_labels[i]));
        // Each label's box starts 6 below the plot's bottom and is one font height tall, inside
        // the label band.
        painter->drawText(QRectF(points[i].x() - w / 2, plotHeight + 6, w, metrics.height()),
                          Qt::AlignHCenter | Qt::AlignTop, m_labels[i]);
    }
}

// ---- DonutPainter ------------------------------------------------------------------------------

DonutPainter::DonutPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QList<DonutPainter::Arc> DonutPainter::arcsOf(const QList<qreal>& values)
{
    qreal total = 0;
    for (qreal v : values)
        total += v;
    QList<Arc> arcs;
    // The !(total > 0) test also rejects a NaN total, not only zero or negative ones.
    if (values.isEmpty() || !(total > 0))
        return arcs;
    qreal start = -90;
    for (qreal v : values) {
        // Example: values 1 and 3 give a total of 4, sweeps of 90 and 270, and arcs (-90, 90) and
        // (0, 270). A value of 0 is drawn at kMinSweepDegrees, yet the next arc still starts where
        // the true sweep of 0 ends.
        const qreal sweep = v / total * 360.0;
        arcs.append({start, std::clamp(sweep, kMinSweepDegrees, 360.0)});
        start += sweep;
    }
    return arcs;
}

qreal DonutPainter::radiusOf(const QSizeF& size)
{
    // The stroke straddles the radius: its outer edge (1 + 0.45 / 2) r stays 8 inside the surface.
    return (std::min(size.width(), size.height()) / 2 - 8) / (1 + kStrokeRatio / 2);
}

void DonutPainter::setValues(const QList<qreal>& values)
{
    if (m_values == values)
        return;
    m_values = values;
    Q_EMIT dataChanged();
    update();
}

void DonutPainter::setPalette(const QVariantList& palette)
{
    if (m_palette == palette)
        return;
    m_palette = palette;
    Q_EMIT dataChanged();
    update();
}

void DonutPainter::paint(QPainter* painter)
{
    const QList<Arc> arcs = arcsOf(m_values);
    const qreal r = radiusOf(size());
    // The radius is not above 0 once the shorter side is 16 or less, and then nothing is drawn.
    if (arcs.isEmpty() || r <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(width() / 2 - r, height() / 2 - r, 2 * r, 2 * r);
    for (qsizetype i = 0; i < arcs.size(); ++i) {
        // An empty palette draws every arc gray; otherwise the colours wrap, so with 3 colours the
        // fourth arc takes the first colour.
        const QColor color = m_palette.isEmpty() ? QColor(Qt::gray) : m_palette[i % m_palette.size()].value<QColor>();
        // A flat cap ends each stroke exactly at its angle, so neighbouring arcs meet without
        // rounded overlap.
        painter->setPen(QPen(color, kStrokeRatio * r, Qt::SolidLine, Qt::FlatCap));
        QPainterPath arc;
        // QPainterPath counts angles counter-clockwise; the arcs run clockwise.
        arc.arcMoveTo(box, -arcs[i].start);
        // The negative sweep turns the arc clockwise. Example: a start of -90 becomes 90 in the
        // path's angles, which is the top.
        arc.arcTo(box, -arcs[i].start, -arcs[i].sweep);
        painter->drawPath(arc);
    }
}
