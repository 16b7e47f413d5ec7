/*
 * Loads an OSM XML file on a worker thread and answers questions about the result from other
 * threads. A request is counted, queued by signal and handled by startThreadEvent; _parseOsmFile
 * then empties the shared tables, lets _walk fill a private set and swaps that set in under
 * _mutex. The element readers build on each other: ways look up nodes and use the reference point
 * from the bounds, and relations merge ways already stored. The getters take the same mutex, one
 * call at a time, so two calls in a row may see different loads.
 */
#include "OsmParserThread.h"

#include "Viewer3DUtils.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QFile>
#include <QtXml/QDomDocument>

ZVT_LOGGING_CATEGORY(OsmParserThreadLog, "zvt.viewer3d.osmparserthread")

namespace {

const QString kNoFileSelected = QStringLiteral("Please select an OSM file");

// Grows the box to include point. The callers start with an inverted box (minimum 1000000, maximum
// -1000000), so the first point sets both corners. Two calls with the corners of another box join
// the two boxes.
void widen(QVector2D &bbMin, QVector2D &bbMax, const QVector2D &point)
{
    bbMin = QVector2D(qMin(bbMin.x(), point.x()), qMin(bbMin.y(), point.y()));
    bbMax = QVector2D(qMax(bbMax.x(), point.x()), qMax(bbMax.y(), point.y()));
}

} // namespace

OsmParserThread::OsmParserThread(QObject *parent)
    : QThread(parent)
{
    // The loads run in this inner thread's event loop. The object itself is a QThread too, but is
    // not started here; it serves as the receiver of the queued requests.
    _thread = new QThread();
    _thread->setObjectName(QStringLiteral("OsmParser"));
    ZvtThreadStartHook::watch(_thread);
    connect(this, &OsmParserThread::startThread, this, &OsmParserThread::startThreadEvent);
    // This move is what makes startThread a queued call: the signal is emitted on the caller's
    // thread, while the slot belongs to an object living on the worker. Without it, the load would
    // block the caller.
    moveToThread(_thread);
    _thread->start(QThread::InheritPriority);
}

// The flag is set first so that a running load ends early, and the wait comes before the delete
// because the load still uses the members. The flag is not read while the XML text is being
// parsed, so the wait can last until that is finished. Must not run on the worker thread, which
// cannot wait for itself.
OsmParserThread::~OsmParserThread()
{
    _stopping.storeRelease(true);
    _thread->quit();
    _thread->wait();
    delete _thread;
}

void OsmParserThread::parseOsmFile(const QString &filePath)
{
    // Counted before the signal goes out, so the worker never handles a request that
    // requestCount() does not include yet.
    _requestCount.fetchAndAddOrdered(1);
    emit startThread(filePath);
}

QGeoCoordinate OsmParserThread::gpsRef() const
{
    QMutexLocker lock(&_mutex);
    return _tables.gpsRef;
}

QGeoCoordinate OsmParserThread::roiMin() const
{
    QMutexLocker lock(&_mutex);
    return _tables.roiMin;
}

QGeoCoordinate OsmParserThread::roiMax() const
{
    QMutexLocker lock(&_mutex);
    return _tables.roiMax;
}

bool OsmParserThread::mapLoaded() const
{
    QMutexLocker lock(&_mutex);
    return _mapLoaded;
}

qsizetype OsmParserThread::buildingCount() const
{
    QMutexLocker lock(&_mutex);
    return _tables.buildings.size();
}

quint64 OsmParserThread::tablesRequest() const
{
    QMutexLocker lock(&_mutex);
    return _tablesRequest;
}

OsmParserThread::NodeMap OsmParserThread::nodes() const
{
    QMutexLocker lock(&_mutex);
    // QMap shares its data until one side writes, so the lock is held only briefly, and later
    // changes to the table do not reach the caller's copy.
    return _tables.nodes;
}

OsmParserThread::BuildingMap OsmParserThread::buildings() const
{
    QMutexLocker lock(&_mutex);
    return _tables.buildings;
}

