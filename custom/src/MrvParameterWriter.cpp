/*
 * Writes parameters to the vehicle and counts one as succeeded when a reported value verifies it.
 * write() sets the total for the chain and starts the timer, then _writeStage connects to the
 * facts and sends the values. Reports come back through _handleReport to the counter of the
 * current stage, which passes its counts on to the overall one. Finished stages lead to
 * onRefreshDone and onGroupWriteDone, which choose what is written next; the overall counter or
 * the timer ends the run. matches() stands apart and only reads.
 */
#include "MrvParameterWriter.h"

#include "Counter.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSet>

ZVT_LOGGING_CATEGORY(MrvParameterWriterLog, "gcs.plugins.parameterwriter")

namespace {

constexpr int kDefaultComponent = -1;

// The value in the fact's own type (a float parameter compares as a float); the value itself when the fact
// cannot convert it.
QVariant inFactType(Fact *fact, const QVariant &value)
{
    if (fact && fact->metaData() && value.isValid()) {
        QVariant typed;
        QString error;
        // Converting without validating keeps the comparison independent of the fact's limits.
        if (fact->metaData()->convertAndValidateRaw(value, true /* convertOnly */, typed, error)) {
            return typed;
        }
    }
    return value;
}

bool sameValue(Fact *fact, const QVariant &actual, const QVariant &expected)
{
    // An invalid value matches nothing, not even another invalid one, which QVariant itself would
    // call equal.
    if (!actual.isValid() || !expected.isValid()) {
        return false;
    }
    // Both sides are converted. For a float fact, an expected double 0.1 and a reported float 0.1
    // become the same float, although as doubles they differ (0.1 against about 0.1000000015).
    return inFactType(fact, actual) == inFactType(fact, expected);
}

QString valueText(const QVariant &value)
{
    return value.toString();
}

} // namespace

MrvParameterWriter::MrvParameterWriter(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _overall(new Counter(this))
    , _postRefresh(new Counter(this))
    , _firstStage(new Counter(this))
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &MrvParameterWriter::onTimeout);
    connect(_firstStage, &Counter::done, this, &MrvParameterWriter::onRefreshDone);
    connect(_postRefresh, &Counter::done, this, &MrvParameterWriter::onGroupWriteDone);
    connect(_overall, &Counter::done, this, &MrvParameterWriter::onWriteDone);
    // Both stage counters feed the overall one, which therefore covers the chain while the stage
    // counters start again for a new stage.
    for (Counter *stage : {_firstStage, _postRefresh}) {
        connect(stage, &Counter::succeededAdded, this, &MrvParameterWriter::onSucceededAdded);
        connect(stage, &Counter::failedAdded, this, &MrvParameterWriter::onFailedAdded);
    }
}

MrvParameterWriter::~MrvParameterWriter()
{
    // Done before the members are destroyed; the QObject base would cut the connections only after
    // that.
    _disconnectAll();
}

// Changes the flag alone. The timer and the connections are handled by write(), onWriteDone() and
// onTimeout().
void MrvParameterWriter::setRunning(bool running)
{
    if (running != _running) {
        _running = running;
        emit runningChanged();
    }
}

bool MrvParameterWriter::valueMatches(const QVariant &actual, const MrvParameter *parameter, Fact *fact)
{
    switch (parameter->mode()) {
    case MrvParameter::Assign:
        return sameValue(fact, actual, parameter->value());
    case MrvParameter::SetBits: {
        const uint expected = parameter->value().toUInt();
        // All expected bits must be set and others may be: for 6, a reported 7 passes (7 & 6 = 6)
        // and 5 fails (5 & 6 = 4).
        return (actual.toUInt() & expected) == expected;
    }
    case MrvParameter::KeepBits:
        // No bit outside the mask may be left: for 6, a reported 2 passes and 3 fails because bit
        // 0 is still set. A reported 0 passes with any mask.
        return (actual.toUInt() & ~parameter->value().toUInt()) == 0;
    default:
        return false;
    }
}

// Returns true only when the fact already holds the value and nothing was sent, so the caller may
// count a success without waiting for a report. With force the value is sent without that
// comparison and the result is false.
bool MrvParameterWriter::_applyParameter(Fact *fact, const MrvParameter *parameter, bool force)
{
    QVariant newValue;
    switch (parameter->mode()) {
    case MrvParameter::Assign:
        if (!force && sameValue(fact, fact->rawValue(), parameter->value())) {
            return true;
        }
        newValue = parameter->value();
        break;
    case MrvParameter::SetBits:
        // A current 5 with the value 2 gives 7; KeepBits below turns a current 5 with the value 6
        // into 4.
        newValue = QVariant(uint(fact->rawValue().toUInt() | parameter->value().toUInt()));
        break;
    case MrvParameter::KeepBits:
        newValue = QVariant(uint(fact->rawValue().toUInt() & parameter->value().toUInt()));
        break;
    // An unknown mode sends nothing, and valueMatches rejects it as well.
    default:
        return false;
    }
    if (force) {
        fact->forceSetRawValue(newValue);
        return false;
    }
    // The bit modes can be compared only now that the result is known: SetBits 2 on a current 7
    // stays 7, so nothing is sent.
    if (parameter->mode() != MrvParameter::Assign && fact->rawValue().toUInt() == newValue.toUInt()) {
        return true;
    }
    fact->setRawValue(newValue);
    return false;
}

