#pragma once

#include "PlanElementController.h"

// The rally point section of a plan. So far an empty section: it saves an empty list, accepts any section object,
// holds nothing and transfers nothing.
class RallyPointController : public PlanElementController
{
    Q_OBJECT

public:
    explicit RallyPointController(PlanMasterController *masterController, QObject *parent = nullptr);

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
};
