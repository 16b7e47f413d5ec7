/*
 * Declares a plugin that ties camera source switches to the vehicle manager's events. QML reads
 * the active switch as a property, while C++ callers can look one up by vehicle. The private slots
 * maintain both the list and the active pointer.
 */
#pragma once

#include "PluginsBase.h"

#include <QtCore/QList>

class CameraSource;
class Vehicle;

// One camera source switch per connected vehicle, and the active vehicle's for the fly view.
class CameraSourceExtension : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("CameraSource.h")
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(CameraSource *activeCameraSource READ activeCameraSource NOTIFY activeCameraSourceChanged)

public:
    explicit CameraSourceExtension(QObject *parent = nullptr);
    ~CameraSourceExtension() override;

    QString pluginName() const override { return QStringLiteral("CameraSourceExtension"); }
    QString displayName() const override { return QStringLiteral("摄像头源扩展"); }
    QString description() const override
    {
        return QStringLiteral("提供摄像头源扩展功能，支持不同摄像头源的切换和管理");
    }
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    // Null while there is no active vehicle, so QML bindings must allow for that.
    CameraSource *activeCameraSource() const { return _activeCameraSource; }
    /// The vehicle's source; null when it has none.
    CameraSource *cameraSource(Vehicle *vehicle) const;

signals:
    void activeCameraSourceChanged();

private slots:
    void _vehicleAdded(Vehicle *vehicle);
    void _vehicleRemoved(Vehicle *vehicle);
    void _activeVehicleChanged(Vehicle *vehicle);

private:
    // Emits the change signal only when the pointer really changes.
    void _setActiveCameraSource(CameraSource *source);

    // Owned here: entries are deleted when their vehicle is removed or in cleanup.
    QList<CameraSource *> _cameraSources;
    // Not a separate object but one of the list's entries, or null.
    CameraSource *_activeCameraSource = nullptr;
};
