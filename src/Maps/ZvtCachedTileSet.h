#pragma once

#include "ZvtTile.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtCore/QString>
#include <QtNetwork/QNetworkReply>

class QGeoTiledMapReplyZvt;
class QNetworkAccessManager;
class ZvtMapEngineManager;

// One offline tile set as the user interface sees it: a named rectangle, zoom range and map type with its tile
// counts and sizes. The cache worker fills the sets it reads; the offline-map manager names, selects and deletes
// them. A set lives on the GUI thread. It also downloads its missing tiles into the cache
// (ZvtCachedTileSetDownload.cpp).
class ZvtCachedTileSet : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString mapTypeStr READ mapTypeStr CONSTANT)
    Q_PROPERTY(double topleftLon READ topleftLon CONSTANT)
    Q_PROPERTY(double topleftLat READ topleftLat CONSTANT)
    Q_PROPERTY(double bottomRightLon READ bottomRightLon CONSTANT)
    Q_PROPERTY(double bottomRightLat READ bottomRightLat CONSTANT)
    Q_PROPERTY(int minZoom READ minZoom CONSTANT)
    Q_PROPERTY(int maxZoom READ maxZoom CONSTANT)
    Q_PROPERTY(uint totalTileCount READ totalTileCount NOTIFY totalTileCountChanged)
    Q_PROPERTY(QString totalTileCountStr READ totalTileCountStr NOTIFY totalTileCountChanged)
    Q_PROPERTY(qulonglong totalTilesSize READ totalTilesSize NOTIFY totalTilesSizeChanged)
    Q_PROPERTY(QString totalTilesSizeStr READ totalTilesSizeStr NOTIFY totalTilesSizeChanged)
    Q_PROPERTY(uint uniqueTileCount READ uniqueTileCount NOTIFY uniqueTileCountChanged)
    Q_PROPERTY(QString uniqueTileCountStr READ uniqueTileCountStr NOTIFY uniqueTileCountChanged)
    Q_PROPERTY(qulonglong uniqueTileSize READ uniqueTileSize NOTIFY uniqueTileSizeChanged)
    Q_PROPERTY(QString uniqueTileSizeStr READ uniqueTileSizeStr NOTIFY uniqueTileSizeChanged)
    Q_PROPERTY(uint savedTileCount READ savedTileCount NOTIFY savedTileCountChanged)
    Q_PROPERTY(QString savedTileCountStr READ savedTileCountStr NOTIFY savedTileCountChanged)
    Q_PROPERTY(qulonglong savedTileSize READ savedTileSize NOTIFY savedTileSizeChanged)
    Q_PROPERTY(QString savedTileSizeStr READ savedTileSizeStr NOTIFY savedTileSizeChanged)
    Q_PROPERTY(QString downloadStatus READ downloadStatus NOTIFY savedTileSizeChanged)
    Q_PROPERTY(QDateTime creationDate READ creationDate CONSTANT)
    Q_PROPERTY(bool complete READ complete NOTIFY completeChanged)
    Q_PROPERTY(bool defaultSet READ defaultSet CONSTANT)
    Q_PROPERTY(qulonglong id READ id CONSTANT)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(uint errorCount READ errorCount NOTIFY errorCountChanged)
    Q_PROPERTY(QString errorCountStr READ errorCountStr NOTIFY errorCountChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit ZvtCachedTileSet(const QString &name, QObject *parent = nullptr);
    ~ZvtCachedTileSet() override;

    /// Starts or continues the download of the set's missing tiles.
    Q_INVOKABLE void createDownloadTask();
    /// Continues the download; once it has stopped, marks every tile of the set pending again first.
    Q_INVOKABLE void resumeDownloadTask();
    /// Asks for no further list of tiles; the download stops once the tiles handed out to it are in.
    Q_INVOKABLE void cancelDownloadTask();

    static constexpr int downloadBatchSize = 256;
    static constexpr int maxRequestsInFlight = 6;
    static constexpr int refillBelow = 60;

    QString name() const { return _name; }
    QString mapTypeStr() const { return _mapTypeStr; }
    double topleftLon() const { return _topleftLon; }
    double topleftLat() const { return _topleftLat; }
    double bottomRightLon() const { return _bottomRightLon; }
    double bottomRightLat() const { return _bottomRightLat; }
    int minZoom() const { return _minZoom; }
    int maxZoom() const { return _maxZoom; }
    uint totalTileCount() const { return _totalTileCount; }
    QString totalTileCountStr() const;
    qulonglong totalTilesSize() const { return _totalTileSize; }
    QString totalTilesSizeStr() const;
    uint uniqueTileCount() const { return _uniqueTileCount; }
    QString uniqueTileCountStr() const;
    qulonglong uniqueTileSize() const { return _uniqueTileSize; }
    QString uniqueTileSizeStr() const;
    uint savedTileCount() const { return _savedTileCount; }
    QString savedTileCountStr() const;
    qulonglong savedTileSize() const { return _savedTileSize; }
    QString savedTileSizeStr() const;
    QString downloadStatus() const;
    QDateTime creationDate() const { return _creationDate; }
    bool complete() const { return _defaultSet || _savedTileCount >= _totalTileCount; }
    bool defaultSet() const { return _defaultSet; }
    qulonglong id() const { return _id; }
    bool deleting() const { return _deleting; }
    bool downloading() const { return _downloading; }
    uint errorCount() const { return _errorCount; }
    QString errorCountStr() const;
    bool selected() const { return _selected; }

    /// The provider type string of the set's tiles ("Invalid" until set).
    QString type() const { return _type; }
    ZvtMapEngineManager *manager() const { return _manager; }

    void setName(const QString &name);
    void setMapTypeStr(const QString &mapTypeStr) { _mapTypeStr = mapTypeStr; }
    void setTopleftLat(double lat) { _topleftLat = lat; }
    void setTopleftLon(double lon) { _topleftLon = lon; }
    void setBottomRightLat(double lat) { _bottomRightLat = lat; }
    void setBottomRightLon(double lon) { _bottomRightLon = lon; }
    void setMinZoom(int zoom) { _minZoom = zoom; }
    void setMaxZoom(int zoom) { _maxZoom = zoom; }
    void setCreationDate(const QDateTime &date) { _creationDate = date; }
    void setDefaultSet(bool defaultSet);
    void setId(quint64 id) { _id = id; }
    void setType(const QString &type) { _type = type; }
    void setManager(ZvtMapEngineManager *manager) { _manager = manager; }

    void setTotalTileCount(uint count);
    void setTotalTileSize(quint64 size);
    void setUniqueTileCount(uint count);
    void setUniqueTileSize(quint64 size);
    void setSavedTileCount(uint count);
    void setSavedTileSize(quint64 size);
    void setDeleting(bool deleting);
    void setDownloading(bool downloading);
    void setErrorCount(uint count);
    void setSelected(bool selected);

signals:
    void deletingChanged();
    void downloadingChanged();
    void totalTileCountChanged();
    void uniqueTileCountChanged();
    void uniqueTileSizeChanged();
    void totalTilesSizeChanged();
    void savedTileCountChanged();
    void savedTileSizeChanged();
    void completeChanged();
    void errorCountChanged();
    void selectedChanged();
    void nameChanged();

private slots:
    void _tileListFetched(QQueue<ZvtTile *> tiles);
    void _networkReplyFinished();
    void _networkReplyError(QNetworkReply::NetworkError error);
    void _secondaryReplyFinished();

private:
    void _sendQueuedRequests();
    void _finalizeCompositeTile(const QString &hash, const QByteArray &secondary);
    void _storeTile(const QString &type, const QString &hash, const QByteArray &bytes, const QString &format);
    /// A tile that brought nothing to store: marked failed so that a resume fetches it again.
    void _tileFailed(const QString &hash);
    void _doneWithDownload();
    /// Tiles requested and not yet stored or failed.
    qsizetype _inFlight() const { return _replies.size() + _pendingPrimary.size() + _rectifiedReplies.size(); }
    /// Requests of tiles, each counted once however many parts it is made of.
    qsizetype _requestsInFlight() const { return _replies.size() + _rectifiedReplies.size(); }
    /// A tile of a GCJ-02 provider: fetched and rectified as the map shows it.
    void _sendRectifiedRequest(const ZvtTile &tile, int mapId);
    void _rectifiedReplyFinished(QGeoTiledMapReplyZvt *reply, const QString &hash, const QString &type);
    /// Ends every request of the download; nothing of them is stored.
    void _abortDownload();
    /// Reports a download problem through the manager, when there is one.
    void _reportError(const QString &text);

    /// Runs change, then emits completeChanged when complete() moved.
    template <typename Change>
    void _updateComplete(Change change);

    QString _name;
    QString _mapTypeStr;
    double _topleftLon = 0.0;
    double _topleftLat = 0.0;
    double _bottomRightLon = 0.0;
    double _bottomRightLat = 0.0;
    int _minZoom = 3;
    int _maxZoom = 3;
    uint _totalTileCount = 0;
    quint64 _totalTileSize = 0;
    uint _uniqueTileCount = 0;
    quint64 _uniqueTileSize = 0;
    uint _savedTileCount = 0;
    quint64 _savedTileSize = 0;
    QDateTime _creationDate;
    bool _defaultSet = false;
    quint64 _id = 0;
    bool _deleting = false;
    bool _downloading = false;
    uint _errorCount = 0;
    bool _selected = false;
    QString _type = QStringLiteral("Invalid");
    ZvtMapEngineManager *_manager = nullptr;

    bool _noMoreTiles = false;
    bool _batchRequested = false;
    bool _cancelPending = false;
    QHash<QString, QNetworkReply *> _replies;
    QHash<QString, QByteArray> _pendingPrimary;
    QHash<QString, QNetworkReply *> _secondaryReplies;
    QHash<QString, QGeoTiledMapReplyZvt *> _rectifiedReplies;
    QQueue<ZvtTile *> _tilesToDownload;
    QNetworkAccessManager *_networkManager = nullptr;
};
