#pragma once

#include <gst/gst.h>

class QObject;
class QQuickItem;
class VideoReceiver;

// GStreamer's one-time set-up and the factories through which the program obtains its GStreamer objects.
namespace GStreamer {

/// Prepares GStreamer once per process: plug-in paths, the log bridge, initialisation, the built-in plug-ins,
/// the plug-in check, the decoder ranks and a probe of the QML sink. False (logged) on the first failure.
bool setUp();
/// Begins setUp() early: the plug-in paths and the log bridge in the calling thread, GStreamer's initialisation
/// (reading or building its plug-in registry) in a thread of its own, which setUp() then waits for. Once; does
/// nothing once setUp() has begun.
void beginSetUp();
/// Points GStreamer at the plug-ins beside the program, when that directory exists.
void setEnvironment();
/// Logs every plug-in and checks the required ones ("qml6", "zvt"); false when one is missing.
bool checkPlugins();
void logPlugin(GstPlugin *plugin);
/// Ranks the decoders of a decoder preference (the video setting forceVideoDecoder) above the primary rank.
void applyDecoderPreference(int option);
void setFeatureRank(GstRegistry *registry, const char *name, guint rank);
/// GStreamer's log lines into the program's logging.
void forwardLog(GstDebugCategory *category, GstDebugLevel level, const gchar *file, const gchar *function,
                gint line, GObject *object, GstDebugMessage *message, gpointer data);
/// True when GStreamer takes the text as a URI and the RTSP library parses it.
bool rtspUriIsValid(const char *uri);

/// A new GStreamer video receiver with that parent.
VideoReceiver *createVideoReceiver(QObject *parent);
/// A new "zvtvideosinkbin" element showing its video in widget, with its floating reference (the caller owns
/// it); nullptr when the element cannot be made.
void *createVideoSink(QQuickItem *widget, QObject *parent);
/// Drops one reference of a sink made by createVideoSink; anything that is not a GStreamer element is left alone.
void releaseVideoSink(void *sink);

} // namespace GStreamer
