/*
 * Unpacks ESTIMATOR_STATUS into one boolean fact per flag bit and one numeric fact per ratio or
 * accuracy. The constructor must create all the facts before the first message, because
 * handleMessage writes through the pointers unchecked. The flags go through a table whose order is
 * the bit order, while the numbers are copied field by field.
 */
#include "VehicleEstimatorStatusFactGroup.h"

#include "Fact.h"
#include "MAVLinkLib.h"

namespace {

// Handed to FactGroup as its update interval: half a second.
constexpr int kEstimatorStatusUpdateRateMsecs = 500;

} // namespace

VehicleEstimatorStatusFactGroup::VehicleEstimatorStatusFactGroup(QObject *parent)
    : FactGroup(kEstimatorStatusUpdateRateMsecs, QStringLiteral(":/json/Vehicle/EstimatorStatusFactGroup.json"), parent, false)
{
    // The string is the fact's name in the metadata and has its own spelling, distinct from the
    // property goodAttitudeEstimate. Changing it here alone would break the match with the JSON.
    _goodAttitudeEsimateFact = _addFactFromMetaData(QStringLiteral("goodAttitudeEsimate"));
    _goodHorizVelEstimateFact = _addFactFromMetaData(QStringLiteral("goodHorizVelEstimate"));
    _goodVertVelEstimateFact = _addFactFromMetaData(QStringLiteral("goodVertVelEstimate"));
    _goodHorizPosRelEstimateFact = _addFactFromMetaData(QStringLiteral("goodHorizPosRelEstimate"));
    _goodHorizPosAbsEstimateFact = _addFactFromMetaData(QStringLiteral("goodHorizPosAbsEstimate"));
    _goodVertPosAbsEstimateFact = _addFactFromMetaData(QStringLiteral("goodVertPosAbsEstimate"));
    _goodVertPosAGLEstimateFact = _addFactFromMetaData(QStringLiteral("goodVertPosAGLEstimate"));
    _goodConstPosModeEstimateFact = _addFactFromMetaData(QStringLiteral("goodConstPosModeEstimate"));
    _goodPredHorizPosRelEstimateFact = _addFactFromMetaData(QStringLiteral("goodPredHorizPosRelEstimate"));
    _goodPredHorizPosAbsEstimateFact = _addFactFromMetaData(QStringLiteral("goodPredHorizPosAbsEstimate"));
    _gpsGlitchFact = _addFactFromMetaData(QStringLiteral("gpsGlitch"));
    _accelErrorFact = _addFactFromMetaData(QStringLiteral("accelError"));
    _velRatioFact = _addFactFromMetaData(QStringLiteral("velRatio"));
    _horizPosRatioFact = _addFactFromMetaData(QStringLiteral("horizPosRatio"));
    _vertPosRatioFact = _addFactFromMetaData(QStringLiteral("vertPosRatio"));
    _magRatioFact = _addFactFromMetaData(QStringLiteral("magRatio"));
    _haglRatioFact = _addFactFromMetaData(QStringLiteral("haglRatio"));
    _tasRatioFact = _addFactFromMetaData(QStringLiteral("tasRatio"));
    _horizPosAccuracyFact = _addFactFromMetaData(QStringLiteral("horizPosAccuracy"));
    _vertPosAccuracyFact = _addFactFromMetaData(QStringLiteral("vertPosAccuracy"));
}

void VehicleEstimatorStatusFactGroup::handleMessage(Vehicle * /*vehicle*/, const mavlink_message_t &message)
{
    // Selects by message id alone; the vehicle argument is not used.
    if (message.msgid != MAVLINK_MSG_ID_ESTIMATOR_STATUS) {
        return;
    }
    mavlink_estimator_status_t status;
    mavlink_msg_estimator_status_decode(&message, &status);

    // ESTIMATOR_STATUS_FLAGS, bit 0 first.
    Fact *const flags[] = {_goodAttitudeEsimateFact,      _goodHorizVelEstimateFact,     _goodVertVelEstimateFact,
                           _goodHorizPosRelEstimateFact,  _goodHorizPosAbsEstimateFact,  _goodVertPosAbsEstimateFact,
                           _goodVertPosAGLEstimateFact,   _goodConstPosModeEstimateFact, _goodPredHorizPosRelEstimateFact,
                           _goodPredHorizPosAbsEstimateFact, _gpsGlitchFact,             _accelErrorFact};
    // A local copy by value, as the message struct is packed.
    const uint16_t bits = status.flags;
    // The position in the table is the bit number, so reordering the entries would assign flags to
    // the wrong facts. With flags 0x0403, bits 0, 1 and 10 are set: good attitude, good horizontal
    // velocity and GPS glitch become true, and the other nine false. Bits from 12 up have no entry
    // and are ignored.
    for (size_t bit = 0; bit < std::size(flags); ++bit) {
        flags[bit]->setRawValue(bool(bits & (1u << bit)));
    }
    // The message puts the quantity before the axis, the facts the other way round:
    // pos_horiz_ratio goes to horizPosRatio. The values are stored unchanged.
    _velRatioFact->setRawValue(status.vel_ratio);
    _horizPosRatioFact->setRawValue(status.pos_horiz_ratio);
    _vertPosRatioFact->setRawValue(status.pos_vert_ratio);
    _magRatioFact->setRawValue(status.mag_ratio);
    _haglRatioFact->setRawValue(status.hagl_ratio);
    _tasRatioFact->setRawValue(status.tas_ratio);
    _horizPosAccuracyFact->setRawValue(status.pos_horiz_accuracy);
    _vertPosAccuracyFact->setRawValue(status.pos_vert_accuracy);
    setTelemetryAvailable(true);
}
