/*
 * Holds which gestures a map answers to and how far the wheel zooms. The map asks accepts() as
 * input arrives; PinchGesture covers the wheel as well, and PanGesture both mouse and one-finger
 * drags.
 */
#pragma once

#include <QtCore/QObject>

// The switches of a map's gestures (the map's "gesture" group).
class ZvtQuickMapGesture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(AcceptedGestures acceptedGestures READ acceptedGestures WRITE setAcceptedGestures
                   NOTIFY acceptedGesturesChanged)
    Q_PROPERTY(double wheelZoomStep READ wheelZoomStep WRITE setWheelZoomStep NOTIFY wheelZoomStepChanged)

public:
    // One bit per gesture, so they combine: pinch with pan is 0x3.
    enum GestureFlag { NoGesture = 0x0, PinchGesture = 0x1, PanGesture = 0x2, FlickGesture = 0x4,
                       RotationGesture = 0x8, TiltGesture = 0x10 };
    Q_DECLARE_FLAGS(AcceptedGestures, GestureFlag)
    Q_FLAG(AcceptedGestures)

    explicit ZvtQuickMapGesture(QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    AcceptedGestures acceptedGestures() const { return _acceptedGestures; }
    void setAcceptedGestures(AcceptedGestures gestures);
    /// Zoom levels per wheel notch.
    double wheelZoomStep() const { return _wheelZoomStep; }
    void setWheelZoomStep(double step);

    // Disabling overrides the accepted set without changing it, so enabling again restores the
    // same gestures.
    bool accepts(GestureFlag gesture) const { return _enabled && _acceptedGestures.testFlag(gesture); }

signals:
    void enabledChanged();
    void acceptedGesturesChanged();
    void wheelZoomStepChanged();

private:
    bool _enabled = true;
    // The flag operators are declared only after the class, so here the values combine as an
    // integer and are wrapped explicitly.
    AcceptedGestures _acceptedGestures = AcceptedGestures(PinchGesture | PanGesture | FlickGesture);
    // Two notches make one level, which doubles the scale.
    double _wheelZoomStep = 0.5;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZvtQuickMapGesture::AcceptedGestures)
