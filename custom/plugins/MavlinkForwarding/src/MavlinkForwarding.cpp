#include "MavlinkForwarding.h"
#include "MrvPluginHooks.h"
#include "QmlComponentInfo.h"

#include "LinkInterface.h"
#include "MAVLinkMessageInfo.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"

#include <algorithm>
#include <cstring>

ZVT_LOGGING_CATEGORY(MavlinkForwardingLog, "MavlinkForwardingLog")

MavlinkForwarding::MavlinkForwarding(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::addSettingsPage(this, MrvPluginHooks::ForwardingPage, [](QObject *parent) {
        return new QmlComponentInfo(tr("Forwarding to Vehicle"), QUrl(QStringLiteral("qrc:/Plugins/MavlinkForwarding/qml/MavlinkForwardingSettings.qml")), QUrl(), parent);
    });
    uint16_t count = 0;
    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);
    _messageInfoTable.assign(table, table + count);
    std::sort(_messageInfoTable.begin(), _messageInfoTable.end(),
              [](const mavlink_message_info_t &a, const mavlink_message_info_t &b) {
                  return std::strcmp(a.name, b.name) < 0;
              });
    _messageNameList.clear();
    for (const mavlink_message_info_t &info : _messageInfoTable) {
        const QString name = QString::fromLatin1(info.name);
        _messageNameList.append(name);
        _messageIdByName.insert(name, int(info.msgid));
    }
    (void)connect(this, &MavlinkForwarding::transmittedChanged, this, &MavlinkForwarding::onTransmittedChanged);
    logEnabledState(MavlinkForwardingLog(), pluginName());
}

MavlinkForwarding::~MavlinkForwarding()
{
    cleanup();
}

QString MavlinkForwarding::displayName() const
{
    return QStringLiteral("Mavlink转发服务");
}

QString MavlinkForwarding::description() const
{
    return QStringLiteral("这是一个Mavlink消息转发服务插件");
}

bool MavlinkForwarding::initialize()
{
    if (!enabled()) {
        qCDebug(MavlinkForwardingLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    MultiVehicleManager *vehicleManager = MultiVehicleManager::instance();
    if (!vehicleManager) {
        qCWarning(MavlinkForwardingLog) << "Failed to get MultiVehicleManager instance";
        return false;
    }
    SettingsManager *settingsManager = SettingsManager::instance();
    if (!settingsManager) {
        qCWarning(MavlinkForwardingLog) << "Failed to get SettingsManager instance";
        return false;
    }
    MAVLinkProtocol *protocol = MAVLinkProtocol::instance();
    if (!protocol) {
        qCWarning(MavlinkForwardingLog) << "Failed to get MAVLinkProtocol instance";
        return false;
    }
    _vehicleManager = vehicleManager;
    _settingsManager = settingsManager;
    _protocol = protocol;
    (void)connect(vehicleManager, &MultiVehicleManager::vehicleRemoved, this, &MavlinkForwarding::onVehicleRemoved,
                  Qt::UniqueConnection);
    if (_transmitted) {
        _connectProtocol();
    }
    qCDebug(MavlinkForwardingLog) << "MavlinkForwarding plugin initialized successfully";
    return true;
}

void MavlinkForwarding::cleanup()
{
    _disconnectProtocol();
    _protocol = nullptr;
    if (_vehicleManager) {
        (void)disconnect(_vehicleManager.data(), &MultiVehicleManager::vehicleRemoved, this,
                         &MavlinkForwarding::onVehicleRemoved);
    }
    _linksBySource.clear();
    _linksByTarget.clear();
    _vehicleLinkList.clear();
    emit vehicleLinkListChanged();
    _vehicleManager = nullptr;
    _settingsManager = nullptr;
    qCDebug(MavlinkForwardingLog) << "MavlinkForwarding plugin cleaned up";
}

bool MavlinkForwarding::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                         const QString &typeName)
{
    const QString name = typeName.isEmpty() ? QStringLiteral("MavlinkForwarding") : typeName;
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, name)) {
        return false;
    }
    qCDebug(MavlinkForwardingLog) << "Registered MavlinkForwarding type in module:" << module;
    return true;
}

void MavlinkForwarding::setTransmitted(bool transmitted)
{
    if (_transmitted == transmitted) {
        return;
    }
    _transmitted = transmitted;
    emit transmittedChanged();
}

void MavlinkForwarding::onTransmittedChanged()
{
    if (!_protocol) {
        return;
    }
    if (_transmitted) {
        _connectProtocol();
    } else {
        _disconnectProtocol();
    }
}

void MavlinkForwarding::_connectProtocol()
{
    if (_protocol && !_messageConnection) {
        _messageConnection = connect(_protocol.data(), &MAVLinkProtocol::messageReceived, this,
                                     &MavlinkForwarding::onMessageReceived);
    }
}

void MavlinkForwarding::_disconnectProtocol()
{
    if (_messageConnection) {
        (void)disconnect(_messageConnection);
        _messageConnection = {};
    }
}

void MavlinkForwarding::_addWhiteMessage(const QString &name, int id)
{
    if (_whiteListIds.contains(id)) {
        return;
    }
    _messageNameWhiteList.append(name);
    _whiteListIds.append(id);
    emit messageNameWhiteListChanged();
}

void MavlinkForwarding::addWhiteMessageByIndex(int index)
{
    if (index < 0 || index >= _messageNameList.size()) {
        return;
    }
    _addWhiteMessage(_messageNameList.at(index), int(_messageInfoTable[size_t(index)].msgid));
}

