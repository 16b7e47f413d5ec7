// The recording and forwarding branches of the GStreamer receiver: sink bins attached behind their valves while
// a recording or a forwarding runs, drained with end-of-stream when they close.
#include "GstVideoReceiver.h"

#include "VideoForwardingHooks.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

// Runs only on the worker thread: a call from elsewhere posts itself again with its arguments
// captured by value, so they outlive the caller. Each path that runs on the worker emits
// onStartRecordingComplete once. STATUS_OK means that the branch is attached and its valve open,
// not that a frame was written; recordingStarted reports that moment later, from _keyframeWatch.
void GstVideoReceiver::startRecording(const QString &videoFile, VideoReceiver::FILE_FORMAT format)
{
    if (!_onWorker()) {
        _post([this, videoFile, format]() { startRecording(videoFile, format); });
        return;
    }

    qCDebug(GstVideoReceiverLog) << "Starting recording" << _loggedUri();
    if (!_pipeline) {
        qCDebug(GstVideoReceiverLog) << "Streaming is not active!" << _loggedUri();
        emit onStartRecordingComplete(STATUS_INVALID_STATE);
        return;
    }
    // _recording stays true until _shutdownRecordingBranch clears it, so a new start is also
    // refused while the previous file is still being closed.
    if (_recording) {
        qCDebug(GstVideoReceiverLog) << "Already recording!";
        emit onStartRecordingComplete(STATUS_INVALID_STATE);
        return;
    }

    qCDebug(GstVideoReceiverLog) << "New video file:" << videoFile << _loggedUri();
    // Built in full before the pipeline or any member is touched, so a failure here leaves the
    // running stream as it was.
    GstElement *fileSink = _makeFileSink(videoFile, format);
    if (!fileSink) {
        qCCritical(GstVideoReceiverLog) << "_makeFileSink() failed" << _loggedUri();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }

    _removingRecorder = false;
    // Turns the floating reference into one owned by this object; gst_bin_add then takes its own.
    // _removeBranchSink relies on this second reference to use the bin after the pipeline has let
    // go of it.
    _fileSink = GST_ELEMENT(gst_object_ref_sink(fileSink));
    gst_bin_add(GST_BIN(_pipeline), _fileSink);
    if (!gst_element_link(_recorderValve, _fileSink)) {
        qCCritical(GstVideoReceiverLog) << "Failed to link valve and file sink" << _loggedUri();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    // Behind the keyframe watch, the file's frames only: they time the recording.
    GstPad *fileSinkPad = gst_element_get_static_pad(_fileSink, "sink");
    if (!fileSinkPad) {
        qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad() failed" << _loggedUri();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    // Both values are reset before the probe goes in, because from then on the streaming thread
    // writes them. -1 means that no timed frame has reached the file yet, which differs from a
    // length of 0 ms.
    _recordedMs = -1;
    _recordingFirstPts = GST_CLOCK_TIME_NONE;
    gst_pad_add_probe(fileSinkPad, GST_PAD_PROBE_TYPE_BUFFER, _recordedLengthWatch, this, nullptr);
    gst_object_unref(fileSinkPad);
    // An element added to a running pipeline stays in its own state until told otherwise. The sink
    // has to catch up before the valve opens, or it would refuse the first buffers.
    gst_element_sync_state_with_parent(_fileSink);
    _dump("pipeline-with-filesink");

    GstPad *probePad = gst_element_get_static_pad(_recorderValve, "src");
    if (!probePad) {
        qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad() failed" << _loggedUri();
        emit onStartRecordingComplete(STATUS_FAIL);
        return;
    }
    // Sits on the valve's source pad and goes in while the valve still drops, so the first buffer
    // let through already meets it and no delta frame can slip into the file ahead of a keyframe.
    gst_pad_add_probe(probePad, GST_PAD_PROBE_TYPE_BUFFER, _keyframeWatch, this, nullptr);
    gst_object_unref(probePad);

    // The path first: the keyframe watch reads it once the valve lets buffers through.
    _videoFile = videoFile;
    // Opens the valve as the last step on the pipeline: the sink is linked and running and both
    // probes are in place. From here the streaming thread may run _keyframeWatch at once, even
    // before the signals below are emitted.
    g_object_set(_recorderValve, "drop", FALSE, nullptr);
    _recording = true;
    qCDebug(GstVideoReceiverLog) << "Recording started" << _loggedUri();
    emit onStartRecordingComplete(STATUS_OK);
    emit recordingChanged(true);
}

// Returns a floating bin holding muxer and filesink, with one ghost pad named "sink" to link the
// valve to, or nullptr with everything released. The caller must sink the reference.
GstElement *GstVideoReceiver::_makeFileSink(const QString &videoFile, FILE_FORMAT format)
{
    // Indexed directly by the format value, so the order must follow FILE_FORMAT: 0 gives
    // matroskamux, 1 qtmux, 2 mp4mux. A new format needs its entry here at the same position, as
    // the range check below only compares against the enum's limits.
    static constexpr const char *kMuxers[] = {"matroskamux", "qtmux", "mp4mux"};
    if (format < FILE_FORMAT_MIN || format > FILE_FORMAT_MAX) {
        qCCritical(GstVideoReceiverLog) << "Unsupported file format";
        return nullptr;
    }
    const char *muxerName = kMuxers[format];

    GstElement *muxer = gst_element_factory_make(muxerName, nullptr);
    if (!muxer) {
        qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('" << muxerName << "') failed";
        return nullptr;
    }
    GstElement *sink = gst_element_factory_make("filesink", nullptr);
    if (!sink) {
        qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('filesink') failed";
        // A fresh element carries a floating reference. Sinking it first and then dropping it
        // frees the element properly; the same pair is used wherever a part has no owner yet.
        gst_object_unref(gst_object_ref_sink(muxer));
        return nullptr;
    }
    const QByteArray location = QFile::encodeName(videoFile);
    g_object_set(sink, "location", location.constData(), nullptr);
    GstElement *bin = gst_bin_new("sinkbin");
    if (!bin) {
        qCCritical(GstVideoReceiverLog) << "gst_bin_new('sinkbin') failed";
        gst_object_unref(gst_object_ref_sink(muxer));
        gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    // The bin owns both elements from here on, so the failure path below releases the bin alone.
    gst_bin_add_many(GST_BIN(bin), muxer, sink, nullptr);

    bool ok = false;
    do {
        // The muxer has no video input until one is requested from this template. The template
        // belongs to the element class and is not released here, while the requested pad is.
        GstPadTemplate *padTemplate = gst_element_class_get_pad_template(GST_ELEMENT_GET_CLASS(muxer), "video_%u");
        if (!padTemplate) {
            qCCritical(GstVideoReceiverLog) << "gst_element_class_get_pad_template(mux) failed";
            break;
        }
        GstPad *pad = gst_element_request_pad(muxer, padTemplate, nullptr, nullptr);
        if (!pad) {
            qCCritical(GstVideoReceiverLog) << "gst_element_request_pad(mux) failed";
            break;
        }
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
        gst_object_unref(pad);
        if (!gst_element_link(muxer, sink)) {
            qCCritical(GstVideoReceiverLog) << "gst_element_link() failed";
            break;
        }
        ok = true;
    } while (false);

    if (!ok) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    return bin;
}

// Holds back the recording until a keyframe arrives, since a file opening with delta frames could
// not be decoded from its start. Dropping affects this branch alone; the tee goes on feeding the
// others. If the recording stops before a keyframe comes, recordingStarted is never emitted.
GstPadProbeReturn GstVideoReceiver::_keyframeWatch(GstPad *pad, GstPadProbeInfo *info, gpointer data)
{
    if (!info || !data) {
        qCCritical(GstVideoReceiverLog) << "Invalid arguments";
        return GST_PAD_PROBE_DROP;
    }
    GstBuffer *buffer = gst_pad_probe_info_get_buffer(info);
    if (!buffer || GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT)) {
        return GST_PAD_PROBE_DROP;
    }
    auto *self = static_cast<GstVideoReceiver *>(data);
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        // Shifts the branch's running time so that the file starts near zero instead of at the
        // stream's age: with a segment starting at 0, a keyframe at 12 s gets an offset of -12 s
        // and lands at 0. The offset works through the segment and leaves buffer timestamps alone,
        // which is why _recordedLengthWatch subtracts the first one itself.
        gst_pad_set_offset(pad, -static_cast<gint64>(GST_BUFFER_PTS(buffer)));
    }
    qCDebug(GstVideoReceiverLog) << "Got keyframe, stop dropping buffers";
    emit self->recordingStarted(self->_videoFile);
    // Removes the probe but lets this keyframe through, so it becomes the file's first frame and
    // later delta frames pass unchecked.
    return GST_PAD_PROBE_REMOVE;
}

// The recording's length: from the file's first frame to the end of the last that reached it.
GstPadProbeReturn GstVideoReceiver::_recordedLengthWatch(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstBuffer *buffer = info && data ? gst_pad_probe_info_get_buffer(info) : nullptr;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) {
        // Frames without a timestamp still go into the file; they just don't count towards the
        // length.
        return GST_PAD_PROBE_OK;
    }
    auto *self = static_cast<GstVideoReceiver *>(data);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(self->_recordingFirstPts)) {
        self->_recordingFirstPts = pts;
    }
    // The times are unsigned, so a frame stamped before the first one would wrap to a huge length;
    // it is skipped.
    if (pts >= self->_recordingFirstPts) {
        const GstClockTime duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
        // With a first frame at 10 s, a frame at 12 s lasting 40 ms gives 2040 ms. A frame of
        // unknown duration counts as 0 ms long.
        const auto ms = static_cast<qint64>((pts - self->_recordingFirstPts + duration) / GST_MSECOND);
        // Keeps the largest end seen, as frames can arrive in decoding order with timestamps that
        // step back.
        self->_recordedMs = qMax<qint64>(self->_recordedMs, ms);
    }
    return GST_PAD_PROBE_OK;
}

