#pragma once

#include "VideoManagerHooks.h"
#include "VideoReceiver.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtTest/QTest>

// A receiver whose operations complete at once with the statuses a test gives, and hooks that make them:
// the video manager's rules without a network.
namespace ScriptedVideo {

class ScriptedReceiver : public VideoReceiver
{
    Q_OBJECT

public:
    using VideoReceiver::VideoReceiver;

    QList<uint32_t> starts;
    int stops = 0;
    QStringList recordings;
    QList<int> formats;
    QStringList screenshots;
    QStringList forwards;
    /// Answers of the next starts, in order; STATUS_OK once they are used up.
    QList<STATUS> startAnswers;
    STATUS stopAnswer = STATUS_OK;
    STATUS screenshotAnswer = STATUS_NOT_IMPLEMENTED;
    STATUS forwardAnswer = STATUS_OK;

    void start(uint32_t timeout) override
    {
        starts.append(timeout);
        emit onStartComplete(startAnswers.isEmpty() ? STATUS_OK : startAnswers.takeFirst());
    }
    void stop() override
    {
        ++stops;
        emit onStopComplete(stopAnswer);
    }
    void startDecoding(void *) override { emit onStartDecodingComplete(STATUS_OK); }
    void stopDecoding() override { emit onStopDecodingComplete(STATUS_OK); }
    void startRecording(const QString &videoFile, VideoReceiver::FILE_FORMAT format) override
    {
        recordings.append(videoFile);
        formats.append(format);
        emit onStartRecordingComplete(STATUS_OK);
    }
    void stopRecording() override { emit onStopRecordingComplete(STATUS_OK); }
    void takeScreenshot(const QString &imageFile) override
    {
        screenshots.append(imageFile);
        emit onTakeScreenshotComplete(screenshotAnswer);
    }
    void startForwarding(const QString &uri) override
    {
        forwards.append(uri);
        emit onStartForwardingComplete(forwardAnswer);
    }
    void stopForwarding() override { emit onStopForwardingComplete(STATUS_OK); }
};

class ScriptedHooks : public VideoManagerHooks
{
public:
    ScriptedHooks() { setInstance(this); }
    ~ScriptedHooks() override { unregister(this); }

    VideoReceiver *createVideoReceiver(QObject *parent) override
    {
        auto *receiver = new ScriptedReceiver(parent);
        receivers.append(receiver);
        return receiver;
    }
    void *createVideoSink(QQuickItem *, VideoReceiver *) override { return &_sink; }
    void releaseVideoSink(void *sink) override { released.append(sink); }

    QList<QPointer<ScriptedReceiver>> receivers;
    QList<void *> released;

private:
    int _sink = 0;
};

/// Runs the event loop until a timer of delayMs started now has fired: every timer due before it has too.
inline void passTimers(int delayMs)
{
    bool passed = false;
    QTimer::singleShot(delayMs + 1, [&passed]() { passed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(passed, delayMs + 5000);
}

} // namespace ScriptedVideo
