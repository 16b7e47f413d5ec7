/*
 * Drives a parameter editor: sorts the vehicle's facts into categories and groups, searches them,
 * and reads and writes parameter files. The view shows whatever _parameters points to, either the
 * current group's facts or _searchParameters. Choosing a category picks its first group, and the
 * group sets _parameters; a search takes over _parameters directly. Loading a file has two steps:
 * buildDiffFromFile lists how the file differs from the vehicle, and sendDiff then writes just the
 * rows marked for loading.
 */
#include "ParameterEditorController.h"

#include "Fact.h"
#include "ParameterEditorCategory.h"
#include "ParameterEditorDiff.h"
#include "ParameterEditorGroup.h"
#include "ParameterLink.h"
#include "ParameterManager.h"
#include "ZvtAppServices.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include "ZvtLoggingCategory.h"
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

ZVT_LOGGING_CATEGORY(ParameterEditorControllerLog, "zvt.qmlcontrols.parametereditorcontroller")

namespace {
constexpr int autopilotComponentId = 1;
constexpr int searchDelayMsecs = 300;

// Index of the first object of list whose name compares greater than name, or the count when there is none.
template <typename T>
int insertIndexByName(const QmlObjectListModel &list, const QString &name)
{
    // An equal name does not stop the scan, so a new object goes behind one of the same name: B
    // into A, B, C gives index 2.
    for (int i = 0; i < list.count(); i++) {
        if (list.value<T *>(i)->name() > name) {
            return i;
        }
    }
    return list.count();
}

// Moves the first object named name to index when it is not there already.
template <typename T>
void moveFirstNamed(QmlObjectListModel &list, const QString &name, bool toFront)
{
    for (int i = 0; i < list.count(); i++) {
        if (list.value<T *>(i)->name() == name) {
            // An object already in place is left alone, which spares the view a removal and an
            // insertion. Otherwise the same object is taken out and put back: Attitude, Misc,
            // Tuning with Misc sent to the back becomes Attitude, Tuning, Misc.
            const int target = toFront ? 0 : list.count() - 1;
            if (i != target) {
                QObject *object = list.removeAt(i);
                if (toFront) {
                    list.insert(0, object);
                } else {
                    list.append(object);
                }
            }
            return;
        }
    }
}
} // namespace

ParameterEditorController::ParameterEditorController(QObject *parent)
    : FactPanelController(parent)
    , _parameterManager(parameterManager())
{
    _buildLists();

    _searchTimer.setSingleShot(true);
    _searchTimer.setInterval(searchDelayMsecs);

    connect(this, &ParameterEditorController::currentCategoryChanged, this,
            &ParameterEditorController::_currentCategoryChanged);
    connect(this, &ParameterEditorController::currentGroupChanged, this,
            &ParameterEditorController::_currentGroupChanged);
    // Calling start on a running timer begins the wait again, so a search runs 300 ms after the
    // last change: keys at 0, 100 and 200 ms give one search at 500 ms.
    connect(this, &ParameterEditorController::searchTextChanged, &_searchTimer, qOverload<>(&QTimer::start));
    connect(this, &ParameterEditorController::showModifiedOnlyChanged, &_searchTimer, qOverload<>(&QTimer::start));
    connect(&_searchTimer, &QTimer::timeout, this, &ParameterEditorController::_searchTextChanged);
    if (_parameterManager) {
        connect(_parameterManager, &ParameterManager::factAdded, this, &ParameterEditorController::_factAdded);
    }

    // Comes after the connections, since it is currentCategoryChanged that picks the first group
    // and, through it, the parameters shown.
    setCurrentCategory(_categories.count() ? _categories.get(0) : nullptr);
}

ParameterEditorController::~ParameterEditorController() = default;

QObject *ParameterEditorController::currentCategory() const
{
    return _currentCategory.data();
}

QObject *ParameterEditorController::currentGroup() const
{
    return _currentGroup.data();
}

