#include "RallyPointController.h"

#include <QtCore/QJsonArray>

RallyPointController::RallyPointController(PlanMasterController *masterController, QObject *parent)
    : PlanElementController(masterController, parent)
{
}

void RallyPointController::save(QJsonObject &json)
{
    json[QStringLiteral("version")] = 2;
    for (const char *key : {"points"}) {
        json[QLatin1String(key)] = QJsonArray();
    }
}

bool RallyPointController::load(const QJsonObject & /*json*/, QString & /*errorString*/)
{
    setDirty(false);
    return true;
}

void RallyPointController::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(_dirty);
    }
}
