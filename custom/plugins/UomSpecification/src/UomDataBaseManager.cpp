/*
 * Keeps one vehicle's registration data in _info and carries it between three places: the
 * vehicle's remote settings, its DroneCAN module and the listeners of synchrodataFinished. setUp
 * connects the sources and starts reading; the stored group goes into _info, while the module's
 * values are only announced in a copy. The setters change _info and emit dataBaseChanged, which
 * restarts a delay timer, and when that runs out upload writes both the settings and the module.
 * Module access is gated by _moduleManager, and _loadFailed blocks saving over settings that could
 * not be read.
 */
#include "UomDataBaseManager.h"

#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "DroneCanFact.h"
#include "FTPManager.h"
#include "LocalSettings.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "RemoteSettingsProxy.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"
#include "ZvtTimerScale.h"


ZVT_LOGGING_CATEGORY(UomDataBaseLog, "gcs.plugins.uom.db")

namespace {

using Field = QString UomDataBaseManager::InfoData::*;

// Ties a stored key to the member that holds it, so that reading and writing run over tables. A
// new field needs an entry in kWritten and in one of the read tables, or it is lost on one of the
// two ways.
struct KeyField
{
    const char *key;
    Field field;
};

// Read in this order; the identity fields are left to the module while forceBind is on.
const KeyField kAlwaysRead[] = {{"fcsn", &UomDataBaseManager::InfoData::fcsn},
                                {"producerId", &UomDataBaseManager::InfoData::producerId},
                                {"keyId", &UomDataBaseManager::InfoData::keyId}};
const KeyField kIdentity[] = {{"sn", &UomDataBaseManager::InfoData::sn},
                              {"registerStatus", &UomDataBaseManager::InfoData::registerStatus},
                              {"actived", &UomDataBaseManager::InfoData::actived},
                              {"uasId", &UomDataBaseManager::InfoData::uasId}};
const KeyField kReporting[] = {{"uasModel", &UomDataBaseManager::InfoData::uasModel},
                               {"uscCode", &UomDataBaseManager::InfoData::uscCode},
                               {"aircraftClass", &UomDataBaseManager::InfoData::aircraftClass},
                               {"category", &UomDataBaseManager::InfoData::category},
                               {"appId", &UomDataBaseManager::InfoData::appId},
                               {"appKey", &UomDataBaseManager::InfoData::appKey}};
// The order of the saved group.
const KeyField kWritten[] = {
    {"fcsn", &UomDataBaseManager::InfoData::fcsn},       {"sn", &UomDataBaseManager::InfoData::sn},
    {"producerId", &UomDataBaseManager::InfoData::producerId}, {"keyId", &UomDataBaseManager::InfoData::keyId},
    {"registerStatus", &UomDataBaseManager::InfoData::registerStatus},
    {"actived", &UomDataBaseManager::InfoData::actived}, {"uasModel", &UomDataBaseManager::InfoData::uasModel},
    {"uasId", &UomDataBaseManager::InfoData::uasId},     {"uscCode", &UomDataBaseManager::InfoData::uscCode},
    {"aircraftClass", &UomDataBaseManager::InfoData::aircraftClass},
    {"category", &UomDataBaseManager::InfoData::category}, {"appId", &UomDataBaseManager::InfoData::appId},
    {"appKey", &UomDataBaseManager::InfoData::appKey}};

// A stored value as text: strings as they are, numbers as their decimal text; anything else is refused.
bool readText(const nlohmann::json &group, const char *key, QString *text)
{
    // find leaves the document as it is, where operator[] would add the key. On a missing or
    // refused value *text stays untouched, so the caller's field keeps what it had.
    const auto it = group.find(key);
    if (it == group.end()) {
        return false;
    }
    // Unsigned is tested before integer because nlohmann's is_number_integer is true for both, and
    // a value above the qint64 range would come out wrong on the signed path.
    if (it->is_string()) {
        *text = QString::fromStdString(it->get<std::string>());
    } else if (it->is_number_unsigned()) {
        *text = QString::number(it->get<quint64>());
    } else if (it->is_number_integer()) {
        *text = QString::number(it->get<qint64>());
    } else if (it->is_number_float()) {
        *text = QString::number(it->get<double>(), 'g', 15);
    } else {
        qCWarning(UomDataBaseLog) << "The stored value of" << key << "is neither text nor a number: ignored";
        return false;
    }
    return true;
}

// The exists flag separates a parameter the module doesn't have from one without a valid value:
// both give an empty text, but the second counts as present and replaces the stored value in the
// copy.
QString parameterText(DroneCANManager *manager, const char *name, bool *exists)
{
    DroneCanFact *fact = manager->getFact(QString::fromLatin1(name));
    *exists = fact != nullptr;
    return fact && fact->value().isValid() ? fact->value().toString() : QString();
}

QString loadErrorText(int ecode)
{
    // Compared before the sign test, so that this code can't be taken for a timeout; the remaining
    // codes are handed to the FTP error texts.
    if (ecode == Mrv::RemoteSettings::errorUnreadable) {
        return QStringLiteral("unreadable settings file");
    }
    if (ecode < 0) {
        return QStringLiteral("timeout");
    }
    return MavlinkFTP::errorCodeToString(uint8_t(ecode));
}

} // namespace

