/*
 * Runs one video stream as a GStreamer pipeline: a source feeds a tee, and the tee feeds decoding,
 * recording and forwarding branches, each a queue and a valve that starts closed. start, stop,
 * startDecoding and stopDecoding post themselves to the worker when called elsewhere, so they run
 * one after another there. Probes, pad-added handlers and bus messages arrive on GStreamer's
 * threads. A branch is removed by closing its valve, sending EOS down it and taking its elements
 * out once that EOS is reported on the bus. A watchdog stops a stream that falls silent.
 */
#include "GstVideoReceiver.h"

#include "GstVideoWorker.h"
#include "VideoForwardingHooks.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QThread>

#include <cstring>

ZVT_LOGGING_CATEGORY(GstVideoReceiverLog, "zvt.videomanager.videoreceiver.gstreamer.gstvideoreceiver")

namespace {

// How long stop waits for an open recording to finish its file before the pipeline goes down.
constexpr GstClockTime kStopEosWait = 3 * GST_SECOND;

// Whole seconds, so the watchdog's silences are whole seconds too.
qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Takes the pointer by reference and clears it, so a second release does nothing and tests such as
// "if (_pipeline)" stay true to the state.
void releaseElement(GstElement *&element)
{
    if (element) {
        gst_object_unref(element);
        element = nullptr;
    }
}

} // namespace

GstVideoReceiver::GstVideoReceiver(QObject *parent)
    : VideoReceiver(parent)
    , _worker(new GstVideoWorker(this))
{
    // The worker starts before the timer because every tick posts a task to it.
    _worker->start(QThread::InheritPriority);
    connect(&_watchdogTimer, &QTimer::timeout, this, &GstVideoReceiver::_watchdog);
    _watchdogTimer.start(1000);
}

// The timer stops first so that no new watchdog task is queued. stop() normally only posts itself
// from here, so the pipeline goes down on the worker, which is then given 2000 ms to end.
GstVideoReceiver::~GstVideoReceiver()
{
    _watchdogTimer.stop();
    stop();
    if (!_worker->shutdown(2000)) {
        // Its tasks use this receiver: it must end before the receiver's state goes.
        qCWarning(GstVideoReceiverLog) << "Worker still busy, waiting for it" << _loggedUri();
        _worker->wait();
    }
}

// The address as it goes into the log; log this instead of _uri.
QString GstVideoReceiver::_loggedUri() const
{
    return ZvtServiceUrls::redactedText(_uri);
}

bool GstVideoReceiver::_onWorker() const
{
    return _worker->onWorker();
}

// The task runs later on the worker and usually captures this, so it must not outlive the
// receiver; the destructor waits for the worker for that reason.
void GstVideoReceiver::_post(std::function<void()> task)
{
    _worker->enqueue(std::move(task));
}

// Writes a graph of the pipeline, and only when GST_DEBUG_DUMP_DOT_DIR is set in the environment.
// Without a pipeline it does nothing.
void GstVideoReceiver::_dump(const char *name)
{
    if (_pipeline) {
        GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(_pipeline), GST_DEBUG_GRAPH_SHOW_ALL, name);
    }
}

