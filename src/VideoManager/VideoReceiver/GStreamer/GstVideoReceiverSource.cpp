// The source bin of the GStreamer receiver: the network source for a URI, a transport-stream demuxer or an RTP
// jitter buffer where the form needs one, and a parsebin whose pads the bin exposes.
#include "GstVideoReceiver.h"

#include "GStreamer.h"

#include <QtCore/QUrl>

namespace {

// udpsrc cannot tell what its datagrams carry, so these caps declare it: RTP video on the 90 kHz
// clock, and the codec.
constexpr const char *kH264RtpCaps = "application/x-rtp, media=(string)video, clock-rate=(int)90000, "
                                     "encoding-name=(string)H264";
constexpr const char *kH265RtpCaps = "application/x-rtp, media=(string)video, clock-rate=(int)90000, "
                                     "encoding-name=(string)H265";

// Bits that _inspectSourcePad gathers over an element's pads: no pad leaves 0, a plain pad gives
// 1, a pad that can carry RTP gives 1 + 2 = 3.
constexpr int kHasSourcePad = 1;
constexpr int kHasRtpPad = 2;

} // namespace

// Builds the chain source, optional demuxer, optional jitter buffer, parsebin, and returns its
// bin, or null after logging the reason. The source is made first, outside the bin, so a failure
// before it is added has to release it separately.
GstElement *GstVideoReceiver::_makeSource(const QString &uri)
{
    if (uri.isEmpty()) {
        qCCritical(GstVideoReceiverLog) << "Failed because URI is not specified";
        return nullptr;
    }

    const QUrl url(uri, QUrl::TolerantMode);
    const QString host = url.host(QUrl::FullyDecoded);
    // A prefix test, so rtsps and rtspt count as RTSP too. RTSP is tried first below and wins over
    // another marker further along in the URI.
    const bool isRtsp = url.scheme().startsWith(QLatin1String("rtsp"), Qt::CaseInsensitive);
    const bool isTcp = uri.contains(QLatin1String("tcp://"), Qt::CaseInsensitive);
    const bool isUdp264 = uri.contains(QLatin1String("udp://"), Qt::CaseInsensitive);
    const bool isUdp265 = uri.contains(QLatin1String("udp265://"), Qt::CaseInsensitive);
    const bool isMpegTs = uri.contains(QLatin1String("mpegts://"), Qt::CaseInsensitive);

    GstElement *source = nullptr;
    if (isRtsp) {
        const QByteArray location = uri.toUtf8();
        if (!GStreamer::rtspUriIsValid(location.constData())) {
            qCCritical(GstVideoReceiverLog) << "Invalid RTSP URI:" << _loggedUri();
            return nullptr;
        }
        source = gst_element_factory_make("rtspsrc", "source");
        if (!source) {
            qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('rtspsrc') failed";
            return nullptr;
        }
        // g_object_set reads each variable argument by the property's type: latency is an unsigned
        // count of milliseconds, hence 25u.
        g_object_set(source, "location", location.constData(), "latency", 25u, nullptr);
    } else if (isTcp) {
        source = gst_element_factory_make("tcpclientsrc", "source");
        if (!source) {
            qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('tcpclientsrc') failed";
            return nullptr;
        }
        const QByteArray hostText = host.toUtf8();
        g_object_set(source, "host", hostText.constData(), "port", static_cast<gint>(static_cast<quint16>(url.port())),
                     nullptr);
    } else if (isUdp264 || isUdp265 || isMpegTs) {
        source = gst_element_factory_make("udpsrc", "source");
        if (!source) {
            qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('udpsrc') failed";
            return nullptr;
        }
        // udpsrc understands the udp scheme alone, so the udp265 and mpegts forms keep host and
        // port but lose their scheme; from here the flags carry the difference.
        const QByteArray udpUri = QStringLiteral("udp://%1:%2").arg(host).arg(url.port()).toUtf8();
        g_object_set(source, "uri", udpUri.constData(), nullptr);
        const char *capsText = isUdp264 ? kH264RtpCaps : (isUdp265 ? kH265RtpCaps : nullptr);
        if (capsText) {
            GstCaps *caps = gst_caps_from_string(capsText);
            if (!caps) {
                qCCritical(GstVideoReceiverLog) << "gst_caps_from_string() failed";
                // A new element holds a floating reference: sinking it first makes it ours, and
                // the unref then frees it.
                gst_object_unref(gst_object_ref_sink(source));
                return nullptr;
            }
            g_object_set(source, "caps", caps, nullptr);
            gst_caps_unref(caps);
        }
    } else {
        qCDebug(GstVideoReceiverLog) << "URI is not recognized";
        qCCritical(GstVideoReceiverLog) << "gst_element_factory_make() for data source failed";
        return nullptr;
    }

    GstElement *bin = nullptr;
    GstElement *parser = nullptr;
    GstElement *demuxer = nullptr;
    GstElement *jitterBuffer = nullptr;
    bool ok = false;
    do {
        bin = gst_bin_new("sourcebin");
        if (!bin) {
            qCCritical(GstVideoReceiverLog) << "gst_bin_new('sourcebin') failed";
            break;
        }
        // With the bin owned outright, one unref in the clean-up also frees the elements already
        // inside it.
        gst_object_ref_sink(bin);
        parser = gst_element_factory_make("parsebin", "parser");
        if (!parser) {
            qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('parsebin') failed";
            break;
        }
        g_signal_connect(parser, "autoplug-query", G_CALLBACK(_answerParserCaps), nullptr);
        // The bin takes the floating references.
        gst_bin_add_many(GST_BIN(bin), source, parser, nullptr);
        GstElement *head = source;
        // The bin owns the source now; clearing the pointer keeps the clean-up from releasing it
        // again. From here head is the end of the chain built so far.
        source = nullptr;

        if (isTcp || isMpegTs) {
            demuxer = gst_element_factory_make("tsdemux", nullptr);
            if (!demuxer) {
                qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('tsdemux') failed";
                break;
            }
            gst_bin_add(GST_BIN(bin), demuxer);
            if (!gst_element_link(head, demuxer)) {
                qCCritical(GstVideoReceiverLog) << "gst_element_link() failed";
                break;
            }
            head = demuxer;
        }

        int flags = 0;
        // rtspsrc and tsdemux add their source pads later, once they know the streams, and so
        // leave flags at 0. udpsrc has its pad from the start and, with the RTP caps set above,
        // yields 3.
        gst_element_foreach_src_pad(head, _inspectSourcePad, &flags);
        if (!(flags & kHasSourcePad)) {
            // The link waits until the pad exists. The parser is passed without a reference of its
            // own, which holds because both elements live in the same bin.
            g_signal_connect(head, "pad-added", G_CALLBACK(_linkToParser), parser);
        } else if ((flags & kHasRtpPad) && _buffer >= 0) {
            // A negative _buffer leaves the jitter buffer out, while 0 still inserts one. It
            // stands before the parser because packets must be back in sequence before they are
            // unpacked.
            jitterBuffer = gst_element_factory_make("rtpjitterbuffer", nullptr);
            if (!jitterBuffer) {
                qCCritical(GstVideoReceiverLog) << "gst_element_factory_make('rtpjitterbuffer') failed";
                break;
            }
            gst_bin_add(GST_BIN(bin), jitterBuffer);
            if (!gst_element_link_many(head, jitterBuffer, parser, nullptr)) {
                qCCritical(GstVideoReceiverLog) << "gst_element_link() failed";
                break;
            }
        } else if (!gst_element_link(head, parser)) {
            qCCritical(GstVideoReceiverLog) << "gst_element_link() failed";
            break;
        }

        g_signal_connect(parser, "pad-added", G_CALLBACK(_exposeParserPad), nullptr);
        ok = true;
    } while (false);

    if (source) {
        gst_object_unref(gst_object_ref_sink(source));
    }
    if (!ok) {
        // This has to come before the bin is released: a parser inside the bin goes with it, and
        // only one without a parent is still ours to free.
        if (parser && !GST_OBJECT_PARENT(parser)) {
            gst_object_unref(gst_object_ref_sink(parser));
        }
        if (bin) {
            gst_object_unref(bin);
        }
        return nullptr;
    }
    // Handed out floating, as a new element is.
    g_object_force_floating(G_OBJECT(bin));
    return bin;
}

