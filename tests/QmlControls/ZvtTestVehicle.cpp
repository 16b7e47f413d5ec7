/*
 * Gives tests a vehicle and fact groups that hold just the facts a test asks for. Both addFact
 * methods build the fact with makeFact and register it under its name with _addFact. A group is
 * filled first and then added to the vehicle, which is also passed as its parent. The vehicle's
 * constructor clears its inherited lists, so it must run before a test adds facts.
 */
#include "ZvtTestVehicle.h"

#include "Fact.h"
#include "FactMetaData.h"

namespace {

// The metadata is attached before the value is set, so the value passes through a fact that
// already has its type and descriptions.
Fact *makeFact(QObject *owner, const QString &name, double value)
{
    auto *metaData = new FactMetaData(FactMetaData::valueTypeDouble, name, owner);
    metaData->setShortDescription(name + QStringLiteral(" description"));
    metaData->setLongDescription(name + QStringLiteral(" long description"));
    auto *fact = new Fact(0, name, FactMetaData::valueTypeDouble, owner);
    fact->setMetaData(metaData);
    fact->setRawValue(value);
    return fact;
}

} // namespace

ZvtTestVehicle::ZvtTestVehicle(int mavType, QObject *parent)
    : Vehicle(MAV_AUTOPILOT_GENERIC, static_cast<MAV_TYPE>(mavType), parent)
{
    // The test chooses every fact: the vehicle's own telemetry facts are set aside, and facts signal at once.
    _nameToFactMap.clear();
    _nameToFactMetaDataMap.clear();
    _factNames.clear();
    _updateRateMSecs = 0;
    // Emitted after the lists are emptied, so a listener that reads the names again no longer
    // finds the old ones.
    emit factNamesChanged();
    setVehicleType(mavType);
}

Fact *ZvtTestVehicle::addFact(const QString &name, double value)
{
    Fact *fact = makeFact(this, name, value);
    _addFact(fact, name);
    return fact;
}

FactGroup *ZvtTestVehicle::addGroup(const QString &name, const QStringList &factNames)
{
    auto *group = new ZvtTestFactGroup(this);
    for (const QString &factName : factNames) {
        group->addFact(factName);
    }
    _addFactGroup(group, name);
    return group;
}

void ZvtTestVehicle::addDefaultLayoutFacts()
{
    for (const char *name : {"altitudeRelative", "distanceToHome", "climbRate", "groundSpeed", "airSpeed", "throttlePct", "flightTime",
                             "flightDistance"}) {
        addFact(QString::fromLatin1(name));
    }
}

ZvtTestFactGroup::ZvtTestFactGroup(QObject *parent)
    : FactGroup(0, parent)
{
}

Fact *ZvtTestFactGroup::addFact(const QString &name, double value)
{
    Fact *fact = makeFact(this, name, value);
    _addFact(fact, name);
    return fact;
}
