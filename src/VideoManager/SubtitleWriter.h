#pragma once

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QTime>
#include <QtCore/QTimer>

class Fact;

// Writes the telemetry bar's values once a second into an ASS subtitle file beside a recording: three columns
// of labels and values along the bottom of the picture and the date in the top-left corner. The values are the
// active vehicle's, whichever vehicle that is while the recording runs.
class SubtitleWriter : public QObject
{
    Q_OBJECT

public:
    explicit SubtitleWriter(QObject *parent = nullptr);

    /// Starts writing "<directory>/<base>.ass" of videoFile for a picture of that size.
    void startCapturingTelemetry(const QString &videoFile, QSize size);
    void stopCapturingTelemetry();
    /// The subtitle file being written; empty when idle.
    QString fileName() const { return _file.isOpen() ? _file.fileName() : QString(); }

private slots:
    void _captureTelemetry();
    /// The telemetry bar's facts of the vehicle active now.
    void _collectFacts();

private:
    /// The settings group of the page the fly view's telemetry bar shows for the vehicle.
    static QString _shownBarGroup(int vehicleId);

    QFile _file;
    QList<QPointer<Fact>> _facts;
    QSize _size;
    QTime _lastEndTime;
    QTimer _timer;
};
