#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

// The line of a map polyline, or the border of a polygon or circle: width in pixels and colour.
class ZvtQuickMapLineProperties : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ZvtQuickMapLineProperties(QObject *parent = nullptr);

    double width() const { return _width; }
    void setWidth(double width);
    QColor color() const { return _color; }
    void setColor(const QColor &color);

signals:
    void widthChanged();
    void colorChanged();

private:
    double _width = 1.0;
    QColor _color = Qt::black;
};
