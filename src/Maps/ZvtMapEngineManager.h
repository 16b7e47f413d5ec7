#pragma once

#include "ZvtMapTask.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class QmlObjectListModel;
class ZvtCachedTileSet;

// The QML-facing controller of offline maps: lists the stored tile sets, estimates a download of the visible
// area, starts downloads, renames, deletes, exports and imports sets and shows task errors. Every action is a
// task of the map engine; their answers come back to the slots below. GUI thread only.
class ZvtMapEngineManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")

    Q_PROPERTY(quint64 tileCount READ tileCount NOTIFY tileCountChanged)
    Q_PROPERTY(QString tileCountStr READ tileCountStr NOTIFY tileCountChanged)
    Q_PROPERTY(quint64 tileSize READ tileSize NOTIFY tileSizeChanged)
    Q_PROPERTY(QString tileSizeStr READ tileSizeStr NOTIFY tileSizeChanged)
    Q_PROPERTY(QmlObjectListModel *tileSets READ tileSets NOTIFY tileSetsChanged)
    Q_PROPERTY(QStringList mapList READ mapList CONSTANT)
    Q_PROPERTY(QStringList mapProviderList READ mapProviderList CONSTANT)
    Q_PROPERTY(QStringList elevationProviderList READ elevationProviderList CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(int actionProgress READ actionProgress NOTIFY actionProgressChanged)
    Q_PROPERTY(ImportAction importAction READ importAction WRITE setImportAction NOTIFY importActionChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool fetchElevation READ fetchElevation WRITE setFetchElevation NOTIFY fetchElevationChanged)
    Q_PROPERTY(bool importReplace READ importReplace WRITE setImportReplace NOTIFY importReplaceChanged)

public:
    enum ImportAction { ActionNone = 0, ActionImporting, ActionExporting, ActionDone };
    Q_ENUM(ImportAction)

    /// The one manager, created on first use; deleted with the application object.
    static ZvtMapEngineManager *instance();
    ~ZvtMapEngineManager() override;

    Q_INVOKABLE bool exportSets(const QString &path = QString());
    Q_INVOKABLE bool findName(const QString &name) const;
    Q_INVOKABLE bool importSets(const QString &path = QString());
    Q_INVOKABLE QString getUniqueName() const;
    Q_INVOKABLE void deleteTileSet(ZvtCachedTileSet *tileSet);
    Q_INVOKABLE void loadTileSets();
    Q_INVOKABLE void renameTileSet(ZvtCachedTileSet *tileSet, const QString &newName);
    Q_INVOKABLE void resetAction() { setImportAction(ActionNone); }
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    Q_INVOKABLE void startDownload(const QString &name, const QString &mapType);
    Q_INVOKABLE void updateForCurrentView(double lon0, double lat0, double lon1, double lat1, int minZoom, int maxZoom,
                                          const QString &mapType);
    Q_INVOKABLE static QString loadSetting(const QString &key, const QString &defaultValue);
    Q_INVOKABLE static QStringList mapTypeList(const QString &provider);
    /// The highest zoom the tile provider of a map type ("Bing Hybrid") serves; -1 for an unknown type.
    Q_INVOKABLE static int maximumTileZoom(const QString &mapType);
    Q_INVOKABLE static void saveSetting(const QString &key, const QString &value);

    quint64 tileCount() const { return _imageSet.count + _elevationSet.count; }
    QString tileCountStr() const;
    quint64 tileSize() const { return _imageSet.size + _elevationSet.size; }
    QString tileSizeStr() const;
    QmlObjectListModel *tileSets() const { return _tileSets; }
    static QStringList mapList();
    static QStringList mapProviderList();
    static QStringList elevationProviderList();
    int selectedCount() const;
    int actionProgress() const { return _actionProgress; }
    ImportAction importAction() const { return _importAction; }
    QString errorMessage() const { return _errorMessage; }
    bool fetchElevation() const { return _fetchElevation; }
    bool importReplace() const { return _importReplace; }

    void setImportAction(ImportAction action);
    void setFetchElevation(bool fetchElevation);
    void setImportReplace(bool importReplace);

    static constexpr const char *settingsGroup = "ZvtOfflineMap";

signals:
    void actionProgressChanged();
    void errorMessageChanged();
    void fetchElevationChanged();
    void freeDiskSpaceChanged();
    void importActionChanged();
    void importReplaceChanged();
    void selectedCountChanged();
    void tileCountChanged();
    void tileSetsChanged();
    void tileSizeChanged();

public slots:
    void taskError(ZvtMapTask::TaskType type, const QString &errorString);

private slots:
    void _actionCompleted();
    void _actionProgressHandler(int percentage);
    void _resetCompleted() { loadTileSets(); }
    void _tileSetDeleted(qulonglong setID);
    void _tileSetFetched(ZvtCachedTileSet *tileSet);
    void _tileSetSaved(ZvtCachedTileSet *tileSet);
    void _updateTotals(uint totaltiles, qulonglong totalsize, uint defaulttiles, qulonglong defaultsize);

private:
    ZvtMapEngineManager();

    struct Estimate
    {
        quint64 count = 0;
        quint64 size = 0;
    };

    /// Makes the set and queues the task that stores it; the download starts once it is saved.
    void _createTileSet(const QString &name, const QString &type, int minZoom, int maxZoom, const Estimate &estimate);
    /// Queues a task with its error going to taskError; false when the engine refused it.
    bool _submit(ZvtMapTask *task);
    /// Drops every set from the list; running downloads are cancelled, the objects deleted (at once when now).
    void _clearTileSets(bool now = false);
    /// Takes the sets whose download runs out of the list: a reload lists them again as they are.
    void _keepDownloads();
    /// After a reload: the kept sets the cache no longer holds end their downloads and go (at once when now).
    void _endReload(bool now = false);
    /// Lists the fetched sets that have arrived from the cache thread.
    void _takeArrivals();

    QHash<quint64, ZvtCachedTileSet *> _keptDownloads;
    // Fetched sets with the load that asked for them, waiting for this thread; guarded by _arrivalsMutex.
    QList<std::pair<quint64, ZvtCachedTileSet *>> _arrivals;
    QMutex _arrivalsMutex;
    static QString _elevationProviderType();

    QmlObjectListModel *_tileSets = nullptr;
    Estimate _imageSet;
    Estimate _elevationSet;
    double _topleftLat = 0.0;
    double _topleftLon = 0.0;
    double _bottomRightLat = 0.0;
    double _bottomRightLon = 0.0;
    int _minZoom = 0;
    int _maxZoom = 0;
    ImportAction _importAction = ActionNone;
    int _actionProgress = 0;
    QString _errorMessage;
    bool _fetchElevation = true;
    bool _importReplace = false;
    quint64 _loadCount = 0;
};
