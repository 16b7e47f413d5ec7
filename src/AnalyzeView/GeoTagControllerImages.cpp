// The first stages of a geotagging run: the image list, the images' capture times and the log's triggers.
#include "GeoTagController.h"

#include "DataFlashParser.h"
#include "ExifParser.h"
#include "GeoTagControllerConstants.h"
#include "ULogParser.h"
#include "ZvtThreadStartHook.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeDatabase>

#include <algorithm>

// The category is only declared here and shared with the controller's other sources, so one filter
// rule governs the log output of the whole run.
Q_DECLARE_LOGGING_CATEGORY(GeoTagControllerLog)

namespace {

// Built on the first call and reused by later ones; the language runs the initialisation of a
// local static once, even when threads race for it.
const QMimeDatabase &mimeDatabase()
{
    static const QMimeDatabase database;
    return database;
}

// Types under application/ pass too, so such a file stands on its name alone and is judged later
// by whether a capture time can be read from it.
bool isSupportedImageMime(const QMimeType &type)
{
    const QString name = type.name();
    if (GeoTagControllerConstants::imageMimeTypes.contains(name) || name == QLatin1String("application/octet-stream")
        || name.startsWith(QLatin1String("application/"))) {
        return true;
    }
    // A more specific type that isn't listed still passes when it descends from a listed one, for
    // example from image/tiff.
    const QStringList parents = type.allAncestors();
    return std::any_of(parents.cbegin(), parents.cend(),
                       [](const QString &parent) { return GeoTagControllerConstants::imageMimeTypes.contains(parent); });
}

} // namespace

// Fills _imageList and the model in the same order, so an index into the list is also the model
// row. Later stages rely on this when they set a status by image index.
bool GeoTagController::_loadImages(QString &errorMessage)
{
    _imageList.clear();
    QList<QFileInfo> found;
    QDirIterator it(_imageDirectory, GeoTagControllerConstants::imageNameFilters,
                    QDir::Files | QDir::NoSymLinks | QDir::Readable,
                    _recursiveScan ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        found.append(it.fileInfo());
    }
    // Only the file name counts, not its directory, and the order is by character: IMG_10.JPG
    // comes before IMG_2.JPG. The stable sort keeps equal names from different subdirectories in
    // the order they were found.
    std::stable_sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName().compare(b.fileName(), Qt::CaseSensitive) < 0;
    });
    for (const QFileInfo &info : found) {
        const QMimeType type = mimeDatabase().mimeTypeForFile(info);
        if (!isSupportedImageMime(type)) {
            qCDebug(GeoTagControllerLog) << "Skipping misnamed file:" << info.fileName() << "MIME:" << type.name();
            continue;
        }
        _imageList.append(info);
    }
    if (_imageList.isEmpty()) {
        errorMessage = tr("The image directory doesn't contain supported images. Supported formats: JPEG, TIFF, DNG");
        return false;
    }
    // A run without images has returned by now, so the model's earlier rows are replaced only when
    // there are new ones to show.
    _imageModel->clear();
    for (const QFileInfo &info : std::as_const(_imageList)) {
        _imageModel->addImage(info.absoluteFilePath());
    }
    qCDebug(GeoTagControllerLog) << "Found" << _imageList.size() << "images" << (_recursiveScan ? "(recursive)" : "");
    return true;
}

void GeoTagController::_startParseExif()
{
    // The workers capture their own copy of the pointer, so they go on using this run's cancel
    // flag and cache even if _run changes meanwhile.
    const RunPtr run = _run;
    // Results of a mapped future keep the order of the input, so result i belongs to _imageList[i]
    // whichever worker finishes first.
    const QFuture<ExifResult> future = QtConcurrent::mapped(
        _imageList, std::function<ExifResult(const QFileInfo &)>([run](const QFileInfo &info) {
            ZvtThreadStartHook::run();
            return _readImageTime(run, info);
        }));
    // Stored before the watcher gets the future, so _parseExifFinished can tell which run a finish
    // belongs to.
    _exifRunId = run->id;
    _exifWatcher.setFuture(future); // always a new future
}

// Runs on a pool thread, so it works from its arguments and reports a failure in the result
// instead of touching the model.
GeoTagController::ExifResult GeoTagController::_readImageTime(const RunPtr &run, const QFileInfo &fileInfo)
{
    ExifResult result;
    // Checked once per image: after a cancel, the images still queued end quickly without being
    // read.
    if (run->cancelled) {
        result.errorMessage = tr("Tagging cancelled");
        return result;
    }
    // The bytes stay in the run's cache when there is room, so that tagging need not read the file
    // again. An unreadable file and an empty one both come back empty.
    const QByteArray bytes = run->cache.read(fileInfo.absoluteFilePath());
    if (bytes.isEmpty()) {
        result.errorMessage = tr("Geotagging failed. Couldn't open image: %1").arg(fileInfo.fileName());
        return result;
    }
    const QDateTime time = ExifParser::readTime(bytes);
    if (time.isValid()) {
        // Whole seconds, the same unit as the trigger timestamps these times are compared with.
        result.captureTime = time.toSecsSinceEpoch();
        result.success = true;
    } else {
        result.errorMessage = tr("Geotagging failed. Couldn't extract time from image: %1").arg(fileInfo.fileName());
    }
    return result;
}

