#include "DroneCANMonitor.h"

#include "DroneCANManager.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

ZVT_LOGGING_CATEGORY(DroneCANMonitorLog, "gcs.plugins.dronecan.dronecanmonitor")

DroneCANMonitor::DroneCANMonitor(Vehicle *vehicle, const QStringList &targetNames, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _targetNames(targetNames)
{
    _scanTimer.setInterval(ZvtTimerScale::ms(scanIntervalMs));
    (void)connect(&_scanTimer, &QTimer::timeout, this, &DroneCANMonitor::_onTimerout);
    if (!vehicle) {
        return;
    }
    if (ParameterManager *parameters = vehicle->parameterManager()) {
        (void)connect(parameters, &ParameterManager::parametersReadyChanged, this,
                      &DroneCANMonitor::_onVehicleParametersReadyChanged);
    }
    if (RemoteIDManager *remoteID = vehicle->remoteIDManager()) {
        (void)connect(remoteID, &RemoteIDManager::commsGoodChanged, this, &DroneCANMonitor::_onRIDCommunicateChanged);
    }
}

bool DroneCANMonitor::isParameterReady() const
{
    return _manager && _manager->parameterReady();
}

QList<int> DroneCANMonitor::busesToScan() const
{
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!parameters) {
        return {};
    }
    for (const QString &name : _requiredParameters) {
        if (parameters->parameterExists(-1, name)) {
            const QVariant value = parameters->getParameter(-1, name)->rawValue();
            if (!value.isValid() || value.toInt() != 1) {
                return {};
            }
        }
    }
    QList<int> buses;
    for (int bus = 1; bus <= 3; ++bus) {
        const QString name = QStringLiteral("CAN_P%1_DRIVER").arg(bus);
        if (parameters->parameterExists(-1, name) && parameters->getParameter(-1, name)->rawValue().toInt() > 0) {
            buses.append(bus);
        }
    }
    return buses;
}

void DroneCANMonitor::startScan()
{
    qCDebug(DroneCANMonitorLog) << "startScan";
    if (!_vehicle || !_vehicle->parameterManager() || !_vehicle->parameterManager()->parametersReady()) {
        return;
    }
    _buses = busesToScan();
    if (_buses.isEmpty()) {
        return;
    }
    if (_manager) {
        _manager->start(false);
        delete _manager;
    }
    _manager = new DroneCANManager(_vehicle, this);
    (void)connect(_manager, &DroneCANManager::nodeInfoAdded, this, &DroneCANMonitor::_onNodeInfoAdded);
    (void)connect(_manager, &DroneCANManager::parameterReadyChanged, this,
                  &DroneCANMonitor::_onDroneCANParameterReadyChanged);
    (void)connect(_manager, &DroneCANManager::parameterReadyChanged, this, &DroneCANMonitor::parametersReadyChanged);
    _scanIndex = 0;
    _manager->setBusNumber(_buses.first());
    _manager->start(true);
    _scanTimer.start();
    _setScanning(true);
}

void DroneCANMonitor::refreshParameters()
{
    if (_manager) {
        _manager->start(true);
        _manager->requestAllParameters();
    }
}

void DroneCANMonitor::_onTimerout()
{
    if (!_manager) {
        return;
    }
    _scanIndex += 1;
    if (_scanIndex < _buses.size()) {
        _manager->setBusNumber(_buses.at(_scanIndex));
        return;
    }
    _scanTimer.stop();
    _manager->start(false);
    qCWarning(DroneCANMonitorLog) << "没找到目标模块" << _targetNames;
    _foundNames.clear();
    _setFound(false);
    _setScanning(false);
}

void DroneCANMonitor::_onNodeInfoAdded(int nodeId, QString name)
{
    qCDebug(DroneCANMonitorLog) << "找到模块 name:" << name << "nodeId:" << nodeId;
    if (!_manager || !_targetNames.contains(name, Qt::CaseSensitive)) {
        return;
    }
    qCDebug(DroneCANMonitorLog) << "已找到找到目标模块 name" << name << "nodeId:" << nodeId;
    _manager->setCurrentNodeInfoIndex(_manager->nodeInfoIndex(nodeId));
    _manager->requestAllParameters();
    _scanTimer.stop();
    qCDebug(DroneCANMonitorLog) << "请求参数中。。。";
    if (!_foundNames.contains(name)) {
        _foundNames.append(name);
    }
    _setFound(true);
    _setScanning(false);
}

void DroneCANMonitor::_onDroneCANParameterReadyChanged()
{
    if (_manager && _manager->parameterReady()) {
        _manager->start(false);
        qCDebug(DroneCANMonitorLog) << "完成下载参数 count:" << _manager->parameters()->count();
    }
}

void DroneCANMonitor::_onVehicleParametersReadyChanged(bool parametersReady)
{
    if (parametersReady) {
        startScan();
    }
}

void DroneCANMonitor::_onRIDCommunicateChanged()
{
    RemoteIDManager *remoteID = _vehicle ? _vehicle->remoteIDManager() : nullptr;
    if (!remoteID) {
        return;
    }
    if (!remoteID->commsGood()) {
        _foundNames.clear();
        _setFound(false);
    } else if (!_found) {
        startScan();
    }
}

void DroneCANMonitor::_setFound(bool found)
{
    if (found != _found) {
        _found = found;
        emit isFindedTargetDeviceChanged();
    }
}

void DroneCANMonitor::_setScanning(bool scanning)
{
    if (scanning != _scanning) {
        _scanning = scanning;
        emit scanningChanged();
    }
}
