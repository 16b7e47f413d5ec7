/*
 * Holds the state that a QML view binds to, with the single signal updated() announcing changes of
 * all properties. The getters only return stored values. setModeGroups() has to come before
 * update() for the take-off and mission permissions to be computed.
 */
#pragma once

#include "HealthAndArmingChecks.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QmlObjectListModel;

// What the user interface shows of the autopilot's health and arming checks for the current flight mode.
class HealthAndArmingCheckReport : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(bool supported READ supported NOTIFY updated)
    Q_PROPERTY(bool canArm READ canArm NOTIFY updated)
    Q_PROPERTY(bool canTakeoff READ canTakeoff NOTIFY updated)
    Q_PROPERTY(bool canStartMission READ canStartMission NOTIFY updated)
    Q_PROPERTY(bool hasWarningsOrErrors READ hasWarningsOrErrors NOTIFY updated)
    Q_PROPERTY(QString gpsState READ gpsState NOTIFY updated)
    Q_PROPERTY(QmlObjectListModel *problemsForCurrentMode READ problemsForCurrentMode NOTIFY updated)

public:
    explicit HealthAndArmingCheckReport(QObject *parent = nullptr);
    ~HealthAndArmingCheckReport() override;

    void setModeGroups(int takeoffModeGroup, int missionModeGroup);
    // Changes nothing and emits nothing if compid is not 1 or currentModeGroup is -1.
    void update(uint8_t compid, const HealthAndArmingChecks &checks, int currentModeGroup);

    bool supported() const { return _supported; }
    bool canArm() const { return _canArm; }
    bool canTakeoff() const { return _canTakeoff; }
    bool canStartMission() const { return _canStartMission; }
    bool hasWarningsOrErrors() const { return _hasWarningsOrErrors; }
    QString gpsState() const { return _gpsState; }
    // The list is a child of this object and stays the same one, but update() replaces its
    // contents, so don't keep pointers to its problems.
    QmlObjectListModel *problemsForCurrentMode() const { return _problemsForCurrentMode; }
    int takeoffModeGroup() const { return _takeoffModeGroup; }
    int missionModeGroup() const { return _missionModeGroup; }

signals:
    void updated();

private:
    bool _supported = false;
    // The permissions start as true, so nothing is reported as blocked before the first report.
    bool _canArm = true;
    bool _canTakeoff = true;
    bool _canStartMission = true;
    bool _hasWarningsOrErrors = false;
    // Empty until a report has a "gps" component, then "red", "yellow" or "green".
    QString _gpsState;
    QmlObjectListModel *_problemsForCurrentMode = nullptr;
    // -1 means not set.
    int _takeoffModeGroup = -1;
    int _missionModeGroup = -1;
};
