/*
 * Presents the health of the autopilot's position and attitude estimate as twelve boolean facts
 * and eight numeric ones. A single handleMessage call refreshes them all from one message, so they
 * describe the same moment. QML binds to the facts through CONSTANT properties, which means that
 * only the values inside the facts change, not the pointers.
 */
#pragma once

#include "FactGroup.h"

// Keeps Fact.h out of every file that includes this header; moc's generated code receives it
// through Q_MOC_INCLUDE.
class Fact;

// The autopilot's estimator status (ESTIMATOR_STATUS): its good-estimate flags and test ratios.
class VehicleEstimatorStatusFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *goodAttitudeEstimate READ goodAttitudeEstimate CONSTANT)
    Q_PROPERTY(Fact *goodHorizVelEstimate READ goodHorizVelEstimate CONSTANT)
    Q_PROPERTY(Fact *goodVertVelEstimate READ goodVertVelEstimate CONSTANT)
    Q_PROPERTY(Fact *goodHorizPosRelEstimate READ goodHorizPosRelEstimate CONSTANT)
    Q_PROPERTY(Fact *goodHorizPosAbsEstimate READ goodHorizPosAbsEstimate CONSTANT)
    Q_PROPERTY(Fact *goodVertPosAbsEstimate READ goodVertPosAbsEstimate CONSTANT)
    Q_PROPERTY(Fact *goodVertPosAGLEstimate READ goodVertPosAGLEstimate CONSTANT)
    Q_PROPERTY(Fact *goodConstPosModeEstimate READ goodConstPosModeEstimate CONSTANT)
    Q_PROPERTY(Fact *goodPredHorizPosRelEstimate READ goodPredHorizPosRelEstimate CONSTANT)
    Q_PROPERTY(Fact *goodPredHorizPosAbsEstimate READ goodPredHorizPosAbsEstimate CONSTANT)
    Q_PROPERTY(Fact *gpsGlitch READ gpsGlitch CONSTANT)
    Q_PROPERTY(Fact *accelError READ accelError CONSTANT)
    Q_PROPERTY(Fact *velRatio READ velRatio CONSTANT)
    Q_PROPERTY(Fact *horizPosRatio READ horizPosRatio CONSTANT)
    Q_PROPERTY(Fact *vertPosRatio READ vertPosRatio CONSTANT)
    Q_PROPERTY(Fact *magRatio READ magRatio CONSTANT)
    Q_PROPERTY(Fact *haglRatio READ haglRatio CONSTANT)
    Q_PROPERTY(Fact *tasRatio READ tasRatio CONSTANT)
    Q_PROPERTY(Fact *horizPosAccuracy READ horizPosAccuracy CONSTANT)
    Q_PROPERTY(Fact *vertPosAccuracy READ vertPosAccuracy CONSTANT)

public:
    // Creates the facts; they get their first message values in handleMessage.
    explicit VehicleEstimatorStatusFactGroup(QObject *parent = nullptr);

    // Property and getter are spelled differently from the field and the fact's name, so a lookup
    // by name needs the other spelling.
    Fact *goodAttitudeEstimate() { return _goodAttitudeEsimateFact; }
    Fact *goodHorizVelEstimate() { return _goodHorizVelEstimateFact; }
    Fact *goodVertVelEstimate() { return _goodVertVelEstimateFact; }
    Fact *goodHorizPosRelEstimate() { return _goodHorizPosRelEstimateFact; }
    Fact *goodHorizPosAbsEstimate() { return _goodHorizPosAbsEstimateFact; }
    Fact *goodVertPosAbsEstimate() { return _goodVertPosAbsEstimateFact; }
    Fact *goodVertPosAGLEstimate() { return _goodVertPosAGLEstimateFact; }
    // True reports that the estimator is in constant position mode, so it should not be read like
    // the neighbouring flags as a sign of a good position.
    Fact *goodConstPosModeEstimate() { return _goodConstPosModeEstimateFact; }
    Fact *goodPredHorizPosRelEstimate() { return _goodPredHorizPosRelEstimateFact; }
    Fact *goodPredHorizPosAbsEstimate() { return _goodPredHorizPosAbsEstimateFact; }
    // For this flag and accelError the sense is reversed: true means a problem, false is the
    // normal state.
    Fact *gpsGlitch() { return _gpsGlitchFact; }
    Fact *accelError() { return _accelErrorFact; }
    // The ratios from here to tasRatio are the estimator's innovation test ratios, passed on
    // without a threshold being applied; a view has to judge them itself.
    Fact *velRatio() { return _velRatioFact; }
    Fact *horizPosRatio() { return _horizPosRatioFact; }
    Fact *vertPosRatio() { return _vertPosRatioFact; }
    Fact *magRatio() { return _magRatioFact; }
    Fact *haglRatio() { return _haglRatioFact; }
    Fact *tasRatio() { return _tasRatioFact; }
    // The two accuracies are distances, unlike the ratios above, which have no unit.
    Fact *horizPosAccuracy() { return _horizPosAccuracyFact; }
    Fact *vertPosAccuracy() { return _vertPosAccuracyFact; }

    // Ignores every message but ESTIMATOR_STATUS.
    void handleMessage(Vehicle *vehicle, const mavlink_message_t &message) override;

private:
    // The first twelve fields are the flags in bit order. A field's place here has no effect; the
    // table in handleMessage decides which bit it receives.
    Fact *_goodAttitudeEsimateFact = nullptr;
    Fact *_goodHorizVelEstimateFact = nullptr;
    Fact *_goodVertVelEstimateFact = nullptr;
    Fact *_goodHorizPosRelEstimateFact = nullptr;
    Fact *_goodHorizPosAbsEstimateFact = nullptr;
    Fact *_goodVertPosAbsEstimateFact = nullptr;
    Fact *_goodVertPosAGLEstimateFact = nullptr;
    Fact *_goodConstPosModeEstimateFact = nullptr;
    Fact *_goodPredHorizPosRelEstimateFact = nullptr;
    Fact *_goodPredHorizPosAbsEstimateFact = nullptr;
    Fact *_gpsGlitchFact = nullptr;
    Fact *_accelErrorFact = nullptr;
    // From here on the fields hold numbers and are written one by one, outside the flag table.
    Fact *_velRatioFact = nullptr;
    Fact *_horizPosRatioFact = nullptr;
    Fact *_vertPosRatioFact = nullptr;
    Fact *_magRatioFact = nullptr;
    Fact *_haglRatioFact = nullptr;
    Fact *_tasRatioFact = nullptr;
    Fact *_horizPosAccuracyFact = nullptr;
    Fact *_vertPosAccuracyFact = nullptr;
};
