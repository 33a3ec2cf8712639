#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The dashboard's own charts, painted in one QPainter pass per change of data or size.

// The monthly cost line: points joined by a line, the area under it faded from the top, a dot per
// month and the month's label below.
class LineChartPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY dataChanged)
    Q_PROPERTY(QList<qreal> totals READ totals WRITE setTotals NOTIFY dataChanged)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lookChanged)
    Q_PROPERTY(QColor dotColor READ dotColor WRITE setDotColor NOTIFY lookChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY lookChanged)
    Q_PROPERTY(QFont labelFont READ labelFont WRITE setLabelFont NOTIFY lookChanged)

public:
    // Height kept below the plot for the labels (28) and a margin (12).
    static constexpr qreal kLabelBand = 40;
    static constexpr qreal kSideInset = 12;

    explicit LineChartPainter(QQuickItem* parent = nullptr);

    // The value at the top of the plot: 1.15 times the largest total, or 100 when that is 0.
    static qreal topValue(const QList<qreal>& totals);
    // Where each total stands on a surface of that size: spread from 12 to width - 12 (a single
    // point in the middle), from the plot's bottom (height - 40) up to the top value.
    static QList<QPointF> pointsOf(const QList<qreal>& totals, const QSizeF& size);
    // The widest a month label may be: (width - 24) / n, kept within 1..12.
    static qreal labelWidth(int count, qreal width);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList& labels);
    QList<qreal> totals() const { return m_totals; }
    void setTotals(const QList<qreal>& totals);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);
    QColor dotColor() const { return m_dotColor; }
    void setDotColor(const QColor& color);
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor& color);
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont& font);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void dataChanged();
    void lookChanged();

private:
    QStringList m_labels;
    QList<qreal> m_totals;
    QColor m_lineColor;
    QColor m_dotColor;
    QColor m_labelColor;
    QFont m_labelFont;
};

// The department ring: one arc per value, clockwise from the top, in the palette's colours in turn.
class DonutPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> values READ values WRITE setValues NOTIFY dataChanged)
    // Colours taken in turn by the values (value i takes colour i modulo their count).
    Q_PROPERTY(QVariantList palette READ palette WRITE setPalette NOTIFY dataChanged)

public:
    // Angles in degrees, clockwise, 0 at three o'clock (the top is -90).
    struct Arc
    {
        qreal start = 0;
        qreal sweep = 0;
    };
    // The smallest sweep drawn, so that a tiny share still shows (0.01 radian).
    static constexpr qreal kMinSweepDegrees = 0.01 * 180.0 / 3.14159265358979323846;

    explicit DonutPainter(QQuickItem* parent = nullptr);

    // Nothing when there are no values or their total is not above 0. A sweep is its share of 360,
    // drawn at no less than kMinSweepDegrees and no more than a full turn; each arc starts where the
    // true sweep of the one before ends.
    static QList<Arc> arcsOf(const QList<qreal>& values);
    // The ring's stroke width as a share of its radius.
    static constexpr qreal kStrokeRatio = 0.45;
    // The radius the ring's stroke is centred on, on a surface of that size: the whole stroke stays
    // inside, 8 from the nearer edges.
    static qreal radiusOf(const QSizeF& size);

    QList<qreal> values() const { return m_values; }
    void setValues(const QList<qreal>& values);
    QVariantList palette() const { return m_palette; }
    void setPalette(const QVariantList& palette);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void dataChanged();

private:
    QList<qreal> m_values;
    QVariantList m_palette;
};
