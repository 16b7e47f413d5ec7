/*
 * Offers a tagging run to QML as properties for its settings, progress and outcome, with two
 * invokable methods to start and cancel it. Settings last from run to run, while the lists and
 * totals are emptied at each start. Worker steps are static: they take a shared Run and their
 * input as arguments and hand back a result, which keeps them off the controller's own members.
 * Run ids tie the signals of the two watchers to the run that caused them.
 */
#pragma once

#include "GeoTagData.h"
#include "GeoTagImageCache.h"
#include "GeoTagImageModel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <memory>

// Geotags survey images: lists the images of a folder, reads their EXIF capture times, reads the camera triggers
// of a flight log, pairs images with triggers and writes each trigger's position into a copy of its image.
// Reading times and tagging run on the global thread pool; everything else on the controller's thread.
class GeoTagController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString logFile READ logFile WRITE setLogFile NOTIFY logFileChanged)
    Q_PROPERTY(QString imageDirectory READ imageDirectory WRITE setImageDirectory NOTIFY imageDirectoryChanged)
    Q_PROPERTY(QString saveDirectory READ saveDirectory WRITE setSaveDirectory NOTIFY saveDirectoryChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY inProgressChanged)
    Q_PROPERTY(int taggedCount READ taggedCount NOTIFY taggingCompleteChanged)
    Q_PROPERTY(int skippedCount READ skippedCount NOTIFY taggingCompleteChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY taggingCompleteChanged)
    Q_PROPERTY(double timeOffsetSecs READ timeOffsetSecs WRITE setTimeOffsetSecs NOTIFY timeOffsetSecsChanged)
    Q_PROPERTY(double toleranceSecs READ toleranceSecs WRITE setToleranceSecs NOTIFY toleranceSecsChanged)
    Q_PROPERTY(bool previewMode READ previewMode WRITE setPreviewMode NOTIFY previewModeChanged)
    Q_PROPERTY(bool recursiveScan READ recursiveScan WRITE setRecursiveScan NOTIFY recursiveScanChanged)
    Q_PROPERTY(GeoTagImageModel *imageModel READ imageModel CONSTANT)

public:
    // Listed in the order a run passes through them. Idle is the resting stage: inProgress is true
    // for every other one.
    enum class Stage { Idle = 0, LoadingImages, ParsingExif, ParsingLogs, Calibrating, TaggingImages, Finished };

    // Outcome of reading one image's capture time. Success starts as false, so a result that was
    // never filled in isn't taken for a capture time of 0.
    struct ExifResult
    {
        qint64 captureTime = 0;
        QString errorMessage;
        bool success = false;
    };
    // All that a worker needs to tag one image, held by value so that later changes to the
    // controller's settings don't reach a task already built.
    struct TagTask
    {
        int imageIndex = -1;
        QFileInfo fileInfo;
        GeoTagData geoTag;
        QString outputDirectory;
        bool previewMode = false;
        /// Set when the task must fail without touching a file (an output path that clashes).
        QString refusal;
    };
    // Outcome of one TagTask. The index leads back to the image, as results carry no other link to
    // their task.
    struct TagResult
    {
        int imageIndex = -1;
        QString fileName;
        QString errorMessage;
        QGeoCoordinate coordinate;
        bool success = false;
    };
    // Pairs are kept as two parallel lists: image indices {0, 2} with trigger indices {1, 3} pair
    // image 0 with trigger 1 and image 2 with trigger 3.
    struct MatchResult
    {
        QList<int> imageIndices;
        QList<int> triggerIndices;
        QList<int> unmatchedImageIndices;
        int invalidTriggerCount = 0;
    };

    explicit GeoTagController(QObject *parent = nullptr);
    ~GeoTagController() override;

    QString logFile() const { return _logFile; }
    QString imageDirectory() const { return _imageDirectory; }
    QString saveDirectory() const { return _saveDirectory; }
    QString errorMessage() const { return _errorMessage; }
    double progress() const { return _progress; }
    bool inProgress() const { return _stage != Stage::Idle; }
    int taggedCount() const { return _taggedCount; }
    int skippedCount() const { return _skippedCount; }
    int failedCount() const { return _failedCount; }
    double timeOffsetSecs() const { return _timeOffsetSecs; }
    double toleranceSecs() const { return _toleranceSecs; }
    bool previewMode() const { return _previewMode; }
    bool recursiveScan() const { return _recursiveScan; }
    GeoTagImageModel *imageModel() const { return _imageModel; }

    // The three path setters report through errorMessage rather than a return value; a path they
    // reject leaves the earlier one in place.
    void setLogFile(const QString &path);
    void setImageDirectory(const QString &path);
    void setSaveDirectory(const QString &path);
    void setTimeOffsetSecs(double seconds);
    void setToleranceSecs(double seconds);
    void setPreviewMode(bool preview);
    void setRecursiveScan(bool recursive);

    // Returns while capture times may still be being read. The outcome arrives later through
    // inProgress, errorMessage and the counts.
    Q_INVOKABLE void startTagging();
    // Does nothing when no run is in progress.
    Q_INVOKABLE void cancelTagging();

    /// Pairs triggers (log order) with images by their times relative to each series' last usable entry.
    static MatchResult _matchImagesToTriggers(const QList<qint64> &imageTimes, const QList<GeoTagData> &triggers,
                                              qint64 timeOffsetSecs, qint64 toleranceSecs);
    static QString stageName(Stage stage);