const QStringList UomDataBaseManager::keys = {
    QStringLiteral("fcsn"),     QStringLiteral("sn"),           QStringLiteral("producerId"), QStringLiteral("keyId"),
    QStringLiteral("registerStatus"), QStringLiteral("actived"), QStringLiteral("uasModel"), QStringLiteral("uasId"),
    QStringLiteral("uscCode"),  QStringLiteral("aircraftClass"), QStringLiteral("category"),  QStringLiteral("appId"),
    QStringLiteral("appKey")};

// Only prepares the forward-stop timer and the meta type that lets InfoData travel in queued
// signals. Nothing is read or uploaded until setUp has run.
UomDataBaseManager::UomDataBaseManager(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    qRegisterMetaType<UomDataBaseManager::InfoData>();
    _forwardStopTimer.setSingleShot(true);
    _forwardStopTimer.setInterval(ZvtTimerScale::ms(forwardStopDelayMs));
    (void)connect(&_forwardStopTimer, &QTimer::timeout, this, [this]() {
        // An upload on its way writes the module again: the forwarding stays on for it.
        if (_uploadTimer.isActive()) {
            _forwardStopTimer.start();
            return;
        }
        // Asks for the monitor and not for _moduleManager, so the forwarding is switched off even
        // if the module's parameters are no longer ready.
        if (DroneCANMonitor *monitor = _moduleMonitor(); monitor && monitor->droneCANManager()) {
            monitor->droneCANManager()->start(false);
        }
    });
}

UomDataBaseManager::~UomDataBaseManager() = default;

// Case is ignored, so "UAS1234" and "uas1234" both give "1234", the form written to the module.
// remove() edits in place, hence the copy.
QString UomDataBaseManager::markWithoutPrefix(const QString &uasId)
{
    return QString(uasId).remove(QStringLiteral("UAS"), Qt::CaseInsensitive);
}

// Turns the module's form into the one kept in _info: "1234" becomes "UAS1234". An empty mark
// stays empty, so an aircraft without a mark doesn't get a bare "UAS".
QString UomDataBaseManager::markWithPrefix(const QString &mark)
{
    if (mark.isEmpty() || mark.startsWith(QStringLiteral("uas"), Qt::CaseInsensitive)) {
        return mark;
    }
    return QStringLiteral("UAS") + mark;
}

// Asked anew on each use, so a changed setting counts from the next read or write. It is false
// while the plug-in or its settings don't exist.
bool UomDataBaseManager::_forceBind() const
{
    UomSpecification *plugin = UomSpecification::instance();
    return plugin && plugin->settings() && plugin->settings()->forceBind();
}