void ParameterEditorController::setCurrentCategory(QObject *category)
{
    // An object of another type casts to null and so clears the selection, just as passing null
    // does.
    auto *newCategory = qobject_cast<ParameterEditorCategory *>(category);
    if (newCategory != _currentCategory) {
        _currentCategory = newCategory;
        emit currentCategoryChanged();
    }
}

void ParameterEditorController::setCurrentGroup(QObject *group)
{
    auto *newGroup = qobject_cast<ParameterEditorGroup *>(group);
    if (newGroup != _currentGroup) {
        _currentGroup = newGroup;
        emit currentGroupChanged();
    }
}

void ParameterEditorController::refresh()
{
    if (_parameterManager) {
        _parameterManager->refreshAllParameters();
    }
}

void ParameterEditorController::resetAllToDefaults()
{
    if (_parameterManager) {
        _parameterManager->resetAllParametersToDefaults();
        // The reset acts on the vehicle, so the values are requested again afterwards to bring the
        // facts up to date.
        _parameterManager->refreshAllParameters();
    }
}

void ParameterEditorController::resetAllToVehicleConfiguration()
{
    if (_parameterManager) {
        _parameterManager->resetAllToVehicleConfiguration();
        _parameterManager->refreshAllParameters();
    }
}

void ParameterEditorController::_buildLists()
{
    if (!_parameterManager) {
        return;
    }
    _buildListsForComponent(autopilotComponentId);
    // Runs before the other components are read, so a category that only they have is appended
    // behind the autopilot's.
    _sortCategories();
    for (int compId : _parameterManager->componentIds()) {
        if (compId != autopilotComponentId) {
            _buildListsForComponent(compId);
        }
    }
    for (int i = 0; i < _categories.count(); i++) {
        _sortGroups(_categories.value<ParameterEditorCategory *>(i));
    }
}

// Appends facts in the order parameterNames gives and creates a category or group the first time a
// fact names it. A group is given the component of the fact that created it.
void ParameterEditorController::_buildListsForComponent(int compId)
{
    for (const QString &name : _parameterManager->parameterNames(compId)) {
        Fact *fact = _parameterManager->getParameter(compId, name);
        ParameterEditorCategory *category = _categoryMap.value(fact->category());
        if (!category) {
            category = new ParameterEditorCategory(fact->category(), this);
            _categories.append(category);
            _categoryMap.insert(category->name(), category);
        }
        ParameterEditorGroup *group = category->group(fact->group());
        if (!group) {
            group = new ParameterEditorGroup(compId, fact->group(), this);
            category->addGroup(group, category->groups()->count());
        }
        group->facts()->append(fact);
    }
}

void ParameterEditorController::_sortCategories()
{
    moveFirstNamed<ParameterEditorCategory>(_categories, QStringLiteral("Standard"), true);
    moveFirstNamed<ParameterEditorCategory>(_categories, QStringLiteral("Other"), false);
}

void ParameterEditorController::_sortGroups(ParameterEditorCategory *category)
{
    moveFirstNamed<ParameterEditorGroup>(*category->groups(), QStringLiteral("Misc"), false);
}

// Handles a fact that arrives after the lists were built, placing it by name instead of at the
// end.
void ParameterEditorController::_factAdded(int compId, Fact *fact)
{
    ParameterEditorCategory *category = _categoryMap.value(fact->category());
    if (!category) {
        category = new ParameterEditorCategory(fact->category(), this);
        _categoryMap.insert(category->name(), category);
        _categories.insert(insertIndexByName<ParameterEditorCategory>(_categories, category->name()), category);
        // Insertion by name knows nothing of the fixed places: Zoom would land behind Other, so
        // Standard and Other are moved back to the two ends.
        _sortCategories();
    }
    ParameterEditorGroup *group = category->group(fact->group());
    if (!group) {
        group = new ParameterEditorGroup(compId, fact->group(), this);
        category->addGroup(group, insertIndexByName<ParameterEditorGroup>(*category->groups(), group->name()));
        // In the same way a group such as Tuning sorts behind Misc, so Misc is sent to the end
        // again.
        _sortGroups(category);
    }
    ParameterTableModel *facts = group->facts();
    int row = 0;
    // Stops at the first row with a greater name, so the fact lands behind those with an equal
    // name. The rows are taken to be sorted already.
    while (row < facts->rowCount() && facts->factAt(row)->name() <= fact->name()) {
        row++;
    }
    facts->insert(row, fact);
}

