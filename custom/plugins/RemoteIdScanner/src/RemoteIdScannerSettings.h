/*
 * Declares the settings object that QML binds to: an option is a property whose setter signals and
 * stores a change, and whose getter answers from memory. The operator's own aircraft can be
 * replaced as a list or edited by id. The connected aircraft have no public setter; the slots fill
 * that list as DroneCan monitors come, report their parameters and go.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// Forward declarations are enough, as this header uses both types only through pointers.
class DroneCanFact;
class Vehicle;

namespace Mrv::remote_id {

// The remote-ID receiver's options in the settings group "RemoteIdScanner", the operator's own aircraft and the
// identification numbers of the remote-ID modules on connected vehicles. Every change is written at once.
class RemoteIdScannerSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool bluetoothEnabled READ bluetoothEnabled WRITE setBluetoothEnabled NOTIFY bluetoothEnabledChanged)
    Q_PROPERTY(bool wifiBeaconEnabled READ wifiBeaconEnabled WRITE setWifiBeaconEnabled NOTIFY wifiBeaconEnabledChanged)
    Q_PROPERTY(bool wifiNaNEnabled READ wifiNaNEnabled WRITE setWifiNaNEnabled NOTIFY wifiNaNEnabledChanged)
    Q_PROPERTY(bool closeDisAlarmEnabled READ closeDisAlarmEnabled WRITE setCloseDisAlarmEnabled NOTIFY closeDisAlarmEnabledChanged)
    Q_PROPERTY(int alarmDis READ alarmDis WRITE setAlarmDis NOTIFY alarmDisChanged)
    Q_PROPERTY(QStringList myUAVs READ myUAVs WRITE setMyUAVs NOTIFY myUAVsChanged)
    Q_PROPERTY(QStringList myConnectedUAVs READ myConnectedUAVs NOTIFY myConnectedUAVsChanged)
    Q_PROPERTY(ScannerTimingType startTiming READ startTiming WRITE setStartTiming NOTIFY startTimingChanged)
    Q_PROPERTY(ScannerTimingType stopTiming READ stopTiming WRITE setStopTiming NOTIFY stopTimingChanged)
    Q_PROPERTY(bool showAtMapEnabled READ showAtMapEnabled WRITE setShowAtMapEnabled NOTIFY showAtMapEnabledChanged)
    Q_PROPERTY(bool uasIdExpanded READ uasIdExpanded WRITE setUasIdExpanded NOTIFY uasIdExpandedChanged)
    Q_PROPERTY(bool uasLocationExpanded READ uasLocationExpanded WRITE setUasLocationExpanded NOTIFY uasLocationExpandedChanged)
    Q_PROPERTY(bool operatorExpanded READ operatorExpanded WRITE setOperatorExpanded NOTIFY operatorExpandedChanged)
    Q_PROPERTY(bool selfExpanded READ selfExpanded WRITE setSelfExpanded NOTIFY selfExpandedChanged)
    Q_PROPERTY(bool uasTypeExpanded READ uasTypeExpanded WRITE setUasTypeExpanded NOTIFY uasTypeExpandedChanged)
    Q_PROPERTY(bool otherInfoExpanded READ otherInfoExpanded WRITE setOtherInfoExpanded NOTIFY otherInfoExpandedChanged)

public:
    // These numbers are what the settings store, so renumbering an entry would change the meaning
    // of options already saved. A stored timing that is no number loads as 0, which is
    // ScannerTiming_StartApp, for the start and the stop alike.
    enum ScannerTimingType {
        ScannerTiming_StartApp = 0,
        ScannerTiming_EnterView = 1,
        ScannerTiming_Manual = 2,
        ScannerTiming_ExitView = 3,
        ScannerTiming_Last = 4,
    };
    Q_ENUM(ScannerTimingType)

    static constexpr const char *group = "RemoteIdScanner";

    // Reads the settings store and writes it again right away, so creating an object has an effect
    // beyond memory. The getters are ready for use afterwards without a separate load.
    explicit RemoteIdScannerSettings(QObject *parent = nullptr);

    bool bluetoothEnabled() const { return _bluetoothEnabled; }
    bool wifiBeaconEnabled() const { return _wifiBeaconEnabled; }
    bool wifiNaNEnabled() const { return _wifiNaNEnabled; }
    bool closeDisAlarmEnabled() const { return _closeDisAlarmEnabled; }
    int alarmDis() const { return _alarmDis; }
    // Returns a copy, so editing the result changes neither the member nor the store; changes go
    // through setMyUAVs() or the append and remove methods.
    QStringList myUAVs() const { return _myUAVs; }
    QStringList myConnectedUAVs() const { return _myConnectedUAVs; }
    ScannerTimingType startTiming() const { return _startTiming; }
    ScannerTimingType stopTiming() const { return _stopTiming; }
    bool showAtMapEnabled() const { return _showAtMapEnabled; }
    bool uasIdExpanded() const { return _uasIdExpanded; }
    bool uasLocationExpanded() const { return _uasLocationExpanded; }
    bool operatorExpanded() const { return _operatorExpanded; }
    bool selfExpanded() const { return _selfExpanded; }
    bool uasTypeExpanded() const { return _uasTypeExpanded; }
    bool otherInfoExpanded() const { return _otherInfoExpanded; }

    void setBluetoothEnabled(bool enabled);
    void setWifiBeaconEnabled(bool enabled);
    void setWifiNaNEnabled(bool enabled);
    void setCloseDisAlarmEnabled(bool enabled);
    void setAlarmDis(int metres);
    void setMyUAVs(const QStringList &ids);
    void setStartTiming(ScannerTimingType timing);
    void setStopTiming(ScannerTimingType timing);
    void setShowAtMapEnabled(bool enabled);
    void setUasIdExpanded(bool expanded);
    void setUasLocationExpanded(bool expanded);
    void setOperatorExpanded(bool expanded);
    void setSelfExpanded(bool expanded);
    void setUasTypeExpanded(bool expanded);
    void setOtherInfoExpanded(bool expanded);

    // Unlike setMyUAVs(), these four report the ids that really changed, through myUAVAdded or
    // myUAVRemoved. A call that changes nothing neither signals nor writes.
    Q_INVOKABLE void appendMyUAV(const QString &id);
    Q_INVOKABLE void removeOneMyUAV(const QString &id);
    Q_INVOKABLE void appendMyUAVs(const QStringList &ids);
    Q_INVOKABLE void removeMyUAVs(const QStringList &ids);

public slots:
    void saveSettings();
    void onSettingsChanged(const QString &key, const QVariant &value);
    void onRidMonitorAdded(Vehicle *vehicle);
    void onRidMonitorRemoved(Vehicle *vehicle);
    // This slot and the next find their monitor through sender(), so they work only as targets of
    // a monitor's signal. Called outside a signal delivery, they return without doing anything.
    void onParametersReadyChanged();
    void onIsFindedTargetDeviceChanged();
    void onUPICValueChanged(const QVariant &value);

signals:
    void bluetoothEnabledChanged();
    void wifiBeaconEnabledChanged();
    void wifiNaNEnabledChanged();
    void closeDisAlarmEnabledChanged();
    void alarmDisChanged();
    void myUAVsChanged();
    void myConnectedUAVsChanged();
    void startTimingChanged();
    void stopTimingChanged();
    void showAtMapEnabledChanged();
    void uasIdExpandedChanged();
    void uasLocationExpandedChanged();
    void operatorExpandedChanged();
    void selfExpandedChanged();
    void uasTypeExpandedChanged();
    void otherInfoExpandedChanged();
    // These two carry just the ids added or removed. They come before the myUAVsChanged of the
    // same edit, when myUAVs() already gives the finished list.
    void myUAVAdded(QStringList ids);
    void myUAVRemoved(QStringList ids);

private:
    // Defined in the source file, so it can be instantiated only there; a setter written inline in
    // this header would find no definition in other sources.
    template<typename T, typename Changed>
    void _set(T &member, const T &value, const char *key, const QVariant &stored, Changed changed);
    void _load();
    // The connected list is changed only by this method and the next, which is what keeps it free
    // of empty and duplicate ids.
    void addConnectedUAV(const QString &id);
    void removeConnectedUAV(const QString &id);
    static DroneCanFact *_upicFact(QObject *monitor);
    /// The current "UPIC" of the monitor's module as text; nothing without the parameter.
    static std::optional<QString> _upicOf(QObject *monitor);

    // The constructor's _load() replaces these initial values, so a new default entered only here
    // has no effect; the one in _load() decides.
    bool _bluetoothEnabled = true;
    bool _wifiBeaconEnabled = true;
    bool _wifiNaNEnabled = true;
    bool _closeDisAlarmEnabled = false;
    int _alarmDis = 10;
    QStringList _myUAVs;
    // Starts empty on each run and is not stored; the monitor slots fill it from the UPIC
    // parameters.
    QStringList _myConnectedUAVs;
    ScannerTimingType _startTiming = ScannerTiming_StartApp;
    ScannerTimingType _stopTiming = ScannerTiming_Manual;
    bool _showAtMapEnabled = true;
    bool _uasIdExpanded = true;
    bool _uasLocationExpanded = true;
    bool _operatorExpanded = true;
    bool _selfExpanded = true;
    bool _uasTypeExpanded = true;
    bool _otherInfoExpanded = true;
};

} // namespace Mrv::remote_id
