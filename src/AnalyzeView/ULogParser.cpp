/*
 * Turns a ULog file into a log viewer result, and pulls camera captures out of a ULog already in
 * memory. For the viewer the file is memory-mapped, checked for its header and fed in chunks
 * through a stream reader into a handler, which fills the result by reference. The series are
 * stored first, then the handler is either finalized or, after a cancel or failure, asked for its
 * raw parameters only. Captures take a separate path: a message reader calls back for each
 * "camera_capture" message, and its fields become one tag.
 */
#include "ULogParser.h"

#include "PX4ULogUtility.h"
#include "StreamReader.h"
#include "ULogFullHandler.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(ULogParserLog, "AnalyzeView.ULogParser")

namespace {

constexpr qint64 kChunkSize = 65536;

QString tr(const char *text)
{
    // The context is a fixed string, so translations of these messages must be filed under it and
    // not under a class name.
    return QCoreApplication::translate("LogFileParser", text);
}

} // namespace

LogParseResult parseULogFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel)
{
    LogParseResult result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorMessage = tr("Failed to open file");
        return result;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        result.errorMessage = tr("File is empty");
        return result;
    }
    // The reader works directly on this mapping, so it has to stay until the last chunk is fed.
    const uchar *data = file.map(0, size);
    if (!data) {
        result.errorMessage = tr("Failed to memory-map file");
        return result;
    }
    if (!PX4ULogUtility::isULogFile(data, size)) {
        result.errorMessage = tr("File does not appear to be a ULog file (invalid header)");
        file.unmap(const_cast<uchar *>(data));
        return result;
    }

    auto handler = std::make_shared<ULogFullHandler>(result, PX4ULogUtility::countDataMessages(data, size), size);
    bool cancelled = false;
    {
        ulog_cpp::StreamReader reader(handler);
        try {
            // 150000 bytes are fed as 65536, 65536 and 18928; the last progress value is then
            // exactly 1.
            for (qint64 offset = 0; offset < size; offset += kChunkSize) {
                const qint64 length = std::min(kChunkSize, size - offset);
                reader.feed(data + offset, static_cast<int32_t>(length));
                // Checked after the feed, so a cancel takes effect at a chunk boundary, and that
                // chunk reports no progress.
                if (cancel && cancel->load()) {
                    cancelled = true;
                    break;
                }
                if (progress) {
                    progress(static_cast<float>(offset + length) / static_cast<float>(size));
                }
            }
        } catch (const std::exception &error) {
            // The handler catches its own read errors; anything else ends the load.
            qCWarning(ULogParserLog) << "ULog reader failed:" << error.what();
            handler->onError(error.what(), false);
        }
    }
    // Runs on every outcome past the header check, so a cancelled or broken read still returns the
    // points read before it stopped.
    handler->storeSeries();
    if (!cancelled && !handler->hasFatalError() && handler->isHeaderComplete()) {
        handler->finalize();
    } else {
        handler->storeParameters();
        if (!cancelled && !handler->hasFatalError()) {
            // A cancelled read gets no message here, and a reason already in the result is kept
            // over the general one below.
            result.errorMessage = tr("ULog file header is incomplete or corrupt");
        } else if (!cancelled && result.errorMessage.isEmpty()) {
            result.errorMessage = tr("Fatal error while parsing ULog file");
        }
    }
    file.unmap(const_cast<uchar *>(data));
    return result;
}

namespace ULogParser {

namespace {

// A field that the format holds and could place.
bool hasField(const ulog_cpp::MessageFormat &format, const char *name)
{
    const auto field = format.field(name);
    return field && field->definitionResolved();
}

GeoTagData cameraCapture(const ulog_cpp::TypedDataView &view)
{
    GeoTagData tag;
    // Microseconds become whole seconds, the fraction dropped: 12999999 gives 12.
    tag.timestamp = qint64(view.value("timestamp").as<uint64_t>() / 1000000u);
    tag.imageSequence = view.value("seq").as<uint32_t>();
    // Brings a longitude above 180 back into range: 190 gives fmod(370, 360) - 180 = -170.
    const double longitude = std::fmod(view.value("lon").as<double>() + 180.0, 360.0) - 180.0;
    const float altitude = view.value("alt").as<float>();
    tag.coordinate = QGeoCoordinate(view.value("lat").as<double>(), longitude, altitude);
    const ulog_cpp::MessageFormat &format = view.format();
    if (hasField(format, "timestamp_utc")) {
        tag.timestampUTC = qint64(view.value("timestamp_utc").as<uint64_t>() / 1000000u);
    }
    if (hasField(format, "ground_distance")) {
        tag.groundDistance = view.value("ground_distance").as<float>();
    }
    if (hasField(format, "q")) {
        const ulog_cpp::FieldValue q = view.value("q");
        tag.attitude = QQuaternion(q.element(0).as<float>(), q.element(1).as<float>(), q.element(2).as<float>(),
                                   q.element(3).as<float>());
    }
    // The optional fields keep the tag's defaults when the format lacks them, but this one is set
    // to 1.
    tag.captureResult = hasField(format, "result") ? view.value("result").as<int8_t>() : qint8(1);
    return tag;
}

} // namespace

bool getTagsFromLog(const char *data, qint64 size, QList<GeoTagData> &tags, QString &errorMessage)
{
    tags.clear();
    const bool read = PX4ULogUtility::readMessages(
        reinterpret_cast<const uint8_t *>(data), size, "camera_capture",
        [&tags](const ulog_cpp::TypedDataView &view) {
            tags.append(cameraCapture(view));
            return true;
        },
        errorMessage);
    // Captures appended before a failed read stay in tags, so callers must go by the return value.
    if (!read) {
        return false;
    }
    if (tags.isEmpty()) {
        errorMessage = QStringLiteral("Could not detect camera_capture packets in ULog");
        return false;
    }
    return true;
}

} // namespace ULogParser
