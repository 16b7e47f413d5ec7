/*
 * Fills one airframe group: each added airframe becomes a new Airframe object, wrapped in a
 * QVariant for QML.
 */
#include "AirframeType.h"

#include "Airframe.h"

AirframeType::AirframeType(const QString &name, const QString &imageResource, QObject *parent)
    : QObject(parent)
    , _name(name)
    , _imageResource(imageResource)
{
}

void AirframeType::addAirframe(const QString &name, int autostartId)
{
    _airframes.append(QVariant::fromValue(new Airframe(name, autostartId, this)));
}
