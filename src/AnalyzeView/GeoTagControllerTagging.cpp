// The last stage of a geotagging run: tagged copies of the paired images in the output folder.
#include "GeoTagController.h"

#include "ExifParser.h"
#include "ZvtFileHelper.h"
#include "ZvtThreadStartHook.h"

#include <QtConcurrent/QtConcurrentMap>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(GeoTagControllerLog)

QString GeoTagController::_outputDirectory() const
{
    // An empty save directory means a TAGGED folder inside the image directory.
    return _saveDirectory.isEmpty() ? ZvtFileHelper::joinPath(_imageDirectory, QStringLiteral("TAGGED")) : _saveDirectory;
}

// Checks and plans on the calling thread, then lets pool threads work through the tasks. A preview
// goes the same way but neither prepares the output folder nor writes files.
void GeoTagController::_startTagImages()
{
    const bool preview = _previewMode;
    const QString outputDirectory = _outputDirectory();
    QString error;
    if (!preview && !_prepareOutputDirectory(outputDirectory, error)) {
        _finishWithError(error);
        return;
    }
    const QList<TagTask> tasks = _buildTagTasks(outputDirectory, preview, error);
    if (tasks.isEmpty()) {
        // An empty list has two meanings: without a message there was nothing to pair, and the
        // stage just ends; with one, a pair had a bad index.
        if (error.isEmpty()) {
            _setStage(Stage::Finished);
        } else {
            _finishWithError(error);
        }
        return;
    }
    // Set before the work starts, so that a row can't fall back to Processing after its result has
    // been shown.
    for (const TagTask &task : tasks) {
        _imageModel->setStatus(task.imageIndex, GeoTagImageModel::Processing, QString());
    }
    // Each worker reads the cancel flag and the cache of the run that started it, not of whichever
    // run is current.
    const RunPtr run = _run;
    const QFuture<TagResult> future = QtConcurrent::mapped(
        tasks, std::function<TagResult(const TagTask &)>([run](const TagTask &task) {
            ZvtThreadStartHook::run();
            return _tagImage(run, task);
        }));
    _tagRunId = run->id;
    _tagWatcher.setFuture(future); // always a new future
}

// Space is checked before the folder is created, so a run refused for lack of space returns before
// that step.
bool GeoTagController::_prepareOutputDirectory(const QString &outputDirectory, QString &errorMessage)
{
    // The sizes of the source images stand in for those of the copies, which don't exist yet.
    qint64 total = 0;
    const qsizetype pairs = qMin(_matchedImageIndices.size(), _matchedTriggerIndices.size());
    for (qsizetype i = 0; i < pairs; i++) {
        const int index = _matchedImageIndices[i];
        if (index < _imageList.size()) {
            total += _imageList[index].size();
        }
    }
    // A tenth is added: 1000 MB of images ask for about 1100 MB.
    const qint64 required = qint64(double(total) * 1.1);
    if (!ZvtFileHelper::hasSufficientDiskSpace(outputDirectory, required, 1.1)) {
        errorMessage = tr("Geotagging failed. Insufficient disk space. Need approximately %1 MB.").arg(required / 1048576);
        return false;
    }
    if (!ZvtFileHelper::ensureDirectoryExists(outputDirectory)) {
        errorMessage = tr("Geotagging failed. Couldn't create output directory: %1").arg(outputDirectory);
        return false;
    }
    return true;
}

// Turns each pair into a self-contained task, so workers need none of the controller's lists. A
// bad index rejects the whole list, while a clash of output names is noted in the task and fails
// that image alone.
QList<GeoTagController::TagTask> GeoTagController::_buildTagTasks(const QString &outputDirectory, bool previewMode,
                                                                  QString &errorMessage)
{
    QList<TagTask> tasks;
    const qsizetype n = qMin(_matchedTriggerIndices.size(), _matchedImageIndices.size());
    // Output paths that would replace a source image or an earlier pair's copy.
    QSet<QString> sources;
    // Takes in the images without a trigger too, since a copy must not replace those either.
    for (const QFileInfo &info : std::as_const(_imageList)) {
        sources.insert(info.absoluteFilePath());
    }
    // Resolves links, and is empty while the directory doesn't exist, as can happen in a preview.
    const QString outputCanonical = QFileInfo(outputDirectory).canonicalFilePath();
    QHash<QString, QString> taken; // output file name -> source path
    for (qsizetype i = 0; i < n; i++) {
        const int a = _matchedImageIndices[i];
        const int b = _matchedTriggerIndices[i];
        if (a < 0 || a >= _imageList.size()) {
            errorMessage = tr("Geotagging failed. Requesting image #%1, but only %2 images present.").arg(a).arg(_imageList.size());
            return {};
        }
        if (b < 0 || b >= _triggerList.size()) {
            errorMessage = tr("Geotagging failed. Requesting trigger #%1, but only %2 triggers present.").arg(b).arg(_triggerList.size());
            return {};
        }
        TagTask task;
        task.imageIndex = a;
        task.fileInfo = _imageList[a];
        task.geoTag = _triggerList[b];
        task.outputDirectory = outputDirectory;
        task.previewMode = previewMode;
        const QString name = task.fileInfo.fileName();
        const QString source = task.fileInfo.absoluteFilePath();
        const QString outputPath = ZvtFileHelper::joinPath(outputDirectory, name);
        // Both spellings of the path are compared with the sources. If /out is a link to /photos,
        // /out/a.jpg looks new, but its resolved form /photos/a.jpg is found among them.
        const QString outputAbsolute = outputCanonical.isEmpty() ? QFileInfo(outputPath).absoluteFilePath()
                                                                 : ZvtFileHelper::joinPath(outputCanonical, name);
        if (sources.contains(outputAbsolute) || sources.contains(QFileInfo(outputPath).absoluteFilePath())) {
            task.refusal = tr("Geotagging failed. The tagged copy would replace a source image: %1").arg(outputPath);
        } else if (taken.contains(name)) {
            // Happens with recursive scans: of day1/IMG_1.JPG and day2/IMG_1.JPG, the pair that
            // comes first gets the name and the other is refused.
            task.refusal = tr("Geotagging failed. %1 has the same name as %2; both would be saved as %3")
                               .arg(source, taken.value(name), outputPath);
        } else {
            // Only an accepted task claims its name.
            taken.insert(name, source);
        }
        // Refused tasks are added as well, so they reach the model as failures and count in the
        // totals.
        tasks.append(task);
    }
    return tasks;
}