void ParameterEditorController::_currentCategoryChanged()
{
    // Stays null without a category or with an empty one, and the view then has no parameters.
    ParameterEditorGroup *group = nullptr;
    if (_currentCategory && _currentCategory->groups()->count()) {
        group = _currentCategory->groups()->value<ParameterEditorGroup *>(0);
    }
    setCurrentGroup(group);
}

void ParameterEditorController::_currentGroupChanged()
{
    // This points at the group's own table and is no copy, so facts that _factAdded inserts later
    // appear in it.
    _parameters = _currentGroup ? _currentGroup->facts() : nullptr;
    emit parametersChanged();
}

// Each word must be found in the name, the short or the long description, but not all words in the
// same text: batt and low both match BATT_LOW_VOLT. With no words each fact matches, which the
// modified-only view relies on.
bool ParameterEditorController::_factMatches(Fact *fact, const QList<QRegularExpression> &patterns,
                                             const QStringList &plainWords) const
{
    const QStringList texts{fact->name(), fact->shortDescription(), fact->longDescription()};
    for (const QRegularExpression &pattern : patterns) {
        if (std::none_of(texts.cbegin(), texts.cend(),
                         [&pattern](const QString &text) { return pattern.match(text).hasMatch(); })) {
            return false;
        }
    }
    for (const QString &word : plainWords) {
        if (std::none_of(texts.cbegin(), texts.cend(),
                         [&word](const QString &text) { return text.contains(word, Qt::CaseInsensitive); })) {
            return false;
        }
    }
    return true;
}

void ParameterEditorController::_searchTextChanged()
{
    const QStringList words = _searchText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() && !_showModifiedOnly) {
        // A finished search has left the current category null, so choosing the first one counts
        // as a change and moves _parameters back to a group. The results are emptied only after
        // that, when the view no longer shows them.
        setCurrentCategory(_categories.count() ? _categories.get(0) : nullptr);
        _searchParameters.clear();
        return;
    }

    QList<QRegularExpression> patterns;
    QStringList plainWords;
    for (const QString &word : words) {
        // Each word is tried as a regular expression first, so ^BATT finds texts that begin that
        // way. A word such as rc[ is no valid pattern and is searched as plain text, so a
        // half-typed expression still gives results.
        const QRegularExpression pattern(word, QRegularExpression::CaseInsensitiveOption);
        if (pattern.isValid()) {
            patterns.append(pattern);
        } else {
            plainWords.append(word);
        }
    }

    // One reset brackets the whole fill, so the view takes the new results as a single change.
    _searchParameters.beginReset();
    _searchParameters.clear();
    if (_parameterManager) {
        for (const QString &name : _parameterManager->parameterNames(-1)) {
            Fact *fact = _parameterManager->getParameter(-1, name);
            // A fact without a known default cannot be called modified, so it is left out along
            // with those at their default.
            if (_showModifiedOnly && (!fact->defaultValueAvailable() || fact->valueEqualsDefault())) {
                continue;
            }
            if (_factMatches(fact, patterns, plainWords)) {
                _searchParameters.append(fact);
            }
        }
    }
    _searchParameters.endReset();

    if (_parameters != &_searchParameters) {
        _parameters = &_searchParameters;
        emit parametersChanged();
        // Cleared directly and not through the setters, whose signals would run
        // _currentGroupChanged and take _parameters away from the results. With both null, picking
        // the earlier category again counts as a change and leaves the search.
        _currentCategory = nullptr;
        _currentGroup = nullptr;
    }
}

// ---- Parameter files

