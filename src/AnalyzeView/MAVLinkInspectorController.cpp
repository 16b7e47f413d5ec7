/*
 * Each received message is routed by system id to a system entry, and within it by message id and
 * component id to a message entry; what is missing is created on the way. Systems come from two
 * sources, the messages themselves and the vehicle manager's added vehicles, and both go through
 * _addSystem, which keeps _systems and _systemNames in step. The active system follows the active
 * vehicle or an explicit choice, and rate requests apply to its selected message. Charts are kept
 * in a list of their own and live until deleteChart or the destructor.
 */
#include "MAVLinkInspectorController.h"

#include "MAVLinkChartController.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLinkMessage.h"
#include "ZvtMAVLinkSystem.h"
#include "ZvtTimerScale.h"

#include <QtCore/QTimer>
#include <QtQml/QQmlEngine>

#include <iterator>

ZVT_LOGGING_CATEGORY(MAVLinkInspectorControllerLog, "zvt.analyzeview.mavlinkinspectorcontroller")

namespace {

struct TimeScaleEntry
{
    const char *label;
    int windowMs;
};
// The labels are only marked for translation here; timeScales() translates them when it is called.
// Labels and windows share an index, so the page can pass a position in the list to timeScaleMs.
constexpr TimeScaleEntry kTimeScales[] = {
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "5 Sec"), 5000},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "10 Sec"), 10000},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "30 Sec"), 30000},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "60 Sec"), 60000},
};

struct RangeEntry
{
    const char *label;
    double half;
};
// Auto has the value 0, which is also what rangeHalf returns for an index outside the table. An
// index of 2 gives 1000.
constexpr RangeEntry kRanges[] = {
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "Auto"), 0},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "10,000"), 10000},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "1,000"), 1000},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "100"), 100},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "10"), 10},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "1"), 1},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "0.1"), 0.1},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "0.01"), 0.01},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "0.001"), 0.001},
    {QT_TRANSLATE_NOOP("MAVLinkInspectorController", "0.0001"), 0.0001},
};

constexpr int kRefreshMs = 1000;

} // namespace

MAVLinkInspectorController::MAVLinkInspectorController(QObject *parent)
    : QObject(parent)
    , _systems(new QmlObjectListModel(this))
    , _charts(new QmlObjectListModel(this))
    , _refreshTimer(new QTimer(this))
{
    emit timeScalesChanged();
    emit rangeListChanged();
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    connect(vehicles, &MultiVehicleManager::vehicleAdded, this, &MAVLinkInspectorController::_vehicleAdded);
    connect(vehicles, &MultiVehicleManager::vehicleRemoved, this, &MAVLinkInspectorController::_vehicleRemoved);
    connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &MAVLinkInspectorController::_setActiveVehicle);
    connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, this,
            &MAVLinkInspectorController::_receiveMessage);
    connect(_refreshTimer, &QTimer::timeout, this, &MAVLinkInspectorController::_refreshFrequency);
    _refreshTimer->start(int(ZvtTimerScale::ms(kRefreshMs)));
}

MAVLinkInspectorController::~MAVLinkInspectorController()
{
    // createChart keeps the charts out of the QML engine's ownership, so they have to be deleted
    // here.
    for (QObject *chart : _charts->objectList()) {
        chart->deleteLater();
    }
    _charts->clear();
    _systems->clearAndDeleteContents();
}

ZvtMAVLinkSystem *MAVLinkInspectorController::activeSystem() const
{
    return _activeSystem.data();
}

int MAVLinkInspectorController::timeScaleCount()
{
    return int(std::size(kTimeScales));
}

int MAVLinkInspectorController::timeScaleMs(int index)
{
    // An index outside the table, such as the -1 of an empty selection, gives 0 instead of reading
    // past the array.
    return index >= 0 && index < timeScaleCount() ? kTimeScales[index].windowMs : 0;
}

int MAVLinkInspectorController::rangeCount()
{
    return int(std::size(kRanges));
}

double MAVLinkInspectorController::rangeHalf(int index)
{
    return index >= 0 && index < rangeCount() ? kRanges[index].half : 0;
}

QStringList MAVLinkInspectorController::timeScales() const
{
    QStringList labels;
    for (const TimeScaleEntry &entry : kTimeScales) {
        labels.append(tr(entry.label));
    }
    return labels;
}

QStringList MAVLinkInspectorController::rangeList() const
{
    QStringList labels;
    for (const RangeEntry &entry : kRanges) {
        labels.append(tr(entry.label));
    }
    return labels;
}

ZvtMAVLinkSystem *MAVLinkInspectorController::findSystem(int systemId) const
{
    for (QObject *object : _systems->objectList()) {
        // The cast is unchecked and holds because _addSystem is the one place that appends to this
        // list.
        auto *system = static_cast<ZvtMAVLinkSystem *>(object);
        if (system->id() == systemId) {
            return system;
        }
    }
    return nullptr;
}

