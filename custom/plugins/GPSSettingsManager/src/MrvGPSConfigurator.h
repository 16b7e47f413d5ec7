#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

class MrvGPS;
class QmlObjectListModel;
class Vehicle;

namespace Mrv {
class FlightController;
class RemoteSettingsProxy;
} // namespace Mrv

// One GPS slot (id 1 or 2) of one ArduPilot vehicle: the receiver catalogue, the configured row, the change from
// one row to another (teardown of the old kind where the connection changes, setup of the new one), the record of
// the configured model under "gps" in the vehicle's settings with its check against the vehicle's parameters, and
// the switch of the autopilot's primary GPS to this slot. Messages to the operator are banners.
class MrvGPSConfigurator : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("FlightController.h")
    Q_MOC_INCLUDE("MrvGPS.h")
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QmlObjectListModel *gpsList READ gpsList CONSTANT)
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(SetupState setupState READ setupState WRITE setSetupState NOTIFY setupStateChanged)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(bool initialized READ initialized WRITE setInitialized NOTIFY initializedChanged)
    Q_PROPERTY(bool isPrimary READ isPrimary NOTIFY isPrimaryChanged)

public:
    enum SetupState {
        SetupStateNone = 0,
        SetupStateRunning = 1,
        SetupStateTimeout = 2,
        SetupStateError = 3,
    };
    Q_ENUM(SetupState)

    /// The time a kind's setup or teardown may take.
    static constexpr int setupTimeoutMs = 20000;
    /// The time the vehicle may take to confirm a primary-GPS switch.
    static constexpr int primaryTimeoutMs = 5000;
    static constexpr const char *gpsKey = "gps";
    static constexpr const char *nameKey = "name";

    MrvGPSConfigurator(int id, Vehicle *vehicle, QObject *parent = nullptr);
    ~MrvGPSConfigurator() override;

    QmlObjectListModel *gpsList() const { return _gpsList; }
    Vehicle *vehicle() const { return _vehicle; }
    int currentIndex() const { return _currentIndex; }
    /// Sets the slot up for the row; a negative index only clears the selection. Ignored while a change runs.
    void setCurrentIndex(int index);
    SetupState setupState() const { return _setupState; }
    void setSetupState(SetupState state);
    int id() const { return _id; }
    bool initialized() const { return _initialized; }
    void setInitialized(bool initialized);
    bool isPrimary() const { return _isPrimary; }

    /// The row at the index; null outside the list.
    Q_INVOKABLE MrvGPS *getGPS(int index) const;
    MrvGPS *currentGPS() const { return getGPS(_currentIndex); }
    /// Sets the slot up for this row of the list.
    Q_INVOKABLE void setGPS(MrvGPS *gps);
    /// Sets the slot up for no receiver.
    void selectNone();
    /// The first row with this model name; null when none.
    MrvGPS *findGPS(const QString &name) const;
    /// Makes this slot the autopilot's primary GPS.
    Q_INVOKABLE void setPrimary();
    /// Appends a catalogue row and follows its setup and teardown.
    void addRow(MrvGPS *gps);
    /// "Vehicle[N]: text" as a banner.
    void showVehicleMessage(const QString &text) const;

    MrvGPS *noneGPS() const { return _noneGPS; }
    /// The row whose wiring depends on the flight controller.
    MrvGPS *secondPortGPS() const { return _secondPortGPS; }

signals:
    void currentIndexChanged();
    void setupStateChanged();
    void gpsDisabled();
    void initializedChanged();
    void isPrimaryChanged();
    void gpsLoadCompleted();
    void gpsSetupCompleted();

public slots:
    void onSetupFailed(bool timeout);
    void onSetupCompleted();
    void onTeardownFailed(bool timeout);
    void onTeardownCompleted();
    void onSettingsLoadCompleted(int ecode);
    void onSettingsSaveCompleted(int ecode);
    /// The stored record was cleared: no receiver is the configured one.
    void onSettingsCleared();
    void onVehicleUpdated(const QVariant &value);
    void onSetPrimaryTimeout();
    void onFlightControllerAdded(Mrv::FlightController *flightController);
    void onBoardIDChanged();

private:
    void _buildCatalogue();
    /// The second-port row's wiring for the flight controller known now, following it while it is not known.
    bool _secondPortWiringForBoard();
    void _applySecondPortWiring(bool secondGps);
    void _setCurrentIndex(int index);
    void _setIsPrimary(bool isPrimary);
    void _checkRecord();
    bool _selectRow(int index);
    void _reportParamsMissing();
    void _reportInternalError();

    QTimer _primaryTimer;
    QPointer<Vehicle> _vehicle;
    QmlObjectListModel *_gpsList;
    int _currentIndex = -1;
    SetupState _setupState = SetupStateNone;
    bool _saving = false;
    int _id;
    MrvGPS *_noneGPS = nullptr;
    MrvGPS *_pendingGPS = nullptr;
    bool _primarySwitchPending = false;
    bool _initialized = false;
    bool _isPrimary = false;
    Mrv::RemoteSettingsProxy *_proxy = nullptr;
    MrvGPS *_secondPortGPS = nullptr;
};
