#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

class Vehicle;

namespace Mrv {
class RemoteSettingsProxy;
}

// The "noflyzone" group of one vehicle's settings document on its SD card: the backup of the vehicle's
// ARMING_RUDDER while the no-fly-zone manager holds it at 0, and the mark of a document this object created.
class NoFlyZoneRemoteSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *groupKey = "noflyzone";
    static constexpr const char *armingRudderKey = "ARMING_RUDDER";
    static constexpr const char *initKey = "init";
    /// The backup read when there is none.
    static constexpr int noBackup = 2147483647;
    /// The FTP error of a document that is not on the card yet.
    static constexpr int fileNotFoundError = 10;

    NoFlyZoneRemoteSettings(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    bool isValid() const { return _isValid; }

    /// The vehicle's object holds a "noflyzone" object that has the key.
    bool hasParam(const QString &name) const;
    /// The stored backup, or noBackup.
    int getArmingRudder() const;
    /// Stores the backup and asks for a save; false when the save was refused or the group cannot hold it.
    bool saveParam(int value);
    /// Removes the backup and asks for a save (true at once when there is none).
    bool removeParam();
    /// Marks the document as created here after a load that found no file, and asks for a save.
    bool initSettings();

    /// The backup in a vehicle's settings object: numbers and booleans as int, anything else noBackup.
    static int armingRudderIn(const nlohmann::json &vehicleSettings);

public slots:
    void handleSettingsLoaded();
    void onSettingsLoadCompleted(int errorCode);
    void onSettingsSaveCompleted(int errorCode);

signals:
    void isValidChanged();

private:
    /// The group object in the vehicle's settings, created when missing; null when the group holds something
    /// else, which is never written over.
    nlohmann::json *_group();
    const nlohmann::json *_groupIfAny() const;
    void _setValid(bool valid);

    QPointer<Vehicle> _vehicle;
    Mrv::RemoteSettingsProxy *_proxy = nullptr;
    bool _isValid = false;
};
