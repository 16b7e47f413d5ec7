/*
 * Runs a small state machine over incoming events: an arming summary opens a report under its id,
 * problems are appended to it, and a health summary with the same id closes it. The flag
 * _expectingSummary holds off problems and health summaries until a usable arming summary has
 * come. Reports build up in _reports, and _finalize() merges them into _results when one closes,
 * so readers keep the previous results while a burst is under way.
 */
#include "HealthAndArmingChecks.h"

#include "ParsedEvent.h"

namespace {
enum class Kind { None, ArmingSummary, HealthSummary, Problem };

// Problems are recognised by an empty type within the two groups; another non-empty type than
// "summary" is ignored like a foreign group.
Kind classify(const events::parser::ParsedEvent &event)
{
    const std::string &group = event.group();
    const std::string &type = event.type();
    if (group == "arming_check" && type == "summary") {
        return Kind::ArmingSummary;
    }
    if (group == "health" && type == "summary") {
        return Kind::HealthSummary;
    }
    if ((group == "arming_check" || group == "health") && type.empty()) {
        return Kind::Problem;
    }
    return Kind::None;
}

// Null both for a missing argument and for one without an enum, so the caller needs one test for
// either case.
const events::parser::EnumDefinition *argumentEnum(const events::parser::ParsedEvent &event, int index)
{
    const auto &arguments = event.eventDefinition().arguments;
    return (index < int(arguments.size())) ? arguments[size_t(index)].enumDefinition : nullptr;
}

// Turns a mask into a list index: 8 is shifted three times and gives 3. Both 0 and 1 give 0.
int highestBit(uint64_t value)
{
    int index = 0;
    while (value > 1) {
        value >>= 1;
        ++index;
    }
    return index;
}
} // namespace

// A group the report does not know counts as not armable.
bool HealthAndArmingChecks::Results::canArm(int modeGroup) const
{
    return modeGroup >= 0 && modeGroup < modeGroups.size() && modeGroups[modeGroup].canArm;
}

QList<HealthAndArmingChecks::CheckItem> HealthAndArmingChecks::Results::checksFor(int modeGroup) const
{
    QList<CheckItem> result;
    // The modulo keeps the shift below 64, as a larger one is undefined. Group 3 gives the mask 8.
    const uint64_t bit = uint64_t(1) << (uint32_t(modeGroup) % 64);
    for (const CheckItem &check : checks) {
        if (check.affectedModeGroups & bit) {
            result.append(check);
        }
    }
    return result;
}

