/*
 * Wraps glsinkbin and qml6glsink as one sink element, built when the instance is initialised and
 * reached through a ghost "sink" pad. Properties take two paths: sync and the last-sample pair
 * pass straight through to glsinkbin, while the aspect settings are stored in the instance and
 * pushed inward once the inner sink has a widget. Widget and aspect may therefore be set in either
 * order. If an inner element cannot be made, the instance still exists but has no pad, and its
 * property handlers check for the missing elements.
 */
#include "gstzvtvideosinkbin.h"

GST_DEBUG_CATEGORY_STATIC(gst_zvt_video_sink_bin_debug);
#define GST_CAT_DEFAULT gst_zvt_video_sink_bin_debug

enum {
    // GObject reserves property id 0, so the real ids start at 1.
    PROP_0,
    PROP_ENABLE_LAST_SAMPLE,
    PROP_LAST_SAMPLE,
    PROP_WIDGET,
    PROP_FORCE_ASPECT_RATIO,
    PROP_PIXEL_ASPECT_RATIO,
    PROP_SYNC,
};

enum {
    SIGNAL_CREATE_ELEMENT,
    SIGNAL_COUNT,
};

static guint s_signals[SIGNAL_COUNT] = {0};

// G_DEFINE_TYPE_WITH_CODE declares a variable of the long name; this renames it to parent_class,
// which dispose and finalize use to chain up.
#define gst_zvt_video_sink_bin_parent_class parent_class
G_DEFINE_TYPE_WITH_CODE(GstZvtVideoSinkBin, gst_zvt_video_sink_bin, GST_TYPE_BIN,
                        GST_DEBUG_CATEGORY_INIT(gst_zvt_video_sink_bin_debug, "zvtsinkbin", 0, "Zvt Video Sink Bin"))

static GstElement *gst_zvt_video_sink_bin_on_glsinkbin_create_element(GstElement *glsinkbin, gpointer data)
{
    // Tries qml6glsink first and, failing that, passes the request on through this element's own
    // "create-element" signal. With no handler connected, supplied stays null and glsinkbin gets
    // null back. Both instance pointers are updated so that later property calls reach the
    // elements in use.
    GstZvtVideoSinkBin *self = GST_ZVT_VIDEO_SINK_BIN(data);
    self->glsinkbin = glsinkbin;
    self->qmlglsink = gst_element_factory_make("qml6glsink", nullptr);
    if (!self->qmlglsink) {
        GST_ERROR_OBJECT(self, "gst_element_factory_make('qml6glsink') failed");
        GstElement *supplied = nullptr;
        g_signal_emit(self, s_signals[SIGNAL_CREATE_ELEMENT], 0, &supplied);
        self->qmlglsink = supplied;
    }
    return self->qmlglsink;
}

static gboolean gst_zvt_video_sink_bin_has_widget(GstZvtVideoSinkBin *self)
{
    // The property is a plain pointer, so reading it takes no reference and there is nothing to
    // release.
    gpointer widget = nullptr;
    if (self->qmlglsink) {
        g_object_get(self->qmlglsink, "widget", &widget, nullptr);
    }
    return widget != nullptr;
}

// Does nothing until the inner sink has a widget; the values wait in the instance, and setting the
// widget calls this again. For example, a ratio of 4/3 set early is kept as 4 and 3, is read back
// as 4/3, and reaches the sink with the widget.
static void gst_zvt_video_sink_bin_apply_aspect(GstZvtVideoSinkBin *self)
{
    if (gst_zvt_video_sink_bin_has_widget(self)) {
        // A fraction property takes two integers in the argument list, numerator and then
        // denominator.
        g_object_set(self->qmlglsink, "pixel-aspect-ratio", self->parNumerator, self->parDenominator, nullptr);
        g_object_set(self->glsinkbin, "force-aspect-ratio", self->forceAspectRatio, nullptr);
    }
}

