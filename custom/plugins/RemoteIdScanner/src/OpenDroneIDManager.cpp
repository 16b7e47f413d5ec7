/*
 * Runs the radio scanners and keeps a bounded list of the aircraft heard. Frames arrive queued in
 * onReceiveData(), are decoded, filed into the record found by address, marked as the user's own
 * or not, and merged with a record of the same identification. While the list has entries, a timer
 * expires old records, refreshes their status and checks the proximity alarm. setupScanners() must
 * run before start() has scanners to act on, and shutdown() takes everything down. List, address
 * index and selected index describe the same records and have to change together.
 */
#include "OpenDroneIDManager.h"

#include "Fact.h"
#include "FlyViewSettings.h"
#include "GB46750Message.h"
#include "MultiVehicleManager.h"
#include "OpenDroneID.h"
#include "QmlObjectListModel.h"
#include "RemoteIdScannerSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "WinBluetoothScanner.h"
#include "WinWiFiScanner.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPositionManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QMutexLocker>

#include <cmath>
#include <utility>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QSoundEffect>

ZVT_LOGGING_CATEGORY(OpenDroneIDManagerLog, "gcs.plugins.remoteId_Scanner.manager")

namespace Mrv::remote_id {

namespace {

// Meant to outlast the alarm, which _setAlarm() stops. Should the loops run out first, the next
// tick with the alarm raised plays the sound again.
constexpr int ridAlarmLoops = 10000;
constexpr float ridAlarmVolume = 0.9f;

// Null without a settings manager, which _displayEnabled() treats as switched off.
Fact *ridDisplayFact()
{
    SettingsManager *settings = SettingsManager::instance();
    return settings ? settings->flyViewSettings()->remoteIdScannerDisplay() : nullptr;
}

// A position that takes part in the proximity test: valid and not exactly (0, 0).
bool ridUsablePosition(const QGeoCoordinate &position)
{
    // Just the exact pair is refused: a position on the equator such as (0, 12.5) still counts.
    return position.isValid() && !(position.latitude() == 0 && position.longitude() == 0);
}

} // namespace

// Builds the parts but connects no scanner and starts nothing; that is left to setupScanners().
OpenDroneIDManager::OpenDroneIDManager(RemoteIdScannerSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _parser(new MessageParser(this))
    , _openDroneIDList(new QmlObjectListModel(this))
    // Owned by the application as well: its sample cache does not outlive the application, and a registry kept
    // until the process ends would otherwise release it too late.
    , _alarmSound(new QSoundEffect(QCoreApplication::instance() ? static_cast<QObject *>(QCoreApplication::instance()) : this))
{
    _alarmSound->setSource(QUrl(QString::fromLatin1(alarmSource)));
    _alarmSound->setLoopCount(ridAlarmLoops);
    _alarmSound->setVolume(ridAlarmVolume);
}

OpenDroneIDManager::~OpenDroneIDManager()
{
    shutdown();
}

// Cuts connections before taking objects down, so that no slot runs on a half-dismantled manager.
// The destructor calls it again after an explicit call and then finds the lists empty.
void OpenDroneIDManager::shutdown()
{
    _timer.stop();
    _scanRequested = false;
    // The member is emptied first, so running() and the start and stop methods no longer see
    // scanners that are about to be deleted.
    const QList<RemoteIdScannerInterface *> scanners = std::exchange(_scanners, {});
    for (RemoteIdScannerInterface *scanner : scanners) {
        // Comes before stop(), whose signals would otherwise be queued for this object.
        scanner->disconnect(this);
        (void)scanner->stop();
    }
    qDeleteAll(scanners);
    // Emptying the list would otherwise run onOpenDroneIDListChanged() in the middle of the
    // shutdown.
    _openDroneIDList->disconnect(this);
    setActiveOpenDroneIDIndex(-1);
    // The records leave the list and the address index before they are deleted, so neither refers
    // to a freed object.
    const QList<QObject *> records = _openDroneIDList->swapObjectList({});
    _recordsByAddress.clear();
    qDeleteAll(records);
    // Deleted here although the application may be its parent. setupScanners() and _setAlarm()
    // test the pointer before they use it.
    delete _alarmSound.data();
}

// Creates the scanners and makes all connections once; it returns early when scanners exist or the
// sound is gone. Depending on the start timing it also begins the first scan.
void OpenDroneIDManager::setupScanners()
{
    if (!_scanners.isEmpty() || !_alarmSound) {
        return;
    }
    _scanners << new Mrv::WinWiFiScanner(this) << new WinBluetoothScanner(this);
    for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
        // The scanners may signal from a platform thread.
        (void)connect(scanner, &RemoteIdScannerInterface::receiveData, this, &OpenDroneIDManager::onReceiveData,
                      Qt::QueuedConnection);
        (void)connect(scanner, &RemoteIdScannerInterface::errorOccurred, this, &OpenDroneIDManager::onScanErrorOccurred,
                      Qt::QueuedConnection);
        (void)connect(scanner, &RemoteIdScannerInterface::runningChanged, this, &OpenDroneIDManager::runningChanged,
                      Qt::QueuedConnection);
        (void)connect(scanner, &RemoteIdScannerInterface::isOpenedChanged, this, &OpenDroneIDManager::onIsOpenedChanged,
                      Qt::QueuedConnection);
    }
    (void)connect(&_timer, &QTimer::timeout, this, &OpenDroneIDManager::onTimerout);
    _timer.setInterval(tickMs);
    (void)connect(_openDroneIDList, &QmlObjectListModel::countChanged, this, &OpenDroneIDManager::onOpenDroneIDListChanged);
    (void)connect(_settings, &RemoteIdScannerSettings::myUAVAdded, this, &OpenDroneIDManager::onMyUAVAdded);
    (void)connect(_settings, &RemoteIdScannerSettings::myUAVRemoved, this, &OpenDroneIDManager::onMyUAVRemoved);
    (void)connect(_settings, &RemoteIdScannerSettings::startTimingChanged, this, [this]() {
        // Changing the setting to start with the application begins a scan at once. Changing it
        // away leaves a running scan alone.
        if (_settings->startTiming() == RemoteIdScannerSettings::ScannerTiming_StartApp && !running()) {
            (void)start();
        }
    });
    if (_settings->startTiming() == RemoteIdScannerSettings::ScannerTiming_StartApp) {
        // Noted before start(), which refuses while the display is off. With the wish on record,
        // _onDisplayChanged() starts the scanners as soon as the display is switched on.
        _scanRequested = true;
        if (!running()) {
            (void)start();
        }
    }
    (void)connect(_settings, &RemoteIdScannerSettings::bluetoothEnabledChanged, this, [this]() {
        _onTransportSettingChanged(RemoteIdScannerInterface::Bluetooth, _settings->bluetoothEnabled());
    });
    (void)connect(_settings, &RemoteIdScannerSettings::wifiBeaconEnabledChanged, this, [this]() {
        _onTransportSettingChanged(RemoteIdScannerInterface::WiFiBeacon, _settings->wifiBeaconEnabled());
    });
    (void)connect(_settings, &RemoteIdScannerSettings::wifiNaNEnabledChanged, this, [this]() {
        _onTransportSettingChanged(RemoteIdScannerInterface::WiFiNaN, _settings->wifiNaNEnabled());
    });
    if (Fact *display = ridDisplayFact()) {
        (void)connect(display, &Fact::rawValueChanged, this, &OpenDroneIDManager::_onDisplayChanged);
    }
}

bool OpenDroneIDManager::_displayEnabled() const
{
    const Fact *display = ridDisplayFact();
    return display && display->rawValue().toBool();
}

bool OpenDroneIDManager::running() const
{
    for (const RemoteIdScannerInterface *scanner : _scanners) {
        if (scanner->isRunning()) {
            return true;
        }
    }
    return false;
}

OpenDroneID *OpenDroneIDManager::record(int index) const
{
    return _openDroneIDList->value<OpenDroneID *>(index);
}

// -1 stands for no selection. The signal is sent only when the index changes, even if another
// record has moved to the same index.
void OpenDroneIDManager::setActiveOpenDroneIDIndex(int index)
{
    if (_activeOpenDroneIDIndex != index) {
        _activeOpenDroneIDIndex = index;
        emit activeOpenDroneIDIndexChanged();
    }
}

bool OpenDroneIDManager::_scannerEnabled(const RemoteIdScannerInterface *scanner) const
{
    switch (scanner->scannerType()) {
    case RemoteIdScannerInterface::Bluetooth: return _settings->bluetoothEnabled();
    case RemoteIdScannerInterface::WiFiBeacon: return _settings->wifiBeaconEnabled();
    case RemoteIdScannerInterface::WiFiNaN: return _settings->wifiNaNEnabled();
    }
    // Reached by a scanner type outside the three above, which therefore stays off.
    return false;
}

// True means that this very call started the scanner: one that already runs, or whose transport is
// switched off, gives false.
bool OpenDroneIDManager::_startScanner(RemoteIdScannerInterface *scanner)
{
    return !scanner->isRunning() && _scannerEnabled(scanner) && scanner->start();
}

// True when at least one scanner was newly started, so it is false if all of them were running
// already. With the display off or every transport disabled it refuses and leaves _scanRequested
// as it was.
bool OpenDroneIDManager::start()
{
    if (!_displayEnabled()
        || !(_settings->bluetoothEnabled() || _settings->wifiBeaconEnabled() || _settings->wifiNaNEnabled())) {
        return false;
    }
    _scanRequested = true;
    bool started = false;
    for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
        // The call stands on the left so that it is made for each scanner; with the operands
        // swapped, the first success would skip the rest.
        started = _startScanner(scanner) || started;
    }
    return started;
}

