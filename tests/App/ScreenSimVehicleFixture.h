#pragma once

#include "AutoConnectSettings.h"
#include "LinkManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QStringList>
#include <QtTest/QtTest>

// For a screen test of the assembled station against one simulated vehicle at a time, over UDP on 127.0.0.1: the
// cases share the vehicle while they ask for one made with the same options. The test class derives from QObject
// first and from this.
class ScreenSimVehicleFixture
{
protected:
    /// Starts the station without UDP auto-connect and without a link of its own; false when it did not start or a
    /// vehicle stayed.
    static bool _startStationWithoutLinks()
    {
        return ScreenTest::startStation() && ScreenTest::closeStationLinks();
    }

    /// Connects the simulated vehicle made with these options unless it is the one connected, waits for it and at
    /// most parametersMs (scaled) for its parameters, then dismisses the messages on the window.
    bool _connectSim(const QStringList &options, int parametersMs)
    {
        if (_connectedOptions == options) {
            return true;
        }
        if (!_closeSim()) {
            return false;
        }
        _connectedOptions.clear();
        _sim = new ZvtSimVehicle();
        _config = VehicleTest::connectSimVehicle(*_sim, options);
        if (!_config || !(_vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)))) {
            return false;
        }
        Vehicle *vehicle = _vehicle;
        if (!QTest::qWaitFor([vehicle] { return vehicle->parameterManager()->parametersReady(); },
                             ZvtTest::scaledMs(parametersMs))) {
            return false;
        }
        (void)ScreenTest::dismissMessages(zvtApp()->mainWindow());
        _connectedOptions = options;
        return true;
    }

    /// Closes the simulated vehicle; false when the station still has it.
    bool _closeSim() { return VehicleTest::closeSimVehicle(_config, _sim, 1); }

    /// After each case: closes what it left over the window and fails it when more than tips and banners stood.
    static void _verifyNothingLeftOpen()
    {
        const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
    }

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;

private:
    QStringList _connectedOptions;
};
