/*
 * Makes the C++ map classes known to QML as the module "Zavolta.Map" 1.0, which has to happen
 * before QML that imports the module is loaded.
 */
#include "ZvtMapQmlModule.h"

#include "QGeoServiceProviderFactoryZvt.h"
#include "ZvtGeoMapType.h"
#include "ZvtQuickGeoServiceProvider.h"
#include "ZvtQuickMap.h"
#include "ZvtQuickMapCircle.h"
#include "ZvtQuickMapGesture.h"
#include "ZvtQuickMapItemGroup.h"
#include "ZvtQuickMapItemView.h"
#include "ZvtQuickMapLineProperties.h"
#include "ZvtQuickMapPolygon.h"
#include "ZvtQuickMapPolyline.h"
#include "ZvtQuickMapQuickItem.h"

#include <QtQml/QQmlEngine>

#include <mutex>

namespace ZvtMapQmlModule {

void registerTypes()
{
    static std::once_flag once;
    // If two threads call at the same time, the second waits until the first is done, so the types
    // are registered whenever this function returns.
    std::call_once(once, [] {
        // The station's plug-in is part of every program that shows a map.
        (void)QGeoServiceProviderFactoryZvt::ensureRegistered();
        // Lets values of this type travel in a QVariant and through queued signals.
        qRegisterMetaType<ZvtGeoMapType>();
        const char *uri = "Zavolta.Map";
        qmlRegisterType<ZvtQuickGeoServiceProvider>(uri, 1, 0, "Plugin");
        qmlRegisterType<ZvtQuickMap>(uri, 1, 0, "Map");
        // QML can name this type and use its properties, but creating one fails with the text
        // given here.
        qmlRegisterUncreatableType<ZvtQuickMapGesture>(uri, 1, 0, "MapGestureArea",
                                                       QStringLiteral("The gesture group of a Map"));
        qmlRegisterType<ZvtQuickMapQuickItem>(uri, 1, 0, "MapQuickItem");
        qmlRegisterType<ZvtQuickMapPolyline>(uri, 1, 0, "MapPolyline");
        qmlRegisterType<ZvtQuickMapPolygon>(uri, 1, 0, "MapPolygon");
        qmlRegisterType<ZvtQuickMapCircle>(uri, 1, 0, "MapCircle");
        qmlRegisterType<ZvtQuickMapItemView>(uri, 1, 0, "MapItemView");
        qmlRegisterType<ZvtQuickMapItemGroup>(uri, 1, 0, "MapItemGroup");
        // Uncreatable as well: QML uses it as a group of properties on an item.
        qmlRegisterUncreatableType<ZvtQuickMapLineProperties>(uri, 1, 0, "MapLineProperties",
                                                              QStringLiteral("The line or border of a map item"));
    });
}

} // namespace ZvtMapQmlModule