bool ParameterEditorController::_isCommaForm(const QString &filename)
{
    const QString suffix = QFileInfo(filename).suffix().toLower();
    // Only these two suffixes select the comma form. The suffix is the part after the last dot, so
    // tune.PARM counts, while tune.params does not and uses the tab form.
    return suffix == QLatin1String("parm") || suffix == QLatin1String("param");
}

void ParameterEditorController::saveToFile(const QString &filename)
{
    if (filename.isEmpty() || !_parameterManager) {
        return;
    }
    QString path = filename;
    // Only the last part of the path is tested, so a dot in a folder does not count:
    // logs/v1.2/tune becomes logs/v1.2/tune.params.
    if (!QFileInfo(filename).fileName().contains(QLatin1Char('.'))) {
        path += QStringLiteral(".params");
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ZvtAppServices::instance()->showAppMessage(tr("Unable to create file: %1").arg(path));
        return;
    }
    QTextStream stream(&file);
    if (_isCommaForm(path)) {
        _parameterManager->writeParametersToParmStream(stream);
    } else {
        _parameterManager->writeParametersToStream(stream);
    }
    // Both buffers are flushed before the check, as a full disk may show only when the data is
    // really written; the error would otherwise come up at close, after the test.
    stream.flush();
    if (stream.status() != QTextStream::Ok || !file.flush()) {
        qCWarning(ParameterEditorControllerLog) << "Parameter file write failed:" << path << file.errorString();
        ZvtAppServices::instance()->showAppMessage(tr("Unable to write file: %1").arg(path));
    }
    file.close();
}

void ParameterEditorController::_deleteDiffRows()
{
    for (QObject *row : _diffList.objectList()) {
        // Deletion waits for the event loop, so a row the view is still using outlives its removal
        // from the list.
        row->deleteLater();
    }
    _diffList.clear();
}

void ParameterEditorController::clearDiff()
{
    _deleteDiffRows();
    _diffOtherVehicle = false;
    _diffMultipleComponents = false;
    emit diffOtherVehicleChanged(false);
    emit diffMultipleComponentsChanged(false);
}