// The lock is held for the whole walk and QMutex is not recursive, so visit must not call the
// locking getters of this object; that would deadlock.
void OsmParserThread::visitBuildings(const std::function<void(qint64, BuildingInfo_t &)> &visit)
{
    QMutexLocker lock(&_mutex);
    for (auto it = _tables.buildings.begin(); it != _tables.buildings.end(); ++it) {
        visit(it.key(), it.value());
    }
}

void OsmParserThread::startThreadEvent(QString filePath)
{
    // Requests arrive in the order they were made, so the n-th one handled is request n.
    _handledCount++;
    if (_stopping.loadAcquire()) {
        return;
    }
    _parseOsmFile(filePath, _handledCount);
}

// Runs in three steps: empty the shared tables under the lock, read the file without it, then hand
// over the result under the lock. If no file is selected or the file does not open, it returns
// after the first step, with no map loaded and no fileParsed.
void OsmParserThread::_parseOsmFile(const QString &filePath, quint64 request)
{
    Tables tables;
    bool wasLoaded = false;
    {
        QMutexLocker lock(&_mutex);
        wasLoaded = _mapLoaded;
        _tables.nodes.clear();
        _tables.buildings.clear();
        _mapLoaded = false;
        // Set together with the clearing, so a reader who sees this request's number cannot still
        // find the buildings of the one before.
        _tablesRequest = request;
        tables.gpsRef = _tables.gpsRef;
        tables.roiMin = _tables.roiMin;
        tables.roiMax = _tables.roiMax;
    }

    if (filePath == kNoFileSelected) {
        if (wasLoaded) {
            qCDebug(OsmParserThreadLog) << "The 3D View has been cleared!";
        } else {
            qCDebug(OsmParserThreadLog) << "No OSM File is selected!";
        }
        return;
    }

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(OsmParserThreadLog) << "Error while loading OSM file" << filePath;
        return;
    }
    qCDebug(OsmParserThreadLog) << "Loading the OSM file!!!";
    QDomDocument document;
    // If the content gives no root element, _walk has nothing to loop over and returns false, so
    // the load ends like one without bounds.
    document.setContent(&file);
    file.close();

    const bool result = _walk(document.documentElement(), tables);
    // _walk also returns false when it is stopped. Checking here first keeps a shutdown from being
    // logged as a file without bounds, and drops the half-filled tables.
    if (_stopping.loadAcquire()) {
        return;
    }
    if (!result) {
        // Without bounds the scene has no reference point: nothing of the file is shown.
        qCWarning(OsmParserThreadLog) << "The OSM file has no bounds element, so its buildings are not shown:" << filePath;
    }
    {
        QMutexLocker lock(&_mutex);
        // Tables and flag change under one lock, so no reader can pair the new tables with the old
        // flag.
        _tables = std::move(tables);
        _mapLoaded = result;
    }
    // Emitted after the lock is released, so that a slot connected directly could call the getters
    // without blocking.
    emit fileParsed(result);
}

// Makes a single pass over the root's direct children in file order. That relies on the usual OSM
// order of bounds, nodes, ways and relations, since a reader finds only what earlier elements have
// put into the tables.
bool OsmParserThread::_walk(const QDomElement &root, Tables &tables) const
{
    bool boundsSeen = false;
    for (QDomElement element = root.firstChildElement(); !element.isNull(); element = element.nextSiblingElement()) {
        if (_stopping.loadAcquire()) {
            return false;
        }
        const QString tag = element.tagName();
        if (tag == QLatin1String("bounds")) {
            _readBounds(element, tables);
            boundsSeen = true;
        } else if (tag == QLatin1String("node")) {
            _readNode(element, tables);
        } else if (tag == QLatin1String("way")) {
            _readWay(element, tables);
        } else if (tag == QLatin1String("relation")) {
            _readRelation(element, tables);
        }
    }
    return boundsSeen;
}