// Builds the pipeline, sets it playing and reports through onStartComplete. The timeout is in
// seconds and is kept for the watchdog. No decoder is made unless a sink was already given to
// startDecoding; the branches wait behind closed valves.
void GstVideoReceiver::start(uint32_t timeout)
{
    if (!_onWorker()) {
        _post([this, timeout]() { start(timeout); });
        return;
    }

    if (_pipeline) {
        qCDebug(GstVideoReceiverLog) << "Already running!" << _loggedUri();
        emit onStartComplete(STATUS_INVALID_STATE);
        return;
    }
    if (_uri.isEmpty()) {
        qCDebug(GstVideoReceiverLog) << "Failed because URI is not specified";
        emit onStartComplete(STATUS_INVALID_URL);
        return;
    }

    _timeout = timeout;
    // -1 marks low latency and makes _addVideoSink turn clock synchronisation off; 0 is normal
    // playback.
    _buffer = lowLatency() ? -1 : 0;
    qCDebug(GstVideoReceiverLog) << "Starting" << _loggedUri() << ", lowLatency" << lowLatency() << ", timeout"
                                 << _timeout;
    // Left true by a stream that ended by itself. Kept, it would make _handleEOS take the first
    // branch EOS for the end of the stream and stop everything.
    _endOfStream = false;

    bool running = false;
    bool pipelineUp = false;
    GstElement *decoderQueue = nullptr;
    GstElement *recorderQueue = nullptr;
    GstElement *forwarderQueue = nullptr;

    // Runs once; each break leads to the shared clean-up below with running still false.
    do {
        _tee = gst_element_factory_make("tee", nullptr);
        if (!_tee) {
            qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('tee') failed";
            break;
        }
        gst_object_ref_sink(_tee);
        GstPad *teeSink = gst_element_get_static_pad(_tee, "sink");
        if (!teeSink) {
            qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad() failed";
            break;
        }
        // Zero means that no frame has been seen; the watchdog then starts counting at its next
        // tick.
        _lastSourceFrameTime = 0;
        // The probe sits ahead of the branches, so source frames are noticed even while all valves
        // are closed.
        _teeProbeId = gst_pad_add_probe(teeSink, GST_PAD_PROBE_TYPE_BUFFER, _sourceFrameWatch, this, nullptr);
        gst_object_unref(teeSink);

        // The queue gives the branch a thread of its own. The valve starts closed because nothing
        // is linked behind it yet, and a frame let through would come back as a not-linked error.
        auto makeBranch = [](GstElement *&queue, GstElement *&valve, const char *queueName) {
            queue = gst_element_factory_make("queue", queueName);
            if (!queue) {
                qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('queue') failed";
                return false;
            }
            gst_object_ref_sink(queue);
            valve = gst_element_factory_make("valve", nullptr);
            if (!valve) {
                qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('valve') failed";
                return false;
            }
            gst_object_ref_sink(valve);
            g_object_set(valve, "drop", TRUE, nullptr);
            return true;
        };
        if (!makeBranch(decoderQueue, _decoderValve, nullptr) || !makeBranch(recorderQueue, _recorderValve, nullptr)
            || !makeBranch(forwarderQueue, _forwarderValve, "forwarder_queue")) {
            break;
        }

        _pipeline = gst_pipeline_new("receiver");
        if (!_pipeline) {
            qCCritical(GstVideoReceiverLog) << "gst_pipeline_new() failed";
            break;
        }
        gst_object_ref_sink(_pipeline);
        // A bin normally reports EOS only when all its sinks have ended. With this set it also
        // forwards each child's own EOS, wrapped in a GstBinForwarded message, which is how the
        // end of a single branch is noticed.
        g_object_set(_pipeline, "message-forward", TRUE, nullptr);

        _source = _makeSource(_uri);
        if (!_source) {
            qCCritical(GstVideoReceiverLog) << "_makeSource() failed";
            break;
        }
        gst_object_ref_sink(_source);

        // The pipeline holds its own references; the members keep theirs.
        gst_bin_add_many(GST_BIN(_pipeline), GST_ELEMENT(gst_object_ref(_source)), GST_ELEMENT(gst_object_ref(_tee)),
                         decoderQueue, GST_ELEMENT(gst_object_ref(_decoderValve)), recorderQueue,
                         GST_ELEMENT(gst_object_ref(_recorderValve)), forwarderQueue,
                         GST_ELEMENT(gst_object_ref(_forwarderValve)), nullptr);
        pipelineUp = true;

        GstPad *sourcePad = nullptr;
        // A source that already has its pad is linked at once; one that gets its pad later, as
        // RTSP sources do, is linked from pad-added.
        GstIterator *pads = gst_element_iterate_src_pads(_source);
        GValue value = G_VALUE_INIT;
        if (gst_iterator_next(pads, &value) == GST_ITERATOR_OK) {
            sourcePad = GST_PAD(g_value_dup_object(&value));
            g_value_reset(&value);
        }
        g_value_unset(&value);
        gst_iterator_free(pads);
        if (sourcePad) {
            _onNewSourcePad(sourcePad);
            gst_object_unref(sourcePad);
        } else {
            g_signal_connect(_source, "pad-added", G_CALLBACK(_onPadAdded), this);
        }

        // Linking comes after adding, since elements must share a parent to be linked. The tee
        // hands out a new request pad for each branch.
        if (!gst_element_link_many(_tee, decoderQueue, _decoderValve, nullptr)) {
            qCCritical(GstVideoReceiverLog) << "Unable to link decoder queue";
            break;
        }
        if (!gst_element_link_many(_tee, recorderQueue, _recorderValve, nullptr)) {
            qCCritical(GstVideoReceiverLog) << "Unable to link recorder queue";
            break;
        }
        if (!gst_element_link_many(_tee, forwarderQueue, _forwarderValve, nullptr)) {
            qCCritical(GstVideoReceiverLog) << "Unable to link forwarder queue";
            break;
        }

        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
        if (bus) {
            // The handler is called directly in the thread that posts the message, so no GLib main
            // loop has to run.
            gst_bus_enable_sync_message_emission(bus);
            g_signal_connect(bus, "sync-message", G_CALLBACK(_onBusMessage), this);
            gst_object_unref(bus);
        }

        _dump("pipeline-initial");
        // An asynchronous state change also counts as running. STATUS_OK therefore means that the
        // pipeline was started, not that frames arrive; streamingChanged reports the linked
        // source.
        running = gst_element_set_state(_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    } while (false);

    if (!pipelineUp) {
        // The queues were never handed to the pipeline.
        releaseElement(decoderQueue);
        releaseElement(recorderQueue);
        releaseElement(forwarderQueue);
    }

    if (!running) {
        qCCritical(GstVideoReceiverLog) << "Failed";
        // Elements must be in the NULL state before their last reference goes.
        if (_pipeline) {
            gst_element_set_state(_pipeline, GST_STATE_NULL);
        }
        if (_teeProbeId && _tee) {
            if (GstPad *teeSink = gst_element_get_static_pad(_tee, "sink")) {
                gst_pad_remove_probe(teeSink, _teeProbeId);
                gst_object_unref(teeSink);
            }
        }
        _teeProbeId = 0;
        _releaseAll();
        // Delays the failure report, so a caller that starts again at once tries about once a
        // second at most. The worker sleeps meanwhile and its other tasks wait.
        QThread::sleep(1);
        emit onStartComplete(STATUS_FAIL);
        return;
    }

    _dump("pipeline-started");
    qCDebug(GstVideoReceiverLog) << "Started" << _loggedUri();
    emit onStartComplete(STATUS_OK);
}

// Works on a half-built pipeline as well, since null members are skipped. The pipeline must be in
// the NULL state, and the branches must be gone already because their shutdown still uses
// _pipeline.
void GstVideoReceiver::_releaseAll()
{
    releaseElement(_pipeline);
    releaseElement(_recorderValve);
    releaseElement(_decoderValve);
    releaseElement(_forwarderValve);
    releaseElement(_tee);
    releaseElement(_source);
}

// Takes everything down in order: probe, bus handler, open recording, pipeline state, branches,
// members. Without a pipeline it still emits onStopComplete with STATUS_OK, so stopping twice is
// harmless.
void GstVideoReceiver::stop()
{
    if (!_onWorker()) {
        _post([this]() { stop(); });
        return;
    }

    // The video manager empties the URI before it stops: a running pipeline goes down all the same.
    if (_uri.isEmpty()) {
        qCWarning(GstVideoReceiverLog) << "Stop called on empty URI";
    }
    qCDebug(GstVideoReceiverLog) << "Stopping" << _loggedUri();

    if (_teeProbeId) {
        if (GstPad *teeSink = _tee ? gst_element_get_static_pad(_tee, "sink") : nullptr) {
            gst_pad_remove_probe(teeSink, _teeProbeId);
            gst_object_unref(teeSink);
        }
        _teeProbeId = 0;
    }

    if (_pipeline) {
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(_pipeline));
        if (!bus) {
            qCCritical(GstVideoReceiverLog) << "gst_pipeline_get_bus() failed";
        } else {
            // From here this function reads the bus itself. Were the handler still connected, the
            // EOS awaited below would also queue a _handleEOS task.
            gst_bus_disable_sync_message_emission(bus);
            g_signal_handlers_disconnect_by_data(bus, this);

            gboolean recordingValveClosed = TRUE;
            // An open recorder valve means that a recording is being written.
            g_object_get(_recorderValve, "drop", &recordingValveClosed, nullptr);
            if (!recordingValveClosed) {
                // Let the muxer finish the file, but not for ever.
                gst_element_send_event(_pipeline, gst_event_new_eos());
                GstMessage *message = gst_bus_timed_pop_filtered(
                    bus, kStopEosWait, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
                if (!message) {
                    qCCritical(GstVideoReceiverLog) << "gst_bus_timed_pop_filtered() failed";
                } else {
                    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                        qCDebug(GstVideoReceiverLog) << "End of stream received!";
                    } else {
                        qCCritical(GstVideoReceiverLog) << "Error stopping pipeline!";
                    }
                    gst_message_unref(message);
                }
            } else if (_removingRecorder && _fileSink) {
                // A recording stopped just before: its muxer is still finishing the file.
                if (!_waitBranchEos(bus, _fileSink)) {
                    qCWarning(GstVideoReceiverLog) << "The recording did not finish before the stream stopped"
                                                   << _loggedUri();
                }
            }
            gst_object_unref(bus);
        }

        // Ends the streaming threads, so no frame is under way while the branches are taken apart.
        gst_element_set_state(_pipeline, GST_STATE_NULL);

        // The branch shutdowns take their elements out of _pipeline and so come before
        // _releaseAll. Each is tied to its sink, which is set only while that branch exists.
        if (_fileSink) {
            _shutdownRecordingBranch();
        }
        if (_videoSink) {
            _shutdownDecodingBranch();
        }
        if (_forwardSink) {
            _shutdownForwardingBranch();
        }
        // A decoder added without its sink having been linked.
        if (_decoder) {
            releaseElement(_decoder);
        }

        _dump("pipeline-stopped");
        _releaseAll();
        _lastSourceFrameTime = 0;

        // streamingChanged(false) is sent only if streamingChanged(true) was, so listeners see
        // matching pairs.
        if (_streaming) {
            _streaming = false;
            qCDebug(GstVideoReceiverLog) << "Streaming stopped" << _loggedUri();
            emit streamingChanged(false);
        } else {
            qCDebug(GstVideoReceiverLog) << "Streaming did not start" << _loggedUri();
        }
    }

    qCDebug(GstVideoReceiverLog) << "Stopped" << _loggedUri();
    emit onStopComplete(STATUS_OK);
}

