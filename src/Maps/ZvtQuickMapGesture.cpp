/*
 * Each setter stores and signals only a value that differs, so bindings settle; the map reads the
 * switches while it handles events, so nothing is pushed to it.
 */
#include "ZvtQuickMapGesture.h"

ZvtQuickMapGesture::ZvtQuickMapGesture(QObject *parent)
    : QObject(parent)
{
}

void ZvtQuickMapGesture::setEnabled(bool enabled)
{
    if (enabled != _enabled) {
        _enabled = enabled;
        emit enabledChanged();
    }
}

void ZvtQuickMapGesture::setAcceptedGestures(AcceptedGestures gestures)
{
    if (gestures != _acceptedGestures) {
        _acceptedGestures = gestures;
        emit acceptedGesturesChanged();
    }
}

void ZvtQuickMapGesture::setWheelZoomStep(double step)
{
    if (step != _wheelZoomStep) {
        _wheelZoomStep = step;
        emit wheelZoomStepChanged();
    }
}