// Does not emit systemsChanged; the callers do so once the entry is in place. The caller must
// first have looked for the id, or the system would be listed twice.
ZvtMAVLinkSystem *MAVLinkInspectorController::_addSystem(uint8_t systemId)
{
    auto *system = new ZvtMAVLinkSystem(systemId, this);
    _systems->append(system);
    _systemNames.append(tr("Vehicle %1").arg(systemId));
    return system;
}

void MAVLinkInspectorController::_receiveMessage(LinkInterface * /*link*/, const mavlink_message_t &message)
{
    ZvtMAVLinkSystem *system = findSystem(message.sysid);
    if (system) {
        // A kind is a message id from one component, so the same message sent by two components
        // gets two entries with separate rates.
        if (ZvtMAVLinkMessage *known = system->findMessage(message.msgid, message.compid)) {
            known->newMessage(message);
            return;
        }
    } else {
        system = _addSystem(message.sysid);
        emit systemsChanged();
        // The first system heard is shown if none is active yet; a later one does not take the
        // page over.
        if (!_activeSystem) {
            _activeSystem = system;
            emit activeSystemChanged();
        }
    }
    system->append(new ZvtMAVLinkMessage(message, system));
}

void MAVLinkInspectorController::_refreshFrequency()
{
    // Runs over all systems and not just the active one, so the rates are current when the page
    // switches.
    for (QObject *systemObject : _systems->objectList()) {
        const QmlObjectListModel *messages = static_cast<ZvtMAVLinkSystem *>(systemObject)->messages();
        for (QObject *messageObject : messages->objectList()) {
            static_cast<ZvtMAVLinkMessage *>(messageObject)->updateFreq();
        }
    }
}

void MAVLinkInspectorController::_vehicleAdded(Vehicle *vehicle)
{
    ZvtMAVLinkSystem *system = findSystem(vehicle->id());
    if (system) {
        // Messages gathered before the vehicle was added are dropped, and its list starts empty.
        system->clearMessages();
    } else {
        system = _addSystem(uint8_t(vehicle->id()));
    }
    // Also a system listed from messages before its vehicle came follows the rates the vehicle reports.
    connect(vehicle, &Vehicle::mavlinkMsgIntervalsChanged, system, &ZvtMAVLinkSystem::setMessageRate,
            Qt::UniqueConnection);
    emit systemsChanged();
}

void MAVLinkInspectorController::_vehicleRemoved(const Vehicle *vehicle)
{
    ZvtMAVLinkSystem *system = findSystem(vehicle->id());
    if (!system) {
        return;
    }
    // The system leaves the list before it is deleted, so the views let go of it first.
    // deleteLater keeps the object valid for the comparison with _activeSystem below.
    _systems->removeAt(_systems->indexOf(system));
    system->deleteLater();
    // The text has to match the one built in _addSystem, as the name is found by comparing
    // strings.
    _systemNames.removeOne(tr("Vehicle %1").arg(vehicle->id()));
    emit systemsChanged();
    // The page never shows a system that is gone.
    if (_activeSystem == system) {
        _activeSystem = nullptr;
        emit activeSystemChanged();
    }
}

void MAVLinkInspectorController::_setActiveVehicle(Vehicle *vehicle)
{
    // A vehicle without a listed system, like no vehicle at all, leaves the page without an active
    // system.
    _activeSystem = vehicle ? findSystem(vehicle->id()) : nullptr;
    emit activeSystemChanged();
}

void MAVLinkInspectorController::setActiveSystem(int systemId)
{
    ZvtMAVLinkSystem *system = findSystem(systemId);
    if (system != _activeSystem) {
        _activeSystem = system;
        emit activeSystemChanged();
    }
}

void MAVLinkInspectorController::setMessageInterval(int32_t rate)
{
    // In MAVLink, id 0 addresses all systems, and component 0 all components, so neither names one
    // sender whose rate could be set.
    if (!_activeSystem || _activeSystem->id() == 0) {
        return;
    }
    Vehicle *vehicle = MultiVehicleManager::instance()->getVehicleById(_activeSystem->id());
    ZvtMAVLinkMessage *message = _activeSystem->selectedMessage();
    if (!vehicle || !message || message->compId() == 0) {
        return;
    }
    vehicle->requestMessageRate(uint8_t(message->compId()), uint16_t(message->id()), rate);
}

MAVLinkChartController *MAVLinkInspectorController::createChart()
{
    // The number of charts before this one is passed on: 0 for the first chart, 1 for the second.
    auto *chart = new MAVLinkChartController(this, _charts->count());
    // An object without a parent that an invokable method returns to QML would otherwise belong to
    // the engine, which could collect it while _charts still holds it.
    QQmlEngine::setObjectOwnership(chart, QQmlEngine::CppOwnership);
    _charts->append(chart);
    emit chartsChanged();
    return chart;
}

void MAVLinkInspectorController::deleteChart(MAVLinkChartController *chart)
{
    if (!chart) {
        return;
    }
    // A chart that is not in the list is left untouched, so only charts made by this controller
    // are deleted.
    const int index = _charts->indexOf(chart);
    if (index >= 0) {
        (void)_charts->removeAt(index);
        delete chart;
        emit chartsChanged();
    }
}
