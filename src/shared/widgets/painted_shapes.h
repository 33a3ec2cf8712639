#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Soft decorative shapes painted once into a texture (a QML Canvas runs script and repaints on the
// UI thread; these cost a single QPainter pass per size change).

// A round glow: `color` at the centre fading to transparent at the edge of the item's ellipse.
class RadialGlow : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit RadialGlow(QQuickItem* parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

signals:
    void colorChanged();

private:
    QColor m_color;
};

// A fill running from `from` at the top-left corner to `to` at the bottom-right corner.
class DiagonalGradient : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY colorsChanged)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY colorsChanged)

public:
    explicit DiagonalGradient(QQuickItem* parent = nullptr);
    QColor from() const { return m_from; }
    QColor to() const { return m_to; }
    void setFrom(const QColor& color);
    void setTo(const QColor& color);
    void paint(QPainter* painter) override;

signals:
    void colorsChanged();

private:
    QColor m_from;
    QColor m_to;
};

// The logo's rounded tile: a diagonal gradient from `from` to `to` with corner radius `radius`,
// and, when `shadow` has any alpha, a soft shadow below it drawn inside the item's margins
// (`inset` on every side is left for it).
class LogoTile : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY lookChanged)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY lookChanged)
    Q_PROPERTY(QColor shadow READ shadow WRITE setShadow NOTIFY lookChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY lookChanged)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY lookChanged)

public:
    explicit LogoTile(QQuickItem* parent = nullptr);
    QColor from() const { return m_from; }
    QColor to() const { return m_to; }
    QColor shadow() const { return m_shadow; }
    qreal radius() const { return m_radius; }
    qreal inset() const { return m_inset; }
    void setFrom(const QColor& color);
    void setTo(const QColor& color);
    void setShadow(const QColor& color);
    void setRadius(qreal radius);
    void setInset(qreal inset);
    void paint(QPainter* painter) override;

signals:
    void lookChanged();

private:
    QColor m_from;
    QColor m_to;
    QColor m_shadow{Qt::transparent};
    qreal m_radius = 0;
    qreal m_inset = 0;
};