// One handler serves both the source and the decoder; the element that grew the pad tells which.
// It runs in a GStreamer thread when the pad appears while playing.
void GstVideoReceiver::_onPadAdded(GstElement *element, GstPad *pad, gpointer data)
{
    auto *self = static_cast<GstVideoReceiver *>(data);
    if (element == self->_source) {
        self->_onNewSourcePad(pad);
    } else if (element == self->_decoder) {
        self->_onNewDecoderPad(pad);
    } else {
        qCDebug(GstVideoReceiverLog) << "Unexpected call!";
    }
}

// Called by start on the worker or by pad-added on a streaming thread. It joins the source to the
// tee and, if a sink is already waiting, builds the decoder as well.
void GstVideoReceiver::_onNewSourcePad(GstPad *pad)
{
    if (!gst_element_link(_source, _tee)) {
        qCCritical(GstVideoReceiverLog) << "Unable to link source";
        return;
    }
    // The exchange lets only the first caller emit the signal.
    if (!_streaming.exchange(true)) {
        qCDebug(GstVideoReceiverLog) << "Streaming started" << _loggedUri();
        emit streamingChanged(true);
    }
    // The probe sees EOS as it leaves the source, before the sinks can report it, so _endOfStream
    // is set by the time _handleEOS looks at it.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, _sourceEosWatch, this, nullptr);

    // No sink yet: the stream runs undecoded until startDecoding builds the decoder.
    if (!_videoSink) {
        return;
    }
    _dump("pipeline-with-new-source-pad");
    if (_addDecoder(_decoderValve)) {
        // The valve opens only now that a decoder is linked behind it.
        g_object_set(_decoderValve, "drop", FALSE, nullptr);
        qCDebug(GstVideoReceiverLog) << "Decoding started" << _loggedUri();
    } else {
        qCCritical(GstVideoReceiverLog) << "_addDecoder() failed";
    }
}

