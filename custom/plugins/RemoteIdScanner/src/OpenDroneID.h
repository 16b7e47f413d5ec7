/*
 * Exposes one aircraft to property bindings, with getters over stored values and a change signal
 * behind each property. Messages are passed in by const pointer and copied, so they stay the
 * caller's. The objects returned for the message kinds belong to the record and are refilled, not
 * replaced, when a message arrives. Icon, flashing and age text are derived values that
 * updateStatus() brings up to date.
 */
#pragma once

#include "Identification.h"
#include "Location.h"
#include "OperatorID.h"
#include "SelfID.h"
#include "System.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace Mrv::remote_id {

// One received aircraft: every address and transport it was heard on, its latest message of each kind (two
// identification slots, as an aircraft may broadcast a serial number and a registration), when it was first
// and last heard, and its status icon and "last seen" text.
class OpenDroneID : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString bssid READ bssid NOTIFY bssidChanged)
    Q_PROPERTY(QString bssidBT READ bssidBT NOTIFY bssidBTChanged)
    Q_PROPERTY(QString bssidWiFiBeacon READ bssidWiFiBeacon NOTIFY bssidWiFiBeaconChanged)
    Q_PROPERTY(QString bssidWiFiNaN READ bssidWiFiNaN NOTIFY bssidWiFiNaNChanged)
    Q_PROPERTY(Mrv::remote_id::Identification *basicID READ basicID NOTIFY basicIDChanged)
    Q_PROPERTY(Mrv::remote_id::Identification *basicID2 READ basicID2 NOTIFY basicID2Changed)
    Q_PROPERTY(Mrv::remote_id::Location *location READ location NOTIFY locationChanged)
    Q_PROPERTY(Mrv::remote_id::OperatorID *operatorID READ operatorID NOTIFY operatorIDChanged)
    Q_PROPERTY(Mrv::remote_id::SelfID *selfID READ selfID NOTIFY selfIDChanged)
    Q_PROPERTY(Mrv::remote_id::System *system READ system NOTIFY systemChanged)
    Q_PROPERTY(qulonglong firstUpdateTime READ firstUpdateTime NOTIFY firstUpdateTimeChanged)
    Q_PROPERTY(qulonglong lastUpdateTime READ lastUpdateTime NOTIFY lastUpdateTimeChanged)
    Q_PROPERTY(QString statusIconSource READ statusIconSource NOTIFY statusIconSourceChanged)
    Q_PROPERTY(bool flashing READ flashing NOTIFY flashingChanged)
    Q_PROPERTY(bool isMy READ isMy WRITE setIsMy NOTIFY isMyChanged)
    Q_PROPERTY(QString lastSeen READ lastSeen WRITE setLastSeen NOTIFY lastSeenChanged)
    Q_PROPERTY(QString transportType READ transportType WRITE appendTransportType NOTIFY transportTypeChanged)

