#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

class MrvParameterGroup;
class MrvParameterWriter;
class Rebooter;
class Vehicle;

namespace Mrv {
class RemoteSettings;
class RemoteSettingsProxy;
} // namespace Mrv

// The first round of a two-receiver CAN GPS configuration, kept across the reboot that follows it: the page's
// state of both slots as JSON text under "gps_can_db" in the vehicle's settings, the CAN GPS parameters that need
// a reboot, and the reboot. The page reads the text back after the reboot and clears it once the slots are set up.
class MrvDBCANGPSProvider : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvParameterGroup.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool initialized READ initialized NOTIFY initializedChanged)
    Q_PROPERTY(Vehicle *vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(QString config READ config NOTIFY configChanged)
    Q_PROPERTY(WriteState state READ state NOTIFY stateChanged)

public:
    enum WriteState {
        WriteStateNone = 0,
        WriteStateRunning = 1,
        WriteStateTimeout = 2,
        WriteStateError = 3,
    };
    Q_ENUM(WriteState)

    static constexpr const char *configKey = "gps_can_db";
    /// The time the parameter write after the save may take.
    static constexpr int writeTimeoutMs = 10000;

    explicit MrvDBCANGPSProvider(QObject *parent = nullptr);
    ~MrvDBCANGPSProvider() override;

    bool initialized() const { return _initialized; }
    Vehicle *vehicle() const { return _vehicle; }
    void setVehicle(Vehicle *vehicle);
    QString config() const { return _config; }
    WriteState state() const { return _state; }
    /// Rows of the receiver catalogue a stored slot may name (1 to rows - 1); 0 checks only the layout.
    void setCatalogueRows(int rows) { _catalogueRows = rows; }

    /// Looks for the stored text once.
    Q_INVOKABLE void load();
    /// Stores the text, then writes the CAN GPS parameters with the two groups after them and reboots.
    Q_INVOKABLE bool save(const QString &data, MrvParameterGroup *g1, MrvParameterGroup *g2);
    /// Removes the stored text.
    Q_INVOKABLE bool clear();

    /// Whether the vehicle's settings hold a stored configuration of the two slots that can be used.
    static bool hasStoredConfig(Mrv::RemoteSettings *settings, int catalogueRows = 0);
    /// Whether the text is the two-slot array ({"index": row, "args": object} per slot) with rows of the
    /// catalogue; why not in reason.
    static bool isUsableConfig(const QString &text, int catalogueRows, QString *reason = nullptr);

signals:
    void initializedChanged();
    void vehicleChanged();
    void configChanged();
    void stateChanged();

public slots:
    void onSettingsLoadCompleted(int ecode);
    void onSettingsSaveCompleted(int ecode);
    /// The stored slots were cleared: the page's text goes with them.
    void onSettingsCleared();
    void onStateChanged();

private:
    void _setInitialized(bool initialized);
    void _setState(WriteState state);
    void _readEntry();
    void _writeParameters();
    void _showVehicleMessage(const QString &text) const;
    Rebooter *_rebooter() const;
    /// The vehicle's object in the settings; null when it cannot be used.
    nlohmann::json *_vehicleObject() const;

    bool _initialized = false;
    bool _clearOnly = false;
    QPointer<Vehicle> _vehicle;
    QString _config;
    WriteState _state = WriteStateNone;
    Mrv::RemoteSettingsProxy *_proxy = nullptr;
    QPointer<MrvParameterGroup> _group1;
    QPointer<MrvParameterGroup> _group2;
    int _catalogueRows = 0;
    bool _suppressing = false;
};
