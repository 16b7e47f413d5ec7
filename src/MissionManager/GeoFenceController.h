#pragma once

#include "PlanElementController.h"

class QmlObjectListModel;

// The geofence section of a plan. So far an empty section: it saves empty lists, accepts any section object,
// holds nothing and transfers nothing.
class GeoFenceController : public PlanElementController
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *polygons READ polygons CONSTANT)
    Q_PROPERTY(QmlObjectListModel *circles READ circles CONSTANT)

public:
    explicit GeoFenceController(PlanMasterController *masterController, QObject *parent = nullptr);

    QmlObjectListModel *polygons() const { return _polygons; }
    QmlObjectListModel *circles() const { return _circles; }

    void save(QJsonObject &json) override;
    bool load(const QJsonObject &json, QString &errorString) override;
    void loadFromVehicle() override {}
    void removeAll() override {}
    bool showPlanFromManagerVehicle() override { return false; }
    bool supported() const override { return false; }
    bool containsItems() const override { return false; }
    bool syncInProgress() const override { return false; }
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    void sendToVehicle() override {}
    void removeAllFromVehicle() override {}

private:
    bool _dirty = false;
    QmlObjectListModel *_polygons = nullptr;
    QmlObjectListModel *_circles = nullptr;
};
