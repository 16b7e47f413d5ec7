/*
 * Builds a grid of telemetry cells, stores its layout in the settings and loads it back.
 * componentComplete picks the vehicle and triggers the first load; from then on edits to the grid
 * or its cells end in _saveSettings, which writes the layout and reloads the other live grids that
 * share the key. _updateDepth mutes saving for one grid during a load or a grouped edit, while the
 * static batch depth and queue postpone writes across grids until the outermost endBatchSave. The
 * key joins settings group and vehicle class, so a grid without a vehicle neither loads nor
 * writes.
 */
#include "FactValueGrid.h"

#include "Fact.h"
#include "FlyViewSettings.h"
#include "InstrumentValueData.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"
#include "ZvtControlsHooks.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLink.h"

#include <QtCore/QDir>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

ZVT_LOGGING_CATEGORY(FactValueGridLog, "zvt.qmlcontrols.factvaluegrid")

namespace {

// Names under which a layout is stored. Writing and loading share them, and renaming one leaves
// values that were saved earlier unread.
const char *kVersionKey = "version";
const char *kFontSizeKey = "fontSize";
const char *kLabelTypeKey = "labelType";
const char *kRowCountKey = "rowCount";
const char *kColumnsKey = "columns";
const char *kRowsKey = "rows";
const char *kTextKey = "text";
const char *kShowUnitsKey = "showUnits";
const char *kIconKey = "icon";
const char *kFontSizeItemKey = "fontSizeItem";
const char *kRangeTypeKey = "rangeType";
const char *kRangeValuesKey = "rangeValues";
const char *kRangeColorsKey = "rangeColors";
const char *kRangeOpacitiesKey = "rangeOpacities";
const char *kRangeIconsKey = "rangeIcons";
const char *kFactGroupNameKey = "factGroupName";
const char *kFactNameKey = "factName";
const char *kCustomPageCountGroup = "TelemetryCustomPageCount";
// Stored with a layout and compared on load: raising it makes _resetFromSettings discard layouts
// saved under another number and build defaults instead.
constexpr int kVersion = 1;
constexpr int kMaxCustomPages = 10;

// Raw pointers are enough here because the constructor adds a grid and the destructor removes it.
QList<FactValueGrid *> s_liveGrids;
int s_batchSaveDepth = 0;
// Guarded pointers, since a grid can be destroyed between queuing its save and the end of the
// batch.
QList<QPointer<FactValueGrid>> s_batchSaveQueue;
QStringList s_iconNames;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// The global telemetry values of the fly-view settings; -2 (and no per-page sizes) while they are not there.
struct FlyViewValues
{
    bool available = false;
    // -2 lies below both the FontSize values and the unset -1, so while the settings are absent a
    // comparison with it makes _writeGrid store a set size instead of treating it as the global
    // one.
    int fontSizeGlobal = -2;
    int labelTypeGlobal = -2;
    bool fontSizePerPageEnabled = false;
};

FlyViewValues flyViewValues()
{
    FlyViewValues values;
    SettingsManager *manager = SettingsManager::instance();
    FlyViewSettings *flyView = manager ? manager->flyViewSettings() : nullptr;
    if (!flyView) {
        return values;
    }
    values.available = true;
    values.fontSizeGlobal = flyView->telemetryFontSizeGlobal()->rawValue().toInt();
    values.labelTypeGlobal = flyView->telemetryLabelTypeGlobal()->rawValue().toInt();
    values.fontSizePerPageEnabled = flyView->telemetryFontSizePerPageEnabled()->rawValue().toBool();
    return values;
}

} // namespace

// The first grid constructed fills the shared icon list; iconNames() returns an empty list before
// that.
FactValueGrid::FactValueGrid(QQuickItem *parent)
    : QQuickItem(parent)
    , _columns(new QmlObjectListModel(this))
{
    s_liveGrids.append(this);
    if (s_iconNames.isEmpty()) {
        s_iconNames = QDir(QStringLiteral(":/InstrumentValueIcons/")).entryList();
    }
}