// Each call makes its connections again, so it should run once per object.
void UomDataBaseManager::setUp()
{
    _uploadTimer.setSingleShot(true);
    _uploadTimer.setInterval(ZvtTimerScale::ms(uploadDelayMs));
    (void)connect(&_uploadTimer, &QTimer::timeout, this, &UomDataBaseManager::upload);
    (void)connect(this, &UomDataBaseManager::dataBaseChanged, this, [this]() {
        // Restarting the delay gathers a burst of setter calls into one upload, uploadDelayMs
        // after the last change.
        _uploadTimer.stop();
        _uploadTimer.start();
        qCDebug(UomDataBaseLog) << "restart upload timer.";
    });

    // Without remote settings or a vehicle _proxy stays null; upload then skips the settings and
    // still tries the module.
    RemoteSettingsManager *remote = RemoteSettingsManager::instance();
    Mrv::RemoteSettings *settings = remote && _vehicle ? remote->getRemoteSettings(_vehicle) : nullptr;
    if (settings) {
        _proxy = new Mrv::RemoteSettingsProxy(settings, this);
        // Every load's outcome counts, also of the loads whose group is not read.
        (void)connect(settings, &Mrv::RemoteSettings::loadCompleted, this, &UomDataBaseManager::_onLoadResult);
        (void)connect(settings, &Mrv::RemoteSettings::loadCompleted, this, &UomDataBaseManager::_onSettingsLoadCompleted);
        // Settings already present are read at once, and the read slot is disconnected so that
        // later loads don't overwrite _info. Otherwise the group is read when loadCompleted
        // arrives. _onLoadResult is connected first and Qt calls slots in that order, so
        // _loadFailed is current before the group is read.
        if (settings->isLoaded() && settings->hasSettings()) {
            (void)disconnect(settings, &Mrv::RemoteSettings::loadCompleted, this,
                             &UomDataBaseManager::_onSettingsLoadCompleted);
            _readGroup();
        } else if (settings->isLoaded()) {
            // An empty document: a missing file or a failed load. A fresh load tells which.
            (void)settings->load();
        }
    }

    if (DroneCan *droneCan = DroneCan::instance()) {
        // If the monitor exists, its added signal has already gone by, so the handler is called
        // directly.
        if (droneCan->monitor(_vehicle)) {
            (void)connect(droneCan, &DroneCan::ridMonitorRemoved, this, &UomDataBaseManager::_onRidMonitorRemoved);
            _onRidMonitorAdded(_vehicle);
        } else {
            (void)connect(droneCan, &DroneCan::ridMonitorAdded, this, &UomDataBaseManager::_onRidMonitorAdded);
            (void)connect(droneCan, &DroneCan::ridMonitorRemoved, this, &UomDataBaseManager::_onRidMonitorRemoved);
        }
    }
}

void UomDataBaseManager::_onSettingsLoadCompleted(int ecode)
{
    if (!qobject_cast<Mrv::RemoteSettings *>(sender())) {
        return;
    }
    if (ecode != 0) {
        qCWarning(UomDataBaseLog).noquote() << "could not load settings: " + loadErrorText(ecode);
    }
    // Also after a failed load: _info then keeps its values, but the module is still looked at and
    // the listeners still get their announcement.
    _readGroup();
}

void UomDataBaseManager::_onLoadResult(int ecode)
{
    // A missing file is no failure, as there is nothing in it to lose and upload may create it.
    // Any other error makes upload refuse to save until a later load succeeds.
    _loadFailed = ecode != 0 && ecode != FTPManager::kErrFileNotFound;
}

void UomDataBaseManager::_readGroup()
{
    // Read without adding the vehicle's entry: an empty document stays empty.
    const Mrv::RemoteSettings *settings = _proxy ? _proxy->remoteSettings() : nullptr;
    const nlohmann::json *vehicleSettings = nullptr;
    if (settings && _vehicle && settings->document().is_object()) {
        // The document is keyed by the vehicle's serial number; an entry that is not an object is
        // treated as absent.
        const auto entry = settings->document().find(_vehicle->sn().toStdString());
        vehicleSettings = entry != settings->document().end() && entry->is_object() ? &*entry : nullptr;
    }
    if (vehicleSettings) {
        const auto group = vehicleSettings->find(groupName);
        if (group != vehicleSettings->end() && !group->is_object()) {
            qCWarning(UomDataBaseLog) << "The stored" << groupName << "is not an object: ignored";
        } else if (group != vehicleSettings->end()) {
            // A key that is missing or has a refused type leaves its field unchanged, so a partly
            // filled group is fine.
            auto read = [this, &group](const KeyField &entry) {
                QString text;
                if (readText(*group, entry.key, &text)) {
                    _info.*entry.field = text;
                }
            };
            for (const KeyField &entry : kAlwaysRead) {
                read(entry);
            }
            if (!_forceBind()) {
                for (const KeyField &entry : kIdentity) {
                    read(entry);
                }
            }
            for (const KeyField &entry : kReporting) {
                read(entry);
            }
        }
    }
    // Called before _loaded is set: on the first read it refreshes _moduleFound but announces
    // nothing, so the listeners hear _info first.
    _loadConfigFromRID();
    _loaded = true;
    emit synchrodataFinished(true, _info);
}

// Gives the monitor only when a target device has been found and moduleNodeName is among the found
// names; other DroneCAN devices give null.
DroneCANMonitor *UomDataBaseManager::_moduleMonitor() const
{
    DroneCan *droneCan = DroneCan::instance();
    DroneCANMonitor *monitor = droneCan && _vehicle ? droneCan->monitor(_vehicle) : nullptr;
    if (!monitor || !monitor->isFindedTargetDevice()
        || !monitor->findedTargetNames().contains(QString::fromLatin1(moduleNodeName))) {
        return nullptr;
    }
    return monitor;
}

