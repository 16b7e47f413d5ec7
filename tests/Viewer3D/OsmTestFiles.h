#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtTest/QTest>

#include "OsmParserThread.h"
#include "ZvtTestSupport.h"

#include <cmath>
#include <optional>

// OSM XML files for the 3D view tests: bounds, then nodes, ways and relations, each in the order the calls come.
namespace OsmTest {

using Tags = QList<QPair<QString, QString>>;

struct Member
{
    qint64 ref;
    QString role;
    QString type = QStringLiteral("way");
};

class FileBuilder
{
public:
    FileBuilder &bounds(double minLat, double minLon, double maxLat, double maxLon)
    {
        _bounds += _boundsXml(minLat, minLon, maxLat, maxLon);
        return *this;
    }
    /// Bounds among the ways, after those given so far (not the order osmium expects).
    FileBuilder &lateBounds(double minLat, double minLon, double maxLat, double maxLon)
    {
        _ways += _boundsXml(minLat, minLon, maxLat, maxLon);
        return *this;
    }
    FileBuilder &node(qint64 id, double lat, double lon)
    {
        _nodes += QStringLiteral("  <node id=\"%1\" version=\"1\" lat=\"%2\" lon=\"%3\"/>\n").arg(id).arg(lat, 0, 'f', 7).arg(lon, 0, 'f', 7);
        return *this;
    }
    FileBuilder &way(qint64 id, const QList<qint64> &refs, const Tags &tags = {})
    {
        _ways += QStringLiteral("  <way id=\"%1\" version=\"1\">\n").arg(id);
        for (const qint64 ref : refs) {
            _ways += QStringLiteral("    <nd ref=\"%1\"/>\n").arg(ref);
        }
        _ways += _tagsXml(tags) + QStringLiteral("  </way>\n");
        return *this;
    }
    FileBuilder &relation(qint64 id, const QList<Member> &members, const Tags &tags = {})
    {
        _relations += QStringLiteral("  <relation id=\"%1\" version=\"1\">\n").arg(id);
        for (const Member &member : members) {
            _relations += QStringLiteral("    <member type=\"%1\" ref=\"%2\" role=\"%3\"/>\n").arg(member.type).arg(member.ref).arg(member.role);
        }
        _relations += _tagsXml(tags) + QStringLiteral("  </relation>\n");
        return *this;
    }

    /// Four nodes firstNode.. at the corners of a square of side metres whose south-west corner is (lat, lon),
    /// and the closed way through them (the first node repeated at the end).
    FileBuilder &squareBuilding(qint64 wayId, qint64 firstNode, double lat, double lon, double side, const Tags &tags)
    {
        const double dLat = side / 111320.0;
        const double dLon = side / (111320.0 * std::cos(lat * M_PI / 180));
        node(firstNode, lat, lon).node(firstNode + 1, lat, lon + dLon).node(firstNode + 2, lat + dLat, lon + dLon).node(firstNode + 3, lat + dLat, lon);
        return way(wayId, {firstNode, firstNode + 1, firstNode + 2, firstNode + 3, firstNode}, tags);
    }

    QByteArray toXml() const
    {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"zvt-tests\">\n%1</osm>\n")
            .arg(_bounds + _nodes + _ways + _relations).toUtf8();
    }

    bool write(const QString &path) const
    {
        QFile::remove(path);
        QFile file(path);
        const QByteArray xml = toXml();
        return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
    }

private:
    static QString _boundsXml(double minLat, double minLon, double maxLat, double maxLon)
    {
        return QStringLiteral("  <bounds minlat=\"%1\" minlon=\"%2\" maxlat=\"%3\" maxlon=\"%4\"/>\n")
            .arg(minLat, 0, 'f', 7).arg(minLon, 0, 'f', 7).arg(maxLat, 0, 'f', 7).arg(maxLon, 0, 'f', 7);
    }
    static QString _tagsXml(const Tags &tags)
    {
        QString xml;
        for (const auto &tag : tags) {
            xml += QStringLiteral("    <tag k=\"%1\" v=\"%2\"/>\n").arg(tag.first, tag.second);
        }
        return xml;
    }

    QString _bounds;
    QString _nodes;
    QString _ways;
    QString _relations;
};

/// Has the parser thread parse the file and waits for its answer (whether the map is valid), none when it gave
/// none in time. The answer is queued to the caller's thread (context), so it cannot come between a look and a
/// wait and be missed.
inline std::optional<bool> parse(OsmParserThread &parser, const QString &path, QObject *context, int timeoutMs)
{
    std::optional<bool> parsed;
    const QMetaObject::Connection answer =
        QObject::connect(&parser, &OsmParserThread::fileParsed, context, [&parsed](bool isValid) { parsed = isValid; });
    parser.parseOsmFile(path);
    (void)QTest::qWaitFor([&parsed]() { return parsed.has_value(); }, ZvtTest::scaledMs(timeoutMs));
    QObject::disconnect(answer);
    return parsed;
}

} // namespace OsmTest
