/*
 * Drives a tagging run through its stages, from listing images to writing tagged copies.
 * startTagging checks the inputs, resets the run state and enters the first stage; _setStage then
 * does the work of a stage and calls itself for the next. Reading capture times and tagging are
 * handed to future watchers instead, so there control goes back to the event loop until a watcher
 * signals. Success, failure and cancelling all bring the stage back to Idle.
 */
#include "GeoTagController.h"

#include "GeoTagControllerConstants.h"
#include "ZvtFileHelper.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QtMath>

#include <cmath>

ZVT_LOGGING_CATEGORY(GeoTagControllerLog, "zvt.analyzeview.geotagcontroller")

GeoTagController::GeoTagController(QObject *parent)
    : QObject(parent)
    , _imageModel(new GeoTagImageModel(this))
{
    // Capture times fill the bar from 20 to 40: 50 of 200 images give 25. The run id and stage
    // checks drop signals that arrive late from a cancelled run.
    connect(&_exifWatcher, &QFutureWatcherBase::progressValueChanged, this, [this](int done) {
        if (_exifRunId == _lastRunId && _stage == Stage::ParsingExif) {
            _setProgress(_imageList.isEmpty() ? 20.0 : 20.0 + 20.0 * double(done) / double(_imageList.size()));
        }
    });
    connect(&_exifWatcher, &QFutureWatcherBase::finished, this, &GeoTagController::_parseExifFinished);
    connect(&_tagWatcher, &QFutureWatcherBase::progressValueChanged, this, [this](int done) {
        if (_tagRunId == _lastRunId && _stage == Stage::TaggingImages) {
            // Tagging fills the bar from 80 to 100: 30 of 40 steps give 95. A maximum of 0 stays
            // at 80 and avoids a division by zero.
            const int maximum = _tagWatcher.progressMaximum();
            _setProgress(maximum > 0 ? 80.0 + 20.0 * double(done) / double(maximum) : 80.0);
        }
    });
    connect(&_tagWatcher, &QFutureWatcherBase::finished, this, &GeoTagController::_tagImagesFinished);
    qCDebug(GeoTagControllerLog) << "created" << this;
}

GeoTagController::~GeoTagController()
{
    qCDebug(GeoTagControllerLog) << "destroyed" << this;
    // The flag and both futures are cancelled before the waits below, so that tasks not yet
    // started are dropped and the waits cover only those already running.
    if (_run) {
        _run->cancelled = true;
    }
    _exifWatcher.future().cancel();
    _tagWatcher.future().cancel();
    _exifWatcher.waitForFinished();
    _tagWatcher.waitForFinished();
    // The cache is cleared only after the waits, when the watched tasks have stopped using it.
    if (_run) {
        _run->cache.clear();
    }
}

QString GeoTagController::stageName(Stage stage)
{
    switch (stage) {
    case Stage::Idle: return QStringLiteral("Idle");
    case Stage::LoadingImages: return QStringLiteral("LoadingImages");
    case Stage::ParsingExif: return QStringLiteral("ParsingExif");
    case Stage::ParsingLogs: return QStringLiteral("ParsingLogs");
    case Stage::Calibrating: return QStringLiteral("Calibrating");
    case Stage::TaggingImages: return QStringLiteral("TaggingImages");
    case Stage::Finished: return QStringLiteral("Finished");
    }
    return QStringLiteral("Unknown");
}

void GeoTagController::_setErrorMessage(const QString &message)
{
    if (_errorMessage != message) {
        _errorMessage = message;
        emit errorMessageChanged(_errorMessage);
    }
}

void GeoTagController::_setProgress(double progress)
{
    if (_progress != progress) {
        _progress = progress;
        emit progressChanged(_progress);
    }
}

// A rejected path leaves the earlier log file in place and changes only the message. An accepted
// one clears the message, even when the path is the same as before.
void GeoTagController::setLogFile(const QString &path)
{
    const QString local = ZvtFileHelper::toLocalPath(path);
    if (local.isEmpty()) {
        _setErrorMessage(tr("Empty Filename."));
        return;
    }
    const QFileInfo info(local);
    if (!info.exists() || !info.isFile()) {
        _setErrorMessage(tr("Invalid Filename."));
        return;
    }
    if (_logFile != local) {
        _logFile = local;
        emit logFileChanged(_logFile);
    }
    _setErrorMessage(QString());
}

