#pragma once

#include "VideoReceiver.h"

#include <QtCore/QLoggingCategory>

#include <gst/gst.h>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(GstVideoReceiverLog)

class GstVideoWorker;

// The video receiver on GStreamer. A started receiver owns one pipeline: a source bin made from the URI feeds a
// tee with a decoding, a recording and a forwarding branch, each a queue and a valve; the decoding branch ends
// in a decoder and the video sink, the others in sink bins attached while recording or forwarding. Every
// operation runs on the receiver's worker thread; pad probes and the bus handler run on streaming threads.
class GstVideoReceiver : public VideoReceiver
{
    Q_OBJECT

public:
    explicit GstVideoReceiver(QObject *parent = nullptr);
    ~GstVideoReceiver() override;

public slots:
    void start(uint32_t timeout) override;
    void stop() override;
    void startDecoding(void *sink) override;
    void stopDecoding() override;
    void startRecording(const QString &videoFile, VideoReceiver::FILE_FORMAT format) override;
    void stopRecording() override;
    void takeScreenshot(const QString &imageFile) override;
    void startForwarding(const QString &uri) override;
    void stopForwarding() override;

private slots:
    void _watchdog();
    void _handleEOS();

protected:
    /// The source bin for a URI (floating), or nullptr; reads the buffer mode.
    GstElement *_makeSource(const QString &uri);
    /// The URI as it may be logged: without a password or token values.
    QString _loggedUri() const;

private:
    bool _onWorker() const;
    void _post(std::function<void()> task);
    void _dump(const char *name);

    static void _onPadAdded(GstElement *element, GstPad *pad, gpointer data);
    void _onNewSourcePad(GstPad *pad);
    bool _addDecoder(GstElement *src);
    GstElement *_makeDecoder();
    void _onNewDecoderPad(GstPad *pad);
    bool _addVideoSink(GstPad *pad);
    void _noteVideoSinkFrame();
    void _shutdownDecodingBranch();
    bool _detachBranch(GstElement *valve);
    /// Waits, bounded, until the end of stream sent into a detached branch has reached its sink; false on the
    /// time-out or an error.
    bool _waitBranchEos(GstBus *bus, GstElement *branch);
    void _releaseAll();

    GstElement *_makeFileSink(const QString &videoFile, FILE_FORMAT format);
    GstElement *_makeForwardSink(const QString &uri);
    void _shutdownRecordingBranch();
    void _removeBranchSink(GstElement *&sink);
    void _shutdownForwardingBranch();

    static gboolean _onBusMessage(GstBus *bus, GstMessage *message, gpointer data);
    static GstPadProbeReturn _sourceFrameWatch(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn _sourceEosWatch(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn _sinkFrameWatch(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn _keyframeWatch(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn _recordedLengthWatch(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static void _linkForwardDecoderPad(GstElement *element, GstPad *pad, gpointer data);

    static void _linkToParser(GstElement *element, GstPad *pad, gpointer data);
    static void _exposeParserPad(GstElement *element, GstPad *pad, gpointer data);
    static gboolean _answerParserCaps(GstElement *bin, GstPad *pad, GstElement *element, GstQuery *query,
                                      gpointer data);
    static gboolean _inspectSourcePad(GstElement *element, GstPad *pad, gpointer data);

    GstElement *_decoder = nullptr;
    GstElement *_decoderValve = nullptr;
    GstElement *_fileSink = nullptr;
    GstElement *_pipeline = nullptr;
    GstElement *_recorderValve = nullptr;
    GstElement *_source = nullptr;
    GstElement *_tee = nullptr;
    GstElement *_videoSink = nullptr;
    GstElement *_forwardSink = nullptr;
    GstElement *_forwarderValve = nullptr;
    GstVideoWorker *_worker = nullptr;
    gulong _teeProbeId = 0;
    gulong _videoSinkProbeId = 0;
    GstClockTime _recordingFirstPts = GST_CLOCK_TIME_NONE; ///< the file's first frame; its streaming thread's
};
