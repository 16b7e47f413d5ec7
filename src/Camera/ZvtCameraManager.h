#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>

class Vehicle;

// A vehicle's cameras. So far the object the vehicle owns, without cameras, the start-up's QML registration and
// the catalogue of known cameras.
class ZvtCameraManager : public QObject
{
    Q_OBJECT

public:
    /// The vehicle is the parent.
    explicit ZvtCameraManager(Vehicle *vehicle);
    ~ZvtCameraManager() override;

    static void registerQmlTypes();

    /// The known cameras of the catalogue, read once per process: variants holding CameraMetaData pointers.
    virtual QVariantList staticCameraList() const;
};