void GstVideoReceiver::stopRecording()
{
    if (!_onWorker()) {
        _post([this]() { stopRecording(); });
        return;
    }
    qCDebug(GstVideoReceiverLog) << "Stopping recording" << _loggedUri();
    if (!_pipeline || !_recording) {
        qCDebug(GstVideoReceiverLog) << "Not recording!" << _loggedUri();
        emit onStopRecordingComplete(STATUS_INVALID_STATE);
        return;
    }
    // The valve closes first, so no new frames enter the branch while it drains; the flag is up
    // before _detachBranch starts. _recording is not cleared here but in _shutdownRecordingBranch.
    // The result reports whether the branch was detached properly.
    g_object_set(_recorderValve, "drop", TRUE, nullptr);
    _removingRecorder = true;
    emit onStopRecordingComplete(_detachBranch(_recorderValve) ? STATUS_OK : STATUS_FAIL);
}

// Takes the member by reference and nulls it, so a second call does nothing. The bin drops its
// reference on removal; ours keeps the sink alive until it reaches the NULL state, which an
// element must be in before it is freed.
void GstVideoReceiver::_removeBranchSink(GstElement *&sink)
{
    if (sink) {
        gst_bin_remove(GST_BIN(_pipeline), sink);
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        sink = nullptr;
    }
}

