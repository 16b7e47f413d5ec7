#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>

class MAVLinkInspectorController;
class QTimer;
class ZvtMAVLinkMessageField;
QT_BEGIN_NAMESPACE
class QAbstractSeries;
QT_END_NAMESPACE

// One chart of the inspector: the plotted fields, the visible time window and value range, and the refresh of
// the chart view's lines about fifteen times a second while it has fields.
class MAVLinkChartController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MAVLinkInspectorController.h")
    Q_MOC_INCLUDE("ZvtMAVLinkMessageField.h")
    Q_MOC_INCLUDE(<QtCharts/QAbstractSeries>)
    Q_PROPERTY(QVariantList chartFields READ chartFields NOTIFY chartFieldsChanged)
    Q_PROPERTY(QDateTime rangeXMin READ rangeXMin NOTIFY rangeXMinChanged)
    Q_PROPERTY(QDateTime rangeXMax READ rangeXMax NOTIFY rangeXMaxChanged)
    Q_PROPERTY(qreal rangeYMin READ rangeYMin NOTIFY rangeYMinChanged)
    Q_PROPERTY(qreal rangeYMax READ rangeYMax NOTIFY rangeYMaxChanged)
    Q_PROPERTY(int chartIndex READ chartIndex CONSTANT)
    Q_PROPERTY(quint32 rangeXIndex READ rangeXIndex WRITE setRangeXIndex NOTIFY rangeXIndexChanged)
    Q_PROPERTY(quint32 rangeYIndex READ rangeYIndex WRITE setRangeYIndex NOTIFY rangeYIndexChanged)

public:
    MAVLinkChartController(MAVLinkInspectorController *inspector, int index, QObject *parent = nullptr);
    /// Detaches the fields still plotted here.
    ~MAVLinkChartController() override;

    Q_INVOKABLE void addSeries(ZvtMAVLinkMessageField *field, QAbstractSeries *series);
    Q_INVOKABLE void delSeries(ZvtMAVLinkMessageField *field);
    Q_INVOKABLE MAVLinkInspectorController *controller() const;

    QVariantList chartFields() const;
    QDateTime rangeXMin() const { return _rangeXMin; }
    QDateTime rangeXMax() const { return _rangeXMax; }
    qreal rangeYMin() const { return _rangeYMin; }
    qreal rangeYMax() const { return _rangeYMax; }
    int chartIndex() const { return _index; }
    quint32 rangeXIndex() const { return _rangeXIndex; }
    quint32 rangeYIndex() const { return _rangeYIndex; }
    void setRangeXIndex(quint32 index);
    void setRangeYIndex(quint32 index);
    bool refreshing() const;
    int refreshIntervalMs() const;

    /// The window ends now and spans the chosen time scale.
    void updateTimeWindow();
    /// The automatic range: the lowest minimum and the highest maximum of the fields.
    void updateValueRange();

    static constexpr int refreshMs = 66;

signals:
    void chartFieldsChanged();
    void rangeXMinChanged();
    void rangeXMaxChanged();
    void rangeYMinChanged();
    void rangeYMaxChanged();
    void rangeXIndexChanged();
    void rangeYIndexChanged();

private slots:
    void _refreshSeries();

private:
    /// The plotted fields that still exist.
    QList<ZvtMAVLinkMessageField *> _fields() const;

    const int _index;
    QPointer<MAVLinkInspectorController> _inspector;
    QTimer *const _refreshTimer;
    QDateTime _rangeXMin;
    QDateTime _rangeXMax;
    qreal _rangeYMin = 0;
    qreal _rangeYMax = 1.0;
    quint32 _rangeXIndex = 0;
    quint32 _rangeYIndex = 0;
    QList<QPointer<ZvtMAVLinkMessageField>> _chartFields;
};
