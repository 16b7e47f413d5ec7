#pragma once

#include <gst/gst.h>

G_BEGIN_DECLS

// "zvtvideosinkbin": a bin around glsinkbin with qml6glsink inside, offering one "sink" pad and the properties
// the receiver sets, chiefly "widget", the QML item that shows the video.
#define GST_TYPE_ZVT_VIDEO_SINK_BIN (gst_zvt_video_sink_bin_get_type())
G_DECLARE_FINAL_TYPE(GstZvtVideoSinkBin, gst_zvt_video_sink_bin, GST, ZVT_VIDEO_SINK_BIN, GstBin)

struct _GstZvtVideoSinkBin
{
    GstBin parent;
    GstElement *glsinkbin;
    GstElement *qmlglsink;
    // The QML sink takes its aspect settings only once it has its widget: kept here until then.
    gboolean forceAspectRatio;
    gint parNumerator;
    gint parDenominator;
};

G_END_DECLS