bool MrvParameterWriter::write(MrvParameterGroup *group, int timeoutMs)
{
    if (_running) {
        return false;
    }
    setRunning(true);
    _group = group;
    _timer.stop();
    _timer.start(timeoutMs);

    _overall->reset();
    // The total has to stand before the first stage runs, because skipped and missing parameters
    // are counted while the stage is still being written.
    const int count = group ? group->parameterCount() : 0;
    if (count > 0) {
        _overall->addTotal(uint(count));
    } else {
        // Nothing to write: done at once.
        _overall->addTotal(1);
        _overall->addSucceeded(1);
    }
    _runFirstStage();
    return true;
}

void MrvParameterWriter::_stopRefreshWatch()
{
    for (QMetaObject::Connection *connection : {&_factAddedConnection, &_refreshProgressConnection}) {
        if (*connection) {
            disconnect(*connection);
        }
        *connection = {};
    }
}

void MrvParameterWriter::_disconnectAll()
{
    for (const QMetaObject::Connection &connection : std::as_const(_connections)) {
        if (connection) {
            disconnect(connection);
        }
    }
    _connections.clear();
    _stopRefreshWatch();
    // Tells stage loops, waiting lambdas and queued calls that hold the former number to give up.
    _generation++;
}

QList<MrvParameter *> MrvParameterWriter::_stageParameters(Stage stage) const
{
    if (!_group) {
        return {};
    }
    return stage == Stage::First ? _group->parameters() : _group->postRefreshParameters();
}

Counter *MrvParameterWriter::_stageCounter(Stage stage) const
{
    return stage == Stage::First ? _firstStage : _postRefresh;
}

void MrvParameterWriter::_runFirstStage()
{
    _disconnectAll();
    if (!_group) {
        return;
    }
    // Such a group goes on without a parameter refresh, so a post-refresh parameter that does not
    // exist fails in _writeParameter unless it may be ignored.
    if (_group->parameters().isEmpty()) {
        _runPostRefreshStage();
        return;
    }
    _firstStage->reset();
    _firstStage->setTotal(uint(_group->parameters().size()));
    _writeStage(Stage::First);
}

void MrvParameterWriter::_runPostRefreshStage()
{
    if (!_group || _group->postRefreshParameters().isEmpty()) {
        return;
    }
    _postRefresh->reset();
    _postRefresh->addTotal(uint(_group->postRefreshParameters().size()));
    // Must come before _writeStage, which fills _connections for the new stage.
    _disconnectAll();
    _writeStage(Stage::PostRefresh);
}

void MrvParameterWriter::_writeStage(Stage stage)
{
    const QList<MrvParameter *> parameters = _stageParameters(stage);
    // Entry i belongs to parameter i. The list was emptied before, so each entry starts as a null
    // connection, which means that no report is awaited.
    _connections.resize(parameters.size());
    const quint64 generation = _generation;
    for (int i = 0; i < parameters.size(); i++) {
        _writeParameter(stage, i, parameters.at(i));
        if (generation != _generation) {
            // The stage completed and the writer moved on.
            return;
        }
    }
}