void OsmParserThread::_readBounds(const QDomElement &element, Tables &tables) const
{
    const float minLat = element.attribute(QStringLiteral("minlat"), QStringLiteral("0")).toFloat();
    const float minLon = element.attribute(QStringLiteral("minlon"), QStringLiteral("0")).toFloat();
    const float maxLat = element.attribute(QStringLiteral("maxlat"), QStringLiteral("0")).toFloat();
    const float maxLon = element.attribute(QStringLiteral("maxlon"), QStringLiteral("0")).toFloat();
    tables.roiMin = QGeoCoordinate(minLat, minLon, 0);
    tables.roiMax = QGeoCoordinate(maxLat, maxLon, 0);
    // The reference is the middle of the bounds: latitudes 47.0 to 47.5 and longitudes 8.0 to 8.5
    // give 47.25, 8.25. Missing or unreadable attributes count as 0.
    tables.gpsRef = QGeoCoordinate((minLat + maxLat) * 0.5f, (minLon + maxLon) * 0.5f, 0);
}

void OsmParserThread::_readNode(const QDomElement &element, Tables &tables) const
{
    const qint64 id = element.attribute(QStringLiteral("id"), QStringLiteral("-1")).toLongLong();
    // A missing id becomes -1 and an unreadable one 0, so both are refused. A repeated id replaces
    // the earlier node.
    if (id < 1) {
        return;
    }
    const double latitude = element.attribute(QStringLiteral("lat"), QStringLiteral("0")).toDouble();
    const double longitude = element.attribute(QStringLiteral("lon"), QStringLiteral("0")).toDouble();
    tables.nodes.insert(id, QGeoCoordinate(latitude, longitude, 0));
}

// Collects the outline in degrees and in local metres, and settles the height from the tags. Ways
// without any building tag are stored as well, with height and levels at 0, because a later
// relation may need them as members.
void OsmParserThread::_readWay(const QDomElement &element, Tables &tables) const
{
    const qint64 id = element.attribute(QStringLiteral("id"), QStringLiteral("0")).toLongLong();
    if (id == 0) {
        return;
    }
    BuildingInfo_t building;
    building.bbMin = QVector2D(1000000, 1000000);
    building.bbMax = QVector2D(-1000000, -1000000);
    // The start values lie outside the range of real coordinates, so the first point replaces all
    // four.
    double minLat = 1000;
    double minLon = 1000;
    double maxLat = -1000;
    double maxLon = -1000;

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("nd")) {
            const qint64 ref = child.attribute(QStringLiteral("ref"), QStringLiteral("0")).toLongLong();
            // A ref to a node the file did not give (or gave with an id below 1) is skipped like a ref of 0.
            const auto node = tables.nodes.constFind(ref);
            if (ref <= 0 || node == tables.nodes.constEnd()) {
                continue;
            }
            const QGeoCoordinate coordinate = node.value();
            building.pointsGps.append(coordinate);
            const QVector3D local = mapGpsToLocalPoint(coordinate, tables.gpsRef);
            const QVector2D point(local.x(), local.y());
            building.pointsLocal.append(point);
            minLat = qMin(minLat, coordinate.latitude());
            minLon = qMin(minLon, coordinate.longitude());
            maxLat = qMax(maxLat, coordinate.latitude());
            maxLon = qMax(maxLon, coordinate.longitude());
            widen(building.bbMin, building.bbMax, point);
        } else if (tag == QLatin1String("tag")) {
            const QString key = child.attribute(QStringLiteral("k"), QStringLiteral("0"));
            const QString value = child.attribute(QStringLiteral("v"), QStringLiteral("0"));
            // Guesses apply only while nothing is known, so the tag order does not matter:
            // "building:levels" 5 before "building" is kept, and after it overwrites the guessed
            // 2.
            const bool noHeightYet = building.levels == 0 && building.height == 0;
            if (key == QLatin1String("building:levels")) {
                building.levels = value.toFloat();
            } else if (key == QLatin1String("height")) {
                // Text that is not a plain number, such as "12 m", converts to 0 and so counts as
                // no height.
                building.height = value.toFloat();
            } else if (key == QLatin1String("building")) {
                if (noHeightYet) {
                    building.levels = singleStoreyBuildingTypes.contains(value) ? 1 : 2;
                }
            } else if (key == QLatin1String("leisure")) {
                if (noHeightYet && doubleStoreyLeisureTypes.contains(value)) {
                    building.levels = 2;
                }
            }
        }
    }

    // Counts the points found, not the refs listed: a way with four refs, two of them to unknown
    // nodes, is dropped.
    if (building.pointsLocal.size() < 3) {
        return;
    }
    // Only outlines with a height widen the region; otherwise a long road could stretch it far
    // beyond the buildings. The reference point stays, because the local points already depend on
    // it.
    if (building.levels > 0 || building.height > 0) {
        // qMin/qMax keep the way's value while the region is still unset (NaN).
        tables.roiMin = QGeoCoordinate(qMin(tables.roiMin.latitude(), minLat), qMin(tables.roiMin.longitude(), minLon), 0);
        tables.roiMax = QGeoCoordinate(qMax(tables.roiMax.latitude(), maxLat), qMax(tables.roiMax.longitude(), maxLon), 0);
    }
    tables.buildings.insert(id, building);
}

