/*
 * Describes the static plug-in "zvt" and hands it to GStreamer, which calls pluginInit to register
 * the one element it offers. GStreamer has to be initialised before gst_plugin_zvt_register is
 * called.
 */
#include "gstzvt.h"

#include "gstzvtvideosinkbin.h"

GST_DEBUG_CATEGORY(gst_zvt_debug);

namespace {

gboolean pluginInit(GstPlugin *plugin)
{
    static gsize s_debugOnce = 0;
    if (g_once_init_enter(&s_debugOnce)) {
        GST_DEBUG_CATEGORY_INIT(gst_zvt_debug, "zvt", 0, "Zvt");
        g_once_init_leave(&s_debugOnce, 1);
    }
    // Rank NONE keeps automatic plugging from choosing this sink, so it has to be created by name.
    // The result tells GStreamer whether the plug-in loaded.
    return gst_element_register(plugin, "zvtvideosinkbin", GST_RANK_NONE, gst_zvt_video_sink_bin_get_type());
}

const GstPluginDesc s_descriptor = {
    1,
    22,
    "zvt",
    "Zvt Video Receiver Plugin",
    pluginInit,
    "current",
    "LGPL",
    "Zvt Video Receiver",
    "GStreamer plugin for Zvt's Video Receiver",
    "Zavolta",
    __GST_PACKAGE_RELEASE_DATETIME,
    {nullptr},
};

} // namespace

extern "C" void gst_plugin_zvt_register(void)
{
    gst_plugin_register_static(s_descriptor.major_version, s_descriptor.minor_version, s_descriptor.name,
                               s_descriptor.description, s_descriptor.plugin_init, s_descriptor.version,
                               s_descriptor.license, s_descriptor.source, s_descriptor.package, s_descriptor.origin);
}

extern "C" const GstPluginDesc *gst_plugin_zvt_get_desc(void)
{
    return &s_descriptor;
}