// Works in either order with start. If the stream is already flowing, the decoder is built here;
// otherwise the sink is only kept and _onNewSourcePad builds the decoder when the source pad
// comes.
void GstVideoReceiver::startDecoding(void *sink)
{
    if (!sink) {
        qCCritical(GstVideoReceiverLog) << "VideoSink is NULL" << _loggedUri();
        return;
    }
    if (!_onWorker()) {
        _post([this, sink]() { startDecoding(sink); });
        return;
    }

    qCDebug(GstVideoReceiverLog) << "Starting decoding" << _loggedUri();
    if (!_widget) {
        qCDebug(GstVideoReceiverLog) << "Video Widget is NULL" << _loggedUri();
        emit onStartDecodingComplete(STATUS_FAIL);
        return;
    }
    // Without a pipeline the kept sink is merely waiting, so a new one may take its place instead
    // of being refused as already decoding.
    if (!_pipeline && _videoSink) {
        releaseElement(_videoSink);
    }
    if (_videoSink || _decoding) {
        qCDebug(GstVideoReceiverLog) << "Already decoding!" << _loggedUri();
        emit onStartDecodingComplete(STATUS_INVALID_STATE);
        return;
    }

    GstElement *videoSink = GST_ELEMENT(sink);
    GstPad *pad = gst_element_get_static_pad(videoSink, "sink");
    if (!pad) {
        qCCritical(GstVideoReceiverLog) << "Unable to find sink pad of video sink" << _loggedUri();
        emit onStartDecodingComplete(STATUS_FAIL);
        return;
    }
    _lastVideoFrameTime = 0;
    // Buffers tell that decoding works and feed the watchdog; downstream events bring the caps
    // with the picture size.
    _videoSinkProbeId = gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                                          _sinkFrameWatch, this, nullptr);
    gst_object_unref(pad);
    // A floating sink becomes the caller's plain reference, so that adding it to the pipeline takes a
    // reference of the pipeline's own and removing it gives back only that.
    if (g_object_is_floating(videoSink)) {
        gst_object_ref_sink(videoSink);
    }
    _videoSink = GST_ELEMENT(gst_object_ref(videoSink));
    _removingDecoder = false;

    // Success here means that the sink was accepted; decodingChanged(true) follows only with the
    // first frame.
    if (!_streaming) {
        emit onStartDecodingComplete(STATUS_OK);
        return;
    }
    if (!_addDecoder(_decoderValve)) {
        qCCritical(GstVideoReceiverLog) << "_addDecoder() failed" << _loggedUri();
        emit onStartDecodingComplete(STATUS_FAIL);
        return;
    }
    g_object_set(_decoderValve, "drop", FALSE, nullptr);
    qCDebug(GstVideoReceiverLog) << "Decoding started" << _loggedUri();
    emit onStartDecodingComplete(STATUS_OK);
}