// Runs on a pool thread and hands its outcome back in the result; the model is updated later in
// _tagImagesFinished.
GeoTagController::TagResult GeoTagController::_tagImage(const RunPtr &run, const TagTask &task)
{
    TagResult result;
    result.imageIndex = task.imageIndex;
    result.fileName = task.fileInfo.fileName();
    // Looked at only before the work: an image already begun is finished.
    if (run->cancelled) {
        result.errorMessage = tr("Tagging cancelled");
        return result;
    }
    if (!task.refusal.isEmpty()) {
        result.errorMessage = task.refusal;
        return result;
    }
    // Comes from memory if the EXIF stage kept it, otherwise from the disk again.
    QByteArray bytes = run->cache.read(task.fileInfo.absoluteFilePath());
    if (bytes.isEmpty()) {
        result.errorMessage = tr("Geotagging failed. Couldn't open image: %1").arg(result.fileName);
        return result;
    }
    if (!task.previewMode) {
        // The array shares its data with the cache entry; detaching gives this task its own copy
        // to change.
        bytes.detach();
        if (!ExifParser::write(bytes, task.geoTag)) {
            result.errorMessage = tr("Geotagging failed. Couldn't write EXIF to image: %1").arg(result.fileName);
            return result;
        }
        const QString outputPath = ZvtFileHelper::joinPath(task.outputDirectory, result.fileName);
        // Reached only with the EXIF data in place, so an image that can't be tagged leaves no
        // untagged copy.
        if (!ZvtFileHelper::atomicWrite(outputPath, bytes)) {
            result.errorMessage = tr("Geotagging failed. Couldn't save image: %1").arg(outputPath);
            return result;
        }
    }
    // Set in a preview too, so the model shows where the image would be placed.
    result.coordinate = task.geoTag.coordinate;
    result.success = true;
    return result;
}

void GeoTagController::_tagImagesFinished()
{
    // Ignores a late signal from an earlier run, or one that arrives after this run has left the
    // tagging stage.
    if (!_run || _tagRunId != _run->id || _stage != Stage::TaggingImages) {
        return;
    }
    qCDebug(GeoTagControllerLog) << "Stage: tagImages took" << _stageTimer.elapsed() << "ms";
    if (_cancelRequested()) {
        _finishWithError(tr("Tagging cancelled"));
        return;
    }
    const QList<TagResult> results = _tagWatcher.future().results();
    // Results cover the paired images only, so their position is not a row. If images 0 and 2 were
    // paired, the second result carries imageIndex 2.
    for (const TagResult &result : results) {
        if (result.success) {
            _imageModel->setStatus(result.imageIndex, GeoTagImageModel::Tagged, QString());
            _imageModel->setCoordinate(result.imageIndex, result.coordinate);
        } else {
            _imageModel->setStatus(result.imageIndex, GeoTagImageModel::Failed, result.errorMessage);
            _failedTotal++;
            qCWarning(GeoTagControllerLog) << "Failed to tag image:" << result.fileName << "-" << result.errorMessage;
        }
    }
    // The run fails only if no image was tagged: 4 failures out of 5 still end in success. The
    // first test keeps an empty result list from counting as failure.
    if (_failedTotal > 0 && _failedTotal == results.size()) {
        _finishWithError(tr("All images failed to tag"));
        return;
    }
    // Set before _finishWithSuccess, so the stage already reads Finished when that runs.
    _stage = Stage::Finished;
    _stageTimer.restart();
    qCDebug(GeoTagControllerLog) << "Transitioning to stage:" << "Finished";
    _finishWithSuccess();
}
