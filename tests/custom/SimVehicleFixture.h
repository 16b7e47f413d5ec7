#pragma once

// One simulated vehicle at a time for the edition's plug-in tests: a card folder its FTP module serves (with the
// vehicle's settings file), the station's link to it and its vehicle; started, waited for and closed again.

#include "FlightControllerManager.h"
#include "ParameterManager.h"
#include "RebootManager.h"
#include "RemoteSettingsManager.h"
#include "SettingsCardFile.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

struct SimVehicleFixture
{
    /// Makes the plug-in under test with the managers the vehicle's settings use (the reboot manager unless
    /// reboots is false), and starts them in the station's order: the plug-in first.
    template <typename Plugin>
    static Plugin *startPlugins(QObject *owner, bool reboots = true)
    {
        auto *remoteSettings = new RemoteSettingsManager(owner);
        auto *rebootManager = reboots ? new RebootManager(owner) : nullptr;
        auto *flightControllers = new FlightControllerManager(owner);
        auto *plugin = new Plugin(owner);
        plugin->_onAppInitialized();
        flightControllers->_onAppInitialized();
        if (rebootManager) {
            rebootManager->_onAppInitialized();
        }
        remoteSettings->_onAppInitialized();
        return plugin;
    }

    /// The card folder is there and so is python3-cbor2.
    bool cardAvailable() const { return root.isValid() && SettingsCardFile::available(); }

    /// An empty card, no local copies of the settings and no banners (nor application messages, unless
    /// appMessages is false).
    bool reset(bool appMessages = true)
    {
        QDir(root.path()).removeRecursively();
        app()->clearBannerMessages();
        if (appMessages) {
            app()->clearAppMessages();
        }
        return QDir().mkpath(root.path()) && SettingsCardFile::clearLocalCopies();
    }

    /// Forgets the vehicle, closes the link and stops the simulated vehicle.
    bool close()
    {
        vehicle = nullptr;
        return VehicleTest::closeSimVehicle(config, sim);
    }

    QString cardFile() const { return root.path() + SettingsCardFile::cardPath; }
    /// The card's settings file as it is; empty when there is none.
    QByteArray cardBytes() const
    {
        QFile file(cardFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    /// Writes the card's settings file from this JSON text; an empty text writes nothing.
    bool writeCard(const QByteArray &card) const { return card.isEmpty() || SettingsCardFile::write(cardFile(), card); }

    /// An ArduPilot vehicle that sends nothing unasked and serves the card, with these arguments after.
    QStringList cardArguments(const QStringList &more = {}) const
    {
        return QStringList{"--rate", "0", "--autopilot", "ardupilot", "--ftp-root", root.path()} + more;
    }
    /// The arguments that give the vehicle these parameters ("NAME=value:TYPE").
    static QStringList paramArguments(const QStringList &parameters)
    {
        QStringList arguments;
        for (const QString &parameter : parameters) {
            arguments << "--param" << parameter;
        }
        return arguments;
    }

    /// Starts the simulated vehicle with these arguments and waits for the station's vehicle 1 and, unless
    /// parametersMs is 0, for its parameters (within that many milliseconds, scaled); null when either fails.
    Vehicle *connect(const QStringList &arguments, int parametersMs)
    {
        sim = new ZvtSimVehicle();
        config = VehicleTest::connectSimVehicle(*sim, arguments);
        vehicle = config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
        if (!vehicle || parametersMs <= 0) {
            return vehicle;
        }
        const bool ready = QTest::qWaitFor([this]() { return vehicle->parameterManager()->parametersReady(); },
                                           ZvtTest::scaledMs(parametersMs));
        return ready ? vehicle : nullptr;
    }

    /// The vehicle started with these arguments, kept from an earlier call with the same ones (else closed and
    /// started anew), its parameters waited for; false when that fails.
    bool use(const QStringList &arguments, int parametersMs)
    {
        if (sim && arguments == started) {
            return true;
        }
        if (!close()) {
            return false;
        }
        started.clear();
        if (!connect(arguments, parametersMs)) {
            return false;
        }
        started = arguments;
        return true;
    }

    static ZvtTestApplication *app() { return qobject_cast<ZvtTestApplication *>(qApp); }

    QTemporaryDir root;
    ZvtSimVehicle *sim = nullptr;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = nullptr;
    /// The arguments of the vehicle use() started.
    QStringList started;
};
