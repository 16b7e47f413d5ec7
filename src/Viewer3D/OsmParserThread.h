#pragma once

#include <QtCore/QAtomicInteger>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtGui/QVector2D>
#include <QtGui/QVector3D>
#include <QtPositioning/QGeoCoordinate>

#include <functional>

class QDomElement;

// Reads an OpenStreetMap XML file on a worker thread into a node table and a table of building outlines in the
// local frame of the file's bounds. The object moves itself to its own thread: every load runs there, one after
// the other. A load builds its tables aside and hands them over under a lock when it is done, so readers on
// other threads see the previous result, nothing, or the new one, never a table being filled or cleared.
class OsmParserThread : public QThread
{
    Q_OBJECT

public:
    struct BuildingInfo_t
    {
        QList<QGeoCoordinate> pointsGps;
        QList<QGeoCoordinate> pointsGpsInner;
        QList<QVector2D> pointsLocal;
        QList<QVector2D> pointsLocalInner;
        QList<QVector3D> triangulatedMesh;
        QVector2D bbMax;
        QVector2D bbMin;
        float height = 0;
        float levels = 0;
    };
    using BuildingMap = QMap<qint64, BuildingInfo_t>;
    using NodeMap = QMap<qint64, QGeoCoordinate>;

    explicit OsmParserThread(QObject *parent = nullptr);
    /// Stops a load under way at the next element, then ends and joins the worker thread.
    ~OsmParserThread() override;

    /// Queues a load of filePath on the worker thread. Callable from the thread that made the object.
    void parseOsmFile(const QString &filePath);

    QGeoCoordinate gpsRef() const;
    QGeoCoordinate roiMin() const;
    QGeoCoordinate roiMax() const;
    bool mapLoaded() const;
    qsizetype buildingCount() const;
    /// The number of the request (counted from 1 in parseOsmFile calls) whose result the tables hold; 0 before
    /// the first load starts.
    quint64 tablesRequest() const;
    /// The number of requests made so far.
    quint64 requestCount() const { return _requestCount.loadAcquire(); }

    /// Copies of the tables.
    NodeMap nodes() const;
    BuildingMap buildings() const;
    /// Runs visit on every building in ascending id order while the tables are locked; visit may change the
    /// entry's triangulatedMesh.
    void visitBuildings(const std::function<void(qint64 id, BuildingInfo_t &building)> &visit);

    const QStringList singleStoreyBuildingTypes{QStringLiteral("bungalow"), QStringLiteral("shed"), QStringLiteral("kiosk"), QStringLiteral("cabin")};
    const QStringList doubleStoreyLeisureTypes{QStringLiteral("stadium"), QStringLiteral("sports_hall"), QStringLiteral("sauna")};

signals:
    void startThread(QString filePath);
    void fileParsed(bool isValid);

private slots:
    void startThreadEvent(QString filePath);

private:
    struct Tables
    {
        NodeMap nodes;
        BuildingMap buildings;
        QGeoCoordinate gpsRef;
        QGeoCoordinate roiMin;
        QGeoCoordinate roiMax;
    };

    void _parseOsmFile(const QString &filePath, quint64 request);
    bool _walk(const QDomElement &root, Tables &tables) const;
    void _readBounds(const QDomElement &element, Tables &tables) const;
    void _readNode(const QDomElement &element, Tables &tables) const;
    void _readWay(const QDomElement &element, Tables &tables) const;
    void _readRelation(const QDomElement &element, Tables &tables) const;

    QThread *_thread = nullptr;
    QAtomicInteger<quint64> _requestCount = 0;
    quint64 _handledCount = 0; // worker thread only
    QAtomicInteger<bool> _stopping = false;

    mutable QMutex _mutex; // guards everything below
    Tables _tables;
    bool _mapLoaded = false;
    quint64 _tablesRequest = 0;
};