void GeoTagController::setImageDirectory(const QString &path)
{
    const QString local = ZvtFileHelper::toLocalPath(path);
    const QFileInfo info(local);
    if (local.isEmpty() || !info.exists() || !info.isDir()) {
        _setErrorMessage(tr("Invalid Directory."));
        return;
    }
    if (_imageDirectory != local) {
        _imageDirectory = local;
        emit imageDirectoryChanged(_imageDirectory);
    }
    // Without a save folder, a TAGGED folder inside the image directory counts as the output of an
    // earlier run. The message is only a notice, as the directory has already been accepted.
    if (_saveDirectory.isEmpty() && ZvtFileHelper::exists(ZvtFileHelper::joinPath(_imageDirectory, QStringLiteral("TAGGED")))) {
        _setErrorMessage(tr("Images have already been tagged. Existing images will be removed."));
    } else {
        _setErrorMessage(QString());
    }
}

void GeoTagController::setSaveDirectory(const QString &path)
{
    const QString local = ZvtFileHelper::toLocalPath(path);
    const QFileInfo info(local);
    if (local.isEmpty() || !info.exists() || !info.isDir()) {
        _setErrorMessage(tr("Invalid Directory."));
        return;
    }
    if (_saveDirectory != local) {
        _saveDirectory = local;
        emit saveDirectoryChanged(_saveDirectory);
    }
    const QStringList images = QDir(local).entryList(GeoTagControllerConstants::imageNameFilters,
                                                     QDir::Files | QDir::NoSymLinks | QDir::Readable | QDir::Writable);
    // Images already in the folder cause a notice, not a refusal: the folder has been stored
    // above.
    _setErrorMessage(images.isEmpty() ? QString() : tr("The save folder already contains images."));
}

void GeoTagController::setTimeOffsetSecs(double seconds)
{
    // qFuzzyCompare is relative to the smaller value, so starting from 0 any other offset counts
    // as a change.
    if (!qFuzzyCompare(seconds, _timeOffsetSecs)) {
        _timeOffsetSecs = seconds;
        emit timeOffsetSecsChanged(_timeOffsetSecs);
    }
}

void GeoTagController::setToleranceSecs(double seconds)
{
    double clamped = seconds > 60.0 ? 60.0 : seconds;
    // The negated test also catches NaN, which fails every comparison: NaN and -5 both become 0.1,
    // while 75 has already become 60.
    if (!(clamped > 0.1)) {
        clamped = 0.1;
    }
    if (!qFuzzyCompare(clamped, _toleranceSecs)) {
        _toleranceSecs = clamped;
        emit toleranceSecsChanged(_toleranceSecs);
    }
}

void GeoTagController::setPreviewMode(bool preview)
{
    if (_previewMode != preview) {
        _previewMode = preview;
        emit previewModeChanged(_previewMode);
    }
}

void GeoTagController::setRecursiveScan(bool recursive)
{
    if (_recursiveScan != recursive) {
        _recursiveScan = recursive;
        emit recursiveScanChanged(_recursiveScan);
    }
}

// Each failed check returns with the stage still Idle, so inProgress never changes and
// errorMessage alone tells why nothing started. The checks come before the lists are cleared and
// the new Run is made.
void GeoTagController::startTagging()
{
    if (_stage != Stage::Idle) {
        qCWarning(GeoTagControllerLog) << "Tagging already in progress";
        return;
    }
    _setErrorMessage(QString());
    _setProgress(0);
    // The counts of the last run are zeroed before the checks, so a refused start doesn't go on
    // showing them.
    _taggedCount = _skippedCount = _failedCount = 0;
    emit taggingCompleteChanged();

    if (_imageDirectory.isEmpty()) {
        _setErrorMessage(tr("Please select an image directory."));
        return;
    }
    if (_logFile.isEmpty()) {
        _setErrorMessage(tr("Please select a log file."));
        return;
    }
    if (!ZvtFileHelper::exists(_imageDirectory)) {
        _setErrorMessage(tr("Cannot find the image directory."));
        return;
    }
    if (!_saveDirectory.isEmpty() && !ZvtFileHelper::exists(_saveDirectory)) {
        _setErrorMessage(tr("Cannot find the save directory."));
        return;
    }
    // The tagged copies must never replace their sources.
    const QString imageCanonical = QFileInfo(_imageDirectory).canonicalFilePath();
    // Canonical paths resolve symbolic links and "..", so two spellings of one folder compare
    // equal. They are empty for a path that doesn't exist, and an empty one must not count as a
    // match.
    if (!_saveDirectory.isEmpty() && !imageCanonical.isEmpty()
        && QFileInfo(_saveDirectory).canonicalFilePath() == imageCanonical) {
        _setErrorMessage(tr("The output folder must not be the image folder."));
        return;
    }

    _imageList.clear();
    _imageTimes.clear();
    _triggerList.clear();
    _matchedImageIndices.clear();
    _matchedTriggerIndices.clear();
    _exifFailedIndices.clear();
    _skippedTotal = 0;
    _failedTotal = 0;
    if (_run) {
        _run->cache.clear();
    }
    _run = std::make_shared<Run>();
    // Ids start at 1, so the initial 0 of the watchers' run ids matches no run.
    _run->id = ++_lastRunId;
    _totalTimer.start();
    _setStage(Stage::LoadingImages);
}

