/*
 * Binds one grid cell to a vehicle fact and keeps the cell's colour, opacity and icon in step with
 * that fact's raw value. setFact stores the group and fact names and _setFactWorker looks the fact
 * up; when the vehicle's groups change while nothing is bound, the lookup runs again with the
 * stored names. Changes to the raw value, the range type or a range list end in _updateRanges,
 * which picks a band by threshold and sets the three outputs. A new range type discards the old
 * thresholds, so code restoring a saved cell has to set the type before the lists.
 */
#include "InstrumentValueData.h"

#include "Fact.h"
#include "FactGroup.h"
#include "FactValueGrid.h"
#include "Vehicle.h"
#include "Zvt.h"
#include "ZvtLoggingCategory.h"

#include <cmath>

ZVT_LOGGING_CATEGORY(InstrumentValueDataLog, "zvt.qmlcontrols.instrumentvaluedata")

namespace {

const QString kVehicleGroupName = QStringLiteral("Vehicle");

QString upperFirst(const QString &name)
{
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

QString lowerFirst(const QString &name)
{
    return name.isEmpty() ? name : name.left(1).toLower() + name.mid(1);
}

} // namespace

// Indexed by RangeType, so the order must follow the enum: None is 0, Color 1, Opacity 2 and Icon
// 3.
const QStringList InstrumentValueData::_rangeTypeNames = {QStringLiteral("None"), QStringLiteral("Color"), QStringLiteral("Opacity"),
                                                          QStringLiteral("Icon")};

InstrumentValueData::InstrumentValueData(FactValueGrid *factValueGrid, QObject *parent)
    : QObject(parent)
    , _factValueGrid(factValueGrid)
{
    if (_factValueGrid) {
        // A vehicle set for the card wins over the active one. The choice is made once, here; a
        // later change of the active vehicle does not move this cell.
        _vehicle = _factValueGrid->specificVehicleForCard() ? _factValueGrid->specificVehicleForCard() : _factValueGrid->activeVehicle();
    }

    // Qt runs direct connections in the order they were made, so the reset has refilled the lists
    // before the _updateRanges connected next reads them.
    connect(this, &InstrumentValueData::rangeTypeChanged, this, &InstrumentValueData::_resetRangeInfo);
    connect(this, &InstrumentValueData::rangeTypeChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeValuesChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeColorsChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeOpacitiesChanged, this, &InstrumentValueData::_updateRanges);
    connect(this, &InstrumentValueData::rangeIconsChanged, this, &InstrumentValueData::_updateRanges);

    if (_vehicle) {
        connect(_vehicle, &FactGroup::factGroupNamesChanged, this, &InstrumentValueData::_lookForMissingFact);
        connect(_vehicle, &FactGroup::factGroupNamesChanged, this, &InstrumentValueData::_invalidateFactGroupNamesCache);
        connect(_vehicle, &FactGroup::factGroupNamesChanged, this, &InstrumentValueData::_invalidateAllAvailableFactsCache);
    }

    emit factGroupNamesChanged();
}

InstrumentValueData::~InstrumentValueData() = default;

// Turns a group name into a group, with the vehicle itself standing for the Vehicle entry, as it
// is a FactGroup too. Null comes back without a vehicle or for an empty name, so callers test the
// result.
FactGroup *InstrumentValueData::_resolveGroup(const QString &groupName) const
{
    if (!_vehicle) {
        return nullptr;
    }
    if (groupName == kVehicleGroupName) {
        return _vehicle.data();
    }
    return groupName.isEmpty() ? nullptr : _vehicle->getFactGroup(groupName);
}

void InstrumentValueData::setFact(const QString &factGroupName, const QString &factName)
{
    if (factGroupName != _factGroupName) {
        _factValueNamesCache.clear();
    }
    // The names are stored before the lookup and stay when it fails, because _lookForMissingFact
    // needs them for another try.
    _factGroupName = factGroupName;
    _factName = factName;
    _setFactWorker();
}

void InstrumentValueData::_setFactWorker()
{
    // The old fact's signal is cut before the new bind. Otherwise the cell would still recompute
    // for a fact it no longer shows, or twice per change if the same one is bound again.
    if (_fact) {
        disconnect(_fact, &Fact::rawValueChanged, this, &InstrumentValueData::_updateRanges);
        _fact = nullptr;
    }

    if (FactGroup *group = _resolveGroup(_factGroupName)) {
        QString name = _factName;
        // With no name given, the group's first fact is taken, and its name is stored below once
        // the fact is found.
        if (name.isEmpty()) {
            const QStringList names = factValueNames();
            // A group without facts leaves the cell unbound.
            if (!names.isEmpty()) {
                name = names.first();
            }
        }
        if (!name.isEmpty()) {
            _fact = group->getFact(name);
        }
        if (_fact) {
            _factName = name;
            connect(_fact, &Fact::rawValueChanged, this, &InstrumentValueData::_updateRanges);
        }
    }

    // These go out on each call, even when the same fact is bound again or none was found, and
    // only after the members hold their final values.
    emit factValueNamesChanged();
    emit factChanged(_fact);
    emit factNameChanged();
    emit factGroupNameChanged();
    _updateRanges();
}

void InstrumentValueData::_lookForMissingFact()
{
    // A bound fact is left alone; only an unbound cell repeats the lookup.
    if (!_fact) {
        _setFactWorker();
    }
}

void InstrumentValueData::clearFact()
{
    if (_fact) {
        disconnect(_fact, &Fact::rawValueChanged, this, &InstrumentValueData::_updateRanges);
    }
    _fact = nullptr;
    _factName.clear();
    _text.clear();
    _icon.clear();
    _showUnits = true;

    emit factValueNamesChanged();
    emit factChanged(_fact);
    emit factNameChanged();
    emit factGroupNameChanged();
    emit textChanged(_text);
    emit iconChanged(_icon);
    emit showUnitsChanged(_showUnits);
}

QStringList InstrumentValueData::factGroupNames() const
{
    if (!_factGroupNamesCacheValid) {
        _factGroupNamesCache.clear();
        if (_vehicle) {
            _factGroupNamesCache.append(kVehicleGroupName);
            for (const QString &name : _vehicle->factGroupNames()) {
                // Just the first letter is raised, so gpsRaw is listed as GpsRaw.
                _factGroupNamesCache.append(upperFirst(name));
            }
        }
        _factGroupNamesCacheValid = true;
    }
    return _factGroupNamesCache;
}

QStringList InstrumentValueData::factValueNames() const
{
    // A miss builds the list and stores it under the group name, so repeated reads skip the walk
    // over the group's facts.
    const auto it = _factValueNamesCache.constFind(_factGroupName);
    if (it != _factValueNamesCache.constEnd()) {
        return it.value();
    }
    QStringList names;
    if (FactGroup *group = _resolveGroup(_factGroupName)) {
        for (const QString &name : group->factNames()) {
            names.append(upperFirst(name));
        }
    }
    _factValueNamesCache.insert(_factGroupName, names);
    return names;
}

QString InstrumentValueData::factValueIcon(const QString &factName) const
{
    if (!_resolveGroup(_factGroupName)) {
        return QString();
    }
    // The whole group name is lowered but only the first letter of the fact: group LocalPosition
    // with fact VxMax gives custom/img/localposition_vxMax.svg. Passing both to one arg call keeps
    // a percent sign in the first from being taken as a place marker.
    return QStringLiteral("custom/img/%1_%2.svg").arg(_factGroupName.toLower(), lowerFirst(factName));
}

QString InstrumentValueData::factShortDescription(const QString &factGroupName, const QString &factName) const
{
    FactGroup *group = _resolveGroup(factGroupName);
    if (!group || factName.isEmpty()) {
        return QString();
    }
    Fact *fact = group->getFact(factName);
    return fact ? fact->shortDescription() : QString();
}

QVariantList InstrumentValueData::allAvailableFacts() const
{
    if (!_vehicle) {
        return {};
    }
    // An empty result does not count as cached, so the list is built again on each call until some
    // group has facts.
    if (_allAvailableFactsCacheValid && !_allAvailableFactsCache.isEmpty()) {
        return _allAvailableFactsCache;
    }
    _allAvailableFactsCache.clear();
    for (const QString &groupName : factGroupNames()) {
        // The name goes back in its capitalised form, and a group that cannot be found under it is
        // left out.
        FactGroup *group = _resolveGroup(groupName);
        if (!group) {
            continue;
        }
        for (const QString &factName : group->factNames()) {
            Fact *fact = group->getFact(factName);
            if (!fact) {
                continue;
            }
            QVariantMap entry;
            entry[QStringLiteral("groupName")] = groupName;
            entry[QStringLiteral("factName")] = upperFirst(factName);
            entry[QStringLiteral("displayText")] = fact->shortDescription();
            entry[QStringLiteral("longDescription")] = fact->longDescription();
            _allAvailableFactsCache.append(entry);
        }
    }
    _allAvailableFactsCacheValid = true;
    return _allAvailableFactsCache;
}

void InstrumentValueData::_invalidateFactGroupNamesCache()
{
    _factGroupNamesCache.clear();
    _factGroupNamesCacheValid = false;
    _factValueNamesCache.clear();
    _allAvailableFactsCache.clear();
    _allAvailableFactsCacheValid = false;
}

void InstrumentValueData::_invalidateAllAvailableFactsCache()
{
    _allAvailableFactsCache.clear();
    _allAvailableFactsCacheValid = false;
}

void InstrumentValueData::setText(const QString &text)
{
    // An equal text emits nothing, which also stops a two-way binding from looping.
    if (text != _text) {
        _text = text;
        emit textChanged(_text);
    }
}

void InstrumentValueData::setIcon(const QString &icon)
{
    if (icon != _icon) {
        _icon = icon;
        emit iconChanged(_icon);
    }
}

void InstrumentValueData::setShowUnits(bool showUnits)
{
    if (showUnits != _showUnits) {
        _showUnits = showUnits;
        emit showUnitsChanged(_showUnits);
    }
}

void InstrumentValueData::setFontSize(int fontSize)
{
    if (fontSize != _fontSize) {
        _fontSize = fontSize;
        emit fontSizeChanged(_fontSize);
    }
}

void InstrumentValueData::setRangeType(RangeType rangeType)
{
    // Setting the type already in force keeps the user's thresholds; a real change replaces them
    // through _resetRangeInfo.
    if (rangeType != _rangeType) {
        _rangeType = rangeType;
        emit rangeTypeChanged(_rangeType);
    }
}

void InstrumentValueData::setRangeValues(const QVariantList &rangeValues)
{
    // There is no comparison here: each call emits and so recomputes the current band, even for an
    // equal list. Thresholds and entries arrive one list at a time, and _updateRanges copes with
    // lengths that do not match in between.
    _rangeValues = rangeValues;
    emit rangeValuesChanged(_rangeValues);
}

void InstrumentValueData::setRangeColors(const QVariantList &rangeColors)
{
    _rangeColors = rangeColors;
    emit rangeColorsChanged(_rangeColors);
}

void InstrumentValueData::setRangeIcons(const QVariantList &rangeIcons)
{
    _rangeIcons = rangeIcons;
    emit rangeIconsChanged(_rangeIcons);
}

void InstrumentValueData::setRangeOpacities(const QVariantList &rangeOpacities)
{
    _rangeOpacities = rangeOpacities;
    emit rangeOpacitiesChanged(_rangeOpacities);
}

void InstrumentValueData::setCurrentColor(const QColor &color)
{
    if (color != _currentColor) {
        _currentColor = color;
        emit currentColorChanged(_currentColor);
    }
}

void InstrumentValueData::setCurrentOpacity(double opacity)
{
    if (!Zvt::fuzzyCompare(opacity, _currentOpacity)) {
        _currentOpacity = opacity;
        emit currentOpacityChanged(_currentOpacity);
    }
}

void InstrumentValueData::setCurrentIcon(const QString &icon)
{
    if (icon != _currentIcon) {
        _currentIcon = icon;
        emit currentIconChanged(_currentIcon);
    }
}

// Returns the band of a value: band i ends at threshold i, inclusive, and the last band has no
// upper end. With thresholds 0 and 100, the value 0 gives 0, 50 and 100 give 1, and 150 gives 2.
// The first match wins, so the thresholds must ascend.
int InstrumentValueData::_currentRangeIndex(const QVariant &value) const
{
    const double v = value.toDouble();
    // NaN compares false with every threshold and would fall through to the last band; it is put
    // in the first instead.
    if (std::isnan(v)) {
        return 0;
    }
    for (int i = 0; i < _rangeValues.count(); i++) {
        if (v <= _rangeValues[i].toDouble()) {
            return i;
        }
    }
    return _rangeValues.count();
}

void InstrumentValueData::_updateRanges()
{
    // The thresholds apply to the raw value, never the unit-converted one.
    const int index = _fact ? _currentRangeIndex(_fact->rawValue()) : 0;

    QColor color;
    // The bound check is needed because index can equal the number of thresholds while the entry
    // list is still shorter. When no entry applies the colour stays invalid, which clears an
    // earlier one.
    if (_rangeType == ColorRange && _fact && index < _rangeColors.count()) {
        color = _rangeColors[index].value<QColor>();
    }
    setCurrentColor(color);

    QString icon;
    if (_rangeType == IconSelectRange && _fact && index < _rangeIcons.count()) {
        icon = _rangeIcons[index].toString();
    }
    setCurrentIcon(icon);

    // Full opacity is the neutral value, so an unbound cell or one with another range type is not
    // dimmed.
    double opacity = 1.0;
    if (_rangeType == OpacityRange && _fact && index < _rangeOpacities.count()) {
        opacity = _rangeOpacities[index].toDouble();
    }
    setCurrentOpacity(opacity);
}

QVariant InstrumentValueData::_defaultRangeEntry() const
{
    switch (_rangeType) {
    case ColorRange:
        return QColor(QStringLiteral("green"));
    case OpacityRange:
        return 1.0;
    case IconSelectRange:
        // An empty icon set gives an empty string, since first() must not be called on an empty
        // list.
        return FactValueGrid::iconNames().isEmpty() ? QString() : FactValueGrid::iconNames().first();
    case NoRangeInfo:
        break;
    }
    return QVariant();
}

QVariantList *InstrumentValueData::_rangeList()
{
    switch (_rangeType) {
    case ColorRange:
        return &_rangeColors;
    case OpacityRange:
        return &_rangeOpacities;
    case IconSelectRange:
        return &_rangeIcons;
    case NoRangeInfo:
        break;
    }
    return nullptr;
}

// Call this only when all lists are complete, as each signal also runs _updateRanges on them.
void InstrumentValueData::_emitRangeSignals()
{
    emit rangeValuesChanged(_rangeValues);
    emit rangeColorsChanged(_rangeColors);
    emit rangeOpacitiesChanged(_rangeOpacities);
    emit rangeIconsChanged(_rangeIcons);
}

void InstrumentValueData::_resetRangeInfo()
{
    _rangeValues.clear();
    _rangeColors.clear();
    _rangeOpacities.clear();
    _rangeIcons.clear();

    if (QVariantList *list = _rangeList()) {
        _rangeValues = {0.0, 100.0};
        // Two thresholds make three bands: up to 0, above 0 up to 100, and above 100. Hence one
        // entry more than there are thresholds.
        for (int i = 0; i < _rangeValues.count() + 1; i++) {
            list->append(_defaultRangeEntry());
        }
    }
    _emitRangeSignals();
}

void InstrumentValueData::addRangeValue()
{
    // The new threshold is one above the last to keep the order ascending: after 0 and 100 comes
    // 101. The entry added with it becomes the top band.
    _rangeValues.append(_rangeValues.isEmpty() ? 0.0 : _rangeValues.last().toDouble() + 1);
    if (QVariantList *list = _rangeList()) {
        list->append(_defaultRangeEntry());
    }
    _emitRangeSignals();
}

void InstrumentValueData::removeRangeValue(int index)
{
    // The last remaining threshold cannot be removed, and an index outside the list is ignored.
    if (_rangeValues.count() < 2 || index < 0 || index >= _rangeValues.count()) {
        return;
    }
    // With thresholds 0 and 100 and entries A, B and C, removing index 0 leaves threshold 100 with
    // entries A and C, so a value of 50 moves from B to A.
    _rangeValues.removeAt(index);
    // The band above the removed threshold goes.
    QVariantList *list = _rangeList();
    if (list && index + 1 < list->count()) {
        list->removeAt(index + 1);
    }
    _emitRangeSignals();
}