bool OpenDroneIDManager::stop()
{
    // Without this, a scanner that opens later or a change of a setting would start scanning
    // again.
    _scanRequested = false;
    for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
        (void)scanner->stop();
    }
    return true;
}

// Applies a transport switch to a scan in progress. With another start timing, or when no scan is
// requested, nothing happens here and start() reads the setting the next time.
void OpenDroneIDManager::_onTransportSettingChanged(RemoteIdScannerInterface::ScannerType type, bool enabled)
{
    if (_settings->startTiming() != RemoteIdScannerSettings::ScannerTiming_StartApp || !_scanRequested) {
        return;
    }
    for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
        if (scanner->scannerType() == type) {
            (void)(enabled ? scanner->start() : scanner->stop());
            return;
        }
    }
}

// Switching the display off stops the scanners and drops the records but keeps _scanRequested, so
// that switching it on again resumes the scan if the start timing is with the application.
void OpenDroneIDManager::_onDisplayChanged()
{
    if (_displayEnabled()) {
        if (_settings->startTiming() == RemoteIdScannerSettings::ScannerTiming_StartApp && _scanRequested) {
            // All are stopped before the first is started, because _startScanner() passes over a
            // scanner that still runs.
            for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
                (void)scanner->stop();
            }
            for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
                (void)_startScanner(scanner);
            }
        }
        return;
    }
    for (RemoteIdScannerInterface *scanner : std::as_const(_scanners)) {
        (void)scanner->stop();
    }
    // Selection and address index are cleared before the records go, since both would otherwise
    // refer to deleted ones.
    setActiveOpenDroneIDIndex(-1);
    _recordsByAddress.clear();
    _openDroneIDList->clearAndDeleteContents();
}

