/*
 * Joins, leaves and names Wi-Fi networks through blocking D-Bus calls to NetworkManager. The three
 * operations first go through _ensureOpen, which finds a wireless device, keeps its path in
 * _devicePath and subscribes to its state changes. A join is only requested by connectToWiFi; its
 * outcome shows later, when _onDeviceStateChanged emits currentSSIDNotified. The helpers
 * nmProperty, objectPath and bytes read properties and unpack their values.
 */
#include "NMWiFiConnector.h"

#include "ZvtLoggingCategory.h"

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusVariant>

ZVT_LOGGING_CATEGORY(NMWiFiConnectorLog, "gcs.plugins.WiFiManager.nmwificonnector")

using NMSettings = QMap<QString, QVariantMap>;
// Lets the nested map travel inside a QVariant; the constructor's registration adds its D-Bus
// form.
Q_DECLARE_METATYPE(NMSettings)

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kSettingsConnectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint kDeviceTypeWifi = 2;
constexpr uint kDeviceStateDisconnected = 30;
constexpr uint kDeviceStateActivated = 100;

QDBusConnection bus()
{
    return QDBusConnection::systemBus();
}

// Asks the object's standard Properties interface and waits for the reply. A failed read gives an
// invalid QVariant, which callers see as 0, an empty path or empty bytes.
QVariant nmProperty(const QString &path, const QString &interface, const QString &name)
{
    QDBusInterface properties(kService, path, kPropertiesInterface, bus());
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

QString objectPath(const QVariant &value)
{
    return value.value<QDBusObjectPath>().path();
}

// D-Bus byte arrays can arrive as a finished QByteArray or as a QDBusArgument still to be
// unpacked; both are accepted, and any other type gives an empty result.
QByteArray bytes(const QVariant &value)
{
    if (value.userType() == QMetaType::QByteArray) {
        return value.toByteArray();
    }
    QByteArray out;
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        argument >> out;
    }
    return out;
}

} // namespace

namespace Mrv {

NMWiFiConnector::NMWiFiConnector(QObject *parent)
    : WiFiConnectorInterface(parent)
{
    // Without this registration QtDBus can neither send the map to AddAndActivateConnection nor
    // read the reply of GetSettings.
    qDBusRegisterMetaType<NMSettings>();
}

bool NMWiFiConnector::_ensureOpen()
{
    // The path is kept once found, so the search and the StateChanged subscription succeed only
    // once per connector. After a failure it stays empty and the next call tries again.
    if (!_devicePath.isEmpty()) {
        return true;
    }
    if (!bus().isConnected()) {
        setLastError(QStringLiteral("NetworkManager not reachable: %1").arg(bus().lastError().message()));
        return false;
    }
    if (!bus().interface()->isServiceRegistered(kService).value()) {
        setLastError(QStringLiteral("NetworkManager is not running"));
        return false;
    }
    QDBusInterface manager(kService, kManagerPath, kManagerInterface, bus());
    const QDBusReply<QList<QDBusObjectPath>> devices = manager.call(QStringLiteral("GetDevices"));
    if (!devices.isValid()) {
        setLastError(QStringLiteral("GetDevices failed with error: %1").arg(devices.error().message()));
        return false;
    }
    for (const QDBusObjectPath &device : devices.value()) {
        // The first wireless device wins when there are several. A device whose type cannot be
        // read gives 0 and is passed over.
        if (nmProperty(device.path(), kDeviceInterface, QStringLiteral("DeviceType")).toUInt() == kDeviceTypeWifi) {
            _devicePath = device.path();
            break;
        }
    }
    if (_devicePath.isEmpty()) {
        setLastError(QStringLiteral("No wireless interfaces found"));
        return false;
    }
    (void)bus().connect(kService, _devicePath, kDeviceInterface, QStringLiteral("StateChanged"), this,
                        SLOT(_onDeviceStateChanged(uint, uint, uint)));
    return true;
}

QString NMWiFiConnector::_findAccessPoint(const QByteArray &ssid) const
{
    QDBusInterface wireless(kService, _devicePath, kWirelessInterface, bus());
    const QDBusReply<QList<QDBusObjectPath>> points = wireless.call(QStringLiteral("GetAllAccessPoints"));
    if (points.isValid()) {
        for (const QDBusObjectPath &point : points.value()) {
            // Names are compared as raw bytes, since an SSID need not be valid text. When several
            // access points share the name, the first listed is taken.
            if (bytes(nmProperty(point.path(), kAccessPointInterface, QStringLiteral("Ssid"))) == ssid) {
                return point.path();
            }
        }
    }
    // "/" is the D-Bus way to say no object: NetworkManager then picks the access point itself. An
    // empty string would not be a valid object path.
    return QStringLiteral("/");
}

bool NMWiFiConnector::connectToWiFi(const QString &ssid, const QString &password)
{
    clearLastError();
    if (ssid.isEmpty()) {
        setLastError(QStringLiteral("SSID cannot be empty"));
        emit connectionFailed(lastError());
        return false;
    }
    if (!_ensureOpen()) {
        return false;
    }
    const QByteArray ssidBytes = ssid.toUtf8();
    // The limit counts UTF-8 bytes, not characters: ten Chinese characters of three bytes each
    // make 30 and pass, eleven make 33 and are refused.
    if (ssidBytes.size() > maxSsidBytes) {
        setLastError(QStringLiteral("SSID too long (max 32 characters)"));
        emit connectionFailed(lastError());
        return false;
    }
    qCDebug(NMWiFiConnectorLog) << "SSID bytes:" << ssidBytes.toHex();
    NMSettings settings;
    // The outer key is a settings section, the inner keys its properties. The id is just the
    // connection's display name; the network is matched by the ssid below.
    settings[QStringLiteral("connection")] = QVariantMap{
        {QStringLiteral("id"), ssid}, {QStringLiteral("type"), QStringLiteral("802-11-wireless")}};
    // The ssid goes as a byte array, the type NetworkManager expects, and security names the
    // section that follows.
    settings[QStringLiteral("802-11-wireless")] = QVariantMap{
        {QStringLiteral("ssid"), ssidBytes}, {QStringLiteral("mode"), QStringLiteral("infrastructure")},
        {QStringLiteral("security"), QStringLiteral("802-11-wireless-security")}};
    settings[QStringLiteral("802-11-wireless-security")] = QVariantMap{
        {QStringLiteral("key-mgmt"), QStringLiteral("wpa-psk")}, {QStringLiteral("auth-alg"), QStringLiteral("open")},
        {QStringLiteral("psk"), password}};
    QDBusInterface manager(kService, kManagerPath, kManagerInterface, bus());
    // Wrapping the arguments keeps their D-Bus types, a nested map and two object paths. Plain
    // strings would not match the method's signature.
    const QDBusMessage reply = manager.call(QStringLiteral("AddAndActivateConnection"), QVariant::fromValue(settings),
                                            QVariant::fromValue(QDBusObjectPath(_devicePath)),
                                            QVariant::fromValue(QDBusObjectPath(_findAccessPoint(ssidBytes))));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        setLastError(QStringLiteral("AddAndActivateConnection failed with error: %1").arg(reply.errorMessage()));
        emit connectionFailed(lastError());
        return false;
    }
    qCDebug(NMWiFiConnectorLog) << "WiFi connection request sent for SSID:" << ssid;
    // The reply means that NetworkManager accepted the request; the join itself goes on afterwards
    // and is followed through StateChanged.
    emit connectionSuccess();
    return true;
}

