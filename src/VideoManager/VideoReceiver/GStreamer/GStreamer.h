#pragma once

class QObject;
class QQuickItem;
class VideoReceiver;

// The factories through which the program obtains its GStreamer objects.
namespace GStreamer {

/// A new GStreamer video receiver; none yet: the receiver pipeline is not built, so this gives nullptr.
VideoReceiver *createVideoReceiver(QObject *parent);
/// A new "zvtvideosinkbin" element showing its video in widget, with its floating reference (the caller owns
/// it); nullptr when the element cannot be made.
void *createVideoSink(QQuickItem *widget, QObject *parent);
/// Drops one reference of a sink made by createVideoSink; anything that is not a GStreamer element is left alone.
void releaseVideoSink(void *sink);

} // namespace GStreamer
