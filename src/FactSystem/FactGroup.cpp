/*
 * Keeps facts and sub-groups in maps by name and finds them by plain or dotted name. A group with
 * an update rate above 0 joins the ticker its thread shares for that rate, has the direct signals
 * of its facts switched off, and sends what they deferred on each tick. setLiveUpdates moves it
 * between that mode and direct signals. The metadata map has to be filled before facts are added,
 * because _addFact looks up each fact's entry there.
 */
#include "FactGroup.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(FactGroupLog, "zvt.factsystem.factgroup")

#include <map>

namespace {

// The running timer of each update rate in this thread, while a group uses it.
std::shared_ptr<QTimer> sharedTicker(int msecs)
{
    // A QTimer works in the thread that made it, so each thread has its own map. The weak pointers
    // let a timer die with the last group that holds it; the expired slot stays and is refilled
    // when the rate is asked for again.
    thread_local std::map<int, std::weak_ptr<QTimer>> tickers;
    std::weak_ptr<QTimer> &slot = tickers[msecs];
    std::shared_ptr<QTimer> ticker = slot.lock();
    if (!ticker) {
        // Made without a QObject parent, since a parent would delete an object that the shared
        // pointer already owns.
        ticker = std::make_shared<QTimer>();
        ticker->setSingleShot(false);
        ticker->setInterval(msecs);
        ticker->start();
        slot = ticker;
    }
    return ticker;
}

} // namespace

FactGroup::FactGroup(int updateRateMsecs, const QString &metaDataFile, QObject *parent, bool ignoreCamelCase)
    : QObject(parent)
    , _updateRateMSecs(updateRateMsecs)
    , _ignoreCamelCase(ignoreCamelCase)
{
    _setupTimer();
    _nameToFactMetaDataMap = FactMetaData::createMapFromJsonFile(metaDataFile, this);
}

FactGroup::FactGroup(int updateRateMsecs, QObject *parent, bool ignoreCamelCase)
    : QObject(parent)
    , _updateRateMSecs(updateRateMsecs)
    , _ignoreCamelCase(ignoreCamelCase)
{
    // No metadata is loaded here: unless a derived class fills the map, _addFactFromMetaData makes
    // doubles and warns.
    _setupTimer();
}

void FactGroup::_setupTimer()
{
    if (_updateRateMSecs > 0) {
        _ticker = sharedTicker(_updateRateMSecs);
        _listenToTicks(true);
    }
}

void FactGroup::_listenToTicks(bool listen)
{
    // The connection doubles as the listening flag. Without this test a repeated call would
    // connect twice and run _updateAllValues twice per tick.
    if (!_ticker || listen == bool(_tick)) {
        return;
    }
    if (listen) {
        // The slot is virtual, so a tick reaches the override of a derived group.
        _tick = connect(_ticker.get(), &QTimer::timeout, this, &FactGroup::_updateAllValues);
    } else {
        disconnect(_tick);
        _tick = QMetaObject::Connection();
    }
}

QString FactGroup::_camelCase(const QString &name) const
{
    if (_ignoreCamelCase || name.isEmpty()) {
        return name;
    }
    // "GroundSpeed" is looked up as "groundSpeed". Only lookups do this, while _addFact and
    // _addFactGroup store the name as given, so names must be added with a small first letter
    // unless _ignoreCamelCase is set.
    return name.left(1).toLower() + name.mid(1);
}

Fact *FactGroup::getFact(const QString &name)
{
    if (name.contains(QLatin1Char('.'))) {
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.count() != 2) {
            qCWarning(FactGroupLog) << "Only single level of hierarchy supported";
            return nullptr;
        }
        FactGroup *factGroup = getFactGroup(parts[0]);
        // For "gps.lat" the group "gps" is asked for "lat". That part has no dot, so the recursion
        // ends there.
        return factGroup ? factGroup->getFact(parts[1]) : nullptr;
    }

    const QString key = _camelCase(name);
    Fact *fact = _nameToFactMap.value(key, nullptr);
    if (!fact) {
        qCWarning(FactGroupLog) << "Unknown Fact" << key;
    }
    return fact;
}

bool FactGroup::factExists(const QString &name)
{
    if (name.contains(QLatin1Char('.'))) {
        const QStringList parts = name.split(QLatin1Char('.'));
        if (parts.count() != 2) {
            qCWarning(FactGroupLog) << "Only single level of hierarchy supported";
            return false;
        }
        FactGroup *factGroup = getFactGroup(parts[0]);
        return factGroup ? factGroup->factExists(parts[1]) : false;
    }
    // Unlike getFact this logs nothing for a missing plain name, which suits probing.
    return _nameToFactMap.contains(_camelCase(name));
}

FactGroup *FactGroup::getFactGroup(const QString &name)
{
    return _nameToFactGroupMap.value(_camelCase(name), nullptr);
}

void FactGroup::_addFact(Fact *fact, const QString &name)
{
    if (_nameToFactMap.contains(name)) {
        qCWarning(FactGroupLog) << "Duplicate Fact" << name;
        return;
    }

    fact->setSendValueChangedSignals(_updateRateMSecs == 0);
    if (FactMetaData *metaData = _nameToFactMetaDataMap.value(name, nullptr)) {
        fact->setMetaData(metaData, true /* setDefaultFromMetaData */);
    }
    _nameToFactMap[name] = fact;
    _factsInNameOrder = _nameToFactMap.values();
    _factNames.append(name);
    emit factNamesChanged();
}

Fact *FactGroup::_addFactFromMetaData(const QString &name)
{
    const FactMetaData *metaData = _nameToFactMetaDataMap.value(name, nullptr);
    if (!metaData) {
        qCWarning(FactGroupLog) << "No metadata for" << name;
    }
    auto *fact = new Fact(0, name, metaData ? metaData->type() : FactMetaData::valueTypeDouble, this);
    _addFact(fact, name);
    return fact;
}

void FactGroup::_addFactGroup(FactGroup *factGroup, const QString &name)
{
    if (_nameToFactGroupMap.contains(name)) {
        qCWarning(FactGroupLog) << "Duplicate FactGroup" << name;
        return;
    }
    _nameToFactGroupMap[name] = factGroup;
    _factGroupsInNameOrder = _nameToFactGroupMap.values();
    emit factGroupNamesChanged();
}

void FactGroup::handleMessage(Vehicle *vehicle, const mavlink_message_t &message)
{
    Q_UNUSED(vehicle);
    Q_UNUSED(message);
}

void FactGroup::_updateAllValues()
{
    // A list, not the map: a tick of every group of every vehicle walks its facts.
    for (Fact *fact : std::as_const(_factsInNameOrder)) {
        if (fact->deferredValueChangeSignal()) {
            fact->sendDeferredValueChangedSignal();
        }
    }
}

void FactGroup::setLiveUpdates(bool liveUpdates)
{
    if (!_ticker) {
        return;
    }
    // Ticks and direct signals exclude each other, so the two are switched in opposite directions.
    // Sub-groups are not touched; they have their own rate.
    _listenToTicks(!liveUpdates);
    for (Fact *fact : std::as_const(_nameToFactMap)) {
        fact->setSendValueChangedSignals(liveUpdates);
    }
}

void FactGroup::setTelemetryAvailable(bool telemetryAvailable)
{
    if (telemetryAvailable != _telemetryAvailable) {
        _telemetryAvailable = telemetryAvailable;
        emit telemetryAvailableChanged(_telemetryAvailable);
    }
}