void MrvParameterWriter::_writeParameter(Stage stage, int index, MrvParameter *parameter)
{
    Counter *counter = _stageCounter(stage);
    // Counted as a success because the totals include it.
    if (parameter->skipWrite()) {
        counter->addSucceeded(1);
        return;
    }
    ParameterManager *manager = _vehicle ? _vehicle->parameterManager() : nullptr;
    const QString name = parameter->name();
    if (manager && manager->parameterExists(kDefaultComponent, name)) {
        Fact *fact = manager->getParameter(kDefaultComponent, name);
        // Each stage needs its own slot, since the slot decides which parameter list a report is
        // looked up in.
        const auto handler =
            stage == Stage::First ? &MrvParameterWriter::onRefreshUpdated : &MrvParameterWriter::onVehicleUpdated;
        // Such a parameter is read again first. If 3 is expected and the refresh brings 3, it
        // counts as succeeded with no write; if it brings 2, then 3 is written and its report is
        // awaited.
        if (fact->vehicleRebootRequired()) {
            // Written only when the vehicle's value really differs.
            const quint64 generation = _generation;
            _connections[index] = connect(fact, &Fact::vehicleUpdated, this,
                                          [this, fact, parameter, index, counter, handler, generation](const QVariant &) {
                // The stage may have ended since the refresh was requested, and index would then
                // point into another stage's list.
                if (generation != _generation || index >= _connections.size()) {
                    return;
                }
                // The lambda serves one answer only. The stage's regular slot takes its place
                // before the value is applied, so that the report on the write finds it connected.
                disconnect(_connections[index]);
                _connections[index] = connect(fact, &Fact::vehicleUpdated, this, handler);
                if (_applyParameter(fact, parameter, false)) {
                    disconnect(_connections[index]);
                    // Cleared before counting: the count can complete the stage and start another
                    // one that refills _connections.
                    _connections[index] = {};
                    counter->addSucceeded(1);
                }
            });
            // Requested after connecting, so that the answer cannot be missed.
            manager->refreshParameter(kDefaultComponent, name);
        } else {
            // Connected before the write for the same reason; success is counted only when a
            // matching report arrives.
            _connections[index] = connect(fact, &Fact::vehicleUpdated, this, handler);
            (void)_applyParameter(fact, parameter, true);
        }
        return;
    }
    // Absence is accepted only when the manager reports no missing parameters; otherwise the
    // parameter might exist without having been received.
    if (parameter->ignoreIfMissing() && manager && !manager->missingParameters()) {
        if (stage == Stage::PostRefresh) {
            qCWarning(MrvParameterWriterLog).noquote() << "Writer: parameter key [" + name + "] is not exists, ignore";
        }
        counter->addSucceeded(1);
        return;
    }
    qCWarning(MrvParameterWriterLog).noquote() << "Writer: parameter key [" + name + "] is not exists";
    counter->addFailed(1);
}

// Relies on sender(), so it has to be reached from a slot called by a fact's signal. A report with
// another value leaves the parameter waiting, and a later report can still verify it before the
// timeout.
void MrvParameterWriter::_handleReport(Stage stage, const QVariant &value)
{
    auto *fact = qobject_cast<Fact *>(sender());
    if (!fact) {
        return;
    }
    const QList<MrvParameter *> parameters = _stageParameters(stage);
    for (int i = 0; i < parameters.size() && i < _connections.size(); i++) {
        MrvParameter *parameter = parameters.at(i);
        // Only a parameter still waiting for its report counts.
        if (!_connections.at(i) || parameter->name() != fact->name() || !valueMatches(value, parameter, fact)) {
            continue;
        }
        disconnect(_connections[i]);
        _connections[i] = {};
        _stageCounter(stage)->addSucceeded(1);
        // One call settles at most one parameter. Leaving at once also matters because the count
        // may have replaced _connections.
        return;
    }
}

void MrvParameterWriter::onRefreshUpdated(const QVariant &value)
{
    _handleReport(Stage::First, value);
}

void MrvParameterWriter::onVehicleUpdated(const QVariant &value)
{
    _handleReport(Stage::PostRefresh, value);
}

void MrvParameterWriter::onRefreshDone()
{
    if (!_group) {
        return;
    }
    if (_firstStage->failed() > 0) {
        // The post-refresh stage is not written; its parameters count as failed.
        _disconnectAll();
        _postRefresh->addFailed(uint(_group->postRefreshParameters().size()));
        return;
    }
    // Also true when the group has no post-refresh parameters, in which case no refresh is
    // requested.
    if (_startPostRefreshIfReady()) {
        return;
    }
    ParameterManager *manager = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!manager) {
        return;
    }
    // Each added fact triggers a new check, so the stage can start before the whole refresh has
    // ended.
    _factAddedConnection = connect(manager, &ParameterManager::factAdded, this, &MrvParameterWriter::onFactAdded);
    // Once the refresh has run through, a parameter still missing does not exist: the stage fails at once.
    _refreshProgressSeen = false;
    _refreshProgressConnection = connect(manager, &ParameterManager::loadProgressChanged, this, [this](float progress) {
        // With progress 0.2, 0.9, 1 the first two values only mark the refresh as seen, and 1 is
        // taken as its end.
        if (progress > 0 && progress < 1) {
            _refreshProgressSeen = true;
            return;
        }
        // A 0 before any progress is not an end. After progress was seen, a return to 0 counts as
        // one, and a 1 counts either way.
        if (!_refreshProgressSeen && progress < 1) {
            return;
        }
        // Looked at once the update that ended the refresh has added its parameter.
        QMetaObject::invokeMethod(this, [this, generation = _generation] {
            // The number no longer fits if the stage has started or the run has ended in the
            // meantime. Otherwise the check is repeated, since the last facts may have made the
            // stage ready.
            if (generation == _generation && _group && !_startPostRefreshIfReady()) {
                qCWarning(MrvParameterWriterLog) << "Parameters missing after the refresh";
                // Dropped before counting, because the failures can move the writer on to a group
                // whose new connections must stay.
                _disconnectAll();
                _postRefresh->addFailed(uint(_group->postRefreshParameters().size()));
            }
        }, Qt::QueuedConnection);
    });
    // Both watches are in place before the refresh is requested, so early signals are not lost.
    manager->refreshAllParameters(0);
}