bool ParameterEditorController::buildDiffFromFile(const QString &filename)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ZvtAppServices::instance()->showAppMessage(tr("Unable to open file: %1").arg(filename));
        return false;
    }
    // The old diff is dropped only once the file is open, so a failed open leaves it in place.
    clearDiff();
    if (!_parameterManager) {
        return true;
    }

    const bool commaForm = _isCommaForm(filename);
    const int vehicleId = _parameterManager->link()->vehicleId();
    const int defaultComponentId = _parameterManager->defaultComponentId();
    bool haveFirstComponent = false;
    int firstComponentId = 0;

    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // Comma lines carry no component, so they apply to the default one.
        int componentId = defaultComponentId;
        QString name;
        QString valueText;
        int mavType = 0;
        if (commaForm) {
            const QStringList fields = line.split(QLatin1Char(','));
            if (fields.size() < 2) {
                continue;
            }
            name = fields.at(0).trimmed();
            valueText = fields.at(1).trimmed();
        } else {
            const QStringList fields = line.split(QLatin1Char('\t'));
            // Tab lines hold vehicle, component, name, value and type. A line with another number
            // of fields, such as a blank one, is skipped.
            if (fields.size() != 5) {
                continue;
            }
            // A different vehicle id just raises a flag; the line is still compared with this
            // vehicle.
            if (fields.at(0).toInt() != vehicleId) {
                _diffOtherVehicle = true;
            }
            componentId = fields.at(1).toInt();
            name = fields.at(2);
            valueText = fields.at(3);
            mavType = fields.at(4).toInt();
        }
        // Each component is compared with that of the first parsed line, before the value is
        // checked, so a line skipped below counts as well. Lines for components 1, 1 and 100 set
        // the flag at the third.
        if (!haveFirstComponent) {
            haveFirstComponent = true;
            firstComponentId = componentId;
        } else if (componentId != firstComponentId) {
            _diffMultipleComponents = true;
        }

        if (_parameterManager->parameterExists(componentId, name)) {
            Fact *vehicleFact = _parameterManager->getParameter(componentId, name);
            FactMetaData *metaData = vehicleFact->metaData();
            QVariant typedValue;
            QString errorString;
            // Text that does not convert to the fact's type costs just this line; the rest of the
            // file is still read.
            if (!metaData || !metaData->convertAndValidateRaw(valueText, true /* convertOnly */, typedValue,
                                                              errorString)) {
                qCWarning(ParameterEditorControllerLog)
                    << "Parameter file value does not convert, line skipped:" << name << valueText << errorString;
                continue;
            }
            auto *fileFact = new Fact(vehicleFact->componentId(), vehicleFact->name(), vehicleFact->type(), this);
            fileFact->setMetaData(metaData, false /* setDefaultFromMetaData */);
            // fileFact shares its metadata with the vehicle's fact, so the flag is lowered only
            // while the file value is set and put back right after. Leaving it off would lose it
            // for the vehicle's fact too.
            const bool rebootRequired = metaData->vehicleRebootRequired();
            metaData->setVehicleRebootRequired(false);
            fileFact->setRawValue(valueText);
            metaData->setVehicleRebootRequired(rebootRequired);
            // Typed raw values are compared, not text, so 1.50 in the file equals 1.5 on the
            // vehicle and gives no row. Read-only facts are left out even when they differ.
            if (fileFact->rawValue() == vehicleFact->rawValue() || vehicleFact->readOnly()) {
                continue;
            }
            auto *diff = new ParameterEditorDiff(this);
            diff->componentId = componentId;
            diff->name = name;
            // The comma form states no type, so the vehicle's fact supplies it.
            diff->valueType = commaForm ? vehicleFact->type() : ParameterManager::mavTypeToFactType(mavType);
            // This text is for display and may be an enum label; sendDiff uses the raw value in
            // fileValueVar.
            diff->fileValue = fileFact->enumOrValueString();
            diff->fileValueVar = fileFact->rawValue();
            diff->vehicleValue = vehicleFact->enumOrValueString();
            diff->units = vehicleFact->cookedUnits();
            _diffList.append(diff);
        } else if (!commaForm) {
            // The vehicle lacks this parameter. A tab line states its type, so it can still be
            // sent; a comma line does not, and such a parameter gets no row.
            const FactMetaData::ValueType_t valueType = ParameterManager::mavTypeToFactType(mavType);
            float paramValue = 0;
            QString errorString;
            // Run only to test the text; the encoded value is not used further.
            if (!ParameterManager::encodeParamValue(valueType, valueText, paramValue, errorString)) {
                qCWarning(ParameterEditorControllerLog)
                    << "Parameter file value does not convert, line skipped:" << name << valueText << errorString;
                continue;
            }
            auto *diff = new ParameterEditorDiff(this);
            diff->componentId = componentId;
            diff->name = name;
            diff->valueType = valueType;
            diff->fileValue = valueText;
            diff->fileValueVar = valueText;
            // Selects the other path in sendDiff, as there is no fact to set.
            diff->noVehicleValue = true;
            _diffList.append(diff);
        }
    }
    file.close();
    // The flags were set quietly during reading and are announced once, after the last line.
    emit diffOtherVehicleChanged(_diffOtherVehicle);
    emit diffMultipleComponentsChanged(_diffMultipleComponents);
    return true;
}

void ParameterEditorController::sendDiff()
{
    if (!_parameterManager) {
        return;
    }
    for (int i = 0; i < _diffList.count(); i++) {
        const auto *diff = _diffList.value<ParameterEditorDiff *>(i);
        if (!diff->load) {
            continue;
        }
        // A row without a fact goes through the manager's worker with the component, name and type
        // from the file; the others set the raw value on the vehicle's own fact.
        if (diff->noVehicleValue) {
            _parameterManager->_factValueUpdateWorker(diff->componentId, diff->name, diff->valueType,
                                                      diff->fileValueVar);
        } else {
            _parameterManager->getParameter(diff->componentId, diff->name)->setRawValue(diff->fileValueVar);
        }
    }
}