bool NMWiFiConnector::disconnectWiFi()
{
    clearLastError();
    if (!_ensureOpen()) {
        return false;
    }
    const QString active = objectPath(nmProperty(_devicePath, kDeviceInterface, QStringLiteral("ActiveConnection")));
    // "/" means that nothing is active, and an empty path that the property could not be read.
    // Both end as success, with nothing to deactivate.
    if (active.isEmpty() || active == QLatin1String("/")) {
        qCDebug(NMWiFiConnectorLog) << "WiFi disconnected (no active connection)";
        return true;
    }
    QDBusInterface manager(kService, kManagerPath, kManagerInterface, bus());
    // Only the active connection is ended; the saved connection settings stay in NetworkManager.
    const QDBusMessage reply = manager.call(QStringLiteral("DeactivateConnection"),
                                            QVariant::fromValue(QDBusObjectPath(active)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        setLastError(QStringLiteral("DeactivateConnection failed with error: %1").arg(reply.errorMessage()));
        return false;
    }
    qCDebug(NMWiFiConnectorLog) << "WiFi disconnected";
    return true;
}

QString NMWiFiConnector::currentSSID()
{
    if (!_ensureOpen()) {
        return QString();
    }
    // While a join is still under way the device may already have an active connection, so the
    // name is given only in the activated state.
    if (nmProperty(_devicePath, kDeviceInterface, QStringLiteral("State")).toUInt() != kDeviceStateActivated) {
        return QString();
    }
    const QString active = objectPath(nmProperty(_devicePath, kDeviceInterface, QStringLiteral("ActiveConnection")));
    if (active.isEmpty() || active == QLatin1String("/")) {
        return QString();
    }
    // The name is reached in steps: device, active connection, its settings object, then the ssid
    // in the wireless section.
    const QString connection = objectPath(nmProperty(active, kActiveInterface, QStringLiteral("Connection")));
    QDBusInterface settings(kService, connection, kSettingsConnectionInterface, bus());
    const QDBusReply<NMSettings> reply = settings.call(QStringLiteral("GetSettings"));
    if (!reply.isValid()) {
        qCDebug(NMWiFiConnectorLog) << "GetSettings failed:" << reply.error().message();
        return QString();
    }
    // A missing section or key yields an empty map or variant, and so an empty name.
    return QString::fromUtf8(bytes(reply.value().value(QStringLiteral("802-11-wireless")).value(QStringLiteral("ssid"))));
}

// The three uint parameters must match the D-Bus signal's arguments, because the connection is
// made by signature text.
void NMWiFiConnector::_onDeviceStateChanged(uint newState, uint oldState, uint reason)
{
    Q_UNUSED(oldState)
    Q_UNUSED(reason)
    if (newState == kDeviceStateActivated) {
        // The signal carries only states, so the name is fetched by further blocking calls.
        emit currentSSIDNotified(currentSSID());
    } else if (newState <= kDeviceStateDisconnected) {
        // States up to 30 mean no network is joined. Those between 30 and 100, such as 50 during a
        // join, emit nothing, so listeners keep the last name until the outcome is known.
        emit currentSSIDNotified(QString());
    }
}

} // namespace Mrv