public:
    explicit OpenDroneID(QObject *parent = nullptr);

    /// The most addresses a record keeps: a transmitter rotating its address keeps the latest ones.
    static constexpr int maxAddresses = 16;

    // All addresses joined with "&".
    QString bssid() const { return _bssid; }
    /// The addresses of bssid, oldest first.
    const QStringList &addresses() const { return _addresses; }
    // The address last set for this one transport. Unlike bssid, a new value replaces the old one.
    QString bssidBT() const { return _bssidBT; }
    QString bssidWiFiBeacon() const { return _bssidWiFiBeacon; }
    QString bssidWiFiNaN() const { return _bssidWiFiNaN; }
    // Never null: before any message has arrived this is an object without received values. Do not
    // delete it.
    Identification *basicID() const { return _basicID; }
    Identification *basicID2() const { return _basicID2; }
    // Not a property: it holds a number that offerBasicID() could not place at once.
    Identification *basicID3() const { return _basicID3; }
    Location *location() const { return _location; }
    OperatorID *operatorID() const { return _operatorID; }
    SelfID *selfID() const { return _selfID; }
    System *system() const { return _system; }
    // Milliseconds since the epoch, 0 until the first message is filed.
    qulonglong firstUpdateTime() const { return _firstUpdateTime; }
    qulonglong lastUpdateTime() const { return _lastUpdateTime; }
    QString statusIconSource() const { return _statusIconSource; }
    bool flashing() const { return _flashing; }
    bool isMy() const { return _isMy; }
    // Tells "not the user's" from "not decided yet", which isMy() reports alike.
    bool isMySet() const { return _isMySet; }
    QString lastSeen() const { return _lastSeen; }
    QString transportType() const { return _transportType; }

    Q_INVOKABLE qulonglong currentUpdateTime() const;

    // Called by the message setters themselves. A caller that writes into the message objects
    // directly has to call it.
    void setUpdateTime(quint64 time);
    // This and the other message setters ignore null.
    void setBasicID(const Identification *message);
    // Moves the number on to the first slot when that slot has missed at least four transmissions
    // of this one.
    void setBasicID2(const Identification *message);
    // Meant for a number that matches neither slot; it takes the place of a slot that lags at
    // least two transmissions behind the other.
    void offerBasicID(const Identification *message);
    void setLocation(const Location *message);
    void setOperatorID(const OperatorID *message);
    void setSelfID(const SelfID *message);
    void setSystem(const System *message);
    // Takes one address or several joined with "&" and signals once if at least one of them is
    // new.
    void appendBssid(const QString &address);
    // The property's write method, so an assignment adds a transport instead of replacing those
    // held.
    void appendTransportType(const QString &transport);
    /// The addresses and transports of another record, in the order that record first heard them.
    void takeHeardFrom(const OpenDroneID *other);
    void setBssidBT(const QString &address);
    void setBssidWiFiBeacon(const QString &address);
    void setBssidWiFiNaN(const QString &address);
    void setLastSeen(const QString &lastSeen);
    void setIsMy(bool isMy);
    /// The two identification numbers joined, the lower first.
    QString idKey() const;

    static QString warningIcon();
    static QString airborneIcon();
    // indoor chooses between the two colour variants of the same circle.
    static QString filledIcon(bool indoor);
    static QString emptyIcon(bool indoor);

public slots:
    // Also runs by itself whenever locationChanged or selfIDChanged is emitted.
    void updateStatus();

signals:
    void bssidChanged();
    void bssidBTChanged();
    void bssidWiFiBeaconChanged();
    void bssidWiFiNaNChanged();
    // Sent for every message filed, even one that equals the last, as are the signals of the other
    // message kinds.
    void basicIDChanged();
    void basicID2Changed();
    void locationChanged();
    void operatorIDChanged();
    void selfIDChanged();
    void systemChanged();
    // Sent at most once, when the first time is stored.
    void firstUpdateTimeChanged();
    void lastUpdateTimeChanged();
    void statusIconSourceChanged();
    void flashingChanged();
    void isMyChanged();
    void lastSeenChanged();
    void transportTypeChanged();

private:
    void _copyBasicID(Identification *slot, const Identification *message);
    // Not const because it clears a lapsed emergency.
    bool _selfIdEmergencyValid(quint64 now);
    /// Appends each "&"-separated part not yet contained; true when something was appended.
    static bool _appendJoined(QString &joined, const QString &parts);

    // Derived from _addresses. Change both together, or bindings and the manager's address index
    // will disagree.
    QString _bssid;
    // Without duplicates and at most maxAddresses long.
    QStringList _addresses;
    QString _bssidBT;
    QString _bssidWiFiBeacon;
    QString _bssidWiFiNaN;
    Identification *_basicID = nullptr;
    Identification *_basicID2 = nullptr;
    // Waiting place for a third number; it does not count towards idKey().
    Identification *_basicID3 = nullptr;
    Location *_location = nullptr;
    OperatorID *_operatorID = nullptr;
    SelfID *_selfID = nullptr;
    System *_system = nullptr;
    qulonglong _firstUpdateTime = 0;
    // Does not decrease; the manager's expiry and its choice of a record to drop go by it.
    qulonglong _lastUpdateTime = 0;
    QString _statusIconSource;
    bool _flashing = false;
    bool _isMy = false;
    bool _isMySet = false;
    QString _lastSeen;
    QString _transportType;
};

} // namespace Mrv::remote_id