// The stricter test, used wherever parameters are read or written: the module must be there and
// its parameters ready. The result is fetched anew each time and not kept, as the module can go
// away between calls.
DroneCANManager *UomDataBaseManager::_moduleManager() const
{
    DroneCANMonitor *monitor = _moduleMonitor();
    return monitor && monitor->droneCANManager() && monitor->isParameterReady() ? monitor->droneCANManager() : nullptr;
}

// Also runs on every parametersReadyChanged. When the parameters are no longer ready there is no
// manager, and _moduleFound falls back to false.
void UomDataBaseManager::_loadConfigFromRID()
{
    _moduleFound = false;
    DroneCANManager *manager = _moduleManager();
    if (!manager) {
        return;
    }
    // The module's values go into a copy, so _info and the saved group don't change by reading the
    // module; a value enters _info only through a setter.
    InfoData copy = _info;
    bool exists = false;
    QString text = parameterText(manager, "UPIC", &exists);
    if (exists) {
        copy.sn = text;
        // UPIC alone decides whether the module counts as found. The parameters below are
        // optional, and a missing one leaves the stored value in the copy.
        _moduleFound = true;
    }
    text = parameterText(manager, "UAS_CATEGORY", &exists);
    if (exists) {
        copy.category = text;
    }
    text = parameterText(manager, "UAS_CLASS", &exists);
    if (exists) {
        copy.aircraftClass = text;
    }
    text = parameterText(manager, "RNR_MARK", &exists);
    if (exists) {
        copy.uasId = markWithPrefix(text);
    }
    text = parameterText(manager, "ACTIVATION", &exists);
    if (exists) {
        copy.actived = text;
    }
    // Until the stored group has been read, the copy would carry mostly unset fields, so it is not
    // announced.
    if (_loaded) {
        emit synchrodataFinished(true, copy);
    }
}

void UomDataBaseManager::_onRidMonitorAdded(Vehicle *vehicle)
{
    DroneCan *droneCan = DroneCan::instance();
    if (!droneCan || !vehicle || vehicle != _vehicle) {
        return;
    }
    if (DroneCANMonitor *monitor = droneCan->monitor(vehicle)) {
        // Remembered so that _onRidMonitorRemoved can disconnect exactly this monitor without
        // asking DroneCan for it again.
        _monitor = monitor;
        (void)connect(monitor, &DroneCANMonitor::parametersReadyChanged, this, &UomDataBaseManager::_loadConfigFromRID,
                      Qt::UniqueConnection);
    }
}

void UomDataBaseManager::_onRidMonitorRemoved(Vehicle *vehicle)
{
    if (vehicle != _vehicle || !_monitor) {
        return;
    }
    (void)disconnect(_monitor, &DroneCANMonitor::parametersReadyChanged, this, &UomDataBaseManager::_loadConfigFromRID);
    _monitor = nullptr;
}

// Reports whether anything changed. An equal value changes nothing, not even fcsn, so a listener
// that hands an announced value straight back starts no upload.
bool UomDataBaseManager::_setField(Field field, const QString &fcsn, const QString &value)
{
    if (_info.*field == value) {
        return false;
    }
    _info.fcsn = fcsn;
    _info.*field = value;
    return true;
}

