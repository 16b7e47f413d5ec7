#pragma once

#include "FactPanelController.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class Fact;

// The ArduPilot flight modes page's controller: the mode slot the mode channel selects, the switch options that
// are high, and the simple and super-simple bits per mode slot.
class APMFlightModesComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QString modeParamPrefix MEMBER _modeParamPrefix CONSTANT)
    Q_PROPERTY(QString modeChannelParam MEMBER _modeChannelParam CONSTANT)
    Q_PROPERTY(int activeFlightMode READ activeFlightMode NOTIFY activeFlightModeChanged)
    Q_PROPERTY(int channelCount MEMBER _channelCount CONSTANT)
    Q_PROPERTY(QVariantList channelOptionEnabled READ channelOptionEnabled NOTIFY channelOptionEnabledChanged)
    Q_PROPERTY(bool simpleModesSupported MEMBER _simpleModesSupported CONSTANT)
    Q_PROPERTY(QStringList simpleModeNames MEMBER _simpleModeNames CONSTANT)
    Q_PROPERTY(int simpleMode READ simpleMode WRITE setSimpleModeValue NOTIFY simpleModeChanged)
    Q_PROPERTY(QVariantList simpleModeEnabled READ simpleModeEnabled WRITE setSimpleModeEnabled NOTIFY simpleModeEnabledChanged)
    Q_PROPERTY(QVariantList superSimpleModeEnabled READ superSimpleModeEnabled WRITE setSuperSimpleModeEnabled
                   NOTIFY superSimpleModeEnabledChanged)

public:
    enum SimpleModeValues {
        SimpleModeStandard = 0,
        SimpleModeSimple,
        SimpleModeSuperSimple,
        SimpleModeCustom,
    };
    Q_ENUM(SimpleModeValues)

    explicit APMFlightModesComponentController(QObject *parent = nullptr);

    /// Sets or clears the simple (super-simple) bit of a mode slot 0..5; other slots are ignored.
    Q_INVOKABLE void setSimpleMode(int fltModeIndex, bool enabled);
    Q_INVOKABLE void setSuperSimpleMode(int fltModeIndex, bool enabled);
    /// The name the vehicle's firmware gives to this mode number; empty when it knows none.
    Q_INVOKABLE QString flightModeName(int modeNumber) const;

    int activeFlightMode() const { return _activeFlightMode; }
    QVariantList channelOptionEnabled() const { return _channelOptionEnabled; }
    int simpleMode() const { return _simpleMode; }
    void setSimpleModeValue(int simpleMode);
    QVariantList simpleModeEnabled() const { return _simpleModeEnabled; }
    void setSimpleModeEnabled(const QVariantList &enabled);
    QVariantList superSimpleModeEnabled() const { return _superSimpleModeEnabled; }
    void setSuperSimpleModeEnabled(const QVariantList &enabled);

    /// The mode slot 1..6 of a PWM value; 0 for a channel without a value (-1).
    static int modeSlot(int pwm);

signals:
    void activeFlightModeChanged(int activeFlightMode);
    void channelOptionEnabledChanged();
    void simpleModeChanged(int simpleMode);
    void simpleModeEnabledChanged();
    void superSimpleModeEnabledChanged();

public slots:
    void _rcChannelsChanged(int channelCount, int *pwmValues);
    void _updateSimpleParamsFromSimpleMode();
    void _setupSimpleModeEnabled();

private:
    static void _setBit(Fact *fact, int index, bool enabled);

    Fact *_simpleModeFact = nullptr;
    Fact *_superSimpleModeFact = nullptr;
    QString _modeParamPrefix;
    QString _modeChannelParam;
    int _activeFlightMode = 0;
    int _channelCount = 18;
    QVariantList _channelOptionEnabled;
    bool _simpleModesSupported = false;
    QStringList _simpleModeNames;
    int _simpleMode = SimpleModeStandard;
    QVariantList _simpleModeEnabled;
    QVariantList _superSimpleModeEnabled;
};