// A scanner that was not open when start() ran gets its second chance here, provided a scan is
// still wanted. Called directly instead of through a signal it has no sender and does nothing.
void OpenDroneIDManager::onIsOpenedChanged()
{
    auto *scanner = qobject_cast<RemoteIdScannerInterface *>(sender());
    if (scanner && _displayEnabled() && _scanRequested && scanner->isOpened()) {
        (void)_startScanner(scanner);
    }
}

void OpenDroneIDManager::removeAll()
{
    setActiveOpenDroneIDIndex(-1);
    _recordsByAddress.clear();
    _openDroneIDList->clearAndDeleteContents();
}

// Works on request and with its own limit, oldRecordMinutes, apart from the expiry on each tick.
void OpenDroneIDManager::removeOld()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < _openDroneIDList->count();) {
        OpenDroneID *item = record(i);
        const float minutes = float(now - qint64(item->lastUpdateTime())) / 60000.0f;
        if (minutes > float(oldRecordMinutes)) {
            // The index stays put after a removal, because the next record has moved into it;
            // stepping on would skip that record.
            _removeRecord(i);
        } else {
            i++;
        }
    }
}

void OpenDroneIDManager::setShowIndicator(int index)
{
    setActiveOpenDroneIDIndex(index);
    // Sent even when the selection stays the same, so a repeated request still reaches the
    // listeners.
    emit showIndicatorChanged(index);
}