// The factory name is asked for anew each time, so a changed choice takes effect with the next
// decoder. The element is returned floating and _addDecoder takes it over.
GstElement *GstVideoReceiver::_makeDecoder()
{
    const QByteArray factory = VideoForwardingHooks::instance()->currentDecoder().toLatin1();
    GstElement *decoder = gst_element_factory_make(factory.constData(), nullptr);
    if (!decoder) {
        qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('decodebin3') failed";
    }
    return decoder;
}

// Puts a decoder behind src, the decoder valve, and arranges for the video sink to follow. True
// means that the decoder is linked; the sink may come later, when the decoder knows the stream and
// adds its pad.
bool GstVideoReceiver::_addDecoder(GstElement *src)
{
    GstPad *srcPad = gst_element_get_static_pad(src, "src");
    if (!srcPad) {
        qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad() failed";
        return false;
    }
    GstCaps *caps = gst_pad_query_caps(srcPad, nullptr);
    gst_object_unref(srcPad);
    if (!caps) {
        qCCritical(GstVideoReceiverLog) << "gst_pad_query_caps() failed";
        return false;
    }
    gst_caps_unref(caps);

    GstElement *decoder = _makeDecoder();
    if (!decoder) {
        qCCritical(GstVideoReceiverLog) << "_makeDecoder() failed";
        return false;
    }
    _decoder = GST_ELEMENT(gst_object_ref_sink(decoder));
    gst_bin_add(GST_BIN(_pipeline), GST_ELEMENT(gst_object_ref(_decoder)));
    // An element added to a running pipeline keeps its own state until it is told to follow.
    gst_element_sync_state_with_parent(_decoder);
    _dump("pipeline-with-decoder");
    if (!gst_element_link(src, _decoder)) {
        qCCritical(GstVideoReceiverLog) << "Unable to link decoder";
        return false;
    }

    GstPad *decoderPad = nullptr;
    GstIterator *pads = gst_element_iterate_src_pads(_decoder);
    GValue value = G_VALUE_INIT;
    if (gst_iterator_next(pads, &value) == GST_ITERATOR_OK) {
        decoderPad = GST_PAD(g_value_dup_object(&value));
        g_value_reset(&value);
    }
    g_value_unset(&value);
    gst_iterator_free(pads);
    // Connecting the handler this late loses no pad made from stream data, because both callers
    // keep the valve closed until this function has returned.
    if (decoderPad) {
        _onNewDecoderPad(decoderPad);
        gst_object_unref(decoderPad);
    } else {
        g_signal_connect(_decoder, "pad-added", G_CALLBACK(_onPadAdded), this);
    }
    return true;
}

void GstVideoReceiver::_onNewDecoderPad(GstPad *pad)
{
    Q_UNUSED(pad)
    qCDebug(GstVideoReceiverLog) << "_onNewDecoderPad" << _loggedUri();
    _dump("pipeline-with-new-decoder-pad");
    if (!_addVideoSink(pad)) {
        qCCritical(GstVideoReceiverLog) << "_addVideoSink() failed";
    }
}

bool GstVideoReceiver::_addVideoSink(GstPad *pad)
{
    Q_UNUSED(pad)
    gst_bin_add(GST_BIN(_pipeline), _videoSink);
    if (!gst_element_link(_decoder, _videoSink)) {
        // Gives back only the pipeline's reference; _videoSink stays set and valid.
        gst_bin_remove(GST_BIN(_pipeline), _videoSink);
        qCCritical(GstVideoReceiverLog) << "Unable to link video sink";
        return false;
    }
    // Frames wait for the clock only in normal playback without forwarding: _buffer 0 and
    // forwarding off gives TRUE, while low latency (-1) or forwarding gives FALSE and shows each
    // frame as it arrives.
    const bool sync = _buffer >= 0 && !VideoForwardingHooks::instance()->forwardEnabled();
    // Set before the sink takes on the pipeline's state, so it already has its widget when it
    // starts.
    g_object_set(_videoSink, "widget", static_cast<gpointer>(_widget), "sync", sync ? TRUE : FALSE, nullptr);
    gst_element_sync_state_with_parent(_videoSink);
    _dump("pipeline-with-videosink");

    // The size follows from the caps the sink is sent (_sinkFrameWatch).
    if (!_decoderValve) {
        emit videoSizeChanged(QSize());
    }
    return true;
}