// Only a health summary that completes a report returns true; the other events return false even
// when they were used.
bool HealthAndArmingChecks::handleEvent(const events::parser::ParsedEvent &event)
{
    const Kind kind = classify(event);
    if (kind == Kind::None) {
        return false;
    }
    // After a lost or unusable summary, what follows cannot be assigned to a report, so it is
    // dropped until the next arming summary.
    if (kind != Kind::ArmingSummary && _expectingSummary) {
        return false;
    }

    switch (kind) {
    case Kind::ArmingSummary: {
        // Set first, so that the early return below leaves the machine waiting; it is cleared once
        // the report is filled.
        _expectingSummary = true;
        const events::parser::EnumDefinition *healthEnum = argumentEnum(event, 1);
        const events::parser::EnumDefinition *modeEnum = argumentEnum(event, 3);
        if (event.numArguments() <= 4 || !healthEnum || !modeEnum) {
            return false;
        }
        _currentReportId = int(event.argumentValue(0));
        // A known id reuses its entry, so only a new id can push another one out.
        if (!_reports.contains(_currentReportId) && _reports.size() >= kMaxReports) {
            // A vehicle naming ever new ids: the entry of the lowest id goes.
            _reports.erase(_reports.begin());
        }
        Results &report = _reports[_currentReportId];
        // Clears the checks of the previous burst with this id, which would otherwise pile up.
        report = Results();
        const uint64_t armingErrors = event.argumentValue(1);
        const uint64_t armingWarnings = event.argumentValue(2);
        const uint64_t canArm = event.argumentValue(3);
        const uint64_t canRun = event.argumentValue(4);
        for (const auto &[value, entry] : modeEnum->entries) {
            const int index = highestBit(value);
            // Entries may come in any order or leave gaps: value 8 alone creates groups 0 to 3, of
            // which 0 to 2 keep an empty name and may not arm.
            while (report.modeGroups.size() < index + 1) {
                report.modeGroups.append(ModeGroupStatus());
            }
            ModeGroupStatus &group = report.modeGroups[index];
            group.name = QString::fromStdString(entry.name);
            // With canArm = 9 (bits 0 and 3), the entry of value 8 may arm and that of value 4 may
            // not.
            group.canArm = (value & canArm) != 0;
            group.canRun = (value & canRun) != 0;
        }
        for (const auto &[value, entry] : healthEnum->entries) {
            const QString name = QString::fromStdString(entry.name);
            // Of entries sharing a name, the first one visited stays.
            if (report.healthComponents.contains(name)) {
                continue;
            }
            HealthComponent component;
            component.label = QString::fromStdString(entry.description);
            component.name = name;
            component.bit = value;
            component.armingCheckError = (value & armingErrors) != 0;
            component.armingCheckWarning = (value & armingWarnings) != 0;
            report.healthComponents.insert(name, component);
        }
        _expectingSummary = false;
        return false;
    }
    case Kind::Problem: {
        CheckItem check;
        check.kind = (event.group() == "health") ? CheckKind::Health : CheckKind::ArmingCheck;
        check.message = QString::fromStdString(event.message());
        check.description = QString::fromStdString(event.description());
        // An absent argument reads as 0, which makes the check match no mode group.
        check.affectedModeGroups = event.argumentValue(0);
        check.healthComponentIndex = uint8_t(event.argumentValue(1));
        check.logLevels = event.logLevels();
        _reports[_currentReportId].checks.append(check);
        return false;
    }
    case Kind::HealthSummary: {
        _expectingSummary = true;
        // A summary for another id closes nothing: the results stay as they were, and the flag set
        // above demands a new arming summary.
        if (event.numArguments() <= 3 || int(event.argumentValue(0)) != _currentReportId) {
            return false;
        }
        const uint64_t present = event.argumentValue(1);
        const uint64_t errors = event.argumentValue(2);
        const uint64_t warnings = event.argumentValue(3);
        // Iterates by reference, since the stored components themselves are updated through the
        // bit kept from the arming summary.
        for (HealthComponent &component : _reports[_currentReportId].healthComponents) {
            component.isPresent = (component.bit & present) != 0;
            component.healthError = (component.bit & errors) != 0;
            component.healthWarning = (component.bit & warnings) != 0;
        }
        _finalize();
        return true;
    }
    case Kind::None:
        break;
    }
    return false;
}

void HealthAndArmingChecks::_finalize()
{
    // A report may come in several bursts, one per report id: the results combine them all, an entry being
    // replaced only when its id comes again.
    _results = Results();
    for (const Results &report : std::as_const(_reports)) {
        // The first report with mode groups supplies the names. Later ones can only withdraw
        // permission, and a list of another length is left out because its indexes may not
        // correspond.
        if (_results.modeGroups.isEmpty()) {
            _results.modeGroups = report.modeGroups;
        } else if (_results.modeGroups.size() == report.modeGroups.size()) {
            for (qsizetype i = 0; i < report.modeGroups.size(); ++i) {
                _results.modeGroups[i].canArm = _results.modeGroups[i].canArm && report.modeGroups[i].canArm;
                _results.modeGroups[i].canRun = _results.modeGroups[i].canRun && report.modeGroups[i].canRun;
            }
        }
        if (_results.healthComponents.isEmpty()) {
            _results.healthComponents = report.healthComponents;
        } else {
            for (const HealthComponent &component : report.healthComponents) {
                auto existing = _results.healthComponents.find(component.name);
                if (existing == _results.healthComponents.end()) {
                    _results.healthComponents.insert(component.name, component);
                    continue;
                }
                // Flags add up: one report with an error is enough to mark the component, whatever
                // the others say.
                existing->isPresent = existing->isPresent || component.isPresent;
                existing->healthError = existing->healthError || component.healthError;
                existing->healthWarning = existing->healthWarning || component.healthWarning;
                existing->armingCheckError = existing->armingCheckError || component.armingCheckError;
                existing->armingCheckWarning = existing->armingCheckWarning || component.armingCheckWarning;
            }
        }
        _results.checks.append(report.checks);
    }
}