// Null for an unknown address. onReceiveData() turns addresses into upper case, so a lower-case
// one is not found.
OpenDroneID *OpenDroneIDManager::_findRecord(const QString &address) const
{
    return _recordsByAddress.value(address).data();
}

// Creates a record that can be found by address and by position in the list. isMyChanged is
// connected before the record is returned, so the first ownership mark in onReceiveData() already
// passes through onIsMyChanged().
OpenDroneID *OpenDroneIDManager::_newRecord(const QString &address)
{
    // Full: the aircraft heard least recently makes room (a transmitter rotating its address would grow the
    // list for ever).
    if (_openDroneIDList->count() >= maxRecords) {
        int oldest = 0;
        for (int i = 1; i < _openDroneIDList->count(); i++) {
            // Strictly less: among records with equal times the one nearest the front goes.
            if (record(i)->lastUpdateTime() < record(oldest)->lastUpdateTime()) {
                oldest = i;
            }
        }
        _removeRecord(oldest);
    }
    auto *item = new OpenDroneID(this);
    item->appendBssid(address);
    // Done before the append, so that whoever reacts to the new count can already find the record
    // by address.
    _indexAddresses(item);
    _openDroneIDList->append(item);
    (void)connect(item, &OpenDroneID::isMyChanged, this, &OpenDroneIDManager::onIsMyChanged);
    return item;
}

// An insert replaces an existing entry, so an address held by two records leads to the one indexed
// last.
void OpenDroneIDManager::_indexAddresses(OpenDroneID *item)
{
    for (const QString &address : item->addresses()) {
        _recordsByAddress.insert(address, item);
    }
}

void OpenDroneIDManager::_forgetAddresses(const OpenDroneID *item)
{
    for (const QString &address : item->addresses()) {
        const auto entry = _recordsByAddress.constFind(address);
        // An address that another record has taken over in the meantime must keep its entry;
        // otherwise the next frame from it would create a needless new record.
        if (entry != _recordsByAddress.cend() && entry.value() == item) {
            _recordsByAddress.erase(entry);
        }
    }
}

// The index entries go while the record's addresses can still be read, and the object is deleted
// last, after the list has let go of it.
void OpenDroneIDManager::_removeRecord(int index)
{
    OpenDroneID *item = record(index);
    if (!item) {
        return;
    }
    _forgetAddresses(item);
    // Read before the removal, because the change of the count may itself move the selection in
    // onOpenDroneIDListChanged().
    const int shown = _activeOpenDroneIDIndex;
    (void)_openDroneIDList->removeAt(index);
    // Removing a record in front of the selected one shifts it: with 4 selected, removing 1 makes
    // it 3. If the selected record itself goes, the index stays and names its successor, or the
    // new last record.
    if (index < shown) {
        setActiveOpenDroneIDIndex(shown - 1);
    }
    delete item;
}

