#pragma once

#include "MrvAirspeed.h"

// An airspeed kind configured by one parameter group written after a parameter refresh; it has nothing to
// tear down. The kinds' constructors fill the group.
class MrvBasicAirspeed : public MrvAirspeed
{
    Q_OBJECT

public:
    MrvBasicAirspeed(int instance, Vehicle *vehicle, QObject *parent = nullptr);

    MrvParameterGroup *setupGroup() override { return parameterGroup(); }
    MrvParameterGroup *teardownGroup() override { return nullptr; }
    virtual MrvParameterGroup *parameterGroup() { return _group; }

    /// "qrc:/Plugins/AirspeedManager/img/" and the file name.
    static QString imagePath(const QString &fileName);

protected:
    /// Appends one int entry to the group (mode assign, flags off).
    void addEntry(const QString &name, int value);

private:
    MrvParameterGroup *_group;
};