void GeoTagController::_parseExifFinished()
{
    // A finish of an earlier run's future, or of one this run already left, changes nothing.
    if (!_run || _exifRunId != _run->id || _stage != Stage::ParsingExif) {
        return;
    }
    qCDebug(GeoTagControllerLog) << "Stage: parseExif took" << _stageTimer.elapsed() << "ms";
    // Comes before the results are used, because a cancelled run holds errors for images that were
    // merely not read, and these would be marked as lacking a timestamp.
    if (_cancelRequested()) {
        _finishWithError(tr("Tagging cancelled"));
        return;
    }
    _imageTimes.clear();
    _imageTimes.reserve(_imageList.size());
    const QList<ExifResult> results = _exifWatcher.future().results();
    QList<int> failed;
    for (int i = 0; i < results.size(); i++) {
        if (results[i].success) {
            _imageTimes.append(results[i].captureTime);
        } else {
            // The zero keeps _imageTimes in step with _imageList; matching takes a zero as "no
            // capture time".
            _imageTimes.append(0);
            failed.append(i);
            qCWarning(GeoTagControllerLog) << "Skipping image with EXIF error:" << results[i].errorMessage;
        }
    }
    for (int index : std::as_const(failed)) {
        if (index < _imageList.size()) {
            _imageModel->setStatus(index, GeoTagImageModel::Skipped, tr("Could not read EXIF timestamp"));
            // Remembered so that _calibrate neither counts this image as skipped twice nor
            // replaces its message.
            _exifFailedIndices.insert(index);
        }
        _skippedTotal++;
    }
    // Some failures are tolerated, but not all: 2 of 3 goes on, 3 of 3 ends the run. No results at
    // all also ends it, as 0 equals 0.
    if (failed.size() == results.size()) {
        _finishWithError(tr("Could not read EXIF data from any images"));
        return;
    }
    if (!failed.isEmpty()) {
        qCDebug(GeoTagControllerLog) << "Skipped" << failed.size() << "images with EXIF errors";
    }
    _setProgress(40);
    if (_cancelRequested()) {
        _finishWithError(tr("Tagging cancelled"));
        return;
    }
    _setStage(Stage::ParsingLogs);
}

// Gives the parsers one block of memory, mapped if possible and read otherwise, and collects the
// triggers in _triggerList.
bool GeoTagController::_parseLogs(QString &errorMessage)
{
    _triggerList.clear();
    QFile file(_logFile);
    if (!file.open(QIODevice::ReadOnly)) {
        errorMessage = tr("Geotagging failed. Couldn't open log file.");
        return false;
    }
    const qint64 size = file.size();
    if (size == 0) {
        errorMessage = tr("Geotagging failed. Log file is empty.");
        return false;
    }
    // Stays empty when mapping succeeds; the end of the method uses this to decide whether there
    // is a mapping to release.
    QByteArray copy;
    const char *data = reinterpret_cast<const char *>(file.map(0, size));
    qint64 length = size;
    if (data) {
        qCDebug(GeoTagControllerLog) << "Memory-mapped log file:" << size << "bytes";
    } else {
        qCDebug(GeoTagControllerLog) << "Memory mapping failed, reading file into memory";
        copy = file.readAll();
        if (copy.isEmpty()) {
            errorMessage = tr("Geotagging failed. Couldn't read log file.");
            return false;
        }
        data = copy.constData();
        // The length follows what was really read, which may differ from the size asked for
        // earlier.
        length = copy.size();
    }
    QString readerError;
    bool read = false;
    const QString lower = _logFile.toLower();
    if (lower.endsWith(QLatin1String(".bin"))) {
        qCDebug(GeoTagControllerLog) << "Parsing DataFlash log:" << _logFile;
        read = DataFlashParser::getTagsFromLog(data, length, _triggerList, readerError);
    } else if (lower.endsWith(QLatin1String(".ulg"))) {
        qCDebug(GeoTagControllerLog) << "Parsing ULog:" << _logFile;
        read = ULogParser::getTagsFromLog(data, length, _triggerList, readerError);
    } else {
        qCDebug(GeoTagControllerLog) << "Unknown extension, trying ULog parser first";
        read = ULogParser::getTagsFromLog(data, length, _triggerList, readerError);
        if (!read) {
            qCDebug(GeoTagControllerLog) << "ULog failed, trying DataFlash parser";
            // Drops the ULog parser's message, so that if both fail the user sees the one from the
            // last attempt.
            readerError.clear();
            read = DataFlashParser::getTagsFromLog(data, length, _triggerList, readerError);
        }
    }
    if (copy.isEmpty()) {
        // Released only after parsing, since data points into the mapping and is invalid from here
        // on.
        file.unmap(reinterpret_cast<uchar *>(const_cast<char *>(data)));
    }
    if (!read) {
        errorMessage = readerError.isEmpty() ? tr("Log parsing failed") : readerError;
        return false;
    }
    qCDebug(GeoTagControllerLog) << "Found" << _triggerList.size() << "camera capture events";
    // Unequal counts are logged but are no error, because pairing goes by time and not by
    // position.
    if (_triggerList.size() < _imageList.size()) {
        qCDebug(GeoTagControllerLog) << "Detected missing feedback packets:" << _imageList.size() - _triggerList.size()
                                     << "images without triggers";
    } else if (_imageList.size() < _triggerList.size()) {
        qCDebug(GeoTagControllerLog) << "Detected missing image frames:" << _triggerList.size() - _imageList.size()
                                     << "triggers without images";
    }
    return true;
}