void GeoTagController::cancelTagging()
{
    if (_stage == Stage::Idle) {
        return;
    }
    // Any stage but Idle means that startTagging has set _run, so it needs no null check here.
    _run->cancelled = true;
    if (_exifWatcher.isRunning()) {
        _exifWatcher.future().cancel();
    }
    if (_tagWatcher.isRunning()) {
        _tagWatcher.future().cancel();
    }
    // The stage goes to Idle at once, without waiting for tasks that are still running; their late
    // progress signals are told apart by run id.
    _finishWithError(tr("Tagging cancelled"));
}

// Enters a stage and does its work. The synchronous stages call back into this method, so one call
// for ParsingLogs can go on through Calibrating to TaggingImages. After a failure the method
// returns at once, and the run ends there.
void GeoTagController::_setStage(Stage stage)
{
    // Stops the chain between stages, for instance when a handler of progressChanged has called
    // cancelTagging. Idle and Finished are exempt because they start no new work.
    if (_cancelRequested() && stage != Stage::Idle && stage != Stage::Finished) {
        _finishWithError(tr("Tagging cancelled"));
        return;
    }
    _stage = stage;
    _stageTimer.restart();
    qCDebug(GeoTagControllerLog) << "Transitioning to stage:" << stageName(stage);

    QString error;
    switch (stage) {
    case Stage::LoadingImages:
        // Sent only after _stage is set, so that handlers read inProgress as true.
        emit inProgressChanged();
        if (!_loadImages(error)) {
            _finishWithError(error);
            return;
        }
        qCDebug(GeoTagControllerLog) << "Stage: loadImages took" << _stageTimer.elapsed() << "ms";
        _setProgress(20);
        _setStage(Stage::ParsingExif);
        break;
    case Stage::ParsingExif:
        _startParseExif();
        break;
    case Stage::ParsingLogs:
        if (!_parseLogs(error)) {
            _finishWithError(error);
            return;
        }
        qCDebug(GeoTagControllerLog) << "Stage: parseLogs took" << _stageTimer.elapsed() << "ms";
        _setProgress(60);
        _setStage(Stage::Calibrating);
        break;
    case Stage::Calibrating:
        if (!_calibrate(error)) {
            _finishWithError(error);
            return;
        }
        _evictUnmatchedImages();
        qCDebug(GeoTagControllerLog) << "Stage: calibrate took" << _stageTimer.elapsed() << "ms";
        _setProgress(80);
        _setStage(Stage::TaggingImages);
        break;
    case Stage::TaggingImages:
        _startTagImages();
        break;
    case Stage::Finished:
        _finishWithSuccess();
        break;
    case Stage::Idle:
        break;
    }
}

void GeoTagController::_finishWithSuccess()
{
    qCDebug(GeoTagControllerLog) << "Finishing successfully";
    qCDebug(GeoTagControllerLog) << "Total processing time:" << _totalTimer.elapsed() << "ms";
    if (_run) {
        _run->cache.clear();
    }
    _stage = Stage::Idle;
    // The pairs less the failures: 48 pairs with 3 failures give 45. The smaller list size limits
    // the count should the two lists differ.
    _taggedCount = int(qMin(_matchedImageIndices.size(), _matchedTriggerIndices.size())) - _failedTotal;
    _skippedCount = _skippedTotal;
    _failedCount = _failedTotal;
    _setProgress(100);
    emit taggingCompleteChanged();
    emit inProgressChanged();
    // A run with failed images still counts as finished: progress is 100 and the counts are out
    // before the message is set.
    if (_failedTotal > 0) {
        _setErrorMessage(tr("%1 image(s) failed to tag").arg(_failedTotal));
    }
}

// Ends the run but leaves progress where it stopped. The counts aren't touched either, so they
// keep the zeros set by startTagging.
void GeoTagController::_finishWithError(const QString &message)
{
    qCDebug(GeoTagControllerLog) << "Finishing with error:" << message;
    qCDebug(GeoTagControllerLog) << "Total processing time:" << _totalTimer.elapsed() << "ms";
    if (_run) {
        _run->cache.clear();
    }
    _stage = Stage::Idle;
    _setErrorMessage(message);
    emit inProgressChanged();
}
