/*
 * Sets up the map plug-in's tile cache and turns tile saves and fetches into tasks for the map
 * engine. The first instance built settles the cache root and database path for the whole process,
 * removing old cache folders on the way; each instance then sets its memory limits and its own
 * directory. The static path getters are therefore empty until an instance has been constructed.
 * Saving hands a tile to ZvtMapEngine as a task, while the fetch helpers just create the task and
 * leave submitting it to the caller.
 */
#include "QGeoFileTileCacheZvt.h"

#include "AppSettings.h"
#include "MapsSettings.h"
#include "SettingsManager.h"
#include "UrlFactory.h"
#include "ZvtAppServices.h"
#include "ZvtCacheTile.h"
#include "ZvtFetchTileTask.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapEngine.h"
#include "ZvtSaveTileTask.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <mutex>

ZVT_LOGGING_CATEGORY(QGeoFileTileCacheZvtLog, "zvt.qtlocationplugin.qgeofiletilecachezvt")

namespace {

constexpr int kMiB = 1024 * 1024;
// 1073741824, which still fits an int; 2 GiB would not.
constexpr int kGiB = 1024 * kMiB;
// The settings' defaults, for when no settings manager is up (tools, early start-up).
constexpr quint32 kDefaultDiskCacheMB = 1024;
constexpr quint32 kDefaultMemoryCacheMB = 128;

// Guards the two paths below, which are written once in _initCacheLocation() and then just read.
std::once_flag s_locationOnce;
QString s_cacheRoot;
QString s_databasePath;

// Null when no settings manager is up; callers then use the defaults above.
MapsSettings *mapsSettings()
{
    SettingsManager *manager = SettingsManager::instance();
    return manager ? manager->mapsSettings() : nullptr;
}


QString homeFallback()
{
    return QDir::homePath() + QStringLiteral("/.zvtmapscache/");
}

} // namespace

QGeoFileTileCacheZvt::QGeoFileTileCacheZvt(const QVariantMap &parameters, QObject *parent)
    : ZvtGeoFileTileCache(QString(), parent)
{
    setCostStrategyDisk(ByteSize);
    setMaxDiskUsage(0);
    setCostStrategyMemory(ByteSize);
    setMaxMemoryUsage(memoryLimitBytes(parameters));
    setCostStrategyTexture(ByteSize);
    setMinTextureUsage(0);
    // The extra comes on top of the minimum, so the minimum is set first and the two add up to 6
    // MiB.
    setExtraTextureUsage(6 * kMiB - minTextureUsage());
    // Has to run before _resolveCacheDirectory(), which reads the cache root.
    std::call_once(s_locationOnce, &QGeoFileTileCacheZvt::_initCacheLocation);
    setDirectory(_resolveCacheDirectory(parameters));
}

QGeoFileTileCacheZvt::~QGeoFileTileCacheZvt() = default;

QString QGeoFileTileCacheZvt::cacheRoot()
{
    return s_cacheRoot;
}

QString QGeoFileTileCacheZvt::databasePath()
{
    return s_databasePath;
}

// Takes the limit from the plug-in parameter, else from the settings, and keeps it between 1 MiB
// and 1 GiB. The parameter is decimal text in bytes: "67108864" gives 64 MiB, "1000" is raised to
// 1 MiB, and "0" or "abc" falls through to the settings.
int QGeoFileTileCacheZvt::memoryLimitBytes(const QVariantMap &parameters)
{
    qint64 limit = 0;
    if (parameters.contains(QLatin1String(cacheMemorySizeParameter))) {
        bool ok = false;
        const quint64 bytes = parameters.value(QLatin1String(cacheMemorySizeParameter)).toString().toULongLong(&ok, 10);
        if (ok && bytes != 0) {
            // Capped while still unsigned, since a huge value could turn negative in the cast.
            limit = static_cast<qint64>(qMin<quint64>(bytes, kGiB));
        }
    }
    if (limit == 0) {
        MapsSettings *maps = mapsSettings();
        const quint64 megabytes = maps ? maps->maxCacheMemorySize()->rawValue().toUInt() : kDefaultMemoryCacheMB;
        limit = static_cast<qint64>(megabytes) * kMiB;
        if (limit == 0) {
            // A setting of 0 MB means 3 MiB here, not an unlimited or disabled cache.
            limit = 3 * kMiB;
        }
    }
    // A setting of 4096 MB ends as 1 GiB, so the cast to int cannot overflow.
    return static_cast<int>(qBound(qint64(kMiB), limit, qint64(kGiB)));
}

quint32 QGeoFileTileCacheZvt::maxDiskCacheMB()
{
    MapsSettings *maps = mapsSettings();
    return maps ? maps->maxCacheDiskSize()->rawValue().toUInt() : kDefaultDiskCacheMB;
}

