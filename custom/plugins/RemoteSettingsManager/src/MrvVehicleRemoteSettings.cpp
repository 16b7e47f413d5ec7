/*
 * Copies a vehicle's settings out of the nlohmann document into Qt's JSON types for editing, and
 * puts the edits back. settings() fills two copies, one to edit and one as the reference, and
 * save() compares them key by key to find what to convert back and what to erase. The expected
 * order is settings(), edits through the returned reference, then save(). The document is reached
 * through the proxy, which also answers whether it is loaded.
 */
#include "MrvVehicleRemoteSettings.h"

#include "Vehicle.h"
#include "RemoteSettings.h"
#include "RemoteSettingsProxy.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>
#include <QtCore/QVariant>

#include <limits>

ZVT_LOGGING_CATEGORY(MrvVehicleRemoteSettingsLog, "gcs.plugins.remotesettingsmanager.vehicleremotesettings")

namespace {

QJsonValue remoteJsonToQt(const nlohmann::json &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return qint64(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        const std::uint64_t n = value.get<std::uint64_t>();
        // QJsonValue holds integers as qint64, so a larger unsigned number becomes a double:
        // 9223372036854775807 stays exact, while 9223372036854775808 and above are rounded to what
        // a double can hold.
        return n <= std::uint64_t(std::numeric_limits<qint64>::max()) ? QJsonValue(qint64(n)) : QJsonValue(double(n));
    }
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case nlohmann::json::value_t::array: {
        QJsonArray array;
        for (const nlohmann::json &element : value) {
            array.append(remoteJsonToQt(element));
        }
        return array;
    }
    case nlohmann::json::value_t::object: {
        QJsonObject object;
        for (auto it = value.begin(); it != value.end(); ++it) {
            object.insert(QString::fromStdString(it.key()), remoteJsonToQt(it.value()));
        }
        return object;
    }
    default:
        // null, and CBOR byte strings, which JSON cannot hold
        return QJsonValue::Null;
    }
}

nlohmann::json qtJsonToRemote(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        // QJsonValue has one numeric type for integers and doubles; the variant shows which of
        // them is stored. An integer 5 therefore goes back as the integer 5, not as 5.0.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            return std::int64_t(number.toLongLong());
        }
        return value.toDouble();
    }
    case QJsonValue::String:
        return value.toString().toStdString();
    case QJsonValue::Array: {
        nlohmann::json array = nlohmann::json::array();
        for (const QJsonValue &element : value.toArray()) {
            array.push_back(qtJsonToRemote(element));
        }
        return array;
    }
    case QJsonValue::Object: {
        nlohmann::json object = nlohmann::json::object();
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it) {
            object[it.key().toStdString()] = qtJsonToRemote(it.value());
        }
        return object;
    }
    default:
        return nullptr;
    }
}

} // namespace

MrvVehicleRemoteSettings::MrvVehicleRemoteSettings(Mrv::RemoteSettings *settings, QObject *parent)
    : VehicleRemoteSettings(parent)
    , _proxy(new Mrv::RemoteSettingsProxy(settings, this))
{
    // Without a settings object there is nothing to forward; the other methods then rely on the
    // proxy.
    if (settings) {
        (void)connect(settings, &Mrv::RemoteSettings::loadCompleted, this, &VehicleRemoteSettings::loadCompleted);
        (void)connect(settings, &Mrv::RemoteSettings::saveCompleted, this,
                      [this](quint64 version, int ecode) { emit saveCompleted(qint64(version), ecode); });
    }
}

MrvVehicleRemoteSettings::~MrvVehicleRemoteSettings() = default;

bool MrvVehicleRemoteSettings::loadComplete() const
{
    return _proxy->isLoaded();
}

bool MrvVehicleRemoteSettings::documentHasSettings() const
{
    return _proxy->hasSettings();
}

bool MrvVehicleRemoteSettings::hasSettings() const
{
    return _proxy->isLoaded() && _proxy->hasSettings();
}

QJsonObject &MrvVehicleRemoteSettings::settings()
{
    // The reference handed out is to a member, so a second call overwrites edits that were not
    // saved. Once the remote settings are gone both copies are empty.
    _read = _proxy->remoteSettings() ? remoteJsonToQt(_proxy->settings()).toObject() : QJsonObject();
    _settings = _read;
    return _settings;
}

bool MrvVehicleRemoteSettings::save()
{
    if (!_proxy->remoteSettings()) {
        qCWarning(MrvVehicleRemoteSettingsLog) << "the vehicle's remote settings are gone, nothing saved";
        return false;
    }
    nlohmann::json &target = _proxy->settings();
    // A key that was read and is no longer in the edited copy was removed by the caller. With {a,
    // b} read and {a} left, b is erased.
    for (auto it = _read.constBegin(); it != _read.constEnd(); ++it) {
        if (!_settings.contains(it.key())) {
            target.erase(it.key().toStdString());
        }
    }
    for (auto it = _settings.constBegin(); it != _settings.constEnd(); ++it) {
        const auto before = _read.constFind(it.key());
        // The comparison is per top-level key: a change deep inside a nested object converts and
        // replaces that key's whole value.
        if (before == _read.constEnd() || before.value() != it.value()) {
            target[it.key().toStdString()] = qtJsonToRemote(it.value());
        }
    }
    // The edited copy becomes the reference, so a second save() without a new settings() call
    // writes only what changed after this one.
    _read = _settings;
    return _proxy->save();
}
