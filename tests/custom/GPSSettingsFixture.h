#pragma once

// One simulated ArduPilot vehicle for the GPS settings tests, with the edition's plug-ins that the vehicle's GPS
// settings use (remote settings with the settings file on the card, flight controllers, reboots): started, its
// GPS settings found once both slots have looked at the stored records, and closed again.

#include "GPSSettingsManager.h"
#include "GPSTestVehicle.h"
#include "MrvGPSConfigurator.h"
#include "MrvGPSSettings.h"
#include "MultiVehicleManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "SettingsCardFile.h"
#include "SimVehicleFixture.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtTest/QtTest>

class GPSSettingsFixture
{
public:
    /// The plug-ins, once per test program.
    bool start(QObject *owner)
    {
        if (!card.cardAvailable()) {
            return false;
        }
        plugin = SimVehicleFixture::startPlugins<GPSSettingsManager>(owner);
        return true;
    }

    /// A clean card and banner list before each test.
    bool reset() { return card.reset(); }

    /// Writes the card (unless empty), starts the vehicle and waits for its GPS settings to be idle.
    MrvGPSSettings *connect(const QString &params, const QByteArray &cardText = {}, const QStringList &options = {},
                            const QString &version = QStringLiteral("4.6.0"))
    {
        if (!card.writeCard(cardText)) {
            return nullptr;
        }
        vehicle = card.connect(card.cardArguments({"--flight-sw-version", version, "--params", params}) + options, 0);
        if (!vehicle || !QTest::qWaitFor([this]() { return plugin->getGPSSettings(vehicle) != nullptr; },
                                         ZvtTest::scaledMs(60000))) {
            return nullptr;
        }
        remoteSettings = RemoteSettingsManager::instance()->getRemoteSettings(vehicle);
        MrvGPSSettings *settings = plugin->getGPSSettings(vehicle);
        const bool idle = QTest::qWaitFor(
            [this, settings]() {
                return remoteSettings->isLoaded() && !remoteSettings->loading() && !remoteSettings->saving()
                       && settings->gps1()->initialized() && settings->gps2()->initialized() && !settings->running();
            },
            ZvtTest::scaledMs(20000));
        return idle ? settings : nullptr;
    }

    bool close()
    {
        vehicle = nullptr;
        remoteSettings = nullptr;
        return card.close();
    }

    /// The sim's received count once the station's sends have arrived; -1 when they did not.
    int mark()
    {
        // While a reboot has the vehicle gone there is nothing to wait for.
        if (!current()) {
            return card.sim->receivedCount();
        }
        return VehicleTest::syncToSimVehicle(*card.sim, vehicle) ? card.sim->receivedCount() : -1;
    }
    /// The vehicle of id 1 as it is now (after a reboot the station's new one, once it is there), or null.
    Vehicle *current() const
    {
        if (!vehicle) {
            vehicle = MultiVehicleManager::instance()->getVehicleById(1);
            remoteSettings = vehicle ? RemoteSettingsManager::instance()->getRemoteSettings(vehicle) : nullptr;
        }
        return vehicle;
    }
    /// The PARAM_SETs ("NAME=value") and refreshes since the mark.
    QStringList sets(int from) { return (void)mark(), GPSTestVehicle::sets(*card.sim, from); }
    /// The reboot commands the vehicle received since the mark.
    int reboots(int from)
    {
        (void)mark();
        int count = 0;
        for (int i = from; i < card.sim->receivedCount(); i++) {
            const ZvtSimVehicle::Message &m = card.sim->received().at(i);
            count += m.name == QLatin1String("COMMAND_LONG") && m.number(QStringLiteral("command")) == 246 ? 1 : 0;
        }
        return count;
    }
    QString cardFile() const { return card.cardFile(); }
    /// The vehicle's settings on the card once no transfer runs; empty when there is no file.
    QJsonObject cardSettings() const
    {
        if (!QTest::qWaitFor([this]() { return current() != nullptr; }, ZvtTest::scaledMs(30000))) {
            return {};
        }
        if (remoteSettings && !QTest::qWaitFor([this]() { return !remoteSettings || (!remoteSettings->saving() && !remoteSettings->loading()); },
                                               ZvtTest::scaledMs(10000))) {
            return {};
        }
        if (!QFile::exists(cardFile())) {
            return {};
        }
        const QJsonObject document = SettingsCardFile::read(cardFile());
        return document.contains(vehicle->sn()) ? document.value(vehicle->sn()).toObject() : document;
    }
    /// Waits until the configurator's change has ended.
    static bool waitIdle(MrvGPSSettings *settings, int productMs = MrvGPSConfigurator::setupTimeoutMs)
    {
        return QTest::qWaitFor(
            [settings]() {
                return !settings->running()
                       && settings->gps1()->setupState() != MrvGPSConfigurator::SetupStateRunning
                       && settings->gps2()->setupState() != MrvGPSConfigurator::SetupStateRunning;
            },
            VehicleTest::protocolDeadline(productMs));
    }
    static ZvtTestApplication *app() { return SimVehicleFixture::app(); }

    GPSSettingsManager *plugin = nullptr;
    /// The card, the simulated vehicle and its link.
    SimVehicleFixture card;
    /// The vehicle and its settings document; a reboot ends both (the station makes them anew), see current().
    mutable QPointer<Vehicle> vehicle;
    mutable QPointer<Mrv::RemoteSettings> remoteSettings;
};
