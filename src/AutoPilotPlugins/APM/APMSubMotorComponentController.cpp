/*
 * Filters the vehicle's text messages by flight mode and keyword, and appends the matches to the
 * text the page shows.
 */
#include "APMSubMotorComponentController.h"

#include "Vehicle.h"

APMSubMotorComponentController::APMSubMotorComponentController(QObject *parent)
    : FactPanelController(parent)
{
    // Without a vehicle nothing is connected and the text stays empty.
    if (auto *vehicle = qobject_cast<Vehicle *>(this->vehicle())) {
        (void)connect(vehicle, &Vehicle::textMessageReceived, this, &APMSubMotorComponentController::_handleNewMessages);
    }
}

void APMSubMotorComponentController::_handleNewMessages(int /*sysid*/, int /*componentid*/, int /*severity*/,
                                                        const QString &text, const QString & /*description*/)
{
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    // The mode is tested for each message, so texts outside the detection mode are dropped.
    if (!vehicle || vehicle->flightMode() != vehicle->motorDetectionFlightMode()) {
        return;
    }
    // The lower-case copy serves matching only; the original spelling is stored.
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("thruster")) || lower.contains(QLatin1String("motor"))) {
        _motorDetectionMessages += text + QLatin1Char('\n');
        emit motorDetectionMessagesChanged();
    }
}
