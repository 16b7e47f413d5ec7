#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

class LinkInterface;
class MAVLinkChartController;
class QmlObjectListModel;
class QTimer;
class Vehicle;
class ZvtMAVLinkSystem;

// The MAVLink inspector page's controller: every message the station parses, grouped by system and by kind, with
// arrival rates measured once a second, the rate chooser for the selected message, and the inspector's charts.
class MAVLinkInspectorController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("MAVLinkChartController.h")
    Q_MOC_INCLUDE("ZvtMAVLinkSystem.h")
    Q_MOC_INCLUDE("LinkInterface.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QmlObjectListModel *systems READ systems NOTIFY systemsChanged)
    Q_PROPERTY(QmlObjectListModel *charts READ charts NOTIFY chartsChanged)
    Q_PROPERTY(ZvtMAVLinkSystem *activeSystem READ activeSystem NOTIFY activeSystemChanged)
    Q_PROPERTY(QStringList timeScales READ timeScales NOTIFY timeScalesChanged)
    Q_PROPERTY(QStringList rangeList READ rangeList NOTIFY rangeListChanged)
    Q_PROPERTY(QStringList systemNames READ systemNames NOTIFY systemsChanged)

public:
    explicit MAVLinkInspectorController(QObject *parent = nullptr);
    ~MAVLinkInspectorController() override;

    Q_INVOKABLE MAVLinkChartController *createChart();
    Q_INVOKABLE void deleteChart(MAVLinkChartController *chart);
    Q_INVOKABLE void setActiveSystem(int systemId);
    /// Asks the active system's vehicle to send the selected message at rate Hz (0 its default, -1 off).
    Q_INVOKABLE void setMessageInterval(int32_t rate);

    QmlObjectListModel *systems() const { return _systems; }
    QmlObjectListModel *charts() const { return _charts; }
    ZvtMAVLinkSystem *activeSystem() const;
    QStringList timeScales() const;
    QStringList rangeList() const;
    QStringList systemNames() const { return _systemNames; }
    ZvtMAVLinkSystem *findSystem(int systemId) const;

    /// The chart time windows ("5 Sec" ... "60 Sec") and value ranges ("Auto", "10,000" ... "0.0001").
    static int timeScaleCount();
    static int timeScaleMs(int index);
    static int rangeCount();
    static double rangeHalf(int index);

signals:
    void systemsChanged();
    void chartsChanged();
    void activeSystemChanged();
    void timeScalesChanged();
    void rangeListChanged();

public slots:
    void _receiveMessage(LinkInterface *link, const mavlink_message_t &message);
    void _refreshFrequency();
    void _setActiveVehicle(Vehicle *vehicle);
    void _vehicleAdded(Vehicle *vehicle);
    void _vehicleRemoved(const Vehicle *vehicle);

private:
    ZvtMAVLinkSystem *_addSystem(uint8_t systemId);

    QmlObjectListModel *const _systems;
    QmlObjectListModel *const _charts;
    QPointer<ZvtMAVLinkSystem> _activeSystem;
    QStringList _systemNames;
    QTimer *const _refreshTimer;
};
