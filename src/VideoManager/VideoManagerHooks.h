#pragma once

#include "ZvtRegisteredInstance.h"

class QObject;
class QQuickItem;
class VideoReceiver;

// Where the video manager gets its receivers and sinks: the core plug-in registers itself (setInstance);
// without it the GStreamer receiver and sink are made directly.
class VideoManagerHooks : public ZvtRegisteredInstance<VideoManagerHooks>
{
public:
    virtual ~VideoManagerHooks();

    /// A new video receiver with that parent; nullptr when none can be made.
    virtual VideoReceiver *createVideoReceiver(QObject *parent);
    /// The video sink showing the stream in widget; nullptr when it cannot be made.
    virtual void *createVideoSink(QQuickItem *widget, VideoReceiver *receiver);
    /// Releases a sink made by createVideoSink; nullptr is accepted.
    virtual void releaseVideoSink(void *sink);
};
