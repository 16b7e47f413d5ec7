/*
 * Answers yes-or-no questions about the computer's Bluetooth and network, and runs the start-up
 * sequence shared by the sensor wrappers. The network queries load a Qt back end on demand and
 * then read the process-wide QNetworkInformation instance, so the answer is the state at the time
 * of the call. They differ in what they answer when nothing is known. The logging category defined
 * here also serves the sensor classes.
 */
#include "ZvtDeviceInfo.h"
#include "ZvtLoggingCategory.h"

#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtNetwork/QNetworkInformation>
#include <QtSensors/QSensor>

ZVT_LOGGING_CATEGORY(ZvtDeviceInfoLog, "zvt.utilities.deviceinfo")

namespace ZvtDeviceInfo {

bool isBluetoothAvailable()
{
    return !QBluetoothLocalDevice::allDevices().isEmpty();
}

bool isInternetAvailable()
{
    if (QNetworkInformation::availableBackends().isEmpty()) {
        return false;
    }
    if (!QNetworkInformation::loadDefaultBackend()) {
        return false;
    }
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return false;
    }
    const QNetworkInformation *info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Online;
}

// The test is for Disconnected, not for Online, so a reachability of Local or Unknown gives true
// here and false in isInternetAvailable.
bool isNetworkOnline()
{
    if (QNetworkInformation::availableBackends().isEmpty()) {
        return true;
    }
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return true;
    }
    const QNetworkInformation *info = QNetworkInformation::instance();
    return !info || (info->reachability() != QNetworkInformation::Reachability::Disconnected);
}

bool isNetworkEthernet()
{
    if (QNetworkInformation::availableBackends().isEmpty()) {
        return false;
    }
    if (!QNetworkInformation::loadDefaultBackend()) {
        return false;
    }
    const QNetworkInformation *info = QNetworkInformation::instance();
    return info && info->transportMedium() == QNetworkInformation::TransportMedium::Ethernet;
}

bool initSensor(QSensor *sensor, QSensorFilter *filter, const char *sensorWords,
                const std::function<void()> &connectReading)
{
    sensor->addFilter(filter);

    if (!sensor->connectToBackend()) {
        qCWarning(ZvtDeviceInfoLog).noquote() << QStringLiteral("Failed to connect to %1 backend").arg(QLatin1String(sensorWords));
        return false;
    }
    qCDebug(ZvtDeviceInfoLog).noquote() << QStringLiteral("Connected to %1 backend:").arg(QLatin1String(sensorWords))
                                         << sensor->identifier();

    // With this set, an unchanged reading raises no signal, so silence does not mean that the
    // sensor stopped.
    if (sensor->isFeatureSupported(QSensor::SkipDuplicates)) {
        sensor->setSkipDuplicates(true);
    }

    const qrangelist dataRates = sensor->availableDataRates();
    if (!dataRates.isEmpty()) {
        qCDebug(ZvtDeviceInfoLog) << "Available Data Rates:" << dataRates;
        qCDebug(ZvtDeviceInfoLog) << "Selected Data Rate:" << sensor->dataRate();
    }
    const qoutputrangelist outputRanges = sensor->outputRanges();
    const int outputRange = sensor->outputRange();
    // The index can be negative when no range is selected, so it is checked before at(), which
    // requires a valid one.
    if (!outputRanges.isEmpty() && outputRange >= 0 && outputRange < outputRanges.size()) {
        const qoutputrange &range = outputRanges.at(outputRange);
        qCDebug(ZvtDeviceInfoLog) << "Selected Output Range:" << range.minimum << range.maximum << range.accuracy;
    }

    // Connected before start() so that a reading delivered during start-up is not missed. Without
    // a back end this point is not reached and the caller's connection stays empty.
    connectReading();

    if (!sensor->start()) {
        qCWarning(ZvtDeviceInfoLog).noquote() << QStringLiteral("Failed to start %1").arg(QLatin1String(sensorWords));
        return false;
    }
    return true;
}

} // namespace ZvtDeviceInfo