void GstVideoReceiver::_shutdownRecordingBranch()
{
    _removeBranchSink(_fileSink);
    _removingRecorder = false;
    // The exchange makes recordingChanged(false) follow only a recording that was running, so this
    // can be called repeatedly or with nothing attached.
    if (_recording.exchange(false)) {
        qCDebug(GstVideoReceiverLog) << "Recording stopped";
        emit recordingChanged(false);
    }
    _dump("pipeline-recording-stopped");
}

void GstVideoReceiver::takeScreenshot(const QString &imageFile)
{
    if (!_onWorker()) {
        _post([this, imageFile]() { takeScreenshot(imageFile); });
        return;
    }
    qCDebug(GstVideoReceiverLog) << "taking screenshot" << _loggedUri();
    emit onTakeScreenshotComplete(STATUS_NOT_IMPLEMENTED);
}

// Follows the same steps as startRecording, but without a keyframe watch: this branch decodes and
// encodes the video anew, so the outgoing stream does not depend on where the incoming one is
// joined.
void GstVideoReceiver::startForwarding(const QString &uri)
{
    if (!_onWorker()) {
        _post([this, uri]() { startForwarding(uri); });
        return;
    }

    qCDebug(GstVideoReceiverLog) << "Starting forwarding" << _loggedUri();
    if (!_pipeline) {
        qCDebug(GstVideoReceiverLog) << "Streaming is not active!";
        emit onStartForwardingComplete(STATUS_INVALID_STATE);
        return;
    }
    if (_forwarding) {
        qCDebug(GstVideoReceiverLog) << "Already forwarding!";
        emit onStartForwardingComplete(STATUS_INVALID_STATE);
        return;
    }

    GstElement *forwardSink = _makeForwardSink(uri);
    if (!forwardSink) {
        qCCritical(GstVideoReceiverLog) << "_makeForwardSink() failed" << _loggedUri();
        emit onStartForwardingComplete(STATUS_FAIL);
        return;
    }
    _removingForwarder = false;
    _forwardSink = GST_ELEMENT(gst_object_ref_sink(forwardSink));
    gst_bin_add(GST_BIN(_pipeline), _forwardSink);
    if (!gst_element_link(_forwarderValve, _forwardSink)) {
        qCCritical(GstVideoReceiverLog) << "Failed to link valve and forward sink" << _loggedUri();
        emit onStartForwardingComplete(STATUS_FAIL);
        return;
    }
    gst_element_sync_state_with_parent(_forwardSink);
    _dump("pipeline-with-forwardsink");
    // Opened last, once the sink is linked and has taken on the pipeline's state.
    g_object_set(_forwarderValve, "drop", FALSE, nullptr);
    _forwarding = true;
    qCDebug(GstVideoReceiverLog) << "Forwarding started" << _loggedUri();
    emit onStartForwardingComplete(STATUS_OK);
    emit forwardingChanged(true);
}

