/*
 * Exposes the log viewer's state to QML as read-only properties, changed only through the
 * invokable methods. The open methods record a log's kind and path without reading the file; the
 * field names arrive separately through setPlottableFields(), from which the rows are built.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

// The model behind the log viewer page: the kind and path of the open log, the grouped rows of its plottable
// fields, the field selection, the expanded groups and a fixed colour per field name and event kind.
class LogViewerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(SourceType sourceType READ sourceType NOTIFY sourceTypeChanged)
    Q_PROPERTY(QString currentLogPath READ currentLogPath NOTIFY currentLogPathChanged)
    Q_PROPERTY(bool hasLoadedLog READ hasLoadedLog NOTIFY currentLogPathChanged)
    Q_PROPERTY(QVariantList fieldRows READ fieldRows NOTIFY fieldRowsChanged)
    Q_PROPERTY(QStringList selectedFields READ selectedFields NOTIFY selectedFieldsChanged)

public:
    enum class SourceType { None = 0, TLog = 1, Bin = 2, ULog = 3 };
    Q_ENUM(SourceType)

    explicit LogViewerController(QObject *parent = nullptr);
    ~LogViewerController() override;

    SourceType sourceType() const { return _sourceType; }
    QString currentLogPath() const { return _currentLogPath; }
    // True as soon as a non-empty path is recorded; it is derived from the path and so shares
    // currentLogPathChanged.
    bool hasLoadedLog() const { return !_currentLogPath.isEmpty(); }
    QVariantList fieldRows() const { return _fieldRows; }
    QStringList selectedFields() const { return _selectedFields; }

    Q_INVOKABLE void clear();
    Q_INVOKABLE void openTLog(const QString &path) { _setSource(SourceType::TLog, path); }
    Q_INVOKABLE void openBinLog(const QString &path) { _setSource(SourceType::Bin, path); }
    Q_INVOKABLE void openULogFile(const QString &path) { _setSource(SourceType::ULog, path); }
    Q_INVOKABLE void setPlottableFields(const QStringList &fieldNames);
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void toggleGroupExpanded(const QString &groupName);
    // A plain call, not a property, so QML is not told when the answer changes; fieldRowsChanged
    // after each toggle is the cue to ask again.
    Q_INVOKABLE bool isGroupExpanded(const QString &groupName) const { return _expandedGroups.contains(groupName); }
    Q_INVOKABLE void setFieldSelected(const QString &fieldName, bool selected);
    Q_INVOKABLE bool isFieldSelected(const QString &fieldName) const { return _selectedFields.contains(fieldName); }
    Q_INVOKABLE QString fieldColor(const QString &fieldName) const { return _colorForKey(fieldName); }
    Q_INVOKABLE QString eventColor(const QString &eventType) const;

signals:
    void sourceTypeChanged();
    void currentLogPathChanged();
    void fieldRowsChanged();
    void selectedFieldsChanged();

private:
    void _setSource(SourceType type, const QString &path);
    void _rebuildFieldRows();
    static QString _colorForKey(const QString &key);

    SourceType _sourceType = SourceType::None;
    QString _currentLogPath;
    // Sorted by full name; _rebuildFieldRows() relies on this for the order of equal short names.
    QStringList _plottableFields;
    // Derived from _plottableFields and _expandedGroups; a change to either needs a rebuild.
    QVariantList _fieldRows;
    // In the order of selection, without duplicates.
    QStringList _selectedFields;
    // Group names as shown in the rows, including the translated "Other"; may hold names that no
    // current field has.
    QSet<QString> _expandedGroups;
};