gboolean GstVideoReceiver::_inspectSourcePad(GstElement *, GstPad *pad, gpointer data)
{
    int *flags = static_cast<int *>(data);
    *flags |= kHasSourcePad;
    GstCaps *caps = gst_pad_query_caps(pad, nullptr);
    if (caps) {
        // ANY intersects with everything, RTP included, and would put a jitter buffer in front of
        // data that may not be RTP.
        if (!gst_caps_is_any(caps)) {
            GstCaps *rtp = gst_caps_from_string("application/x-rtp");
            if (rtp && gst_caps_can_intersect(caps, rtp)) {
                *flags |= kHasRtpPad;
            }
            if (rtp) {
                gst_caps_unref(rtp);
            }
        }
        gst_caps_unref(caps);
    }
    return TRUE;
}

// Completes the link that _makeSource had to postpone; data is the parser. A failed link is logged
// and the new pad stays unconnected.
void GstVideoReceiver::_linkToParser(GstElement *element, GstPad *pad, gpointer data)
{
    gchar *name = gst_pad_get_name(pad);
    if (!name) {
        qCCritical(GstVideoReceiverLog) << "gst_pad_get_name() failed";
        return;
    }
    if (!gst_element_link_pads(element, name, GST_ELEMENT(data), "sink")) {
        qCCritical(GstVideoReceiverLog) << "gst_element_link_pads() failed";
    }
    g_free(name);
}

