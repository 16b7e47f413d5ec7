/*
 * Creates the OSM parser and the QML backend as a pair, joins them and hands both to QML for as
 * long as the manager lives. Type registration is separate from any instance: it is static, and
 * however often it is called it runs once per process.
 */
#include "Viewer3DManager.h"

#include "CityMapGeometry.h"
#include "GeoCoordinateType.h"
#include "OsmParser.h"
#include "Viewer3DQmlBackend.h"
#include "Viewer3DTerrainGeometry.h"
#include "Viewer3DTerrainTexture.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

#include <mutex>

ZVT_LOGGING_CATEGORY(Viewer3DManagerLog, "zvt.viewer3d.viewer3dmanager")

Viewer3DManager::Viewer3DManager(QObject *parent)
    : QObject(parent)
{
    _qmlBackend = new Viewer3DQmlBackend(this);
    _osmParser = new OsmParser();
    // The backend connects to the parser's signals here, so the parser has to exist before this
    // call.
    _qmlBackend->init(_osmParser);
}

Viewer3DManager::~Viewer3DManager()
{
    // The parser has no parent, so it is freed by hand. The backend is a child of this object;
    // deleting it here also takes it off the child list, so QObject's destructor does not delete
    // it a second time.
    delete _osmParser;
    _osmParser = nullptr;
    delete _qmlBackend;
    _qmlBackend = nullptr;
}

void Viewer3DManager::registerQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString reason = QStringLiteral("Reference only");
        qmlRegisterUncreatableType<Viewer3DQmlBackend>(qmlModule, 1, 0, "Viewer3DQmlBackend", reason);
        qmlRegisterUncreatableType<OsmParser>(qmlModule, 1, 0, "OsmParser", reason);
        qmlRegisterType<GeoCoordinateType>(qmlModule, 1, 0, "GeoCoordinateType");
        qmlRegisterType<CityMapGeometry>(qmlModule, 1, 0, "CityMapGeometry");
        qmlRegisterType<Viewer3DManager>(qmlModule, 1, 0, "Viewer3DManager");
        qmlRegisterType<Viewer3DTerrainGeometry>(qmlModule, 1, 0, "Viewer3DTerrainGeometry");
        qmlRegisterType<Viewer3DTerrainTexture>(qmlModule, 1, 0, "Viewer3DTerrainTexture");
        qCDebug(Viewer3DManagerLog) << "Registered" << qmlModule;
    });
}