// Runs on each tick. The age counts from the last message filed, by the local clock, and a record
// exactly at the limit stays.
void OpenDroneIDManager::_expireRecords()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 limitMs = qint64(expireRecordMinutes) * 60000;
    for (int i = 0; i < _openDroneIDList->count();) {
        if (now - qint64(record(i)->lastUpdateTime()) > limitMs) {
            _removeRecord(i);
        } else {
            i++;
        }
    }
}

// Takes one frame from raw bytes to an updated record. timestamp is handed to the decoded
// messages, while the record's own update time comes from the local clock. Signal strength and the
// other unnamed arguments play no part.
void OpenDroneIDManager::onReceiveData(const QByteArray &data, qulonglong timestamp, const QString &macAddress,
                                       qulonglong, int, const QString &transportType)
{
    QMutexLocker locker(&_receiveLock);
    // Makes one key of both spellings, so "aa:01" and "AA:01" lead to the same record.
    const QString address = macAddress.toUpper();
    // Parent of the decoded messages, which are freed with it when the method returns. The record
    // must therefore copy what it keeps and never hold on to a message pointer.
    QObject messagesOwner;
    const QList<Message *> messages = _parser->parse(data, timestamp, &messagesOwner);
    // A frame that decodes to nothing makes no record.
    if (messages.isEmpty()) {
        return;
    }
    OpenDroneID *item = _findRecord(address);
    if (!item) {
        item = _newRecord(address);
    }
    item->appendTransportType(transportType);
    if (transportType.contains(QLatin1String("WiFi-Beacon"), Qt::CaseInsensitive)) {
        item->setBssidWiFiBeacon(address);
    } else if (transportType.contains(QLatin1String("WiFi-NaN"), Qt::CaseInsensitive)) {
        item->setBssidWiFiNaN(address);
    } else {
        item->setBssidBT(address);
    }
    _fileMessages(item, messages, timestamp, transportType);
    // Comes after filing, because the numbers just received decide the ownership. One of the two
    // numbers in the user's lists is enough.
    item->setIsMy(_isMyUAV(item->basicID()->uasID()) || _isMyUAV(item->basicID2()->uasID()));
    // Last, since it compares the identification filed above. item stays valid: it is the other
    // record that goes.
    _mergeDuplicate(item);
}

// Sorts the messages by type code. The static casts rely on the parser giving each code to one
// class, and codes without a case are dropped.
void OpenDroneIDManager::_fileMessages(OpenDroneID *item, const QList<Message *> &messages, qulonglong timestamp,
                                       const QString &transportType)
{
    const bool overWiFi = transportType.contains(QLatin1String("WiFi"), Qt::CaseInsensitive);
    bool firstBasicID = true;
    ZvtPositionManager *positions = ZvtPositionManager::instance();
    for (Message *message : messages) {
        switch (message->type()) {
        case 0: {
            const auto *id = static_cast<const Identification *>(message);
            // Over Wi-Fi the order in the frame decides: the first identification goes to slot
            // one, later ones to slot two. Over other transports the number decides: with A and B
            // in the slots, another A refreshes slot one, and C is handed to offerBasicID().
            if (overWiFi) {
                firstBasicID ? item->setBasicID(id) : item->setBasicID2(id);
                firstBasicID = false;
            } else if (id->uasID() == item->basicID()->uasID() || item->basicID()->uasID().isEmpty()) {
                item->setBasicID(id);
            } else if (id->uasID() == item->basicID2()->uasID() || item->basicID2()->uasID().isEmpty()) {
                item->setBasicID2(id);
            } else {
                item->offerBasicID(id);
            }
            break;
        }
        case 1: {
            auto *location = static_cast<Location *>(message);
            // Worked out on the message, so that the distance is there when setLocation() copies
            // it and signals.
            if (positions) {
                location->updateDistance(positions->gcsPosition());
            }
            item->setLocation(location);
            break;
        }
        case 3:
            item->setSelfID(static_cast<const SelfID *>(message));
            break;
        case 4: {
            auto *system = static_cast<System *>(message);
            if (positions) {
                system->updateDistance(positions->gcsPosition());
            }
            item->setSystem(system);
            break;
        }
        case 5:
            item->setOperatorID(static_cast<const OperatorID *>(message));
            break;
        case 6:
            _fileGB46750(item, static_cast<const GB46750Message *>(message), timestamp);
            break;
        default:
            break;
        }
    }
}

