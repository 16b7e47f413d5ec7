/*
 * Default hooks: each virtual passes its call straight to the GStreamer function of the same name,
 * so the base class already yields working receivers and sinks.
 */
#include "VideoManagerHooks.h"

#include "GStreamer.h"
#include "VideoReceiver.h"

VideoManagerHooks::~VideoManagerHooks() = default;

VideoReceiver *VideoManagerHooks::createVideoReceiver(QObject *parent)
{
    return GStreamer::createVideoReceiver(parent);
}

void *VideoManagerHooks::createVideoSink(QQuickItem *widget, VideoReceiver *receiver)
{
    return GStreamer::createVideoSink(widget, receiver);
}

void VideoManagerHooks::releaseVideoSink(void *sink)
{
    GStreamer::releaseVideoSink(sink);
}