// Decoding counts as started when a frame reaches the sink, not when the elements are linked.
// Until then stopDecoding answers STATUS_INVALID_STATE and the watchdog leaves the decoder alone.
void GstVideoReceiver::_noteVideoSinkFrame()
{
    _lastVideoFrameTime = nowSeconds();
    if (!_decoding.exchange(true)) {
        qCDebug(GstVideoReceiverLog) << "Decoding started";
        emit decodingChanged(true);
    }
}

// Runs for each source buffer on a streaming thread, so it does no more than note the time and let
// the buffer pass.
GstPadProbeReturn GstVideoReceiver::_sourceFrameWatch(GstPad *, GstPadProbeInfo *, gpointer data)
{
    static_cast<GstVideoReceiver *>(data)->_lastSourceFrameTime = nowSeconds();
    return GST_PAD_PROBE_PASS;
}

GstPadProbeReturn GstVideoReceiver::_sourceEosWatch(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    GstEvent *event = gst_pad_probe_info_get_event(info);
    // The event passes on unchanged: the muxer and the sinks still need it to finish.
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_EOS) {
        static_cast<GstVideoReceiver *>(data)->_endOfStream = true;
    }
    return GST_PAD_PROBE_PASS;
}

GstPadProbeReturn GstVideoReceiver::_sinkFrameWatch(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *self = static_cast<GstVideoReceiver *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        self->_noteVideoSinkFrame();
        return GST_PAD_PROBE_PASS;
    }
    // The size the stream is shown at, as negotiated (and again when the stream changes it): the caps a new sink
    // is linked with may not be fixed yet.
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        GstCaps *caps = nullptr;
        gst_event_parse_caps(event, &caps);
        // Empty caps and ANY hold no structure, so there is nothing to read from them.
        const GstStructure *structure = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
        gint width = 0;
        gint height = 0;
        // Reading an integer fails for a missing field or a range, so only fixed sizes such as
        // 1920 by 1080 are reported.
        if (structure && gst_structure_get_int(structure, "width", &width) && gst_structure_get_int(structure, "height", &height)
            && width > 0 && height > 0) {
            emit self->videoSizeChanged(QSize(width, height));
        }
    }
    return GST_PAD_PROBE_PASS;
}

// Runs in the thread that posted the message, often a streaming thread. Stopping the pipeline
// there would make that thread wait for itself, so stop and _handleEOS are posted to the worker.
gboolean GstVideoReceiver::_onBusMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *self = static_cast<GstVideoReceiver *>(data);
    if (!message || !self) {
        qCCritical(GstVideoReceiverLog) << "Invalid parameters in _onBusMessage: msg=" << message << "data=" << data;
        return TRUE;
    }

    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        self->_post([self]() {
            qCDebug(GstVideoReceiverLog) << "Received EOS";
            self->_handleEOS();
        });
        break;
    case GST_MESSAGE_ERROR: {
        GError *error = nullptr;
        gchar *debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        if (debug) {
            qCDebug(GstVideoReceiverLog) << "GStreamer debug:" << ZvtServiceUrls::redactedText(QString::fromUtf8(debug));
        }
        if (error) {
            // With the element and its detail: the message alone ("Could not multiplex stream") does not say why.
            qCCritical(GstVideoReceiverLog).noquote()
                << "GStreamer error:" << ZvtServiceUrls::redactedText(QString::fromUtf8(error->message)) << "from"
                << GST_MESSAGE_SRC_NAME(message) << "-"
                << ZvtServiceUrls::redactedText(QString::fromUtf8(debug ? debug : ""));
        }
        // A picture no element can take, more often than not a format the display does not handle.
        const bool format = debug && std::strstr(debug, "not-negotiated");
        // A debug text such as "streaming stopped, reason not-negotiated (-4)" gives the display
        // message; other errors show GStreamer's own text, redacted.
        const QString reason = format ? QCoreApplication::translate("GstVideoReceiver",
                                                                    "its picture format is not supported for display")
                                      : ZvtServiceUrls::redactedText(QString::fromUtf8(error ? error->message : "unknown error"));
        // Only after reason holds its own copy of the text. Both calls accept null.
        g_clear_error(&error);
        g_free(debug);
        emit self->streamError(reason);
        self->_post([self]() {
            qCDebug(GstVideoReceiverLog) << "Stopping because of error";
            self->stop();
        });
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure *structure = gst_message_get_structure(message);
        // Elements post many messages of this type for purposes of their own; only the pipeline's
        // forwarded ones matter here.
        if (!structure || !gst_structure_has_name(structure, "GstBinForwarded")) {
            break;
        }
        GstMessage *forwarded = nullptr;
        gst_structure_get(structure, "message", GST_TYPE_MESSAGE, &forwarded, nullptr);
        // gst_structure_get returned a reference of its own, which is given back below.
        if (forwarded) {
            if (GST_MESSAGE_TYPE(forwarded) == GST_MESSAGE_EOS) {
                self->_post([self]() {
                    qCDebug(GstVideoReceiverLog) << "Received branch EOS";
                    self->_handleEOS();
                });
            }
            gst_message_unref(forwarded);
        }
        break;
    }
    default:
        break;
    }
    return TRUE;
}

