#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

class MrvAirspeed;
class QmlObjectListModel;
class Vehicle;

namespace Mrv {
class RemoteSettingsProxy;
}

// The airspeed sensor set-up of one ArduPilot fixed-wing or VTOL vehicle: the sensor kinds as tiles, the kind the
// vehicle is configured for (kept in the vehicle's settings under "airspeed"), the switches for using airspeed
// data and for its automatic calibration. While anything is written the vehicle is not rebooted.
class MrvAirspeedSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QmlObjectListModel *airspeedList READ airspeedList CONSTANT)
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int setupState READ setupState WRITE setSetupState NOTIFY setupStateChanged)

public:
    enum SetupState {
        SetupStateNone = 0,
        SetupStateRunning = 1,
        SetupStateTimeout = 2,
        SetupStateError = 3,
    };
    Q_ENUM(SetupState)

    static constexpr int setupTimeoutMs = 20000;
    static constexpr int switchTimeoutMs = 10000;
    static constexpr const char *airspeedKey = "airspeed";
    static constexpr const char *nameKey = "name";

    MrvAirspeedSettings(Vehicle *vehicle, QObject *parent = nullptr);
    ~MrvAirspeedSettings() override;

    QmlObjectListModel *airspeedList() const { return _list; }
    Vehicle *vehicle() const { return _vehicle; }
    int currentIndex() const { return _currentIndex; }
    /// Sets the vehicle up for the kind at that position; ignored while something runs.
    void setCurrentIndex(int index);
    int setupState() const { return _setupState; }
    void setSetupState(int state);
    bool savePending() const { return _savePending; }
    bool rebootBlocked() const { return _rebootBlocked; }

    Q_INVOKABLE void setUseAirspeed(bool newUseAirspeed);
    Q_INVOKABLE void setAirspeedAutoCal(bool newAirspeedAutoCal);
    /// Opens the fly view's properties panel (its airspeed calibration).
    Q_INVOKABLE void gotoFlyProperties();

signals:
    void currentIndexChanged();
    void setupStateChanged();

protected slots:
    void onSettingsLoadCompleted(int ecode);
    /// The stored kind was cleared: none is the configured one.
    void onSettingsCleared();
    void onSettingsSaveCompleted(int ecode);
    void onSetupCompleted();
    void onSetupFailed(bool timeout);
    void onAirspeedUseCompleted(int succeeded, int failed);
    void onAirspeedUseTimeout();
    void onAirspeedAutoCalCompleted(int succeeded, int failed);
    void onAirspeedAutoCalTimeout();
    void onSetupStateChanged();

private:
    void _setCurrentIndexValue(int index);
    void _checkRemoteAvailable();
    void checkRemoteConfig();
    /// The stored kind's name; empty when nothing usable is stored.
    QString _storedName() const;
    MrvAirspeed *_kind(int index) const;
    bool _parameterExists(const QString &name) const;
    void _writeSwitch(const QString &parameter, bool on, bool autoCal);
    void _banner(const QString &text) const;

    QmlObjectListModel *_list = nullptr;
    QPointer<Vehicle> _vehicle;
    int _currentIndex = -1;
    int _setupState = SetupStateNone;
    bool _savePending = false;
    bool _rebootBlocked = false;
    bool _loadSettled = false;
    Mrv::RemoteSettingsProxy *_remote = nullptr;
};