void QGeoFileTileCacheZvt::_initCacheLocation()
{
    const QString genericCache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    bool upgraded = false;
    for (const char *oldName : {"/ZvtMapCache55", "/ZvtMapCache100"}) {
        const QString oldPath = genericCache + QLatin1String(oldName);
        const QFileInfo info(oldPath);
        // isDir() follows links, so the link test is what catches a dangling one.
        if (info.isDir() || info.isSymLink()) {
            // Set before the removal is tried: the user gets the message even if the old folder
            // could not be removed.
            upgraded = true;
            if (!removeTree(oldPath)) {
                qCWarning(QGeoFileTileCacheZvtLog) << "Could not remove the old map cache" << oldPath;
            }
        }
    }

    QString root = genericCache + QStringLiteral("/ZvtMapCache") + QStringLiteral("300");
    if (!QDir::root().mkpath(root)) {
        qCWarning(QGeoFileTileCacheZvtLog) << "Could not create mapping disk cache directory:" << root;
        // Second choice in the home directory; if that fails too, the root and the database path
        // both stay empty.
        root = homeFallback();
        if (!QDir::root().mkpath(root)) {
            qCWarning(QGeoFileTileCacheZvtLog) << "Could not create mapping disk cache directory:" << root;
            root.clear();
        }
    }

    s_cacheRoot = root;
    if (root.isEmpty()) {
        qCCritical(QGeoFileTileCacheZvtLog) << "Could not find suitable map cache directory.";
    } else {
        s_databasePath = root + QLatin1Char('/') + QLatin1String(databaseFileName);
        qCDebug(QGeoFileTileCacheZvtLog) << "Map Cache in:" << s_databasePath;
    }

    // Comes last, when the paths are already set.
    if (upgraded) {
        ZvtAppServices::instance()->showAppMessage(QCoreApplication::translate("QGeoFileTileCacheZvt", upgradeMessage), QString());
    }
}

// Deletes a directory with its contents, depth first, and stops at the first entry that will not
// go; what was deleted by then stays deleted.
bool QGeoFileTileCacheZvt::removeTree(const QString &path)
{
    const QFileInfo top(path);
    // Tested before anything is listed, so a link is removed itself and its target's contents
    // stay.
    if (top.isSymLink()) {
        return QFile::remove(path);
    }
    QDir dir(path);
    if (!dir.exists()) {
        return true;
    }
    // Hidden and system entries are listed too, because rmdir() below fails on a directory that is
    // not empty.
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllDirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo &entry : entries) {
        const QString entryPath = entry.absoluteFilePath();
        // Links (to directories too, and dangling ones) go as links.
        const bool removed = entry.isDir() && !entry.isSymLink() ? removeTree(entryPath) : QFile::remove(entryPath);
        if (!removed) {
            qCWarning(QGeoFileTileCacheZvtLog) << "Could not remove" << entryPath;
            return false;
        }
    }
    return QDir::root().rmdir(path);
}

// A directory given as parameter wins over the providers' folder under the cache root. If it
// cannot be created the result is empty, with no fallback to the home directory.
QString QGeoFileTileCacheZvt::_resolveCacheDirectory(const QVariantMap &parameters)
{
    QString directory;
    if (parameters.contains(QLatin1String(cacheDirectoryParameter))) {
        directory = parameters.value(QLatin1String(cacheDirectoryParameter)).toString();
    } else {
        // Without a root the providers' folder goes straight to the home fallback, never to "/providers".
        directory = s_cacheRoot.isEmpty() ? QString() : s_cacheRoot + QStringLiteral("/providers");
        if (directory.isEmpty() || (!QFileInfo::exists(directory) && !QDir::root().mkpath(directory))) {
            if (!directory.isEmpty()) {
                qCWarning(QGeoFileTileCacheZvtLog) << "Could not create mapping disk cache directory:" << directory;
            }
            directory = homeFallback();
        }
    }
    // Creates a parameter's directory or the home fallback; the providers' folder already exists
    // by now.
    if (!QFileInfo::exists(directory) && !QDir::root().mkpath(directory)) {
        qCWarning(QGeoFileTileCacheZvtLog) << "Could not create mapping disk cache directory:" << directory;
        directory.clear();
    }
    return directory;
}

// Without a settings manager or app settings this is false, so tiles are saved.
bool QGeoFileTileCacheZvt::persistenceDisabled()
{
    SettingsManager *manager = SettingsManager::instance();
    AppSettings *app = manager ? manager->appSettings() : nullptr;
    return app && app->disableAllPersistence()->rawValue().toBool();
}

void QGeoFileTileCacheZvt::saveTileToCache(const QString &type, const QString &hash, const QByteArray &bytes,
                                           const QString &format, quint64 tileSet)
{
    if (persistenceDisabled()) {
        return;
    }
    // The tile goes to the task and the task to the engine; neither is touched or deleted here
    // afterwards.
    auto *tile = new ZvtCacheTile{tileSet, hash, bytes, format, type};
    (void)ZvtMapEngine::instance()->submitTask(new ZvtSaveTileTask(tile));
}

void QGeoFileTileCacheZvt::saveTileToCache(const QString &type, int x, int y, int zoom, const QByteArray &bytes,
                                           const QString &format, quint64 tileSet)
{
    // The hash is the tile's key, so saving and fetching must both derive it through
    // UrlFactory::getTileHash().
    saveTileToCache(type, UrlFactory::getTileHash(type, x, y, zoom), bytes, format, tileSet);
}

// Returns null for an empty hash, so check the result before submitting it. The task is newly
// allocated and not yet queued.
ZvtFetchTileTask *QGeoFileTileCacheZvt::makeFetchTileTask(const QString &hash)
{
    return hash.isEmpty() ? nullptr : new ZvtFetchTileTask(hash);
}

ZvtFetchTileTask *QGeoFileTileCacheZvt::makeFetchTileTask(const QString &type, int x, int y, int zoom)
{
    return makeFetchTileTask(UrlFactory::getTileHash(type, x, y, zoom));
}