// Decides what an EOS means from the flags, since the posted task does not say where it came from.
// An ended source stops everything; otherwise one branch marked for removal is taken out per call.
// An EOS that fits none of these is ignored.
void GstVideoReceiver::_handleEOS()
{
    // The task may have waited behind a stop that already took the pipeline down.
    if (!_pipeline) {
        return;
    }
    if (_endOfStream) {
        stop();
    } else if (_decoding && _removingDecoder) {
        _shutdownDecodingBranch();
    } else if (_recording && _removingRecorder) {
        _shutdownRecordingBranch();
    } else if (_forwarding && _removingForwarder) {
        _shutdownForwardingBranch();
    }
}

// Cuts the branch off behind its valve and sends EOS into the loose end, so its elements can
// finish what they hold. True means only that the EOS was accepted; the elements are removed later
// by _handleEOS. The valve must be closed first, or frames would be pushed into an unlinked pad.
bool GstVideoReceiver::_detachBranch(GstElement *valve)
{
    GstPad *src = gst_element_get_static_pad(valve, "src");
    if (!src) {
        qCCritical(GstVideoReceiverLog) << "gst_element_get_static_pad() failed";
        return false;
    }
    GstPad *sink = gst_pad_get_peer(src);
    if (!sink) {
        gst_object_unref(src);
        qCCritical(GstVideoReceiverLog) << "gst_pad_get_peer() failed";
        return false;
    }
    if (!gst_pad_unlink(src, sink)) {
        gst_object_unref(src);
        gst_object_unref(sink);
        qCCritical(GstVideoReceiverLog) << "gst_pad_unlink() failed";
        return false;
    }
    gst_object_unref(src);
    // Sent straight to the branch's first pad, so the tee and the other branches never see it.
    const gboolean sent = gst_pad_send_event(sink, gst_event_new_eos());
    gst_object_unref(sink);
    if (!sent) {
        qCCritical(GstVideoReceiverLog) << "Branch EOS was NOT sent";
        return false;
    }
    qCDebug(GstVideoReceiverLog) << "Branch EOS was sent";
    return true;
}

// Waits up to 3 seconds for an EOS from inside branch. Used by stop after the bus handler is
// disconnected, when _handleEOS no longer hears of it. An error or running out of time gives
// false.
bool GstVideoReceiver::_waitBranchEos(GstBus *bus, GstElement *branch)
{
    // The monotonic clock counts microseconds: 3,000,000,000 ns divided by 1000 is 3,000,000.
    const gint64 deadline = g_get_monotonic_time() + gint64(kStopEosWait / GST_USECOND);
    for (;;) {
        // Worked out anew each round, so unrelated messages cannot stretch the wait.
        const gint64 left = deadline - g_get_monotonic_time();
        GstMessage *message = left > 0 ? gst_bus_timed_pop_filtered(bus, GstClockTime(left) * GST_USECOND,
                                                                    static_cast<GstMessageType>(GST_MESSAGE_ELEMENT
                                                                                                | GST_MESSAGE_ERROR))
                                       : nullptr;
        if (!message) {
            return false;
        }
        bool ended = false;
        bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        const GstStructure *structure = gst_message_get_structure(message);
        if (!failed && structure && gst_structure_has_name(structure, "GstBinForwarded")) {
            GstMessage *forwarded = nullptr;
            gst_structure_get(structure, "message", GST_TYPE_MESSAGE, &forwarded, nullptr);
            if (forwarded) {
                // The EOS comes from a sink that may lie deep inside the branch, so its ancestors
                // are checked; the end of another branch does not count.
                ended = GST_MESSAGE_TYPE(forwarded) == GST_MESSAGE_EOS
                        && gst_object_has_as_ancestor(GST_MESSAGE_SRC(forwarded), GST_OBJECT(branch));
                gst_message_unref(forwarded);
            }
        }
        gst_message_unref(message);
        if (ended || failed) {
            return ended;
        }
    }
}

