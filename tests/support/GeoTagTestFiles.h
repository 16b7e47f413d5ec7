#pragma once

#include "DataFlashTestWriter.h"
#include "ULogTestWriter.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cstdint>

// Files for the geotagging tests: JPEGs whose EXIF block exiftool writes, flight logs with camera captures, and
// exiftool reading GPS tags back.
namespace GeoTagTest {

inline const QByteArray kTemplateTime("2024:05:01 10:00:00");

/// Runs exiftool; its standard output, or a null array when it fails.
inline QByteArray exiftool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("exiftool"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// A small JPEG as Qt writes it (SOI, APP0 JFIF, tables, scan).
inline QByteArray plainJpeg(int size = 32, const QColor &color = QColor(40, 120, 200))
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    for (int i = 0; i < size; i++) {
        image.setPixel(i, i, qRgb(255, 255, 0));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

/// A JPEG whose EXIF block exiftool wrote with the given extra assignments ("-Make=Cam", ...) and, unless
/// digitized is false, DateTimeDigitized kTemplateTime; null when exiftool fails.
inline QByteArray exifJpeg(const QString &workDir, const QStringList &assignments, bool digitized = true)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("template-%1.jpg").arg(qHash(assignments.join('|')) ^ digitized));
    if (!writeFile(path, plainJpeg())) {
        return {};
    }
    QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-overwrite_original")};
    if (digitized) {
        arguments << QStringLiteral("-ExifIFD:CreateDate=") + QString::fromLatin1(kTemplateTime);
    }
    arguments << assignments << path;
    if (exiftool(arguments).isNull()) {
        return {};
    }
    return readFile(path);
}

/// The template with its capture time replaced (the text has the same length, so nothing else moves).
inline QByteArray withCaptureTime(const QByteArray &templateJpeg, const QDateTime &time)
{
    QByteArray bytes = templateJpeg;
    const QByteArray text = time.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
    const qsizetype at = bytes.indexOf(kTemplateTime);
    if (at >= 0) {
        bytes.replace(at, text.size(), text);
    }
    return bytes;
}

/// Writes count survey images IMG_0001.JPG ... one second apart from start; their paths.
inline QStringList writeSurvey(const QString &dir, const QByteArray &templateJpeg, int count, const QDateTime &start,
                               int firstNumber = 1)
{
    QStringList paths;
    for (int i = 0; i < count; i++) {
        const QString path = QDir(dir).filePath(QStringLiteral("IMG_%1.JPG").arg(firstNumber + i, 4, 10, QLatin1Char('0')));
        if (!writeFile(path, withCaptureTime(templateJpeg, start.addSecs(i)))) {
            return {};
        }
        paths.append(path);
    }
    return paths;
}

/// The GPS tags of each file as exiftool's verbose dump shows them: tag -> "value" or "value (raw rationals)".
inline QHash<QString, QHash<QString, QString>> gpsTags(const QStringList &paths)
{
    QHash<QString, QHash<QString, QString>> tags;
    const QByteArray out = exiftool(QStringList{QStringLiteral("-v3")} + paths);
    QString current = paths.size() == 1 ? paths.first() : QString();
    static const QRegularExpression fileLine(QStringLiteral("^======== (.*)$"));
    static const QRegularExpression tagLine(QStringLiteral("^\\s*\\| \\| \\s*\\d+\\)\\s+(GPS\\w+) = (.*)$"));
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const QRegularExpressionMatch file = fileLine.match(line);
        if (file.hasMatch()) {
            current = file.captured(1);
            continue;
        }
        const QRegularExpressionMatch tag = tagLine.match(line);
        if (tag.hasMatch()) {
            tags[current].insert(tag.captured(1), tag.captured(2).trimmed());
        }
    }
    return tags;
}

/// exiftool's tags of a file other than its file-system and GPS ones: group:tag -> value.
inline QMap<QString, QString> otherTags(const QString &path)
{
    QMap<QString, QString> tags;
    const QByteArray out = exiftool({QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-s"), QStringLiteral("-n"),
                                     QStringLiteral("--System:all"), QStringLiteral("--File:all"), QStringLiteral("--GPS:all"),
                                     QStringLiteral("--Composite:all"), QStringLiteral("--ExifTool:all"), path});
    for (const QByteArray &raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const int colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0) {
            tags.insert(line.left(colon).simplified(), line.mid(colon + 2));
        }
    }
    return tags;
}

struct Capture
{
    quint64 timeUs = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    int result = 1;
};

/// A DataFlash log with one CAM record per capture (ArduPilot's CAM columns, Alt and GPSAlt both set).
inline QByteArray camLog(const QList<Capture> &captures)
{
    ZvtTest::DataFlashTestWriter w;
    w.fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
        .fmt(146, "CAM", "QBHIHLLeeeccC", "TimeUS,I,Img,GPSTime,GPSWeek,Lat,Lng,Alt,RelAlt,GPSAlt,R,P,Y")
        .fmt(130, "ATT", "Qff", "TimeUS,Roll,Pitch");
    int image = 1;
    for (const Capture &c : captures) {
        w.values(130, {c.timeUs, 1.0, 2.0});
        w.values(146, {c.timeUs, 0, image++, 1000, 2300, c.latitude, c.longitude, c.altitude, 10.0, c.altitude, 0.0, 0.0, 90.0});
    }
    return w.bytes();
}

inline const QByteArray kCaptureFormat(
    "camera_capture:uint64_t timestamp;uint64_t timestamp_utc;uint32_t seq;double lat;double lon;float alt;"
    "float ground_distance;float[4] q;int8_t result;uint8_t[3] _padding0;");

inline QByteArray capturePayload(const Capture &c, uint32_t seq)
{
    using W = ZvtTest::ULogTestWriter;
    QByteArray p = W::le<uint64_t>(c.timeUs) + W::le<uint64_t>(c.timeUs + 1700000000000000ull) + W::le<uint32_t>(seq)
                   + W::le<double>(c.latitude) + W::le<double>(c.longitude) + W::le<float>(float(c.altitude))
                   + W::le<float>(12.5f) + W::le<float>(1.0f) + W::le<float>(0.0f) + W::le<float>(0.0f) + W::le<float>(0.0f)
                   + W::le<int8_t>(int8_t(c.result));
    return p + QByteArray(3, 0);
}

/// A ULog file with one camera_capture message per capture.
inline QByteArray captureULog(const QList<Capture> &captures)
{
    ZvtTest::ULogTestWriter w;
    w.header().flagBits().format(kCaptureFormat).subscription(3, "camera_capture");
    uint32_t seq = 0;
    for (const Capture &c : captures) {
        w.data(3, capturePayload(c, seq++));
    }
    return w.bytes();
}

/// Captures one second apart from startUs along a line north of a point.
inline QList<Capture> surveyCaptures(int count, quint64 startUs = 100000000)
{
    QList<Capture> captures;
    for (int i = 0; i < count; i++) {
        captures.append({startUs + quint64(i) * 1000000, 47.3977 + 0.0001 * i, 8.5456 - 0.0002 * i, 480.5 + i, 1});
    }
    return captures;
}

} // namespace GeoTagTest
