#pragma once

#include "ZvtMAVLink.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

class Fact;
class Rebooter;
class Vehicle;

namespace Mrv {
class RemoteSettings;
class RemoteSettingsProxy;
} // namespace Mrv

// One vehicle's airframe bookkeeping: that the vehicle must still reboot after a frame change, kept in its
// settings document on the SD card (group "AirframeSettings") until the vehicle is seen to have rebooted; the
// QuadPlane conversion state as a bit mask with a reminder text for the setup pages; and Q_MAV_TYPE kept in
// step with the QuadPlane parameters, with reboots held off while that cannot be done yet.
class AirframeSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int settingsStatus READ settingsStatus WRITE setSettingsStatus NOTIFY settingsStatusChanged)
    Q_PROPERTY(QString rebootTipMsg READ rebootTipMsg WRITE setRebootTipMsg NOTIFY rebootTipMsgChanged)
    Q_PROPERTY(bool checkRebootFinished READ checkRebootFinished WRITE setCheckRebootFinished NOTIFY
                   checkRebootFinishedChanged)

public:
    /// How far the estimated boot time may move before the vehicle counts as rebooted.
    static constexpr int rebootToleranceMs = 2000;
    /// The local clock's tick and the wait between two reboot checks.
    static constexpr int tickIntervalMs = 200;
    static constexpr int recheckIntervalMs = 1000;

    AirframeSettings(Vehicle *vehicle, QObject *parent = nullptr);
    ~AirframeSettings() override;

    int settingsStatus() const { return _settingsStatus; }
    /// The status write: stored, saved to the vehicle's settings and signalled when it changes.
    void setSettingsStatus(int status);
    QString rebootTipMsg() const { return _rebootTipMsg; }
    void setRebootTipMsg(const QString &message);
    bool checkRebootFinished() const { return _checkRebootFinished; }
    void setCheckRebootFinished(bool finished);

    Vehicle *vehicle() const { return _vehicle; }
    /// The vehicle's time since boot as last reported and advanced here; 0 while unknown.
    quint32 timeSinceBootMs() const { return _timeSinceBootMs; }
    /// This object keeps the vehicle from rebooting.
    bool holdsReboot() const { return !_rebooter.isNull(); }

signals:
    void settingsStatusChanged();
    void rebootTipMsgChanged();
    void checkRebootFinishedChanged();

private slots:
    void _onSettingsLoadCompleted(int ecode);
    void _onSettingsSaveCompleted(int ecode);
    void _loadConfig();
    void _onParametersReadyChanged(bool ready);
    void _setNeedRebootTipMsg();
    void _onFactAdded(int componentId, Fact *fact);
    void _onMavlinkMessageReceived(const mavlink_message_t &message);
    void _checkIfRebooted();
    void _onTimerout();
    void _updateQMavTypeValue();

private:
    Fact *_fact(const QString &name) const;
    bool _exists(const QString &name) const;
    /// Writes status and time into the document's group and asks for a save.
    void _store();
    /// The stored state counts as read (nothing stored, or nothing readable).
    void _settle();
    void _takeRebootHold();
    void _releaseRebootHold();

    QPointer<Vehicle> _vehicle;
    Mrv::RemoteSettingsProxy *_proxy = nullptr;
    quint32 _timeSinceBootMs = 0;
    /// The time since boot the vehicle last reported, and when.
    quint32 _reportedBootMs = 0;
    bool _bootedWhileConnected = false;
    QElapsedTimer _sinceReport;
    int _settingsStatus = 0;
    qint64 _storedBootTimeMs = 0;
    bool _loaded = false;
    QTimer _tickTimer;
    QString _rebootTipMsg;
    bool _checkRebootFinished = false;
    bool _changeDuringCheck = false;
    /// A mark was stored while the vehicle's time since boot was unknown: its time follows once known.
    bool _timePending = false;
    /// _loadConfig runs: its writes restate what was stored.
    bool _inLoad = false;
    QTimer _recheckTimer;
    /// The rebooter this object holds a disable request on; null when it holds none.
    QPointer<Rebooter> _rebooter;
};