// Makes a parser pad reachable from outside: a ghost pad of the same name is added to the parser's
// parent, the source bin.
void GstVideoReceiver::_exposeParserPad(GstElement *element, GstPad *pad, gpointer)
{
    gchar *name = gst_pad_get_name(pad);
    if (!name) {
        qCCritical(GstVideoReceiverLog) << "gst_pad_get_name() failed";
        return;
    }
    GstPad *ghost = gst_ghost_pad_new(name, pad);
    g_free(name);
    if (!ghost) {
        qCCritical(GstVideoReceiverLog) << "gst_ghost_pad_new() failed";
        return;
    }
    // GStreamer expects a pad to be active before it joins an element that is already running, as
    // the bin is when the parser finds its streams.
    gst_pad_set_active(ghost, TRUE);
    GstElement *parent = GST_ELEMENT(GST_ELEMENT_PARENT(element));
    if (!parent || !gst_element_add_pad(parent, ghost)) {
        qCCritical(GstVideoReceiverLog) << "gst_element_add_pad() failed";
    }
}

gboolean GstVideoReceiver::_answerParserCaps(GstElement *, GstPad *, GstElement *, GstQuery *query, gpointer)
{
    if (GST_QUERY_TYPE(query) != GST_QUERY_CAPS) {
        return FALSE;
    }
    GstCaps *filter = nullptr;
    gst_query_parse_caps(query, &filter);
    if (!filter || gst_caps_is_any(filter) || gst_caps_is_empty(filter)) {
        return FALSE;
    }
    // Only the first structure decides: a filter listing H.264 and then H.265 is answered with
    // avc.
    const GstStructure *structure = gst_caps_get_structure(filter, 0);
    if (!structure) {
        return FALSE;
    }
    const struct
    {
        const char *name;
        const char *answer;
    } answers[] = {
        {"video/x-h265", "video/x-h265,stream-format=hvc1"},
        {"video/x-h264", "video/x-h264,stream-format=avc"},
    };
    for (const auto &entry : answers) {
        if (!gst_structure_has_name(structure, entry.name)) {
            continue;
        }
        GstCaps *kind = gst_caps_from_string(entry.name);
        const bool matches = kind && gst_caps_can_intersect(filter, kind);
        if (kind) {
            gst_caps_unref(kind);
        }
        if (!matches) {
            return FALSE;
        }
        GstCaps *result = gst_caps_from_string(entry.answer);
        gst_query_set_caps_result(query, result);
        gst_caps_unref(result);
        return TRUE;
    }
    return FALSE;
}
