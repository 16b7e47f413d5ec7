#pragma once

#include <QtCore/QLoggingCategory>

#include <functional>

class QSensor;
class QSensorFilter;

Q_DECLARE_LOGGING_CATEGORY(ZvtDeviceInfoLog)

// What the station knows about its own computer: Bluetooth, network connectivity and its sensors
// (ZvtDeviceInfo::ZvtAmbientTemperature, ZvtDeviceInfo::ZvtPressure, ZvtDeviceInfo::ZvtCompass).
namespace ZvtDeviceInfo {

/// True when at least one local Bluetooth adapter exists.
bool isBluetoothAvailable();
/// True when a network-information back end with reachability reports the network online.
bool isInternetAvailable();
/// False only when a network-information back end with reachability reports the network disconnected;
/// no back end, or a reachability that is not known, counts as online.
bool isNetworkOnline();
/// True when the network-information back end reports Ethernet as the transport medium.
bool isNetworkEthernet();

/// Shared start-up of the sensor wrappers: adds the filter, connects the back end, skips duplicate
/// readings where supported, calls connectReading and starts the sensor. sensorWords names the sensor in
/// the log ("pressure"). False, after a warning, when there is no back end or the sensor does not start.
bool initSensor(QSensor *sensor, QSensorFilter *filter, const char *sensorWords,
                const std::function<void()> &connectReading);

} // namespace ZvtDeviceInfo