// Returns a floating bin that decodes, converts and re-encodes to H.264, then sends it as FLV over
// RTMP, or nullptr with all parts released. Only the exact scheme rtmp is accepted; QUrl
// lowercases it, so RTMP passes and rtmps does not.
GstElement *GstVideoReceiver::_makeForwardSink(const QString &uri)
{
    if (QUrl(uri).scheme() != QLatin1String("rtmp")) {
        qCCritical(GstVideoReceiverLog) << "Unsupported forward format";
        return nullptr;
    }

    // Kept in a local because the table below stores only a pointer into it, which must stay valid
    // until the elements are made.
    const QByteArray decoderName = VideoForwardingHooks::instance()->currentDecoder().toLatin1();
    struct Part
    {
        const char *factory;
        const char *failure;
        GstElement *element = nullptr;
    };
    // The positions matter: the elements are picked out by index after the loop.
    Part parts[] = {
        {"flvmux", "gst_element_factory_make('flvmux') failed"},
        {"rtmpsink", "gst_element_factory_make('rtmpsink') failed"},
        {decoderName.constData(), "gst_element_factory_make('decodebin') failed"},
        {"videoconvert", "gst_element_factory_make('videoconvert') failed"},
        {"x264enc", "gst_element_factory_make('x264enc') failed"},
        {"queue", "gst_element_factory_make('queue') failed"},
        {"h264parse", "gst_element_factory_make('h264parse') failed"},
    };
    // Frees the parts made so far while no bin owns them. Entries not yet reached are null and
    // skipped.
    auto releaseLoose = [&parts]() {
        for (Part &part : parts) {
            if (part.element) {
                gst_object_unref(gst_object_ref_sink(part.element));
                part.element = nullptr;
            }
        }
    };
    for (Part &part : parts) {
        part.element = gst_element_factory_make(part.factory, nullptr);
        if (!part.element) {
            qCCritical(GstVideoReceiverLog) << part.failure;
            releaseLoose();
            return nullptr;
        }
    }
    GstElement *flvmux = parts[0].element;
    GstElement *rtmpsink = parts[1].element;
    GstElement *decoder = parts[2].element;
    GstElement *converter = parts[3].element;
    GstElement *encoder = parts[4].element;
    GstElement *queue = parts[5].element;
    GstElement *parser = parts[6].element;

    GstElement *bin = gst_bin_new("sinkbin");
    if (!bin) {
        qCCritical(GstVideoReceiverLog) << "gst_bin_new('sinkbin') failed";
        releaseLoose();
        return nullptr;
    }
    const QByteArray location = QFile::encodeName(uri);
    gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "ultrafast");
    g_object_set(flvmux, "streamable", TRUE, nullptr);
    // In nanoseconds, so the queue holds up to 3 s of stream when the network stalls; its other
    // limits, on buffers and bytes, still apply.
    g_object_set(queue, "max-size-time", static_cast<guint64>(3000000000ULL), nullptr);
    // Without sync the sink sends data as it arrives instead of waiting for each buffer's clock
    // time.
    g_object_set(rtmpsink, "sync", FALSE, "location", location.constData(), nullptr);

    gst_bin_add_many(GST_BIN(bin), decoder, converter, encoder, parser, flvmux, queue, rtmpsink, nullptr);
    // Clearing the pointers keeps a later releaseLoose from freeing elements that the bin now
    // owns.
    for (Part &part : parts) {
        part.element = nullptr; // the bin holds them now
    }

    bool ok = false;
    do {
        if (!gst_element_link_many(converter, encoder, parser, flvmux, queue, rtmpsink, nullptr)) {
            qCCritical(GstVideoReceiverLog) << "gst_element_link_many() failed";
            break;
        }
        gst_element_sync_state_with_parent(decoder);
        GstPad *decoderSink = gst_element_get_static_pad(decoder, "sink");
        if (!decoderSink) {
            qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad(decoder, 'sink') failed";
            break;
        }
        gst_element_add_pad(bin, gst_ghost_pad_new("sink", decoderSink));
        gst_object_unref(decoderSink);

        // Some decoders have their source pad from the start, others, such as decodebin, add it
        // once they know the stream. The first kind is linked now, the second through pad-added.
        GstIterator *pads = gst_element_iterate_src_pads(decoder);
        GValue value = G_VALUE_INIT;
        const bool hasSourcePad = gst_iterator_next(pads, &value) == GST_ITERATOR_OK;
        g_value_unset(&value);
        gst_iterator_free(pads);
        if (hasSourcePad) {
            if (!gst_element_link(decoder, converter)) {
                qCCritical(GstVideoReceiverLog) << "gst_element_link(decoder, conveter) failed";
                break;
            }
        } else {
            g_signal_connect(decoder, "pad-added", G_CALLBACK(_linkForwardDecoderPad), converter);
        }
        ok = true;
    } while (false);

    if (!ok) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    return bin;
}

