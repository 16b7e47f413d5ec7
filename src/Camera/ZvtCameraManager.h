#pragma once

#include <QtCore/QObject>
#include <QtCore/QVariantList>

class Vehicle;

// A vehicle's cameras. So far the object the vehicle owns, without cameras, and the start-up's QML registration.
class ZvtCameraManager : public QObject
{
    Q_OBJECT

public:
    /// The vehicle is the parent.
    explicit ZvtCameraManager(Vehicle *vehicle);
    ~ZvtCameraManager() override;

    static void registerQmlTypes();

    /// The cameras that exist without the MAVLink camera protocol.
    virtual QVariantList staticCameraList() const { return QVariantList(); }
};
