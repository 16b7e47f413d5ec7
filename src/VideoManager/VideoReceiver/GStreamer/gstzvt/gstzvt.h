#pragma once

#include <gst/gst.h>

// The program's own GStreamer plug-in "zvt", built in and registered statically.
extern "C" {
/// Registers the plug-in with GStreamer's registry.
void gst_plugin_zvt_register(void);
/// The plug-in's descriptor.
const GstPluginDesc *gst_plugin_zvt_get_desc(void);
}