// One such message covers identification, position, operator and system at once, so its fields are
// written straight into the record's own objects. This bypasses the copying setters, and with them
// their time stamp and status refresh, which follow at the end.
void OpenDroneIDManager::_fileGB46750(OpenDroneID *item, const GB46750Message *message, qulonglong timestamp)
{
    ZvtPositionManager *positions = ZvtPositionManager::instance();

    Identification *id = item->basicID();
    id->setIdType(int(Identification::IdType::Serial_Number));
    id->setUaType(int(Identification::UAType::None));
    id->setUasID(message->sn());
    id->setIsChinese(true);
    id->update(timestamp);

    Location *location = item->location();
    location->setStatus(message->aircraftStateCode());
    location->setHeightType(int(Location::HeightType::Takeoff));
    location->setHeight(message->relAlt());
    location->setDirection(message->yaw());
    location->setSpeedHorizontal(message->groundSpeed());
    location->setSpeedVertical(message->verticalVelocity());
    location->setSpeedAccuracy(message->speedAccuracy());
    location->setLatitude(message->vehiclePos().latitude());
    location->setLongitude(message->vehiclePos().longitude());
    location->setAltitudePressure(message->pressureAlt());
    location->setAltitudeGeodetic(message->geoidAlt());
    location->setTimeAccuracy(message->timestampAccuracyCode());
    location->update(timestamp);
    if (positions) {
        location->updateDistance(positions->gcsPosition());
    }

    OperatorID *operatorId = item->operatorID();
    operatorId->setType(0);
    operatorId->setId(message->uasId());
    operatorId->update(timestamp);

    System *system = item->system();
    system->setOperatorLocType(message->gcsPosTypeCode());
    system->setClassificationType(int(System::ClassificationType::CN));
    // A message without the station's position leaves it unknown rather than not a number.
    const QGeoCoordinate station = message->gcsPos();
    system->setOperatorLatitude(std::isfinite(station.latitude()) ? station.latitude() : 0.0);
    system->setOperatorLongitude(std::isfinite(station.longitude()) ? station.longitude() : 0.0);
    system->setOperatorAltitudeGeo(std::isfinite(station.altitude()) ? station.altitude() : -1000.0);
    system->setCategory(message->categoryCode());
    system->setClassValue(message->aircraftClassCode());
    system->setIsChinese(true);
    system->update(timestamp);
    if (positions) {
        system->updateDistance(positions->gcsPosition());
    }

    // Moves the record's age before updateStatus() reads it; in the other order icon and text
    // would show the age of the previous message.
    item->setUpdateTime(item->currentUpdateTime());
    item->updateStatus();
}

bool OpenDroneIDManager::_isMyUAV(const QString &id) const
{
    return _settings->myUAVs().contains(id) || _settings->myConnectedUAVs().contains(id);
}

