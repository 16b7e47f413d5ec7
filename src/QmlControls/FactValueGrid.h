#pragma once

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtQuick/QQuickItem>

class InstrumentValueData;
class QmlObjectListModel;
class QSettings;
class Vehicle;

// The model of a configurable block of telemetry values: columns of cells (InstrumentValueData), kept in the
// settings file per settings group and vehicle class. A grid without a stored layout gets the core plug-in's
// default one; live grids of the same group and vehicle class reload when one of them saves.
class FactValueGrid : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QmlObjectListModel *columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(QStringList iconNames READ iconNames CONSTANT)
    Q_PROPERTY(FontSize fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(int labelType READ labelType WRITE setLabelType NOTIFY labelTypeChanged)
    Q_PROPERTY(QStringList fontSizeNames READ fontSizeNames CONSTANT)
    Q_PROPERTY(QString settingsGroup READ settingsGroup WRITE setSettingsGroup NOTIFY settingsGroupChanged REQUIRED)
    Q_PROPERTY(Vehicle *specificVehicleForCard READ specificVehicleForCard WRITE setSpecificVehicleForCard NOTIFY
                   specificVehicleForCardChanged REQUIRED)

public:
    enum FontSize { UnsetFontSize = -1, DefaultFontSize = 0, SmallFontSize = 1, MediumFontSize = 2, LargeFontSize = 3 };
    Q_ENUM(FontSize)

    explicit FactValueGrid(QQuickItem *parent = nullptr);
    ~FactValueGrid() override;

    Q_INVOKABLE void resetToDefaults();
    Q_INVOKABLE void reloadFromSettings() { _resetFromSettings(); }
    Q_INVOKABLE void saveSettings() { _saveSettings(); }
    Q_INVOKABLE void clearSettingsGroup(const QString &group);
    Q_INVOKABLE QmlObjectListModel *appendColumn();
    Q_INVOKABLE void deleteLastColumn();
    Q_INVOKABLE void appendRow();
    Q_INVOKABLE void deleteLastRow();
    Q_INVOKABLE void beginUpdate();
    Q_INVOKABLE void endUpdate();
    Q_INVOKABLE void beginBatchSave();
    Q_INVOKABLE void endBatchSave();
    Q_INVOKABLE static int vehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int defaultValue);
    Q_INVOKABLE static void setVehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int count);

    /// Clears the stored layout of every live grid whose settings group starts with one of the prefixes and
    /// reloads it.
    static void resetGridsWithSettingsGroupPrefixes(const QStringList &prefixes);

    QmlObjectListModel *columns() const { return _columns; }
    void setColumns(QmlObjectListModel *columns);
    int rowCount() const { return _rowCount; }
    void setRowCount(int rowCount);
    FontSize fontSize() const { return _fontSize; }
    void setFontSize(FontSize fontSize);
    int labelType() const { return _labelType; }
    void setLabelType(int labelType);
    QString settingsGroup() const { return _settingsGroup; }
    void setSettingsGroup(const QString &settingsGroup);
    Vehicle *specificVehicleForCard() const;
    void setSpecificVehicleForCard(Vehicle *vehicle);

    /// The vehicle the grid follows while it has no card vehicle; nullptr before the component completes.
    Vehicle *activeVehicle() const;
    /// The vehicle class of the card vehicle, or else of the active vehicle.
    int vehicleClass() const;

    static QStringList iconNames();
    static QStringList fontSizeNames();

    void componentComplete() override;

signals:
    void columnsChanged(QmlObjectListModel *columns);
    void rowCountChanged(int rowCount);
    void fontSizeChanged(FontSize fontSize);
    void labelTypeChanged(int labelType);
    void settingsGroupChanged();
    void specificVehicleForCardChanged();

private slots:
    void _activeVehicleChanged(Vehicle *vehicle);
    void _resetFromSettings();
    void _saveSettings();

private:
    Vehicle *_currentVehicle() const;
    /// "<group>-<vehicle class>"; empty while the grid has no vehicle.
    QString _settingsKey(const QString &group) const;
    QString _settingsKey() const { return _settingsKey(_settingsGroup); }
    void _initForNewVehicle(Vehicle *vehicle);
    InstrumentValueData *_createNewInstrumentValueWorker(QObject *parent);
    void _appendRowWorker();
    void _loadValueData(QSettings &settings, InstrumentValueData *value);
    void _writeGrid(QSettings &settings);
    void _writeValueData(QSettings &settings, InstrumentValueData *value, int defaultCellFontSize);
    bool _isLargeBarPresetGroup() const;
    /// Grids other than except with a vehicle and one of these keys, each once.
    static QList<FactValueGrid *> _gridsToReload(const QStringList &keys, const QList<FactValueGrid *> &except);

    QString _settingsGroup;
    QPointer<Vehicle> _specificVehicleForCard;
    QPointer<Vehicle> _activeVehicle;
    QmlObjectListModel *_columns = nullptr;
    int _rowCount = 0;
    FontSize _fontSize = DefaultFontSize;
    int _labelType = -1;
    int _updateDepth = 0;
};
