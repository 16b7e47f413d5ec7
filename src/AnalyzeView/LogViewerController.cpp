/*
 * Keeps the log viewer's state and announces its changes through Qt signals. Field names come in
 * as one list, are sorted and grouped by the text before their first dot, and leave as a flat list
 * of group and field rows. That list is rebuilt as a whole when the names or the expanded groups
 * change; clear() empties it directly. Colours need no state: they follow from the text of a key
 * alone.
 */
#include "LogViewerController.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QHash>
#include <QtCore/QVariantMap>

#include <algorithm>

ZVT_LOGGING_CATEGORY(LogViewerControllerLog, "zvt.analyzeview.logviewercontroller")

namespace {

const QStringList &colorList()
{
    static const QStringList colors {"#3776D6", "#D9534F", "#3FA96B", "#D98E04", "#7B5CC9",
                                     "#D64E8B", "#2FA9A2", "#D96A2D", "#4A6CD4", "#6EA827"};
    return colors;
}

} // namespace

LogViewerController::LogViewerController(QObject *parent)
    : QObject(parent)
{
    qCDebug(LogViewerControllerLog) << this;
}

LogViewerController::~LogViewerController()
{
    qCDebug(LogViewerControllerLog) << this;
}

// The lists are all emptied before the first signal, so a slot that reads several of them finds
// them consistent; source type and path still hold the old log until _setSource() runs last.
void LogViewerController::clear()
{
    _plottableFields.clear();
    _fieldRows.clear();
    _selectedFields.clear();
    _expandedGroups.clear();
    emit fieldRowsChanged();
    emit selectedFieldsChanged();
    _setSource(SourceType::None, QString());
}

// Drops the selection but keeps the expanded groups, so a group of the same name stays open in the
// new list. When selectedFieldsChanged goes out, the rows are still the old ones.
void LogViewerController::setPlottableFields(const QStringList &fieldNames)
{
    _plottableFields = fieldNames;
    std::sort(_plottableFields.begin(), _plottableFields.end());
    _selectedFields.clear();
    emit selectedFieldsChanged();
    _rebuildFieldRows();
}

void LogViewerController::clearSelection()
{
    if (!_selectedFields.isEmpty()) {
        _selectedFields.clear();
        emit selectedFieldsChanged();
    }
}

void LogViewerController::toggleGroupExpanded(const QString &groupName)
{
    if (!_expandedGroups.remove(groupName)) {
        _expandedGroups.insert(groupName);
    }
    _rebuildFieldRows();
}

void LogViewerController::setFieldSelected(const QString &fieldName, bool selected)
{
    // Keeps the selection free of duplicates and silent when nothing changes; the name is not
    // checked against the plottable fields.
    if (_selectedFields.contains(fieldName) == selected) {
        return;
    }
    if (selected) {
        _selectedFields.append(fieldName);
    } else {
        _selectedFields.removeAll(fieldName);
    }
    emit selectedFieldsChanged();
}

QString LogViewerController::eventColor(const QString &eventType) const
{
    static const QHash<QString, QString> keys {{QStringLiteral("mode"), QStringLiteral("event-mode")},
                                               {QStringLiteral("error"), QStringLiteral("event-error")},
                                               {QStringLiteral("event"), QStringLiteral("event-generic")},
                                               {QStringLiteral("warning"), QStringLiteral("event-warning")}};
    return _colorForKey(keys.value(eventType, QStringLiteral("event-other")));
}

void LogViewerController::_setSource(SourceType type, const QString &path)
{
    if (type != _sourceType) {
        _sourceType = type;
        emit sourceTypeChanged();
    }
    if (path != _currentLogPath) {
        _currentLogPath = path;
        emit currentLogPathChanged();
    }
    qCDebug(LogViewerControllerLog) << "sourceType" << int(_sourceType) << "path" << _currentLogPath;
}

void LogViewerController::_rebuildFieldRows()
{
    using Field = std::pair<QString, QString>; // short name, full name
    QStringList groups;
    QHash<QString, QList<Field>> fields;
    for (const QString &name : std::as_const(_plottableFields)) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // No dot (-1) and a leading dot (0) both lead to the "Other" group with the whole name
        // kept; "ATT.Roll.x" becomes group "ATT" with short name "Roll.x".
        const QString group = dot <= 0 ? tr("Other") : name.left(dot);
        if (!fields.contains(group)) {
            groups.append(group);
        }
        fields[group].append({dot <= 0 ? name : name.mid(dot + 1), name});
    }
    std::sort(groups.begin(), groups.end());
    QVariantList rows;
    for (const QString &group : std::as_const(groups)) {
        rows.append(QVariantMap {{QStringLiteral("rowType"), QStringLiteral("group")}, {QStringLiteral("group"), group}});
        if (!_expandedGroups.contains(group)) {
            continue;
        }
        QList<Field> members = fields.value(group);
        // Equal short names keep the full-name order of _plottableFields; with "Other"
        // untranslated, "Other.x" and "x" share both group and short name.
        std::stable_sort(members.begin(), members.end(),
                         [](const Field &a, const Field &b) { return a.first < b.first; });
        for (const Field &field : std::as_const(members)) {
            rows.append(QVariantMap {{QStringLiteral("rowType"), QStringLiteral("field")},
                                     {QStringLiteral("group"), group},
                                     {QStringLiteral("shortName"), field.first},
                                     {QStringLiteral("fullName"), field.second}});
        }
    }
    _fieldRows = rows;
    emit fieldRowsChanged();
}

QString LogViewerController::_colorForKey(const QString &key)
{
    quint32 hash = 0;
    for (const QChar c : key) {
        // Unlike qHash(), which Qt may seed per process, this gives a key the same colour in every
        // run; unsigned overflow simply wraps. "ab" gives 97 * 31 + 98 = 3105, so entry 5. The
        // divisor below must not exceed the length of colorList().
        hash = hash * 31u + c.unicode();
    }
    return colorList().at(int(hash % 10u));
}
