/*
 * Declares the state behind a parameter screen and the signals that keep QML in step with it. The
 * category list, the diff rows and the search table are held by value, so the pointers QML gets
 * stay valid as long as the controller does. The table on show is the single pointer behind
 * parameters, announced by parametersChanged. The search text and the three flags are bound
 * straight to members, so a QML write stores the value and emits the signal with no setter in
 * between.
 */
#pragma once

#include "FactPanelController.h"
#include "QmlObjectListModel.h"
#include "ParameterTableModel.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

class Fact;
class ParameterEditorCategory;
class ParameterEditorGroup;
class ParameterManager;

// The model of the parameter editor: the vehicle's parameters by category and group, a search over the default
// component's parameters, the refresh and reset actions, and parameter files saved or compared with the vehicle.
class ParameterEditorController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QString searchText MEMBER _searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QmlObjectListModel *categories READ categories CONSTANT)
    Q_PROPERTY(QObject *currentCategory READ currentCategory WRITE setCurrentCategory NOTIFY currentCategoryChanged)
    Q_PROPERTY(QObject *currentGroup READ currentGroup WRITE setCurrentGroup NOTIFY currentGroupChanged)
    Q_PROPERTY(QAbstractTableModel *parameters READ parameters NOTIFY parametersChanged)
    Q_PROPERTY(bool showModifiedOnly MEMBER _showModifiedOnly NOTIFY showModifiedOnlyChanged)
    Q_PROPERTY(bool diffOtherVehicle MEMBER _diffOtherVehicle NOTIFY diffOtherVehicleChanged)
    Q_PROPERTY(bool diffMultipleComponents MEMBER _diffMultipleComponents NOTIFY diffMultipleComponentsChanged)
    Q_PROPERTY(QmlObjectListModel *diffList READ diffList CONSTANT)

public:
    explicit ParameterEditorController(QObject *parent = nullptr);
    ~ParameterEditorController() override;

    // The address never changes, which lets the property be CONSTANT; changes of content must come
    // from the list model's own signals.
    QmlObjectListModel *categories() { return &_categories; }
    QObject *currentCategory() const;
    QObject *currentGroup() const;
    void setCurrentCategory(QObject *category);
    void setCurrentGroup(QObject *group);
    QAbstractTableModel *parameters() const { return _parameters; }
    QmlObjectListModel *diffList() { return &_diffList; }
    // Neither a property nor invokable, so QML cannot call it.
    ParameterTableModel *searchResults() { return &_searchParameters; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void resetAllToDefaults();
    Q_INVOKABLE void resetAllToVehicleConfiguration();

    Q_INVOKABLE void saveToFile(const QString &filename);
    Q_INVOKABLE bool buildDiffFromFile(const QString &filename);
    Q_INVOKABLE void clearDiff();
    Q_INVOKABLE void sendDiff();

signals:
    void searchTextChanged(QString searchText);
    void currentCategoryChanged();
    void currentGroupChanged();
    void parametersChanged();
    void showModifiedOnlyChanged();
    void diffOtherVehicleChanged(bool diffOtherVehicle);
    void diffMultipleComponentsChanged(bool diffMultipleComponents);

private slots:
    void _currentCategoryChanged();
    void _currentGroupChanged();
    void _searchTextChanged();
    void _buildLists();
    void _buildListsForComponent(int compId);
    void _factAdded(int compId, Fact *fact);

private:
    static bool _isCommaForm(const QString &filename);
    void _sortCategories();
    void _sortGroups(ParameterEditorCategory *category);
    bool _factMatches(Fact *fact, const QList<QRegularExpression> &patterns, const QStringList &plainWords) const;
    void _deleteDiffRows();

    QPointer<ParameterManager> _parameterManager;
    // A QML write emits searchTextChanged only when the text differs; an assignment in C++ emits
    // nothing, so such code must emit the signal itself.
    QString _searchText;
    QTimer _searchTimer;
    // Goes null by itself when the category is destroyed, so test it before use; the same holds
    // for the group below.
    QPointer<ParameterEditorCategory> _currentCategory;
    QPointer<ParameterEditorGroup> _currentGroup;
    bool _showModifiedOnly = false;
    bool _diffOtherVehicle = false;
    bool _diffMultipleComponents = false;
    QmlObjectListModel _categories;
    QmlObjectListModel _diffList;
    ParameterTableModel _searchParameters;
    // Null at first. A plain pointer does not clear itself as the guarded ones do, so move it
    // before its table is destroyed.
    QAbstractTableModel *_parameters = nullptr;
    QMap<QString, ParameterEditorCategory *> _categoryMap;
};