void MavlinkForwarding::addWhiteMessageByName(const QString &name)
{
    const auto it = _messageIdByName.constFind(name);
    if (it == _messageIdByName.constEnd()) {
        return;
    }
    _addWhiteMessage(name, it.value());
}

void MavlinkForwarding::removeWhiteMessageByIndex(int index)
{
    if (index < 0 || index >= _messageNameWhiteList.size()) {
        return;
    }
    _messageNameWhiteList.removeAt(index);
    _whiteListIds.removeAt(index);
    emit messageNameWhiteListChanged();
}

void MavlinkForwarding::addVehicleLink(Vehicle *from, Vehicle *to)
{
    if (_linksBySource.contains(from, to)) {
        return;
    }
    _linksBySource.insert(from, to);
    _linksByTarget.insert(to, from);
    _vehicleLinkList.append(QVariant::fromValue(QVariantList{QVariant::fromValue(from), QVariant::fromValue(to)}));
    emit vehicleLinkListChanged();
}

void MavlinkForwarding::removeVehicleLinkByIndex(int index)
{
    if (index < 0 || index >= _vehicleLinkList.size()) {
        return;
    }
    const QVariantList entry = _vehicleLinkList.at(index).toList();
    Vehicle *from = entry.value(0).value<Vehicle *>();
    Vehicle *to = entry.value(1).value<Vehicle *>();
    _linksByTarget.remove(to, from);
    _linksBySource.remove(from, to);
    _vehicleLinkList.removeAt(index);
    emit vehicleLinkListChanged();
}

void MavlinkForwarding::onVehicleRemoved(Vehicle *vehicle)
{
    for (auto it = _linksBySource.begin(); it != _linksBySource.end();) {
        it = (it.key() == vehicle || it.value() == vehicle) ? _linksBySource.erase(it) : std::next(it);
    }
    for (auto it = _linksByTarget.begin(); it != _linksByTarget.end();) {
        it = (it.key() == vehicle || it.value() == vehicle) ? _linksByTarget.erase(it) : std::next(it);
    }
    for (qsizetype i = 0; i < _vehicleLinkList.size();) {
        const QVariantList entry = _vehicleLinkList.at(i).toList();
        if (entry.value(0).value<Vehicle *>() == vehicle || entry.value(1).value<Vehicle *>() == vehicle) {
            _vehicleLinkList.removeAt(i);
        } else {
            ++i;
        }
    }
    emit vehicleLinkListChanged();
}

Vehicle *MavlinkForwarding::_sourceVehicle(LinkInterface *link, const mavlink_message_t &message) const
{
    if (message.sysid == 0) {
        return nullptr;
    }
    QmlObjectListModel *vehicles = _vehicleManager->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        Vehicle *vehicle = vehicles->value<Vehicle *>(i);
        if (vehicle && vehicle->vehicleLinkManager() && vehicle->vehicleLinkManager()->containsLink(link)
            && vehicle->id() == message.sysid) {
            return vehicle;
        }
    }
    return nullptr;
}

void MavlinkForwarding::onMessageReceived(LinkInterface *link, const mavlink_message_t &message)
{
    if (!_vehicleManager || !_whiteListIds.contains(int(message.msgid))) {
        return;
    }
    // Only an identified sender is relayed: anything else on a link could reach every vehicle.
    Vehicle *source = _sourceVehicle(link, message);
    if (!source) {
        qCDebug(MavlinkForwardingLog) << "Not forwarded: no vehicle" << message.sysid << "on the receiving link";
        return;
    }
    QList<Vehicle *> targets = _linksBySource.values(source);
    targets += _linksBySource.values(nullptr);
    const bool everyVehicle = _linksBySource.isEmpty() || targets.contains(nullptr);
    if (!everyVehicle && targets.isEmpty()) {
        return;
    }
    // Chosen first: the gate may serve events while it judges, and vehicles may come and go meanwhile.
    QList<QPointer<Vehicle>> chosen;
    QmlObjectListModel *vehicles = _vehicleManager->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        Vehicle *vehicle = vehicles->value<Vehicle *>(i);
        if (vehicle && vehicle->vehicleLinkManager() && vehicle != source
            && (everyVehicle || targets.contains(vehicle))) {
            chosen.append(vehicle);
        }
    }
    for (const QPointer<Vehicle> &vehicle : std::as_const(chosen)) {
        // What arms or moves the vehicle meets its gate, as the station's own commands do.
        QString reason;
        if (!vehicle || !vehicle->gateAllowsRelayedMessage(message, &reason)) {
            if (vehicle) {
                qCWarning(MavlinkForwardingLog).noquote()
                    << QStringLiteral("Not forwarded to vehicle %1: %2 from vehicle %3, %4")
                           .arg(vehicle->id())
                           .arg(_messageName(message.msgid))
                           .arg(message.sysid)
                           .arg(reason);
            }
            continue;
        }
        const SharedLinkInterfacePtr primary = vehicle->vehicleLinkManager()->primaryLink();
        if (!primary) {
            continue;
        }
        (void)vehicle->sendMessageOnLinkThreadSafe(primary.data(), message);
    }
}

QString MavlinkForwarding::_messageName(uint32_t msgid)
{
    const mavlink_message_info_t *info = mavlink_get_message_info_by_id(msgid);
    return info ? QString::fromLatin1(info->name) : QString::number(msgid);
}
