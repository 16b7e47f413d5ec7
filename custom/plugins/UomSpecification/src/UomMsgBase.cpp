/*
 * Holds the aircraft a message is about, announces when it is replaced, and draws the random
 * codes.
 */
#include "UomMsgBase.h"

#include "Vehicle.h"

#include <random>

UomMsgBase::UomMsgBase(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
}

void UomMsgBase::setVehicle(Vehicle *vehicle)
{
    if (_vehicle == vehicle) {
        return;
    }
    // Read before the overwrite so that the signal can carry both vehicles; it is null if the old
    // one was already destroyed.
    Vehicle *oldVehicle = _vehicle;
    _vehicle = vehicle;
    emit vehicleChanged(oldVehicle, vehicle);
}

QString UomMsgBase::randomCode()
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static constexpr quint32 count = sizeof(alphabet) - 1;
    std::random_device device;
    std::mt19937 generator(device());
    // Draws in the uneven remainder of the 32-bit range are repeated, so every character is equally likely.
    constexpr quint32 limit = quint32((quint64(1) << 32) / count * count);
    QString code;
    code.reserve(8);
    while (code.size() < 8) {
        const quint32 draw = quint32(generator());
        if (draw < limit) {
            // A draw of 72 gives 72 % 62 = 10, the letter A.
            code.append(QLatin1Char(alphabet[draw % count]));
        }
    }
    return code;
}