// Merges the member ways of a multipolygon into one building with outer and inner points. Members
// are gathered before the type is known, since the tags may follow them; the decision to store the
// record falls after the loop.
void OsmParserThread::_readRelation(const QDomElement &element, Tables &tables) const
{
    const qint64 id = element.attribute(QStringLiteral("id"), QStringLiteral("0")).toLongLong();
    if (id == 0) {
        return;
    }
    BuildingInfo_t record;
    record.bbMax = QVector2D(-1000000, -1000000);
    record.bbMin = QVector2D(1000000, 1000000);
    bool multipolygon = false;
    bool isBuilding = false;
    QList<qint64> members;

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("tag")) {
            const QString key = child.attribute(QStringLiteral("k"), QStringLiteral("0"));
            const QString value = child.attribute(QStringLiteral("v"), QStringLiteral("0"));
            if (key == QLatin1String("type") && value == QLatin1String("multipolygon")) {
                multipolygon = true;
            } else if (key == QLatin1String("building")) {
                isBuilding = true;
            }
        } else if (tag == QLatin1String("member")) {
            // Only ways are in the table: node and relation members never match, whatever their id.
            const QString type = child.attribute(QStringLiteral("type"));
            // A member without a type passes this test and is looked up as a way.
            if (type == QLatin1String("node") || type == QLatin1String("relation")) {
                continue;
            }
            const qint64 ref = child.attribute(QStringLiteral("ref"), QStringLiteral("0")).toLongLong();
            const QString role = child.attribute(QStringLiteral("role"), QStringLiteral("0"));
            const auto member = tables.buildings.constFind(ref);
            if (member == tables.buildings.constEnd()) {
                continue;
            }
            const BuildingInfo_t &way = member.value();
            // Every role other than "inner", including a missing one, counts as outer.
            if (role == QLatin1String("inner")) {
                record.pointsLocalInner += way.pointsLocal;
                record.pointsGpsInner += way.pointsGps;
            } else {
                record.pointsLocal += way.pointsLocal;
                record.pointsGps += way.pointsGps;
            }
            // The tallest member decides: heights 0 and 8 with levels 3 and 0 give height 8 and 3
            // levels, and the mesh then uses the height.
            record.height = qMax(record.height, way.height);
            record.levels = qMax(record.levels, way.levels);
            widen(record.bbMin, record.bbMax, way.bbMin);
            widen(record.bbMin, record.bbMax, way.bbMax);
            members.append(ref);
        }
    }

    // The building tag often sits on the relation while its ways have none; two storeys then keep
    // the building from being left out of the mesh.
    if (isBuilding && record.height == 0 && record.levels == 0) {
        record.levels = 2;
    }
    if (multipolygon && !members.isEmpty()) {
        for (const qint64 member : members) {
            tables.buildings.remove(member);
        }
        // Stored under the first member's id: relation 50 with ways 7 and 9 leaves one entry, 7.
        // OSM numbers ways and relations separately, so 50 could belong to an unrelated way. The
        // insert must follow the removals, or the loop would delete the new record.
        tables.buildings.insert(members.first(), record);
    }
}