// Like the setters below, it changes _info at once, while storage and module follow after the
// upload delay.
void UomDataBaseManager::setSn(const QString &fcsn, const QString &sn)
{
    if (_setField(&InfoData::sn, fcsn, sn)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setProducerId(const QString &fcsn, const QString &producerId)
{
    if (_setField(&InfoData::producerId, fcsn, producerId)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setKeyId(const QString &fcsn, const QString &keyId)
{
    if (_setField(&InfoData::keyId, fcsn, keyId)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setUasModel(const QString &fcsn, const QString &uasModel)
{
    if (_setField(&InfoData::uasModel, fcsn, uasModel)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setUasId(const QString &fcsn, const QString &uasId)
{
    if (_setField(&InfoData::uasId, fcsn, uasId)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setUscCode(const QString &fcsn, const QString &uscCode)
{
    if (_setField(&InfoData::uscCode, fcsn, uscCode)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setAppId(const QString &fcsn, const QString &appId)
{
    if (_setField(&InfoData::appId, fcsn, appId)) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setAppKey(const QString &fcsn, const QString &appKey)
{
    if (_setField(&InfoData::appKey, fcsn, appKey)) {
        emit dataBaseChanged();
    }
}

// Numbers are kept as decimal text like all fields, and _saveConfigToRID converts them back for
// the module.
void UomDataBaseManager::setCategory(const QString &fcsn, uint category)
{
    if (_setField(&InfoData::category, fcsn, QString::number(category))) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setAircraftClass(const QString &fcsn, uint aircraftClass)
{
    if (_setField(&InfoData::aircraftClass, fcsn, QString::number(aircraftClass))) {
        emit dataBaseChanged();
    }
}

void UomDataBaseManager::setActived(const QString &fcsn, bool actived)
{
    if (_setField(&InfoData::actived, fcsn, actived ? QStringLiteral("1") : QStringLiteral("0"))) {
        emit dataBaseChanged();
    }
}

// Only a change of status acts: a second 3 in a row returns early and clears nothing.
void UomDataBaseManager::setRegisterStatus(const QString &fcsn, int registerStatus)
{
    if (!_setField(&InfoData::registerStatus, fcsn, QString::number(registerStatus))) {
        return;
    }
    constexpr int kDeactivated = 3;
    if ((_forceBind() || _moduleFound) && registerStatus == kDeactivated) {
        // A cancelled registration takes the mark off the aircraft, and off its module.
        _info.uasId.clear();
        // The module's mark is emptied now, without waiting for the upload delay. The mark is
        // cleared in _info first, so the announcement and the later upload both carry the empty
        // value.
        if (_moduleManager()) {
            _writeModule({{QStringLiteral("RNR_MARK"), QString()}});
        }
        // Announced because uasId changed here without a setter call, and the listeners would
        // otherwise still show the old mark.
        emit synchrodataFinished(true, _info);
    }
    emit dataBaseChanged();
}

void UomDataBaseManager::addOperateRecord(const QString &fcsn, const QString &op, const QString &result)
{
    LocalSettings::instance()->logOperation(fcsn, op, result);
}

// The two targets are independent: whether the settings are saved, refused or fail, the module is
// still written at the end.
void UomDataBaseManager::upload()
{
    if (!_proxy) {
        qCWarning(UomDataBaseLog) << "save failed. sd card is not ready.";
    } else if (_loadFailed) {
        // The document was not read: saving over it would lose the other groups it holds.
        qCWarning(UomDataBaseLog) << "save failed. settings were not loaded.";
    } else {
        nlohmann::json &vehicleSettings = _proxy->settings();
        nlohmann::json &group = vehicleSettings[groupName];
        // operator[] creates a missing group as null, and a stored group may have another type,
        // which _readGroup ignored; both become an empty object. In an existing object, keys
        // outside kWritten are kept.
        if (!group.is_object()) {
            group = nlohmann::json::object();
        }
        for (const KeyField &entry : kWritten) {
            group[entry.key] = (_info.*entry.field).toStdString();
        }
        if (!_proxy->save()) {
            qCWarning(UomDataBaseLog) << "save failed.";
        }
    }
    _saveConfigToRID();
}

void UomDataBaseManager::_saveConfigToRID()
{
    // Writes only when binding is forced or the last look found UPIC, and only while the module's
    // parameters are ready.
    if (!(_forceBind() || _moduleFound) || !_moduleManager()) {
        return;
    }
    // Text that is not a number converts to 0, so an empty category or activation is written as 0.
    // The mark goes out without its prefix.
    _writeModule({{QStringLiteral("UPIC"), _info.sn},
                  {QStringLiteral("UAS_CATEGORY"), _info.category.toUInt()},
                  {QStringLiteral("UAS_CLASS"), _info.aircraftClass.toUInt()},
                  {QStringLiteral("RNR_MARK"), markWithoutPrefix(_info.uasId)},
                  {QStringLiteral("ACTIVATION"), _info.actived.toInt()}});
}

void UomDataBaseManager::_writeModule(const QList<QPair<QString, QVariant>> &values)
{
    DroneCANManager *manager = _moduleManager();
    if (!manager) {
        return;
    }
    // Switched on before the first value is set; the stop timer ends it later.
    manager->start(true);
    for (const auto &[name, value] : values) {
        // Parameters the module doesn't have are skipped, and the others are still written.
        if (DroneCanFact *fact = manager->getFact(name)) {
            (void)fact->setValue(value, true);
        }
    }
    manager->saveAllParameters();
    // Started last, and a further write restarts it, so the forwarding lasts forwardStopDelayMs
    // beyond the latest write.
    _forwardStopTimer.start();
}