signals:
    void logFileChanged(const QString &logFile);
    void imageDirectoryChanged(const QString &imageDirectory);
    void saveDirectoryChanged(const QString &saveDirectory);
    void progressChanged(double progress);
    void inProgressChanged();
    void errorMessageChanged(const QString &errorMessage);
    // Shared by the three counts. startTagging sends it with zeros and _finishWithSuccess with the
    // final values, so it doesn't by itself mean that a run has ended.
    void taggingCompleteChanged();
    void timeOffsetSecsChanged(double timeOffsetSecs);
    void toleranceSecsChanged(double toleranceSecs);
    void previewModeChanged(bool previewMode);
    void recursiveScanChanged(bool recursiveScan);

private:
    // What the worker steps of one run share: its cancel flag and its image bytes. A cancelled run's late
    // steps keep their own and never see the next run's.
    struct Run
    {
        quint64 id = 0;
        // Atomic because the controller's thread sets it while pool threads may be reading it.
        std::atomic_bool cancelled {false};
        GeoTagImageCache cache;
    };
    using RunPtr = std::shared_ptr<Run>;

    void _setErrorMessage(const QString &message);
    void _setProgress(double progress);
    void _setStage(Stage stage);
    void _finishWithSuccess();
    void _finishWithError(const QString &message);
    // False before the first run, when there is no Run yet.
    bool _cancelRequested() const { return _run && _run->cancelled.load(); }
    void _enterParsingLogs();

    // Images, capture times and log triggers.
    bool _loadImages(QString &errorMessage);
    void _startParseExif();
    // The shared pointer keeps the Run alive for as long as a task uses it, even after the
    // controller has moved on to another.
    static ExifResult _readImageTime(const RunPtr &run, const QFileInfo &fileInfo);
    void _parseExifFinished();
    bool _parseLogs(QString &errorMessage);

    // Matching.
    bool _calibrate(QString &errorMessage);
    void _evictUnmatchedImages();

    // Tagging and output.
    QString _outputDirectory() const;
    void _startTagImages();
    bool _prepareOutputDirectory(const QString &outputDirectory, QString &errorMessage);
    QList<TagTask> _buildTagTasks(const QString &outputDirectory, bool previewMode, QString &errorMessage);
    static TagResult _tagImage(const RunPtr &run, const TagTask &task);
    void _tagImagesFinished();

    QString _logFile;
    QString _imageDirectory;
    QString _saveDirectory;
    QString _errorMessage;
    double _progress = 0;
    // The published counts, set when a run starts or succeeds. _skippedTotal and _failedTotal are
    // the tallies of the current run and reach these only on success.
    int _taggedCount = 0;
    int _skippedCount = 0;
    int _failedCount = 0;
    double _timeOffsetSecs = 0.0;
    double _toleranceSecs = 2.0;
    bool _previewMode = false;
    bool _recursiveScan = false;
    GeoTagImageModel *_imageModel = nullptr;

    // State of the current run, emptied by startTagging once its checks have passed. The index
    // lists hold positions in these lists, so reordering one during a run would break the pairs.
    QList<QFileInfo> _imageList;
    QList<qint64> _imageTimes;
    QList<GeoTagData> _triggerList;
    QList<int> _matchedImageIndices;
    QList<int> _matchedTriggerIndices;
    QSet<int> _exifFailedIndices;
    int _skippedTotal = 0;
    int _failedTotal = 0;

    RunPtr _run;
    quint64 _lastRunId = 0;
    // The run that each watcher's future belongs to. Progress is shown only while this equals
    // _lastRunId.
    quint64 _exifRunId = 0;
    quint64 _tagRunId = 0;
    // Spans the whole run, while _stageTimer restarts with each stage.
    QElapsedTimer _totalTimer;
    QElapsedTimer _stageTimer;
    QFutureWatcher<ExifResult> _exifWatcher;
    QFutureWatcher<TagResult> _tagWatcher;
    // Any value but Idle blocks a second startTagging and implies that _run is set.
    Stage _stage = Stage::Idle;
};
