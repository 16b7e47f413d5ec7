// The plan templates of a plan view's controller.
#include "PlanMasterController.h"

#include "BlankPlanCreator.h"
#include "CorridorScanPlanCreator.h"
#include "QmlObjectListModel.h"
#include "StructureScanPlanCreator.h"
#include "SurveyPlanCreator.h"
#include "Vehicle.h"

namespace {

// Empty plan, survey, corridor scan, and the structure scan while the vehicle is not fixed wing.
constexpr int kCreatorsWithStructureScan = 4;

} // namespace

void PlanMasterController::setPlanCreators(QmlObjectListModel *planCreators)
{
    if (_planCreators != planCreators) {
        _planCreators = planCreators;
        emit planCreatorsChanged(_planCreators);
    }
}

void PlanMasterController::_updatePlanCreatorsList()
{
    if (_flyView) {
        return;
    }
    // Built on the first call, with the three templates offered whatever the vehicle is.
    if (!_planCreators) {
        _planCreators = new QmlObjectListModel(this);
        _planCreators->append(new BlankPlanCreator(this, this));
        _planCreators->append(new SurveyPlanCreator(this, this));
        _planCreators->append(new CorridorScanPlanCreator(this, this));
        emit planCreatorsChanged(_planCreators);
    }
    const bool fixedWing = _managerVehicle && _managerVehicle->fixedWing();
    // The count alone tells whether the structure scan is present, so it has to stay the last
    // entry. A new list of 3 grows to 4 unless the vehicle is fixed wing; a later change to fixed
    // wing takes the last one off, back to 3. Without a vehicle the structure scan is offered too.
    if (fixedWing && _planCreators->count() == kCreatorsWithStructureScan) {
        _planCreators->removeAt(_planCreators->count() - 1)->deleteLater();
    } else if (!fixedWing && _planCreators->count() != kCreatorsWithStructureScan) {
        _planCreators->append(new StructureScanPlanCreator(this, this));
    }
}