// Called when the decoder exposes a pad; data is the converter, which sits in the same bin.
// Failures are only logged, as there is no caller to tell: startForwarding may have reported
// success long before. The converter has one sink pad, so a further decoder pad fails to link and
// the first link stays.
void GstVideoReceiver::_linkForwardDecoderPad(GstElement *, GstPad *pad, gpointer data)
{
    gchar *name = gst_pad_get_name(pad);
    if (!name) {
        qCCritical(GstVideoReceiverLog) << "gst_pad_get_name() failed";
        return;
    }
    GstPad *converterSink = gst_element_get_static_pad(GST_ELEMENT(data), "sink");
    if (!converterSink) {
        qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad() failed";
    } else {
        if (GST_PAD_LINK_FAILED(gst_pad_link(pad, converterSink))) {
            qCCritical(GstVideoReceiverLog) << "gst_pad_link() failed";
        }
        gst_object_unref(converterSink);
    }
    g_free(name);
}

void GstVideoReceiver::stopForwarding()
{
    if (!_onWorker()) {
        _post([this]() { stopForwarding(); });
        return;
    }
    qCDebug(GstVideoReceiverLog) << "Stopping forwarding" << _loggedUri();
    if (!_pipeline || !_forwarding) {
        qCDebug(GstVideoReceiverLog) << "Not forwarding!";
        emit onStopForwardingComplete(STATUS_INVALID_STATE);
        return;
    }
    // Same order as in stopRecording: close the valve, raise the flag, then detach. _forwarding
    // stays true until _shutdownForwardingBranch clears it, which also blocks a new start until
    // then.
    g_object_set(_forwarderValve, "drop", TRUE, nullptr);
    _removingForwarder = true;
    emit onStopForwardingComplete(_detachBranch(_forwarderValve) ? STATUS_OK : STATUS_FAIL);
}

void GstVideoReceiver::_shutdownForwardingBranch()
{
    _removeBranchSink(_forwardSink);
    _removingForwarder = false;
    // forwardingChanged(false) is emitted only if forwarding was on, so repeated calls stay
    // silent.
    if (_forwarding.exchange(false)) {
        emit forwardingChanged(false);
    }
    _dump("pipeline-forwarding-stopped");
}