// Handles an aircraft heard under several addresses: the record just updated absorbs the other one
// with the same idKey(). Addresses and transports are carried over, while the messages stay those
// of item. The loop ends at the first match, so one call merges one pair.
void OpenDroneIDManager::_mergeDuplicate(OpenDroneID *item)
{
    const QString key = item->idKey();
    // Aircraft that have sent no identification yet are not known to be the same.
    if (key.isEmpty()) {
        return;
    }
    // Read now because the selection is cleared below, and the removal may set it again through
    // the count signal.
    const int remembered = _activeOpenDroneIDIndex;
    for (int i = 0; i < _openDroneIDList->count(); i++) {
        OpenDroneID *other = record(i);
        if (!other || other == item || other->idKey() != key) {
            continue;
        }
        // The addresses the bounded list drops leave the index with it.
        _forgetAddresses(other);
        _forgetAddresses(item);
        other->appendTransportType(item->transportType());
        other->appendBssid(item->bssid());
        // The survivor lists both in the order they were first heard.
        item->takeHeardFrom(other);
        _indexAddresses(item);
        setActiveOpenDroneIDIndex(-1);
        (void)_openDroneIDList->removeAt(i);
        // Cut off so that the discarded record cannot reach onIsMyChanged() any more. Its deletion
        // waits for the event loop, which lets code still using it finish.
        other->disconnect(this);
        other->deleteLater();
        const int count = _openDroneIDList->count();
        // The earlier index is put back if it still exists. With 3 selected out of four records,
        // three are left and 2 is taken.
        setActiveOpenDroneIDIndex((remembered >= 0 && remembered < count) ? remembered : count - 1);
        return;
    }
}

void OpenDroneIDManager::onScanErrorOccurred(const QString &err)
{
    // Told once, in the scanner's own view and the log: a banner would stand over every screen for a radio
    // the operator may not have.
    if (_scanErrors.contains(err)) {
        return;
    }
    qCWarning(OpenDroneIDManagerLog) << "scan error:" << err;
    _scanErrors.append(err);
    emit scanErrorsChanged();
}

void OpenDroneIDManager::onTimerout()
{
    if (!_displayEnabled()) {
        return;
    }
    // Comes first, so that the status refresh and the alarm check work on the records that remain.
    _expireRecords();
    for (QObject *object : _openDroneIDList->objectList()) {
        if (auto *item = qobject_cast<OpenDroneID *>(object)) {
            item->updateStatus();
        }
    }
    onLocationChanged();
}

// Carries a changed mark into the settings, whichever method set it. If the settings answer with
// their own signal, onMyUAVAdded() sets a mark that is already set, and the round ends there
// because setIsMy() signals only a change.
void OpenDroneIDManager::onIsMyChanged()
{
    auto *item = qobject_cast<OpenDroneID *>(sender());
    if (!item) {
        return;
    }
    const QString first = item->basicID()->uasID();
    const QString second = item->basicID2()->uasID();
    if (item->isMy()) {
        QStringList ids;
        for (const QString &id : {first, second}) {
            // An empty number must not enter the user's list: _isMyUAV() would then match each
            // record with an empty slot.
            if (!id.isEmpty()) {
                ids << id;
            }
        }
        _settings->appendMyUAVs(ids);
    } else {
        _settings->removeMyUAVs({first, second});
    }
}

void OpenDroneIDManager::onMyUAVAdded(const QStringList &ids)
{
    for (QObject *object : _openDroneIDList->objectList()) {
        auto *item = qobject_cast<OpenDroneID *>(object);
        if (item && (ids.contains(item->basicID()->uasID()) || ids.contains(item->basicID2()->uasID()))) {
            item->setIsMy(true);
        }
    }
}

// The removed numbers are not looked at. Each record is tested again against both lists, so an
// aircraft whose other number is still listed keeps its mark.
void OpenDroneIDManager::onMyUAVRemoved(const QStringList &)
{
    for (QObject *object : _openDroneIDList->objectList()) {
        auto *item = qobject_cast<OpenDroneID *>(object);
        if (item && !_isMyUAV(item->basicID()->uasID()) && !_isMyUAV(item->basicID2()->uasID())) {
            item->setIsMy(false);
        }
    }
}

