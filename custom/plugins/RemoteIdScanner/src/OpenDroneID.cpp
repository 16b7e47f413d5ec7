/*
 * Merges the messages of one aircraft into a lasting record and tells observers through signals.
 * The message setters copy into objects created once by the constructor, so pointers handed out
 * stay the same while the record lives. A filed message also moves the update time, and a location
 * or self-description message triggers updateStatus(), which derives icon, flashing and age text.
 * That slot has to be called at intervals too, since those values change with time alone. Which
 * number sits in which identification slot depends on how many transmissions each slot has missed.
 */
#include "OpenDroneID.h"

#include "AppSettings.h"
#include "Fact.h"
#include "SettingsManager.h"

#include <QtCore/QDateTime>

#include <cmath>

namespace Mrv::remote_id {

namespace {

// Age up to which an emergency or airborne record keeps its own icon; beyond it the plain filled
// circle is shown.
constexpr qint64 ridFreshSeconds = 300;
constexpr qint64 ridFlashSeconds = 10;
// Up to this age the text counts seconds. From there to ridMinuteSeconds it is a fixed one-minute
// text.
constexpr qint64 ridSecondsShown = 10;
constexpr qint64 ridMinuteSeconds = 60;

// The fresh message's rate times the time by which the stale one lags it: the fresh one's transmissions the
// stale one has missed, at least count of them. An infinite rate (one copy) tells nothing.
bool ridMissedAtLeast(const Message *stale, const Message *fresh, int count)
{
    // A message as recent as the other has missed nothing. The test also keeps the difference
    // below positive.
    if (stale->lastTime() >= fresh->lastTime()) {
        return false;
    }
    const float rate = fresh->rate();
    if (std::isinf(rate)) {
        return false;
    }
    // Milliseconds become seconds. At 1.5 transmissions a second, a lag of 3000 ms gives 4.5,
    // floored to 4: enough for a count of 4, not for 5.
    const float lag = float(fresh->lastTime() - stale->lastTime()) / 1000.0f;
    return std::floor(rate * lag) >= float(count);
}

bool ridIndoorPalette()
{
    SettingsManager *settings = SettingsManager::instance();
    return settings && settings->appSettings()->indoorPalette()->rawValue().toBool();
}

} // namespace

// The message objects are children of the record and are freed with it. Identification, operator
// and system messages are not connected to updateStatus(), so they leave the icon and the age text
// to the next call.
OpenDroneID::OpenDroneID(QObject *parent)
    : QObject(parent)
    , _basicID(new Identification(this))
    , _basicID2(new Identification(this))
    , _basicID3(new Identification(this))
    , _location(new Location(this))
    , _operatorID(new OperatorID(this))
    , _selfID(new SelfID(this))
    , _system(new System(this))
{
    (void)connect(this, &OpenDroneID::locationChanged, this, &OpenDroneID::updateStatus);
    (void)connect(this, &OpenDroneID::selfIDChanged, this, &OpenDroneID::updateStatus);
}

qulonglong OpenDroneID::currentUpdateTime() const
{
    return qulonglong(QDateTime::currentMSecsSinceEpoch());
}

QString OpenDroneID::warningIcon()
{
    return QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_warning.png");
}

QString OpenDroneID::airborneIcon()
{
    return QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_circle_fill_checked.svg");
}

QString OpenDroneID::filledIcon(bool indoor)
{
    return indoor ? QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_circle_fill_normal.svg")
                  : QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_circle_fill_black_normal.svg");
}

QString OpenDroneID::emptyIcon(bool indoor)
{
    return indoor ? QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_circle_nofill_normal.svg")
                  : QStringLiteral("qrc:/Plugins/RemoteIdScanner/img/image_circle_nofill_black_normal.svg");
}

// Time only moves forward: an equal or older value changes nothing and emits nothing. A first time
// of 0 means not yet heard, and 0 itself can never be stored as a new time.
void OpenDroneID::setUpdateTime(quint64 time)
{
    if (time <= _lastUpdateTime) {
        return;
    }
    if (_firstUpdateTime == 0) {
        _firstUpdateTime = time;
        emit firstUpdateTimeChanged();
    }
    _lastUpdateTime = time;
    emit lastUpdateTimeChanged();
}

// The time is the local clock's, not the message's. No slot signal is sent here, so the caller has
// to emit the one that fits.
void OpenDroneID::_copyBasicID(Identification *slot, const Identification *message)
{
    setUpdateTime(currentUpdateTime());
    slot->copyFrom(message);
}

void OpenDroneID::setBasicID(const Identification *message)
{
    if (!message) {
        return;
    }
    _copyBasicID(_basicID, message);
    emit basicIDChanged();
}

void OpenDroneID::setBasicID2(const Identification *message)
{
    if (!message) {
        return;
    }
    _copyBasicID(_basicID2, message);
    // The primary slot has missed four or more transmissions of the secondary: the secondary takes its place.
    if (ridMissedAtLeast(_basicID, _basicID2, 4)) {
        // The number moves rather than being doubled: the second slot is blanked afterwards and is
        // free for the next number.
        setBasicID(message);
        const Identification blank;
        _basicID2->copyFrom(&blank);
    }
    emit basicID2Changed();
}

// Takes a number that fits neither slot and parks it in the third object. While neither slot lags
// behind the other, it stays there, outside idKey(), and no identification signal is sent.
void OpenDroneID::offerBasicID(const Identification *message)
{
    if (!message) {
        return;
    }
    _copyBasicID(_basicID3, message);
    // A third number replaces the slot that has missed two or more transmissions of the other.
    if (ridMissedAtLeast(_basicID, _basicID2, 2)) {
        setBasicID(message);
    } else if (ridMissedAtLeast(_basicID2, _basicID, 2)) {
        setBasicID2(message);
    }
}

void OpenDroneID::setLocation(const Location *message)
{
    if (!message) {
        return;
    }
    // Must come before the signal: updateStatus() is connected to it and would otherwise compute
    // the age from the previous message.
    setUpdateTime(currentUpdateTime());
    _location->copyFrom(message);
    emit locationChanged();
}

void OpenDroneID::setOperatorID(const OperatorID *message)
{
    if (!message) {
        return;
    }
    setUpdateTime(currentUpdateTime());
    _operatorID->copyFrom(message);
    emit operatorIDChanged();
}

void OpenDroneID::setSelfID(const SelfID *message)
{
    if (!message) {
        return;
    }
    setUpdateTime(currentUpdateTime());
    _selfID->copyFrom(message);
    emit selfIDChanged();
}

void OpenDroneID::setSystem(const System *message)
{
    if (!message) {
        return;
    }
    setUpdateTime(currentUpdateTime());
    _system->copyFrom(message);
    emit systemChanged();
}

// With "A&B" held, the parts "B&C" give "A&B&C" and true; a second call with the same parts gives
// false.
bool OpenDroneID::_appendJoined(QString &joined, const QString &parts)
{
    bool changed = false;
    for (const QString &part : parts.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (!joined.contains(part)) {
            joined = joined.isEmpty() ? part : joined + QLatin1Char('&') + part;
            changed = true;
        }
    }
    return changed;
}

// The list is the master and the joined text is rebuilt from it. An address heard again keeps its
// place, so the order is that of first hearing.
void OpenDroneID::appendBssid(const QString &address)
{
    bool changed = false;
    for (const QString &part : address.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (!_addresses.contains(part)) {
            _addresses.append(part);
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    // With 16 held, a seventeenth address pushes out the first.
    while (_addresses.size() > maxAddresses) {
        _addresses.removeFirst();
    }
    _bssid = _addresses.join(QLatin1Char('&'));
    emit bssidChanged();
}

void OpenDroneID::appendTransportType(const QString &transport)
{
    if (_appendJoined(_transportType, transport)) {
        emit transportTypeChanged();
    }
}

// Replaces this record's values instead of adding to them, so a caller that wants both sets must
// first append its own to other. other must not be null.
void OpenDroneID::takeHeardFrom(const OpenDroneID *other)
{
    if (_bssid != other->_bssid) {
        _bssid = other->_bssid;
        _addresses = other->_addresses;
        emit bssidChanged();
    }
    if (_transportType != other->_transportType) {
        _transportType = other->_transportType;
        emit transportTypeChanged();
    }
}

void OpenDroneID::setBssidBT(const QString &address)
{
    if (_bssidBT != address) {
        _bssidBT = address;
        emit bssidBTChanged();
    }
}

void OpenDroneID::setBssidWiFiBeacon(const QString &address)
{
    if (_bssidWiFiBeacon != address) {
        _bssidWiFiBeacon = address;
        emit bssidWiFiBeaconChanged();
    }
}

void OpenDroneID::setBssidWiFiNaN(const QString &address)
{
    if (_bssidWiFiNaN != address) {
        _bssidWiFiNaN = address;
        emit bssidWiFiNaNChanged();
    }
}

void OpenDroneID::setLastSeen(const QString &lastSeen)
{
    if (_lastSeen != lastSeen) {
        _lastSeen = lastSeen;
        emit lastSeenChanged();
    }
}

// Even a call that leaves the value at false marks the ownership as decided, which the proximity
// alarm asks for. The signal is sent only on a change.
void OpenDroneID::setIsMy(bool isMy)
{
    _isMySet = true;
    if (_isMy != isMy) {
        _isMy = isMy;
        emit isMyChanged();
    }
}

// Sorting makes the key independent of the slots: "B2" and "A1" give "A1B2" either way round. With
// one number known the key is that number, with none it is empty.
QString OpenDroneID::idKey() const
{
    const QString first = _basicID->uasID();
    const QString second = _basicID2->uasID();
    return first.compare(second, Qt::CaseSensitive) <= 0 ? first + second : second + first;
}

// More than a test: an emergency that has lapsed is wiped from the message object, so it cannot
// come back until a new message brings it.
bool OpenDroneID::_selfIdEmergencyValid(quint64 now)
{
    if (_selfID->descriptionTypeInt() != SelfID::DescriptionType::Emergency) {
        return false;
    }
    // At 0.5 transmissions a second, 3.9 seconds of silence make 1.95 missing and the emergency
    // holds; at 4 seconds the product is 2 and it lapses.
    const float rate = _selfID->rate();
    // Valid while fewer than two transmissions at its rate are missing; a single copy never is.
    const bool valid = _selfID->firstTime() != _selfID->lastTime() && rate > 0 && !std::isinf(rate)
                       && rate * float(qint64(now - _selfID->lastTime())) / 1000.0f < 2.0f;
    if (!valid) {
        _selfID->setDescription(QString());
        _selfID->setDescriptionType(int(SelfID::DescriptionType::Invalid));
    }
    return valid;
}

void OpenDroneID::updateStatus()
{
    const quint64 now = currentUpdateTime();
    const bool emergency = _selfIdEmergencyValid(now);
    const qint64 seconds = (qint64(now) - qint64(_lastUpdateTime)) / 1000;
    const bool indoor = ridIndoorPalette();
    const int status = _location->statusCode();

    QString icon;
    bool flashing = false;
    // An emergency from either source outranks the airborne state. At an age of 5 seconds the
    // warning flashes, at 60 it is steady, and at 301 it gives way to the plain filled circle.
    if (status == int(Location::Status::Emergency) || emergency) {
        icon = seconds <= ridFreshSeconds ? warningIcon() : filledIcon(indoor);
        flashing = seconds <= ridFlashSeconds;
    } else if (status == int(Location::Status::Airborne)) {
        icon = seconds <= ridFreshSeconds ? airborneIcon() : filledIcon(indoor);
        flashing = seconds <= ridFlashSeconds;
    } else {
        // The remaining states show the empty circle at any age and do not flash.
        icon = emptyIcon(indoor);
    }
    if (_statusIconSource != icon) {
        _statusIconSource = icon;
        emit statusIconSourceChanged();
    }
    if (_flashing != flashing) {
        _flashing = flashing;
        emit flashingChanged();
    }

    // Whole seconds decide: 10 still counts seconds, 11 to 60 give the fixed text, and 150 / 60
    // gives 2 minutes.
    if (seconds <= ridSecondsShown) {
        setLastSeen(QStringLiteral("%1%2").arg(QString::number(seconds), tr(" second ago")));
    } else if (seconds <= ridMinuteSeconds) {
        setLastSeen(QStringLiteral("1%1").arg(tr(" minutes(No more than)")));
    } else {
        setLastSeen(QStringLiteral("%1%2").arg(QString::number(seconds / ridMinuteSeconds), tr(" minutes ago")));
    }
}

} // namespace Mrv::remote_id
