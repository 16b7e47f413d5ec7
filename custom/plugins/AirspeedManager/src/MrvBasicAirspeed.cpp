/*
 * Creates the parameter group that derived airspeed kinds fill from their constructors, and turns
 * bare image file names into Qt resource paths.
 */
#include "MrvBasicAirspeed.h"

#include "MrvParameterGroup.h"

MrvBasicAirspeed::MrvBasicAirspeed(int instance, Vehicle *vehicle, QObject *parent)
    : MrvAirspeed(instance, vehicle, parent)
    , _group(new MrvParameterGroup(this))
{
}

QString MrvBasicAirspeed::imagePath(const QString &fileName)
{
    return QStringLiteral("qrc:/Plugins/AirspeedManager/img/") + fileName;
}

void MrvBasicAirspeed::addEntry(const QString &name, int value)
{
    _group->addPostRefreshParameter(name, QVariant(value));
}
