#include "GStreamer.h"

#include "ZvtLoggingCategory.h"

#include <QtQuick/QQuickItem>

#include <gst/gst.h>

ZVT_LOGGING_CATEGORY(GStreamerLog, "zvt.videomanager.videoreceiver.gstreamer")

namespace GStreamer {

VideoReceiver *createVideoReceiver(QObject * /*parent*/)
{
    qCDebug(GStreamerLog) << "No GStreamer receiver yet";
    return nullptr;
}

void *createVideoSink(QQuickItem *widget, QObject * /*parent*/)
{
    // The set-up normally initialises GStreamer while the video manager is made; without it, do it here.
    if (!gst_is_initialized()) {
        GError *error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            qCCritical(GStreamerLog) << "gst_init_check() failed:" << (error ? error->message : "");
            g_clear_error(&error);
            return nullptr;
        }
    }

    GstElement *sink = gst_element_factory_make("zvtvideosinkbin", nullptr);
    if (!sink) {
        qCCritical(GStreamerLog) << "gst_element_factory_make('zvtvideosinkbin') failed";
        return nullptr;
    }
    if (widget) {
        g_object_set(sink, "widget", widget, nullptr);
    }
    return sink;
}

void releaseVideoSink(void *sink)
{
    if (!sink || !GST_IS_ELEMENT(sink)) {
        return;
    }
    // A sink nobody took over still holds its floating reference: sink it so that the unref drops it cleanly.
    if (g_object_is_floating(sink)) {
        gst_object_ref_sink(sink);
    }
    gst_object_unref(sink);
}

} // namespace GStreamer
