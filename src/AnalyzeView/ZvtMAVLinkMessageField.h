#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QString>

class MAVLinkChartController;
class ZvtMAVLinkMessage;
QT_BEGIN_NAMESPACE
class QAbstractSeries;
QT_END_NAMESPACE

// One field of an inspected message: its last display text and, while it is plotted, its history of values for
// the chart's line.
class ZvtMAVLinkMessageField : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("ZvtMAVLinkMessage.h")
    Q_MOC_INCLUDE(<QtCharts/QAbstractSeries>)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool selectable READ selectable NOTIFY selectableChanged)
    Q_PROPERTY(int chartIndex READ chartIndex NOTIFY seriesChanged)
    Q_PROPERTY(const QAbstractSeries *series READ series NOTIFY seriesChanged)

public:
    ZvtMAVLinkMessageField(const QString &name, const QString &type, ZvtMAVLinkMessage *parent);
    ~ZvtMAVLinkMessageField() override;

    QString name() const { return _name; }
    QString label() const;
    QString type() const { return _type; }
    QString value() const { return _value; }
    bool selectable() const { return _selectable; }
    int chartIndex() const;
    const QAbstractSeries *series() const;
    ZvtMAVLinkMessage *message() const { return _message; }
    MAVLinkChartController *chart() const;
    const QList<QPointF> &history() const { return _history; }
    double minimum() const { return _minimum; }
    double maximum() const { return _maximum; }

    void setSelectable(bool selectable);
    /// Plots the field in chart on series; nothing when it has a series already.
    void attachSeries(MAVLinkChartController *chart, QAbstractSeries *series);
    /// Ends the plot: history emptied, the series handed no points.
    void detachSeries();
    /// A decoded value: the text shown and, while plotted, the number recorded at the current time.
    void recordValue(const QString &text, double number);
    /// Hands the series the history, oldest point first.
    void refreshSeries();

    static constexpr int maxHistory = 3000;

signals:
    void valueChanged();
    void selectableChanged();
    void seriesChanged();

private:
    void _updateMinMax();

    const QString _name;
    const QString _type;
    ZvtMAVLinkMessage *const _message;
    QString _value;
    bool _selectable = true;

    QPointer<MAVLinkChartController> _chart;
    QPointer<QAbstractSeries> _series;
    QList<QPointF> _history;
    int _dataIndex = 0;
    double _minimum = 0;
    double _maximum = 0;
};
