/*
 * Holds the page's choice and the progress of applying it. The airframe list and the current
 * airframe are filled in by the constructor and are CONSTANT for QML, while the autostart id and
 * the custom panel flag can change later. Setting the id merely records the choice;
 * changeAutostart() sends it to the vehicle.
 */
#pragma once

#include "FactPanelController.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

class Fact;

// The PX4 airframe page's controller: the stock airframe groups, the vehicle's current airframe, and applying a
// new choice (the autostart id written, the vehicle restarted, the links dropped).
class AirframeComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QVariantList airframeTypes MEMBER _airframeTypes CONSTANT)
    Q_PROPERTY(QString currentAirframeType MEMBER _currentAirframeType CONSTANT)
    Q_PROPERTY(QString currentVehicleName MEMBER _currentVehicleName CONSTANT)
    Q_PROPERTY(int currentVehicleIndex MEMBER _currentVehicleIndex CONSTANT)
    Q_PROPERTY(int autostartId READ autostartId WRITE setAutostartId NOTIFY autostartIdChanged)
    Q_PROPERTY(bool showCustomConfigPanel READ showCustomConfigPanel WRITE setShowCustomConfigPanel
                   NOTIFY showCustomConfigPanelChanged)

public:
    explicit AirframeComponentController(QObject *parent = nullptr);
    ~AirframeComponentController() override;

    QVariantList airframeTypes() const { return _airframeTypes; }
    QString currentAirframeType() const { return _currentAirframeType; }
    QString currentVehicleName() const { return _currentVehicleName; }
    int currentVehicleIndex() const { return _currentVehicleIndex; }
    int autostartId() const { return _autostartId; }
    void setAutostartId(int id);
    bool showCustomConfigPanel() const { return _showCustomConfigPanel; }
    void setShowCustomConfigPanel(bool show);

    /// Whether a choice is being applied (the wait cursor is shown).
    bool applying() const { return _applying; }

    // Returns before the change is finished; the outcome arrives later through the slots and
    // timers below.
    Q_INVOKABLE void changeAutostart();

signals:
    void autostartIdChanged(int newAutostartId);
    void showCustomConfigPanelChanged(bool show);

public slots:
    // Depends on sender() and is therefore meant to be reached through the signals of the two
    // facts, not called directly.
    void _waitParamWriteSignal(const QVariant &value);
    void _rebootAfterStackUnwind();

private:
    void _stopWaiting();
    void _confirmTimeout();

    QVariantList _airframeTypes;
    QString _currentAirframeType;
    QString _currentVehicleName;
    // Is 0 both for the first airframe of a group and when nothing matched, so the index alone
    // does not show a match.
    int _currentVehicleIndex = 0;
    // Begins as the vehicle's id and then follows the user's selection.
    int _autostartId = 0;
    bool _showCustomConfigPanel = false;
    // Equals the number of true flags among the two below; at 2 the wait is over.
    int _waitParamWriteSignalCount = 0;
    bool _autostartConfirmed = false;
    bool _autoconfigConfirmed = false;
    bool _applying = false;
    QPointer<Fact> _autostartFact;
    QPointer<Fact> _autoconfigFact;
    QTimer _confirmTimer;
};