bool MrvParameterWriter::_startPostRefreshIfReady()
{
    ParameterManager *manager = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!manager || !_group) {
        return false;
    }
    const QList<MrvParameter *> parameters = _group->postRefreshParameters();
    if (parameters.isEmpty()) {
        return true;
    }
    for (const MrvParameter *parameter : parameters) {
        const bool exists = manager->parameterExists(kDefaultComponent, parameter->name());
        // A missing parameter holds the stage back unless it may be ignored and the manager
        // reports none missing.
        if (!exists && !(parameter->ignoreIfMissing() && !manager->missingParameters())) {
            return false;
        }
    }
    // Facts that arrive later must not start the stage a second time.
    _stopRefreshWatch();
    _runPostRefreshStage();
    return true;
}

void MrvParameterWriter::onFactAdded(int componentId, Fact *fact)
{
    Q_UNUSED(componentId);
    Q_UNUSED(fact);
    if (!qobject_cast<ParameterManager *>(sender())) {
        return;
    }
    (void)_startPostRefreshIfReady();
}

void MrvParameterWriter::onGroupWriteDone()
{
    _disconnectAll();
    // _group is a QPointer, so a group deleted during the write reads as null and the chain is not
    // followed further. The timer is not restarted for the next group.
    if (_group && _group->next()) {
        _group = _group->next();
        _runFirstStage();
    }
}

void MrvParameterWriter::onWriteDone()
{
    if (_running) {
        _timer.stop();
        _disconnectAll();
        // Cleared before writeDone is emitted, so a listener can call write() again from its slot.
        setRunning(false);
    }
    emit writeDone(int(_overall->succeeded()), int(_overall->failed()));
}

void MrvParameterWriter::onTimeout()
{
    if (_running) {
        _timer.stop();
        // Reports that arrive after the timeout are no longer counted.
        _disconnectAll();
        setRunning(false);
    }
    emit writeTimeout();
}

void MrvParameterWriter::onSucceededAdded(int count)
{
    // The bound at 0 keeps a negative count from wrapping: -1 as a 32-bit uint would add
    // 4294967295.
    _overall->addSucceeded(uint(qMax(0, count)));
}

void MrvParameterWriter::onFailedAdded(int count)
{
    _overall->addFailed(uint(qMax(0, count)));
}

// Stops at the first parameter that does not match; a null or empty chain matches. skipWrite plays
// no part here, so a parameter that is not written is still compared.
bool MrvParameterWriter::matches(MrvParameterGroup *group, const Matcher &matcher) const
{
    ParameterManager *manager = _vehicle ? _vehicle->parameterManager() : nullptr;
    QSet<const MrvParameterGroup *> seen;
    for (MrvParameterGroup *current = group; current && !seen.contains(current); current = current->next()) {
        seen.insert(current);
        const QList<MrvParameter *> parameters = current->parameters() + current->postRefreshParameters();
        for (MrvParameter *parameter : parameters) {
            const QString name = parameter->name();
            if (parameter->skipVerify()) {
                // Neither compared nor required.
                continue;
            }
            if (!manager || !manager->parameterExists(kDefaultComponent, name)) {
                // Until the manager has its parameters ready, even one that may be ignored counts
                // as a mismatch.
                if (parameter->ignoreIfMissing() && manager && manager->parametersReady()) {
                    continue;
                }
                qCWarning(MrvParameterWriterLog).noquote() << "Paramter Matched: parameter key [" + name + "] is not exists";
                return false;
            }
            Fact *fact = manager->getParameter(kDefaultComponent, name);
            // A given matcher replaces valueMatches completely, so it has to deal with the
            // parameter's mode itself.
            const bool matched = matcher ? matcher(fact, parameter) : valueMatches(fact->rawValue(), parameter, fact);
            if (!matched) {
                qCWarning(MrvParameterWriterLog).noquote()
                    << "Paramter Matched: parameter key [" + name + "] not matched, expect: " + valueText(parameter->value())
                           + ", actual: " + valueText(fact->rawValue());
                return false;
            }
        }
    }
    return true;
}
