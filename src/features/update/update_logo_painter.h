#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The logo tile of the update page: a rounded square with a diagonal brand gradient holding the
// white mark (two bars and a disc), the mark at 34/72 of the tile.
class UpdateLogoPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor markColor READ markColor WRITE setMarkColor NOTIFY markColorChanged)

public:
    explicit UpdateLogoPainter(QQuickItem* parent = nullptr);

    QColor markColor() const { return m_markColor; }
    void setMarkColor(const QColor& color);

    void paint(QPainter* painter) override;

    // The mark alone in a square of the given side, at the origin.
    static void paintMark(QPainter* painter, qreal side, const QColor& color);

Q_SIGNALS:
    void markColorChanged();

private:
    QColor m_markColor = Qt::white;
};