static void gst_zvt_video_sink_bin_init(GstZvtVideoSinkBin *self)
{
    // These repeat the defaults declared in class_init: the specs there carry no construct flag,
    // so GObject does not write their defaults into a new instance.
    self->forceAspectRatio = TRUE;
    self->parNumerator = 1;
    self->parDenominator = 1;
    self->glsinkbin = gst_element_factory_make("glsinkbin", nullptr);
    if (!self->glsinkbin) {
        GST_ERROR_OBJECT(self, "gst_element_factory_make('glsinkbin') failed");
        return;
    }
    self->qmlglsink = gst_element_factory_make("qml6glsink", nullptr);
    if (!self->qmlglsink) {
        GST_ERROR_OBJECT(self, "gst_element_factory_make('qml6glsink') failed");
        // The bin has not adopted glsinkbin yet, so it is freed here. Clearing the pointer makes
        // the property handlers skip it; sync, for instance, then reads as FALSE.
        gst_object_unref(gst_object_ref_sink(self->glsinkbin));
        self->glsinkbin = nullptr;
        return;
    }
    g_object_set(self->glsinkbin, "sink", self->qmlglsink, "enable-last-sample", FALSE, nullptr);
    // The element's own defaults, whatever the inner elements start with.
    g_object_set(self->glsinkbin, "sync", TRUE, nullptr);

    g_return_if_fail(gst_bin_add(GST_BIN(self), self->glsinkbin));
    g_signal_connect(self->glsinkbin, "create-element",
                     G_CALLBACK(gst_zvt_video_sink_bin_on_glsinkbin_create_element), self);

    GstPad *pad = gst_element_get_static_pad(self->glsinkbin, "sink");
    if (!pad) {
        GST_ERROR_OBJECT(self, "gst_element_get_static_pad('sink') failed");
        return;
    }
    GstPad *ghost = gst_ghost_pad_new("sink", pad);
    if (!ghost) {
        GST_ERROR_OBJECT(self, "gst_ghost_pad_new('sink') failed");
    } else if (!gst_element_add_pad(GST_ELEMENT(self), ghost)) {
        GST_ERROR_OBJECT(self, "gst_element_add_pad() failed");
    }
    // The ghost pad holds its own reference to its target, so the one from
    // gst_element_get_static_pad is given back on success and failure alike.
    gst_object_unref(pad);
}

