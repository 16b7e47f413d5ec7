#pragma once

#include "FactPanelController.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <nlohmann/json_fwd.hpp>

class ModifyFactGroup;
class QmlObjectListModel;
class Vehicle;

namespace Mrv {
class RemoteSettingsProxy;
}

// The controller of the ArduPilot multicopter and VTOL tuning pages. The initial tune: the battery, propeller and
// power-system inputs (kept in the vehicle's remote settings, group "TuningSettings"), the proposal of filters,
// acceleration limits, thrust curve and battery thresholds computed from them, and its writing. Transmitter
// tuning: the live values of the gains the "TUNE" or "TUNE_PARAM" option moves, and their writing. Every write
// reports its result only once the vehicle has echoed each value (writeFinished).
class MrvAPMTuningComponentController : public FactPanelController
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(int cellCount READ cellCount WRITE setCellCount NOTIFY cellCountChanged)
    Q_PROPERTY(float cellMax READ cellMax WRITE setCellMax NOTIFY cellMaxChanged)
    Q_PROPERTY(float cellMin READ cellMin WRITE setCellMin NOTIFY cellMinChanged)
    Q_PROPERTY(float propSize READ propSize WRITE setPropSize NOTIFY propSizeChanged)
    Q_PROPERTY(int powerSystemType READ powerSystemType WRITE setPowerSystemType NOTIFY powerSystemTypeChanged)
    Q_PROPERTY(bool motorCfg READ motorCfg WRITE setMotorCfg NOTIFY motorCfgChanged)
    Q_PROPERTY(bool preTuneReady READ preTuneReady NOTIFY preTuneReadyChanged)
    Q_PROPERTY(QmlObjectListModel *modifyFactGroupList READ modifyFactGroupList CONSTANT)
    Q_PROPERTY(QString calcError READ calcError NOTIFY calcErrorChanged)
    Q_PROPERTY(QString tuneValues READ tuneValues NOTIFY tuneValuesChanged)
    Q_PROPERTY(QVariantList tuneValueList READ tuneValueList NOTIFY tuneValuesChanged)

public:
    /// The live values' refresh while the transmitter-tuning section exists.
    static constexpr int tuneRefreshIntervalMs = 1000;
    /// How long a write waits for the vehicle to echo every value.
    static constexpr int writeTimeoutMs = 10000;
    /// The tags writeFinished names for the controller's own writes.
    static constexpr const char *initialParamsTag = "initialParams";
    static constexpr const char *currentValueTag = "currentValue";

    explicit MrvAPMTuningComponentController(QObject *parent = nullptr);
    ~MrvAPMTuningComponentController() override;

    int cellCount() const { return _cellCount; }
    float cellMax() const { return _cellMax; }
    float cellMin() const { return _cellMin; }
    float propSize() const { return _propSize; }
    int powerSystemType() const { return _powerSystemType; }
    bool motorCfg() const { return _motorCfg; }
    bool paramInited() const { return _paramInited; }
    bool preTuneReady() const;
    QmlObjectListModel *modifyFactGroupList() const { return _modifyFactGroupList; }
    QString calcError() const { return _calcError; }
    QString tuneValues() const { return _tuneValues; }
    QVariantList tuneValueList() const { return _tuneValueList; }

    void setCellCount(int cellCount);
    void setCellMax(float cellMax);
    void setCellMin(float cellMin);
    void setPropSize(float propSize);
    /// Stores the integer part.
    void setPowerSystemType(float powerSystemType);
    void setMotorCfg(bool motorCfg);

    Q_INVOKABLE void calcValues(double prop_size, int batt_cells, double batt_cell_max_voltage,
                                double batt_cell_min_voltage);
    Q_INVOKABLE void calcBatteryValues(int batt_cells, double batt_cell_max_voltage, double batt_cell_min_voltage);
    Q_INVOKABLE void checkAll(bool checked);
    Q_INVOKABLE void cancel();
    /// Writes the checked entries; the vehicle counts as initialised once it has echoed them all.
    Q_INVOKABLE void writeParams();
    Q_INVOKABLE void checkAndShowBatteryConfig();

    Q_INVOKABLE void reCalcTuneValues();
    Q_INVOKABLE float getTuneValueFirst(int tuneParamIndex);
    Q_INVOKABLE void startUpdateTuneValues(bool start);
    /// Sends the current values of the gains the selected option moves, unchanged; false when nothing was sent.
    Q_INVOKABLE bool writeCurrentValue();
    Q_INVOKABLE void refreshAllParameters();

    /// Writes these parameters (cooked values, in this order) and reports under tag; false, with nothing sent,
    /// when the link is down, a parameter is missing or a value does not convert.
    Q_INVOKABLE bool writeParameters(const QString &tag, const QStringList &names, const QVariantList &values);
    /// Whether the vehicle's link is up.
    Q_INVOKABLE bool linkUp() const;

    /// Labels of "TUNE" and "TUNE_PARAM" options and the parameters each moves.
    using TuneTable = QList<QPair<QString, QStringList>>;
    static const TuneTable &copterTuneTable();
    static const TuneTable &quadPlaneTuneTable();

signals:
    void cellCountChanged();
    void cellMaxChanged();
    void cellMinChanged();
    void propSizeChanged();
    void powerSystemTypeChanged();
    void motorCfgChanged();
    void paramInitedChanged();
    void preTuneReadyChanged();
    void calcErrorChanged();
    void tuneValuesChanged();
    /// A write asked for under tag ended: success once the vehicle echoed every value.
    void writeFinished(const QString &tag, bool success);

private slots:
    void _handleSettingsLoaded();
    void _onSettingsLoadCompleted(int ecode);
    void _onSettingsSaveCompleted(int ecode);
    /// The stored values were cleared: back to those of a vehicle without any, nothing written.
    void _onSettingsCleared();
    void _onTimeout();

private:
    Vehicle *_vehicle() const;
    bool _hasParameter(const QString &name) const;
    QVariant _rawValue(const QString &name) const;
    bool _isQuadPlane() const;
    void _setParamInited(bool paramInited);
    void _setCalcError(const QString &error);
    /// Stores a value under its key in "TuningSettings" and saves the document.
    void _persist(const char *key, const nlohmann::json &value);
    ModifyFactGroup *_group(const QString &title);
    /// Adds the entry when the parameter exists.
    void _propose(ModifyFactGroup *group, const QString &param, const QString &label, const QVariant &newValue);
    bool _calcBatteryValues(int cells, double cellMax, double cellMin);
    /// The raw values of these parameters, in order; a write that ends in writeFinished(tag, ...).
    bool _writeRaw(const QString &tag, const QList<QPair<QString, QVariant>> &values);
    /// The parameters the selected option of the tune parameter moves, from the table as it is.
    QStringList _selectedTuneParameters(const QString &tuneParameter, const TuneTable &table) const;

    int _cellCount = 0;
    float _cellMax = 0;
    float _cellMin = 0;
    float _propSize = 0;
    int _powerSystemType = -1;
    bool _motorCfg = false;
    bool _paramInited = false;
    QString _calcError;
    QmlObjectListModel *_modifyFactGroupList = nullptr;
    Mrv::RemoteSettingsProxy *_remoteSettings = nullptr;

    QString _tuneValues;
    QVariantList _tuneValueList;
    TuneTable _copterTable;
    TuneTable _quadPlaneTable;
    QTimer _refreshTimer;
};
