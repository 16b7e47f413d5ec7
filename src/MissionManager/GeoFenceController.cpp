#include "GeoFenceController.h"

#include "QmlObjectListModel.h"

#include <QtCore/QJsonArray>

GeoFenceController::GeoFenceController(PlanMasterController *masterController, QObject *parent)
    : PlanElementController(masterController, parent)
    , _polygons(new QmlObjectListModel(this))
    , _circles(new QmlObjectListModel(this))
{
}

void GeoFenceController::save(QJsonObject &json)
{
    json[QStringLiteral("version")] = 2;
    for (const char *key : {"circles", "polygons"}) {
        json[QLatin1String(key)] = QJsonArray();
    }
}

bool GeoFenceController::load(const QJsonObject & /*json*/, QString & /*errorString*/)
{
    setDirty(false);
    return true;
}

void GeoFenceController::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(_dirty);
    }
}