// Keeps timer and selection in step with the list: while there are records the timer runs and the
// index is valid, and an empty list has neither. The timer is started only when idle, as a restart
// on each new record would push the next tick back.
void OpenDroneIDManager::onOpenDroneIDListChanged(int count)
{
    if (count > 0) {
        if (!_timer.isActive()) {
            _timer.start();
        }
        // With 4 selected and four records left, the selection falls back to 3.
        if (_activeOpenDroneIDIndex >= count) {
            setActiveOpenDroneIDIndex(count - 1);
        }
        if (_activeOpenDroneIDIndex < 0) {
            setActiveOpenDroneIDIndex(0);
        }
        return;
    }
    _timer.stop();
    setActiveOpenDroneIDIndex(-1);
}

// Compares each foreign aircraft with the user's own records and then with the connected vehicles,
// and stops at the first close pair. Two foreign aircraft, or two of the user's own, are never
// compared with each other.
bool OpenDroneIDManager::_closePairFound() const
{
    const double limit = _settings->alarmDis();
    QList<const OpenDroneID *> own;
    QList<const OpenDroneID *> foreign;
    for (QObject *object : _openDroneIDList->objectList()) {
        const auto *item = qobject_cast<const OpenDroneID *>(object);
        // A record whose ownership is not decided yet belongs to neither group, so it cannot raise
        // the alarm.
        if (item && item->isMySet()) {
            (item->isMy() ? own : foreign).append(item);
        }
    }
    const auto positionOf = [](const OpenDroneID *item) {
        return QGeoCoordinate(item->location()->latitude(), item->location()->longitude());
    };
    // Strict comparisons: an alarm distance of 0 never sounds.
    const auto close = [limit](const QGeoCoordinate &a, double altitudeA, const QGeoCoordinate &b, double altitudeB) {
        // Ground distance and height difference are tested apart, so the zone is a cylinder, not a
        // sphere. With a limit of 100, 80 m apart and 60 m in height is close, while 80 m and 120
        // m is not.
        return a.distanceTo(b) < limit && qAbs(altitudeA - altitudeB) < limit;
    };
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    for (const OpenDroneID *stranger : std::as_const(foreign)) {
        const QGeoCoordinate position = positionOf(stranger);
        if (!ridUsablePosition(position)) {
            continue;
        }
        const double altitude = stranger->location()->altitudeGeodetic();
        for (const OpenDroneID *mine : std::as_const(own)) {
            const QGeoCoordinate other = positionOf(mine);
            if (ridUsablePosition(other) && close(position, altitude, other, mine->location()->altitudeGeodetic())) {
                return true;
            }
        }
        if (!vehicles) {
            continue;
        }
        for (int i = 0; i < vehicles->vehicles()->count(); i++) {
            auto *vehicle = vehicles->vehicles()->value<Vehicle *>(i);
            if (!vehicle || !ridUsablePosition(vehicle->coordinate())) {
                continue;
            }
            if (close(position, altitude, vehicle->coordinate(), vehicle->altitudeAMSL()->rawValue().toDouble())) {
                return true;
            }
        }
    }
    return false;
}

// Called on each tick, so it acts only on a difference: it plays when silent and stops when
// playing, and an alarm that goes on is not restarted from the beginning.
void OpenDroneIDManager::_setAlarm(bool raised)
{
    _alarmRaised = raised;
    if (!_alarmSound) {
        return;
    }
    if (raised) {
        // Without an audio output nothing is played, though the alarm counts as raised. Playback
        // begins on a later tick once an output is there.
        if (!_alarmSound->isPlaying() && !QMediaDevices::audioOutputs().isEmpty()) {
            _alarmSound->play();
        }
    } else if (_alarmSound->isPlaying()) {
        _alarmSound->stop();
    }
}

void OpenDroneIDManager::onLocationChanged()
{
    // With the alarm switched off the pair search is skipped, and the resulting false silences a
    // sound still playing.
    _setAlarm(_settings->closeDisAlarmEnabled() && _closePairFound());
}

} // namespace Mrv::remote_id
