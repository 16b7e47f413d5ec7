#include "ZvtMapQmlModule.h"

#include "QGeoServiceProviderFactoryZvt.h"
#include "ZvtGeoMapType.h"
#include "ZvtQuickGeoServiceProvider.h"
#include "ZvtQuickMap.h"
#include "ZvtQuickMapGesture.h"

#include <QtQml/QQmlEngine>

#include <mutex>

namespace ZvtMapQmlModule {

void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The station's plug-in is part of every program that shows a map.
        (void)QGeoServiceProviderFactoryZvt::ensureRegistered();
        qRegisterMetaType<ZvtGeoMapType>();
        const char *uri = "Zavolta.Map";
        qmlRegisterType<ZvtQuickGeoServiceProvider>(uri, 1, 0, "Plugin");
        qmlRegisterType<ZvtQuickMap>(uri, 1, 0, "Map");
        qmlRegisterUncreatableType<ZvtQuickMapGesture>(uri, 1, 0, "MapGestureArea",
                                                       QStringLiteral("The gesture group of a Map"));
    });
}

} // namespace ZvtMapQmlModule