// Only begins the removal. The result tells whether EOS went down the branch;
// decodingChanged(false) comes when _shutdownDecodingBranch has run.
void GstVideoReceiver::stopDecoding()
{
    if (!_onWorker()) {
        _post([this]() { stopDecoding(); });
        return;
    }
    qCDebug(GstVideoReceiverLog) << "Stopping decoding" << _loggedUri();
    if (!_pipeline || !_decoding) {
        qCDebug(GstVideoReceiverLog) << "Not decoding!" << _loggedUri();
        emit onStopDecodingComplete(STATUS_INVALID_STATE);
        return;
    }
    g_object_set(_decoderValve, "drop", TRUE, nullptr);
    // Set before the EOS is sent, because the answer may come quickly and _handleEOS acts only on
    // a branch marked this way. It also keeps the watchdog from taking the silence for a fault.
    _removingDecoder = true;
    emit onStopDecodingComplete(_detachBranch(_decoderValve) ? STATUS_OK : STATUS_FAIL);
}

// Called by stop with the pipeline down, or by _handleEOS while the other branches keep playing.
// It copes with a branch that was only partly built.
void GstVideoReceiver::_shutdownDecodingBranch()
{
    if (_decoder) {
        if (GstObject *parent = gst_element_get_parent(_decoder)) {
            // Once removed, the element no longer follows the pipeline's state and must be set to
            // NULL by hand. The reference in _decoder keeps it alive until then.
            gst_bin_remove(GST_BIN(_pipeline), _decoder);
            gst_element_set_state(_decoder, GST_STATE_NULL);
            gst_object_unref(parent);
        }
        releaseElement(_decoder);
    }
    // The sink belongs to the caller and can outlive this receiver, so a probe left on it could
    // call back into a deleted object.
    if (_videoSinkProbeId) {
        if (GstPad *pad = _videoSink ? gst_element_get_static_pad(_videoSink, "sink") : nullptr) {
            gst_pad_remove_probe(pad, _videoSinkProbeId);
            gst_object_unref(pad);
        }
        _videoSinkProbeId = 0;
    }
    _lastVideoFrameTime = 0;
    // No parent means that the sink was never added, as when the decoder did not get as far as a
    // pad.
    if (GstObject *parent = _videoSink ? gst_element_get_parent(_videoSink) : nullptr) {
        gst_bin_remove(GST_BIN(_pipeline), _videoSink);
        gst_element_set_state(_videoSink, GST_STATE_NULL);
        gst_object_unref(parent);
    }
    releaseElement(_videoSink);

    _removingDecoder = false;
    // Silent when no frame was ever shown, since decodingChanged(true) was not sent either.
    if (_decoding.exchange(false)) {
        qCDebug(GstVideoReceiverLog) << "Decoding stopped";
        emit decodingChanged(false);
    }
    _dump("pipeline-decoding-stopped");
}

// The timer ticks in the receiver's thread, but the check is posted because it reads the pipeline
// state and may stop it.
void GstVideoReceiver::_watchdog()
{
    _post([this]() {
        if (!_pipeline) {
            return;
        }
        const qint64 now = nowSeconds();
        // Nothing has arrived yet: the count starts now, which gives a new stream the full timeout
        // for its first frame.
        if (_lastSourceFrameTime == 0) {
            _lastSourceFrameTime = now;
        }
        const qint64 sourceSilence = now - _lastSourceFrameTime;
        // Strictly more: with a timeout of 3, silence of 3 seconds is still accepted and 4 ends
        // the stream.
        if (sourceSilence > static_cast<qint64>(_timeout)) {
            qCDebug(GstVideoReceiverLog) << "Stream timeout, no frames for" << sourceSilence << _loggedUri();
            emit timeout();
            stop();
            return;
        }
        if (_decoding && !_removingDecoder) {
            if (_lastVideoFrameTime == 0) {
                _lastVideoFrameTime = now;
            }
            const qint64 videoSilence = now - _lastVideoFrameTime;
            // The decoder gets twice as long, as it may need to wait for a key frame: with a
            // timeout of 3 it is stopped at 7 seconds. The cast comes before the doubling so that
            // a large timeout cannot wrap in 32 bits.
            if (videoSilence > static_cast<qint64>(_timeout) * 2) {
                qCDebug(GstVideoReceiverLog) << "Video decoder timeout, no frames for" << videoSilence
                                             << _loggedUri();
                emit timeout();
                stop();
            }
        }
    });
}
