#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <cstdint>

namespace events::parser {
class ParsedEvent;
}

// Assembles the health and arming check bursts of one component (arming-check summary, problems, health
// summary) into results.
class HealthAndArmingChecks
{
public:
    struct ModeGroupStatus
    {
        QString name;
        bool canArm = false;
        bool canRun = false;
    };

    struct HealthComponent
    {
        QString label;
        QString name;
        uint64_t bit = 0;
        bool isPresent = false;
        bool healthError = false;
        bool healthWarning = false;
        bool armingCheckError = false;
        bool armingCheckWarning = false;
    };

    enum class CheckKind { Health, ArmingCheck };

    struct CheckItem
    {
        CheckKind kind = CheckKind::ArmingCheck;
        QString message;
        QString description;
        uint64_t affectedModeGroups = 0;
        uint8_t healthComponentIndex = 0;
        uint8_t logLevels = 0;
    };

    struct Results
    {
        QList<ModeGroupStatus> modeGroups;
        QMap<QString, HealthComponent> healthComponents;
        QList<CheckItem> checks;

        bool canArm(int modeGroup) const;
        QList<CheckItem> checksFor(int modeGroup) const;
    };

    /// Report ids kept in progress at most.
    static constexpr int kMaxReports = 256;

    /// True when a report has just been completed and the current results rebuilt.
    bool handleEvent(const events::parser::ParsedEvent &event);
    /// Lost events: back to waiting for an arming-check summary.
    void reset() { _expectingSummary = true; }

    const Results &results() const { return _results; }
    bool canArm(int modeGroup) const { return _results.canArm(modeGroup); }
    QList<CheckItem> checks(int modeGroup) const { return _results.checksFor(modeGroup); }

private:
    void _finalize();

    Results _results;
    bool _expectingSummary = true;
    int _currentReportId = 0;
    QMap<int, Results> _reports; // in progress, by report id
};