static void gst_zvt_video_sink_bin_get_property(GObject *object, guint id, GValue *value, GParamSpec *pspec)
{
    GstZvtVideoSinkBin *self = GST_ZVT_VIDEO_SINK_BIN(object);
    switch (id) {
    case PROP_FORCE_ASPECT_RATIO:
        g_value_set_boolean(value, self->forceAspectRatio);
        break;
    case PROP_ENABLE_LAST_SAMPLE:
    case PROP_SYNC: {
        gboolean flag = FALSE;
        if (self->glsinkbin) {
            // Passing pspec->name on lets one branch serve both properties, which works only while
            // they are named as in glsinkbin.
            g_object_get(self->glsinkbin, pspec->name, &flag, nullptr);
        }
        g_value_set_boolean(value, flag);
        break;
    }
    case PROP_LAST_SAMPLE: {
        GstSample *sample = nullptr;
        if (self->glsinkbin) {
            g_object_get(self->glsinkbin, "last-sample", &sample, nullptr);
        }
        gst_value_set_sample(value, sample);
        // g_object_get handed over a reference and the GValue took its own, so this one must be
        // dropped or each read would leak a sample. A null sample is a valid answer.
        if (sample) {
            gst_sample_unref(sample);
        }
        break;
    }
    case PROP_WIDGET: {
        gpointer widget = nullptr;
        if (self->qmlglsink) {
            g_object_get(self->qmlglsink, "widget", &widget, nullptr);
        }
        g_value_set_pointer(value, widget);
        break;
    }
    case PROP_PIXEL_ASPECT_RATIO:
        gst_value_set_fraction(value, self->parNumerator, self->parDenominator);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

static void gst_zvt_video_sink_bin_set_property(GObject *object, guint id, const GValue *value, GParamSpec *pspec)
{
    GstZvtVideoSinkBin *self = GST_ZVT_VIDEO_SINK_BIN(object);
    switch (id) {
    // "last-sample" has no case here because it is installed read-only, and GObject turns a write
    // away before this function is reached.
    case PROP_FORCE_ASPECT_RATIO:
        self->forceAspectRatio = g_value_get_boolean(value);
        gst_zvt_video_sink_bin_apply_aspect(self);
        break;
    case PROP_ENABLE_LAST_SAMPLE:
    case PROP_SYNC:
        if (self->glsinkbin) {
            g_object_set(self->glsinkbin, pspec->name, g_value_get_boolean(value), nullptr);
        }
        break;
    case PROP_WIDGET:
        if (self->qmlglsink) {
            g_object_set(self->qmlglsink, "widget", g_value_get_pointer(value), nullptr);
            // Must follow the widget: gst_zvt_video_sink_bin_apply_aspect asks the sink for it and
            // would otherwise push nothing. Setting a null widget leaves the stored aspect values
            // untouched.
            gst_zvt_video_sink_bin_apply_aspect(self);
        }
        break;
    case PROP_PIXEL_ASPECT_RATIO:
        self->parNumerator = gst_value_get_fraction_numerator(value);
        self->parDenominator = gst_value_get_fraction_denominator(value);
        gst_zvt_video_sink_bin_apply_aspect(self);
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
        break;
    }
}

static void gst_zvt_video_sink_bin_dispose(GObject *object)
{
    // The inner elements are released by the parent class along with the bin's children; an unref
    // here would drop a reference that the bin owns.
    G_OBJECT_CLASS(parent_class)->dispose(object);
}

static void gst_zvt_video_sink_bin_finalize(GObject *object)
{
    G_OBJECT_CLASS(parent_class)->finalize(object);
}

static void gst_zvt_video_sink_bin_class_init(GstZvtVideoSinkBinClass *klass)
{
    GObjectClass *objectClass = G_OBJECT_CLASS(klass);
    GstElementClass *elementClass = GST_ELEMENT_CLASS(klass);

    objectClass->get_property = gst_zvt_video_sink_bin_get_property;
    objectClass->set_property = gst_zvt_video_sink_bin_set_property;
    objectClass->dispose = gst_zvt_video_sink_bin_dispose;
    objectClass->finalize = gst_zvt_video_sink_bin_finalize;

    // The names and descriptions are literals that live as long as the program, so GObject may use
    // them without copying.
    const auto readWrite = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
    const auto readOnly = static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
    g_object_class_install_property(objectClass, PROP_ENABLE_LAST_SAMPLE,
                                    g_param_spec_boolean("enable-last-sample", "Enable last sample",
                                                         "Retain the most recent buffer for UI snapshotting", FALSE,
                                                         readWrite));
    g_object_class_install_property(objectClass, PROP_LAST_SAMPLE,
                                    g_param_spec_boxed("last-sample", "Last sample",
                                                       "Last preroll/played sample held by the sink",
                                                       GST_TYPE_SAMPLE, readOnly));
    g_object_class_install_property(objectClass, PROP_WIDGET,
                                    g_param_spec_pointer("widget", "QQuickItem",
                                                         "Owning QML item \u2013 handed off to qml6glsink", readWrite));
    g_object_class_install_property(objectClass, PROP_FORCE_ASPECT_RATIO,
                                    g_param_spec_boolean("force-aspect-ratio", "Force aspect ratio",
                                                         "Maintain original pixel aspect during scaling", TRUE,
                                                         readWrite));
    // The three fractions are minimum 0/1, maximum G_MAXINT/1 and default 1/1.
    g_object_class_install_property(objectClass, PROP_PIXEL_ASPECT_RATIO,
                                    gst_param_spec_fraction("pixel-aspect-ratio", "Pixel aspect ratio",
                                                            "Pixel aspect ratio of the display surface", 0, 1,
                                                            G_MAXINT, 1, 1, 1, readWrite));
    g_object_class_install_property(objectClass, PROP_SYNC,
                                    g_param_spec_boolean("sync", "Sync",
                                                         "Synchronise frame presentation to the pipeline clock", TRUE,
                                                         readWrite));

    // Takes no arguments and returns an element. There is no accumulator, so with several handlers
    // the last one's result counts.
    s_signals[SIGNAL_CREATE_ELEMENT] = g_signal_new("create-element", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                                    nullptr, nullptr, nullptr, GST_TYPE_ELEMENT, 0);

    gst_element_class_set_static_metadata(elementClass, "Zvt Video Sink Bin", "Sink/Video/Bin",
                                          "GL accelerated video sink wrapper used by Zavolta", "Zavolta");
}
#undef GST_CAT_DEFAULT
