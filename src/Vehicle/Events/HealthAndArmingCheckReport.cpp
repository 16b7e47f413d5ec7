/*
 * Turns the results of HealthAndArmingChecks into the values shown for the current flight mode.
 * update() rebuilds the problem list, then the permissions and the GPS colour, and emits updated()
 * last, so that its handlers read a complete new state.
 */
#include "HealthAndArmingCheckReport.h"

#include "HealthAndArmingCheckProblem.h"
#include "QmlObjectListModel.h"

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(EventsLog)

HealthAndArmingCheckReport::HealthAndArmingCheckReport(QObject *parent)
    : QObject(parent)
    , _problemsForCurrentMode(new QmlObjectListModel(this))
{
}

HealthAndArmingCheckReport::~HealthAndArmingCheckReport() = default;

// Only stores the groups; the permissions follow at the next update().
void HealthAndArmingCheckReport::setModeGroups(int takeoffModeGroup, int missionModeGroup)
{
    _takeoffModeGroup = takeoffModeGroup;
    _missionModeGroup = missionModeGroup;
}

void HealthAndArmingCheckReport::update(uint8_t compid, const HealthAndArmingChecks &checks, int currentModeGroup)
{
    if (compid != 1) {
        return;
    }
    if (currentModeGroup == -1) {
        qCWarning(EventsLog) << "Flight mode group not set";
        return;
    }
    _supported = true;
    _problemsForCurrentMode->clearAndDeleteContents();
    _hasWarningsOrErrors = false;
    for (const HealthAndArmingChecks::CheckItem &check : checks.checks(currentModeGroup)) {
        // Only the low four bits count: 0x64 gives level 4, a warning, while 0x66 gives 6, which
        // keeps an empty severity and does not set the flag.
        const int level = check.logLevels & 0xf;
        QString severity;
        if (level <= 3) {
            severity = QStringLiteral("error");
        } else if (level == 4) {
            severity = QStringLiteral("warning");
        }
        if (level <= 4) {
            _hasWarningsOrErrors = true;
        }
        QString description = check.description;
        description.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
        _problemsForCurrentMode->append(
            new HealthAndArmingCheckProblem(check.message, description, severity, _problemsForCurrentMode));
    }
    _canArm = checks.canArm(currentModeGroup);
    // A group of -1 keeps the last value, initially true; asking canArm(-1) would give false
    // instead.
    if (_missionModeGroup != -1) {
        _canStartMission = checks.canArm(_missionModeGroup);
    }
    if (_takeoffModeGroup != -1) {
        _canTakeoff = checks.canArm(_takeoffModeGroup);
    }
    // Without a "gps" entry the previous colour stays. An error from either source outranks a
    // warning.
    const auto gps = checks.results().healthComponents.constFind(QStringLiteral("gps"));
    if (gps != checks.results().healthComponents.constEnd()) {
        if (gps->healthError || gps->armingCheckError) {
            _gpsState = QStringLiteral("red");
        } else if (gps->healthWarning || gps->armingCheckWarning) {
            _gpsState = QStringLiteral("yellow");
        } else {
            _gpsState = QStringLiteral("green");
        }
    }
    emit updated();
}
