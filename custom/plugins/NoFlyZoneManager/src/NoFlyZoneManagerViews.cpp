// The no-fly-zone manager's hooks of the plan and fly views: the map centre, the plan controllers, the warning
// banner layers and the map fit to the authorised areas.
#include "NoFlyZoneManager.h"

#include "PlanMasterController.h"
#include "ZvtApplication.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>

namespace {

constexpr const char *kBannerLayerUrl = "qrc:/Plugins/NoFlyZoneManager/qml/NoFlyZoneWarningBG.qml";

// The first child item of parent whose class name contains the text.
QObject *findChildByClassName(QObject *parent, const char *text)
{
    // Accepting null lets lookups be chained: a missing view gives a missing map, which gives a
    // missing zone item.
    if (!parent) {
        return nullptr;
    }
    // Visual children are searched before QObject children, because in Qt Quick the two trees can
    // differ. Only direct children are examined. The text is matched as a part of the name, since
    // QML types carry generated suffixes in their class names.
    if (auto *item = qobject_cast<QQuickItem *>(parent)) {
        for (QQuickItem *child : item->childItems()) {
            if (QByteArray(child->metaObject()->className()).contains(text)) {
                return child;
            }
        }
    }
    for (QObject *child : parent->children()) {
        if (QByteArray(child->metaObject()->className()).contains(text)) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

void NoFlyZoneManager::setFlightMapPosition(const QGeoCoordinate &position)
{
    if (position == _flightMapPosition) {
        return;
    }
    _flightMapPosition = position;
    // Each new position restarts the delay, so the timer runs out only after the map centre has
    // been still for taskDelayMs.
    _taskTimer.stop();
    _taskTimer.start(taskDelayMs);
}

void NoFlyZoneManager::setPlanMasterControllerFlyView(QObject *controller)
{
    auto *planController = qobject_cast<PlanMasterController *>(controller);
    if (!planController) {
        return;
    }
    // The view is reached through the controller's QObject parent; if that is not a visual item,
    // no layer is created.
    _flyViewItem = qobject_cast<QQuickItem *>(planController->parent());
    if (_flyViewItem) {
        _replaceBannerLayer(_flyViewItem, _flyViewBannerLayer, false);
    }
}

void NoFlyZoneManager::setPlanMasterControllerPlanView(QObject *controller)
{
    auto *planController = qobject_cast<PlanMasterController *>(controller);
    // Assigned before the null check, so passing null or an object of another type clears the
    // stored controller.
    _planMasterControllerPlanView = planController;
    if (!planController) {
        return;
    }
    _planViewItem = qobject_cast<QQuickItem *>(planController->parent());
    if (_planViewItem) {
        _replaceBannerLayer(_planViewItem, _planViewBannerLayer, true);
    }
}

// Builds the new layer completely before touching the old one. Each failure returns early and
// leaves the existing layer in place.
void NoFlyZoneManager::_replaceBannerLayer(QQuickItem *host, QPointer<QQuickItem> &layer, bool planView)
{
    ZvtApplication *app = zvtApp();
    QQmlEngine *engine = app ? app->qmlEngine() : nullptr;
    if (!engine) {
        // Falls back to the engine that created the host item when the application offers none.
        engine = qmlEngine(host);
    }
    if (!engine) {
        return;
    }
    QQmlComponent component(engine, QUrl(QLatin1String(kBannerLayerUrl)));
    if (component.isError()) {
        qCWarning(NoFlyZoneManagerLog) << "Component errors:" << component.errors();
        return;
    }
    QObject *object = component.create(qmlContext(host) ? qmlContext(host) : engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCWarning(NoFlyZoneManagerLog) << "Failed to create QQuickItem";
        // The created object has no parent yet, so it must be deleted here; deleting null does
        // nothing.
        delete object;
        return;
    }
    if (planView) {
        item->setProperty("isPlanView", true);
    }
    // The visual parent makes the item appear in the host, and the QObject parent ties its
    // lifetime to it. Both are needed.
    item->setParentItem(host);
    item->setParent(host);
    if (layer) {
        layer->setParentItem(nullptr);
        layer->setParent(nullptr);
        // Detached at once so that it vanishes from the view, but destroyed later from the event
        // loop, in case it is still handling an event.
        layer->deleteLater();
    }
    layer = item;
}

QObject *NoFlyZoneManager::_findFlyViewMap()
{
    return findChildByClassName(_flyViewItem, "FlyViewMap");
}

QObject *NoFlyZoneManager::_findNoFlyZoneItem()
{
    // The map is looked up again on each call until found, because the view may not have created
    // it yet.
    if (!_flyViewMap) {
        _flyViewMap = _findFlyViewMap();
    }
    return findChildByClassName(_flyViewMap, "NoFlyZone");
}

void NoFlyZoneManager::updateMapCenterAndZoomLevel()
{
    if (!_noFlyZoneItem) {
        _noFlyZoneItem = _findNoFlyZoneItem();
    }
    if (!_flyViewMap) {
        _flyViewMap = _findFlyViewMap();
    }
    if (_flyViewMap) {
        // Set ahead of the fit, so the flag is already in place when the viewport changes.
        _flyViewMap->setProperty("_disableVehicleTracking", true);
    }
    if (_noFlyZoneItem) {
        (void)QMetaObject::invokeMethod(_noFlyZoneItem, "fitMapViewportToAllCoordinates");
    }
}