FactValueGrid::~FactValueGrid()
{
    s_liveGrids.removeOne(this);
}

QStringList FactValueGrid::iconNames()
{
    return s_iconNames;
}

QStringList FactValueGrid::fontSizeNames()
{
    return {QStringLiteral("Default"), QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
}

// Swaps the pointer without deleting the previous model or saving the new one.
void FactValueGrid::setColumns(QmlObjectListModel *columns)
{
    if (columns != _columns) {
        _columns = columns;
        emit columnsChanged(_columns);
    }
}

// Changes the number alone: cells are added and removed by appendRow and deleteLastRow, and this
// setter does not save.
void FactValueGrid::setRowCount(int rowCount)
{
    if (rowCount != _rowCount) {
        _rowCount = rowCount;
        emit rowCountChanged(_rowCount);
    }
}

// Once the component is complete, the signal also saves the grid; before that it is not connected
// to _saveSettings.
void FactValueGrid::setFontSize(FontSize fontSize)
{
    if (fontSize != _fontSize) {
        _fontSize = fontSize;
        emit fontSizeChanged(_fontSize);
    }
}

void FactValueGrid::setLabelType(int labelType)
{
    if (labelType != _labelType) {
        _labelType = labelType;
        emit labelTypeChanged(_labelType);
    }
}

// Records the name without loading. The cells stay as they are until the next load, and a save
// before then writes them under the new group.
void FactValueGrid::setSettingsGroup(const QString &settingsGroup)
{
    if (settingsGroup != _settingsGroup) {
        _settingsGroup = settingsGroup;
        emit settingsGroupChanged();
    }
}

// Meant to be set before the component completes: componentComplete connects to the vehicle and
// decides whether the grid follows the active one, and this setter does neither.
void FactValueGrid::setSpecificVehicleForCard(Vehicle *vehicle)
{
    if (vehicle != _specificVehicleForCard) {
        _specificVehicleForCard = vehicle;
        emit specificVehicleForCardChanged();
    }
}

Vehicle *FactValueGrid::specificVehicleForCard() const
{
    return _specificVehicleForCard.data();
}

Vehicle *FactValueGrid::activeVehicle() const
{
    return _activeVehicle.data();
}

// The card vehicle wins. Both pointers are guarded, so a destroyed vehicle reads as null here and
// the grid stops loading and saving instead of using a dangling pointer.
Vehicle *FactValueGrid::_currentVehicle() const
{
    return _specificVehicleForCard ? _specificVehicleForCard.data() : _activeVehicle.data();
}

int FactValueGrid::vehicleClass() const
{
    Vehicle *vehicle = _currentVehicle();
    return vehicle ? ZvtMAVLink::vehicleClass(vehicle->vehicleType()) : 0;
}

QString FactValueGrid::_settingsKey(const QString &group) const
{
    if (!_currentVehicle()) {
        return QString();
    }
    return QStringLiteral("%1-%2").arg(group).arg(vehicleClass());
}

// Both parts are needed: "TelemetryLargeBarPreset1" matches, "TelemetryLargeBar1" does not. These
// groups have their own rules in _writeGrid for which sizes are left out.
bool FactValueGrid::_isLargeBarPresetGroup() const
{
    return _settingsGroup.startsWith(QLatin1String("TelemetryLargeBar")) && _settingsGroup.contains(QLatin1String("Preset"));
}

void FactValueGrid::componentComplete()
{
    QQuickItem::componentComplete();

    // Connected here and not in the constructor, so values assigned while the component is being
    // created do not overwrite the stored layout before it has been loaded.
    connect(this, &FactValueGrid::fontSizeChanged, this, &FactValueGrid::_saveSettings);
    connect(this, &FactValueGrid::labelTypeChanged, this, &FactValueGrid::_saveSettings);

    MultiVehicleManager *manager = MultiVehicleManager::instance();
    // A grid with a card vehicle stays on it: it is not connected to activeVehicleChanged, and
    // _activeVehicle remains null.
    if (!_specificVehicleForCard) {
        connect(manager, &MultiVehicleManager::activeVehicleChanged, this, &FactValueGrid::_activeVehicleChanged);
        _activeVehicle = manager->activeVehicle() ? manager->activeVehicle() : manager->offlineEditingVehicle();
    }
    _initForNewVehicle(_specificVehicleForCard ? _specificVehicleForCard.data() : _activeVehicle.data());
}

void FactValueGrid::_initForNewVehicle(Vehicle *vehicle)
{
    if (!vehicle) {
        qCCritical(FactValueGridLog) << "FactValueGrid::_initForNewVehicle: vehicle is NULL";
        return;
    }
    // The vehicle class is part of the settings key, so a changed vehicle type can mean a
    // different stored layout.
    connect(vehicle, &Vehicle::vehicleTypeChanged, this, &FactValueGrid::_resetFromSettings);
    _resetFromSettings();
}

void FactValueGrid::_activeVehicleChanged(Vehicle *vehicle)
{
    if (!_activeVehicle) {
        qCCritical(FactValueGridLog) << "FactValueGrid::_activeVehicleChanged: _activeVehicle is NULL";
    } else {
        // Without this, a type change of the vehicle left behind would still reload the grid.
        disconnect(_activeVehicle, &Vehicle::vehicleTypeChanged, this, &FactValueGrid::_resetFromSettings);
        _activeVehicle = nullptr;
    }
    // With no active vehicle the grid falls back to the offline editing vehicle, which keeps its
    // settings key usable.
    if (!vehicle) {
        vehicle = MultiVehicleManager::instance()->offlineEditingVehicle();
    }
    _activeVehicle = vehicle;
    _initForNewVehicle(vehicle);
}

// Removing the stored group first is what makes the reload take the defaults branch of
// _resetFromSettings.
void FactValueGrid::resetToDefaults()
{
    clearSettingsGroup(_settingsGroup);
    _resetFromSettings();
}

// Accepts a group other than the grid's own, but removes it just for the current vehicle class;
// layouts of other classes stay.
void FactValueGrid::clearSettingsGroup(const QString &group)
{
    if (group.isEmpty() || !_currentVehicle()) {
        return;
    }
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(_settingsKey(group));
}

InstrumentValueData *FactValueGrid::_createNewInstrumentValueWorker(QObject *parent)
{
    auto *value = new InstrumentValueData(this, parent);
    // Sets the empty fact before the connections below, so creating a cell does not itself start a
    // save.
    value->setFact(QString(), QString());
    connect(value, &InstrumentValueData::factNameChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::factGroupNameChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::textChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::showUnitsChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::iconChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::fontSizeChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::rangeTypeChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::rangeValuesChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::rangeColorsChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::rangeOpacitiesChanged, this, &FactValueGrid::_saveSettings);
    connect(value, &InstrumentValueData::rangeIconsChanged, this, &FactValueGrid::_saveSettings);
    return value;
}

QmlObjectListModel *FactValueGrid::appendColumn()
{
    auto *column = new QmlObjectListModel(_columns);
    _columns->append(column);
    // The first column of an empty grid still gets a cell: with _rowCount 0 one cell is made and
    // the count becomes 1, with _rowCount 3 three are made and the count stays.
    const int cells = qMax(_rowCount, 1);
    for (int i = 0; i < cells; i++) {
        column->append(_createNewInstrumentValueWorker(column));
    }
    if (cells != _rowCount) {
        _rowCount = cells;
        emit rowCountChanged(_rowCount);
    }
    _saveSettings();
    return column;
}

void FactValueGrid::deleteLastColumn()
{
    // At least one column remains, as deleteLastRow keeps at least one row.
    if (_columns->count() < 2) {
        return;
    }
    QObject *column = _columns->removeAt(_columns->count() - 1);
    // Deleted later rather than at once, because the view or a running signal handler may still be
    // using the column.
    column->deleteLater();
    _saveSettings();
}

// Adds a cell to each column and raises the count without saving, so the loader and appendRow can
// share it.
void FactValueGrid::_appendRowWorker()
{
    for (int i = 0; i < _columns->count(); i++) {
        auto *column = _columns->value<QmlObjectListModel *>(i);
        column->append(_createNewInstrumentValueWorker(column));
    }
    _rowCount++;
    emit rowCountChanged(_rowCount);
}

void FactValueGrid::appendRow()
{
    _appendRowWorker();
    _saveSettings();
}

void FactValueGrid::deleteLastRow()
{
    if (_rowCount < 2) {
        return;
    }
    for (int i = 0; i < _columns->count(); i++) {
        auto *column = _columns->value<QmlObjectListModel *>(i);
        if (column->count() > 0) {
            column->removeAt(column->count() - 1)->deleteLater();
        }
    }
    _rowCount--;
    emit rowCountChanged(_rowCount);
    _saveSettings();
}

// Starts a group of edits that is saved once. Calls nest, and each needs its endUpdate, or the
// grid stops saving.
void FactValueGrid::beginUpdate()
{
    _updateDepth++;
}

void FactValueGrid::endUpdate()
{
    // The outermost call saves even if nothing was edited. A call without a matching beginUpdate
    // also saves and leaves the depth at 0, not below.
    if (_updateDepth <= 1) {
        _updateDepth = 0;
        _saveSettings();
    } else {
        _updateDepth--;
    }
}

void FactValueGrid::beginBatchSave()
{
    // The depth is shared by all grids, so a batch begun on one grid also holds back the saves of
    // the others.
    s_batchSaveDepth++;
}

// Skips the grids that were just written, since they already show the stored layout and reloading
// them would rebuild their cells for nothing.
QList<FactValueGrid *> FactValueGrid::_gridsToReload(const QStringList &keys, const QList<FactValueGrid *> &except)
{
    QList<FactValueGrid *> grids;
    for (FactValueGrid *grid : std::as_const(s_liveGrids)) {
        if (except.contains(grid) || grids.contains(grid) || !grid->_currentVehicle()) {
            continue;
        }
        if (keys.contains(grid->_settingsKey())) {
            grids.append(grid);
        }
    }
    return grids;
}

void FactValueGrid::endBatchSave()
{
    // An inner call just lowers the depth. For two nested batches the first endBatchSave takes it
    // from 2 to 1 and returns, and the second takes it to 0 and writes.
    if (s_batchSaveDepth > 0) {
        s_batchSaveDepth--;
        if (s_batchSaveDepth > 0) {
            return;
        }
    }
    if (s_batchSaveQueue.isEmpty()) {
        return;
    }
    QList<FactValueGrid *> written;
    // Grids destroyed during the batch have become null and are dropped. A grid queued several
    // times is written as often, with the same result, because _writeGrid clears its group first.
    for (const QPointer<FactValueGrid> &grid : std::as_const(s_batchSaveQueue)) {
        if (grid) {
            written.append(grid.data());
        }
    }
    s_batchSaveQueue.clear();

    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    QStringList keys;
    for (FactValueGrid *grid : std::as_const(written)) {
        grid->_writeGrid(*settings);
        if (grid->_currentVehicle() && !keys.contains(grid->_settingsKey())) {
            keys.append(grid->_settingsKey());
        }
    }
    // Releases the settings object before the reloads below open settings of their own.
    settings.reset();

    for (FactValueGrid *grid : _gridsToReload(keys, written)) {
        grid->_resetFromSettings();
    }
}

void FactValueGrid::_saveSettings()
{
    // The grid's own mute comes before the batch check, so edits between beginUpdate and endUpdate
    // are not queued one by one; the closing endUpdate queues the grid once.
    if (_updateDepth > 0) {
        return;
    }
    if (s_batchSaveDepth > 0) {
        s_batchSaveQueue.append(QPointer<FactValueGrid>(this));
        return;
    }
    if (!_currentVehicle()) {
        // Without a vehicle the grid has no key: nothing to write.
        return;
    }

    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    _writeGrid(*settings);
    settings.reset();

    for (FactValueGrid *grid : _gridsToReload({_settingsKey()}, {this})) {
        grid->_resetFromSettings();
    }
}

void FactValueGrid::_writeGrid(QSettings &settings)
{
    const QString settingsKey = _settingsKey();
    if (settingsKey.isEmpty()) {
        return;
    }
    const FlyViewValues flyView = flyViewValues();
    const bool largeBarPreset = _isLargeBarPresetGroup();

    settings.beginGroup(settingsKey);
    // Clears the group just opened. Values equal to a default are left out below, and columns may
    // have been deleted, so leftovers of the previous layout would otherwise be read back.
    settings.remove(QString());
    settings.setValue(key(kVersionKey), kVersion);
    // A size equal to the global one is left out and loads as unset. Large bar presets store it
    // even when equal, because their cell default below depends on it.
    if (_fontSize >= 0 && (_fontSize != flyView.fontSizeGlobal || largeBarPreset)) {
        settings.setValue(key(kFontSizeKey), int(_fontSize));
    }
    // Presets leave out label type 0 as well as the unset -1; other groups leave out the value
    // that equals the global one.
    if (largeBarPreset || _settingsGroup.startsWith(QLatin1String("TelemetryBarPreset"))) {
        if (_labelType > 0) {
            settings.setValue(key(kLabelTypeKey), _labelType);
        }
    } else if (_labelType >= 0 && _labelType != flyView.labelTypeGlobal) {
        settings.setValue(key(kLabelTypeKey), _labelType);
    }

    // The size a cell is taken to have when none is stored for it. With global size 2, per-page
    // sizes enabled and _fontSize 3 it becomes 3: a cell of size 3 is then left out, a cell of
    // size 2 is written.
    int defaultCellFontSize = flyView.available ? flyView.fontSizeGlobal : 1;
    if (largeBarPreset) {
        defaultCellFontSize = _fontSize < 0 ? int(LargeFontSize) : int(_fontSize);
    } else if (flyView.fontSizePerPageEnabled && _fontSize >= 0) {
        defaultCellFontSize = _fontSize;
    }

    settings.setValue(key(kRowCountKey), _rowCount);
    settings.beginWriteArray(key(kColumnsKey));
    for (int i = 0; i < _columns->count(); i++) {
        auto *column = _columns->value<QmlObjectListModel *>(i);
        // The index must be set before the inner array is opened, as it places the rows under
        // their column. QSettings counts from 1 in its keys, so the first cell's text lands in
        // columns/1/rows/1/text.
        settings.setArrayIndex(i);
        settings.beginWriteArray(key(kRowsKey));
        for (int j = 0; j < column->count(); j++) {
            settings.setArrayIndex(j);
            _writeValueData(settings, column->value<InstrumentValueData *>(j), defaultCellFontSize);
        }
        settings.endArray();
    }
    settings.endArray();
    settings.endGroup();
}

void FactValueGrid::_writeValueData(QSettings &settings, InstrumentValueData *value, int defaultCellFontSize)
{
    settings.setValue(key(kTextKey), value->text());
    settings.setValue(key(kShowUnitsKey), value->showUnits());
    settings.setValue(key(kIconKey), value->icon());
    if (value->fontSize() >= 0 && value->fontSize() != defaultCellFontSize) {
        settings.setValue(key(kFontSizeItemKey), value->fontSize());
    }
    settings.setValue(key(kRangeTypeKey), int(value->rangeType()));
    if (value->rangeType() != InstrumentValueData::NoRangeInfo) {
        settings.setValue(key(kRangeValuesKey), value->rangeValues());
    }
    // Stores just the list that belongs to the chosen range type; the lists of the other types are
    // not kept across a reload.
    switch (value->rangeType()) {
    case InstrumentValueData::ColorRange:
        settings.setValue(key(kRangeColorsKey), value->rangeColors());
        break;
    case InstrumentValueData::OpacityRange:
        settings.setValue(key(kRangeOpacitiesKey), value->rangeOpacities());
        break;
    case InstrumentValueData::IconSelectRange:
        settings.setValue(key(kRangeIconsKey), value->rangeIcons());
        break;
    case InstrumentValueData::NoRangeInfo:
        break;
    }
    settings.setValue(key(kFactGroupNameKey), value->factGroupName());
    settings.setValue(key(kFactNameKey), value->factName());
}

void FactValueGrid::_resetFromSettings()
{
    const QString settingsKey = _settingsKey();
    if (settingsKey.isEmpty()) {
        // No vehicle, no key: nothing to load.
        return;
    }

    // Held until the signals at the end are out. The cell setters, appendColumn and those signals
    // all reach _saveSettings, which would otherwise write a half-loaded layout over the stored
    // one.
    _updateDepth++;
    const FontSize oldFontSize = _fontSize;
    const int oldLabelType = _labelType;

    // Builds a fresh model instead of emptying the old one, which stays alive for the view until
    // columnsChanged hands over the new one.
    _columns->deleteLater();
    _columns = new QmlObjectListModel(this);
    _rowCount = 0;

    const ZvtSettingsScope settings;
    // Nothing stored for this group and vehicle class: the sizes go back to their initial values
    // and the hook fills the grid.
    if (!settings->childGroups().contains(settingsKey)) {
        _fontSize = DefaultFontSize;
        _labelType = -1;
        ZvtControlsHooks::instance()->factValueGridCreateDefaultSettings(this);
    } else {
        settings->beginGroup(settingsKey);
        // A layout without a version reads as 0 and is therefore treated as unsupported too.
        const int version = settings->value(key(kVersionKey), 0).toInt();
        if (version != kVersion) {
            const QString title = tr("Load Settings");
            const QString message =
                tr("Settings version %1 for %2 is not supported. Setup will be reset to defaults.").arg(version).arg(_settingsGroup);
            ZvtAppServices::instance()->showAppMessage(message, title);
            settings->remove(QString());
            ZvtControlsHooks::instance()->factValueGridCreateDefaultSettings(this);
        }

        const int storedFontSize = settings->value(key(kFontSizeKey), -1).toInt();
        // A missing size reads as -1, and both that and a number outside 0 to 3, such as 7, become
        // UnsetFontSize.
        _fontSize = (storedFontSize >= 0 && storedFontSize <= 3) ? FontSize(storedFontSize) : UnsetFontSize;
        _labelType = settings->value(key(kLabelTypeKey), -1).toInt();
        const int rows = settings->value(key(kRowCountKey), 0).toInt();
        const int columnCount = settings->beginReadArray(key(kColumnsKey));

        // A stored rowCount of 0 builds no cells: the stored entries beyond the built cells are not read.
        if (columnCount > 0 && rows > 0) {
            // Columns come out full because the rows are completed on the first one. For 3 rows
            // and 2 columns, appendColumn makes one cell, two _appendRowWorker calls bring it to
            // three, and the second appendColumn creates three at once.
            appendColumn();
            for (int i = 1; i < rows; i++) {
                _appendRowWorker();
                _saveSettings();
            }
            for (int i = 1; i < columnCount; i++) {
                appendColumn();
            }
            for (int i = 0; i < columnCount; i++) {
                auto *column = _columns->value<QmlObjectListModel *>(i);
                settings->setArrayIndex(i);
                const int cells = settings->beginReadArray(key(kRowsKey));
                // Bounded by both counts: stored cells beyond the row count are ignored, and cells
                // with no stored entry stay as created.
                for (int j = 0; j < cells && j < column->count(); j++) {
                    settings->setArrayIndex(j);
                    _loadValueData(*settings, column->value<InstrumentValueData *>(j));
                }
                settings->endArray();
            }
        }
        settings->endArray();
        settings->endGroup();
    }

    // Announced after the cells are filled, so the view switches to a finished model.
    emit columnsChanged(_columns);
    if (_fontSize != oldFontSize) {
        emit fontSizeChanged(_fontSize);
    }
    if (_labelType != oldLabelType) {
        emit labelTypeChanged(_labelType);
    }
    // Lowered last, because fontSizeChanged and labelTypeChanged are connected to _saveSettings.
    _updateDepth--;
}

void FactValueGrid::_loadValueData(QSettings &settings, InstrumentValueData *value)
{
    const QString factName = settings.value(key(kFactNameKey)).toString();
    if (factName.isEmpty()) {
        value->clearFact();
    } else {
        value->setFact(settings.value(key(kFactGroupNameKey)).toString(), factName);
    }
    value->setText(settings.value(key(kTextKey), QString()).toString());
    value->setShowUnits(settings.value(key(kShowUnitsKey), true).toBool());
    value->setIcon(settings.value(key(kIconKey), QString()).toString());
    // A missing size becomes -1, which _writeValueData leaves out again, so the cell keeps
    // following the default.
    value->setFontSize(settings.value(key(kFontSizeItemKey), -1).toInt());
    // The type has to be set before the lists, because the checks below read it back from the cell
    // to decide which list to load.
    value->setRangeType(InstrumentValueData::RangeType(settings.value(key(kRangeTypeKey), 0).toInt()));
    if (value->rangeType() != InstrumentValueData::NoRangeInfo) {
        value->setRangeValues(settings.value(key(kRangeValuesKey)).toList());
    }
    switch (value->rangeType()) {
    case InstrumentValueData::ColorRange:
        value->setRangeColors(settings.value(key(kRangeColorsKey)).toList());
        break;
    case InstrumentValueData::OpacityRange:
        value->setRangeOpacities(settings.value(key(kRangeOpacitiesKey)).toList());
        break;
    case InstrumentValueData::IconSelectRange:
        value->setRangeIcons(settings.value(key(kRangeIconsKey)).toList());
        break;
    case InstrumentValueData::NoRangeInfo:
        break;
    }
}

void FactValueGrid::resetGridsWithSettingsGroupPrefixes(const QStringList &prefixes)
{
    // Collects the grids first, so the walk over s_liveGrids is over before the first reset.
    QList<FactValueGrid *> grids;
    for (FactValueGrid *grid : std::as_const(s_liveGrids)) {
        if (!grid->_currentVehicle()) {
            continue;
        }
        for (const QString &prefix : prefixes) {
            if (grid->_settingsGroup.startsWith(prefix)) {
                grids.append(grid);
                // Stops at the first match, so a grid that fits two prefixes is reset once.
                break;
            }
        }
    }
    for (FactValueGrid *grid : std::as_const(grids)) {
        grid->resetToDefaults();
    }
}

int FactValueGrid::vehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int defaultValue)
{
    if (customBaseGroup.isEmpty()) {
        return defaultValue;
    }
    // Counts lie in one group shared by all grids, under the base group and vehicle key joined by
    // an underscore. If no count is stored, defaultValue is returned.
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(key(kCustomPageCountGroup));
    return settings->value(QStringLiteral("%1_%2").arg(customBaseGroup, vehicleKey), defaultValue).toInt();
}

void FactValueGrid::setVehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int count)
{
    if (customBaseGroup.isEmpty()) {
        return;
    }
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(key(kCustomPageCountGroup));
    // Keeps the stored count within 0 to 10: a count of 12 is saved as 10, and -3 as 0.
    settings->setValue(QStringLiteral("%1_%2").arg(customBaseGroup, vehicleKey), qBound(0, count, kMaxCustomPages));
}
