#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tarnvale::app {

// Three quarters of a circle, stroked with round caps and antialiased: the
// arc a spinner turns. Painted once for each size, colour and stroke; the
// turning is the item's rotation, which costs no painting.
class SpinnerArc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal stroke READ stroke WRITE setStroke NOTIFY strokeChanged)

public:
    explicit SpinnerArc(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal stroke() const { return m_stroke; }
    void setStroke(qreal stroke);

    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void strokeChanged();

private:
    QColor m_color = Qt::black;
    qreal m_stroke = 2;
};

} // namespace tarnvale::app
