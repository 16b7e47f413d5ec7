#pragma once

#include "FactGroup.h"
#include "Vehicle.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

class Fact;

// A vehicle whose facts and telemetry groups a test adds, each fact with a short description; the vehicle's
// own telemetry facts are not in its lists.
class ZvtTestVehicle : public Vehicle
{
    Q_OBJECT

public:
    explicit ZvtTestVehicle(int mavType = 2, QObject *parent = nullptr);

    /// A double fact of the vehicle's own group, with "<name> description" as its short description.
    Fact *addFact(const QString &name, double value = 0);
    /// A child fact group holding these facts.
    FactGroup *addGroup(const QString &name, const QStringList &factNames);
    void setVehicleType(int mavType) { _offlineVehicleTypeSettingChanged(QVariant(mavType)); }

    /// The facts the core's default layouts name.
    void addDefaultLayoutFacts();
};

// A fact group whose facts a test adds.
class ZvtTestFactGroup : public FactGroup
{
    Q_OBJECT

public:
    explicit ZvtTestFactGroup(QObject *parent = nullptr);
    Fact *addFact(const QString &name, double value = 0);
};
