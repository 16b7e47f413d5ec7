/*
 * Brings GStreamer up once per process and makes receivers and sinks for the rest of the program.
 * beginSetUp prepares environment and logging in the calling thread and runs gst_init_check in
 * another; setUp goes through _setUpOnce, which waits for that result before it touches the
 * registry. Then come the built-in plug-in, the plug-in check, the decoder ranks and a trial QML
 * sink. A decoder that cannot be ranked is only logged, while a failed start, check or trial sink
 * makes setUp return false.
 */
#include "GStreamer.h"

#include "GstVideoReceiver.h"
#include "SettingsManager.h"
#include "VideoSettings.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "gstzvt/gstzvt.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMessageLogger>
#include <QtCore/QSettings>
#include <QtCore/QVarLengthArray>
#include <QtQuick/QQuickItem>

#include <gst/rtsp/gstrtspurl.h>

#include <future>
#include <memory>
#include <mutex>

ZVT_LOGGING_CATEGORY(GStreamerLog, "zvt.videomanager.videoreceiver.gstreamer")
ZVT_LOGGING_CATEGORY(GStreamerAPILog, "zvt.videomanager.videoreceiver.gstreamer.api")

namespace {

struct DecoderPreference
{
    int option;
    // A name that is not installed does no harm: setFeatureRank logs it and goes on.
    std::initializer_list<const char *> factories;
};

// All factories of an entry get the same rank, so their order here expresses no preference. Option
// 0 has no entry because applyDecoderPreference returns before it searches.
const DecoderPreference kDecoderPreferences[] = {
    {1, {"avdec_h264", "avdec_h265", "avdec_mjpeg", "avdec_mpeg2video", "avdec_mpeg4", "avdec_vp8", "avdec_vp9",
         "dav1ddec", "vp8dec", "vp9dec"}},
    {2, {"nvav1dec", "nvh264dec", "nvh265dec", "nvjpegdec", "nvmpeg2videodec", "nvmpeg4videodec", "nvmpegvideodec",
         "nvvp8dec", "nvvp9dec"}},
    {3, {"vaav1dec", "vah264dec", "vah265dec", "vajpegdec", "vampeg2dec", "vavp8dec", "vavp9dec"}},
    {4, {"d3d11av1dec", "d3d11h264dec", "d3d11h265dec", "d3d11mpeg2dec", "d3d11vp8dec", "d3d11vp9dec",
         "d3d12av1dec", "d3d12h264dec", "d3d12h265dec", "d3d12mpeg2dec", "d3d12vp8dec", "d3d12vp9dec",
         "dxvaav1decoder", "dxvah264decoder", "dxvah265decoder", "dxvampeg2decoder", "dxvavp8decoder",
         "dxvavp9decoder"}},
    {5, {"vtdec_hw", "vtdec"}},
    {6, {"qsvh264dec", "qsvh265dec", "qsvjpegdec", "qsvvp9dec", "msdkav1dec", "msdkh264dec", "msdkh265dec",
         "msdkmjpegdec", "msdkmpeg2dec", "msdkvc1dec", "msdkvp8dec", "msdkvp9dec"}},
    {7, {"vulkanh264dec", "vulkanh265dec"}},
};

// One above primary (256), so 257: enough to beat decoders of primary rank, while one ranked
// higher still by its plug-in stays ahead.
constexpr guint kPreferredRank = GST_RANK_PRIMARY + 1;

} // namespace

namespace GStreamer {

static bool _setUpOnce();

// Must run before gst_init_check, which reads these variables. With the program in /opt/app/bin
// the plug-ins are looked for in /opt/app/bin/../lib/gstreamer-1.0.
void setEnvironment()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    qCDebug(GStreamerLog) << "App Directory:" << appDir;
    const QString sep = QDir::separator();
    const QString plugins = appDir + sep + QStringLiteral("../lib/gstreamer-1.0");
    // Without a bundled directory the environment stays as it is, and GStreamer uses the system's
    // plug-ins.
    if (!QDir(plugins).exists()) {
        return;
    }
    const QString gio = appDir + sep + QStringLiteral("../lib/gio/modules");
    const QString scanner = appDir + sep + QStringLiteral("../libexec/gstreamer-1.0/gst-plugin-scanner");
    const QString ptp = appDir + sep + QStringLiteral("../libexec/gstreamer-1.0/gst-ptp-helper");
    // Both spellings are set because GStreamer prefers the _1_0 name: with only the plain one set,
    // an inherited versioned value would win.
    const std::pair<const char *, QString> variables[] = {
        {"GST_REGISTRY_REUSE_PLUGIN_SCANNER", QStringLiteral("no")},
        {"GIO_EXTRA_MODULES", gio},
        {"GST_PTP_HELPER_1_0", ptp},
        {"GST_PTP_HELPER", ptp},
        {"GST_PLUGIN_SCANNER_1_0", scanner},
        {"GST_PLUGIN_SCANNER", scanner},
        {"GST_PLUGIN_SYSTEM_PATH_1_0", plugins},
        {"GST_PLUGIN_SYSTEM_PATH", plugins},
        {"GST_PLUGIN_PATH_1_0", plugins},
        {"GST_PLUGIN_PATH", plugins},
    };
    for (const auto &[name, value] : variables) {
        qputenv(name, value.toUtf8());
    }
}

void logPlugin(GstPlugin *plugin)
{
    qCDebug(GStreamerLog) << QStringLiteral("Plugin %1: (Version %2)")
                                 .arg(QString::fromUtf8(gst_plugin_get_name(plugin)),
                                      QString::fromUtf8(gst_plugin_get_version(plugin)));
}

bool checkPlugins()
{
    GstRegistry *registry = gst_registry_get();
    GList *plugins = gst_registry_get_plugin_list(registry);
    for (GList *node = plugins; node; node = node->next) {
        logPlugin(GST_PLUGIN(node->data));
    }
    gst_plugin_list_free(plugins);

    // The loop goes on after a miss, so one run logs both missing plug-ins.
    bool result = true;
    for (const char *name : {"qml6", "zvt"}) {
        GstPlugin *plugin = gst_registry_find_plugin(registry, name);
        if (!plugin) {
            qCCritical(GStreamerLog) << name << "plugin NOT found.";
            result = false;
        } else {
            gst_object_unref(plugin);
        }
    }
    if (!result) {
        // The hint looks at the variables in the order GStreamer does, versioned name first.
        QByteArray path = qgetenv("GST_PLUGIN_PATH_1_0");
        if (path.isNull()) {
            path = qgetenv("GST_PLUGIN_PATH");
        }
        if (path.isEmpty()) {
            qCCritical(GStreamerLog) << "Please set GST_PLUGIN_PATH to the path of your plugin";
        } else {
            qCCritical(GStreamerLog).noquote() << "Please check in GST_PLUGIN_PATH=" + QString::fromUtf8(path);
        }
    }
    return result;
}

void setFeatureRank(GstRegistry *registry, const char *name, guint rank)
{
    GstPluginFeature *feature = gst_registry_lookup_feature(registry, name);
    if (!feature) {
        qCDebug(GStreamerLog) << "Failed to change ranking of feature. Feature does not exist:" << name;
        return;
    }
    qCDebug(GStreamerLog) << "Changing feature (" << name << ") to use rank:" << rank;
    gst_plugin_feature_set_rank(feature, rank);
    gst_registry_add_feature(registry, feature);
    gst_object_unref(feature);
}

// Needs an initialised GStreamer. Option 5, for example, raises vtdec_hw and vtdec to 257; a
// number without an entry, such as 9, only logs a warning and leaves the ranks alone.
void applyDecoderPreference(int option)
{
    GstRegistry *registry = gst_registry_get();
    if (!registry) {
        qCCritical(GStreamerLog) << "Failed to get gstreamer registry.";
        return;
    }
    if (option == 0) {
        return;
    }
    for (const DecoderPreference &preference : kDecoderPreferences) {
        if (preference.option == option) {
            for (const char *factory : preference.factories) {
                setFeatureRank(registry, factory, kPreferredRank);
            }
            return;
        }
    }
    qCWarning(GStreamerLog) << "Can't handle decode option:" << option;
}

void forwardLog(GstDebugCategory *category, GstDebugLevel level, const gchar *file, const gchar *function,
                gint line, GObject *object, GstDebugMessage *message, gpointer)
{
    // GStreamer hands a log function messages that pass the most verbose threshold of all
    // categories, so each function has to apply the category's own. A larger level means more
    // detail.
    if (level > gst_debug_category_get_threshold(category)) {
        return;
    }
    QMessageLogger logger(file, line, function, GStreamerAPILog().categoryName());
    // Only GStreamer's own printf understands GST_PTR_FORMAT. Both branches allocate, so the
    // g_free at the end fits either.
    gchar *objectText = object ? gst_info_strdup_printf("%" GST_PTR_FORMAT, static_cast<void *>(object))
                               : g_strdup("");
    const char *text = gst_debug_message_get(message);
    switch (level) {
    case GST_LEVEL_ERROR:
        logger.critical("%s %s", objectText, text);
        break;
    case GST_LEVEL_WARNING:
        logger.warning("%s %s", objectText, text);
        break;
    case GST_LEVEL_FIXME:
    case GST_LEVEL_INFO:
        logger.info("%s %s", objectText, text);
        break;
    case GST_LEVEL_DEBUG:
        logger.debug("%s %s", objectText, text);
        break;
    // LOG, TRACE and MEMDUMP lines end here even when the threshold lets them through.
    default:
        break;
    }
    g_free(objectText);
}

namespace {

std::once_flag s_begun;
// Written once under s_begun and read once by _setUpOnce; a future's get() may not be called a
// second time.
std::future<bool> s_init;

// The log bridge and the plug-in paths: in the calling thread, before GStreamer starts.
void _prepare()
{
    setEnvironment();

    // When GST_DEBUG is set, GStreamer's own thresholds and output stay in force and the stored
    // level is ignored.
    if (qEnvironmentVariableIsEmpty("GST_DEBUG")) {
        int level = 0;
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        if (settings->contains(QStringLiteral("gstDebugLevel"))) {
            level = settings->value(QStringLiteral("gstDebugLevel")).toInt();
        }
        // Clamped because the setting can hold any number: 12 becomes 9 (MEMDUMP) and -3 becomes
        // 0, which is no logging.
        gst_debug_set_default_threshold(static_cast<GstDebugLevel>(qBound(0, level, int(GST_LEVEL_MEMDUMP))));
        gst_debug_remove_log_function(gst_debug_log_default);
        gst_debug_add_log_function(forwardLog, nullptr, nullptr);
    }
}

// GStreamer's own initialisation (its plug-in registry read, or built where it is missing or stale).
bool _initialise(const QStringList &arguments)
{
    // Owns the bytes that argv points into, so it has to outlive the gst_init_check call.
    QList<QByteArray> utf8;
    utf8.reserve(arguments.size());
    QVarLengthArray<char *, 16> argv;
    for (const QString &argument : arguments) {
        utf8.append(argument.toUtf8());
        argv.append(utf8.last().data());
    }
    // The terminating null that C argument vectors carry; argc does not count it.
    argv.append(nullptr);
    int argc = static_cast<int>(arguments.size());
    char **argvData = argv.data();
    GError *error = nullptr;
    if (!gst_init_check(&argc, &argvData, &error)) {
        qCCritical(GStreamerLog) << "Failed to initialize GStreamer:" << (error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    return true;
}

} // namespace

void beginSetUp()
{
    // The arguments are fetched here in the calling thread, so the application object must exist
    // already. The async policy forces a real thread instead of a start put off until get().
    std::call_once(s_begun, [] {
        _prepare();
        s_init = std::async(std::launch::async, _initialise, QCoreApplication::arguments());
    });
}

bool setUp()
{
    // Once per process: a second call answers what the first found.
    static std::once_flag s_once;
    static bool s_result = false;
    // A second thread calling meanwhile blocks until the first run has finished, so it never reads
    // s_result too early.
    std::call_once(s_once, []() { s_result = _setUpOnce(); });
    return s_result;
}

static bool _setUpOnce()
{
    beginSetUp();
    // Blocks until the initialisation thread is done; the registry may not be used before that.
    if (!s_init.get()) {
        return false;
    }
    gchar *version = gst_version_string();
    qCDebug(GStreamerLog) << QStringLiteral("GStreamer Initialized (Version: %1)").arg(QString::fromUtf8(version));
    g_free(version);

    // The QML sink comes from the system's shared qml6 plug-in here; only the program's own is built in.
    gst_plugin_zvt_register();

    if (!checkPlugins()) {
        qCCritical(GStreamerLog) << "Failed to verify plugins - Check your GStreamer setup";
        return false;
    }

    // Stays 0, which changes no ranks, when there are no settings to ask.
    int decoderOption = 0;
    SettingsManager *settingsManager = SettingsManager::instance();
    if (settingsManager && settingsManager->videoSettings()) {
        decoderOption = settingsManager->videoSettings()->forceVideoDecoder()->rawValue().toInt();
    }
    applyDecoderPreference(decoderOption);

    // Being listed in the registry does not prove that a plug-in loads; making an element does.
    // The trial element is then sunk and dropped.
    GstElement *probe = gst_element_factory_make("qml6glsink", nullptr);
    if (!probe) {
        qCCritical(GStreamerLog) << "failed to init qml6glsink";
        return false;
    }
    gst_object_unref(gst_object_ref_sink(probe));
    return true;
}

bool rtspUriIsValid(const char *uri)
{
    if (!uri || !gst_uri_is_valid(uri)) {
        return false;
    }
    GstRTSPUrl *url = nullptr;
    if (gst_rtsp_url_parse(uri, &url) != GST_RTSP_OK || !url) {
        return false;
    }
    gst_rtsp_url_free(url);
    return true;
}

VideoReceiver *createVideoReceiver(QObject *parent)
{
    return new GstVideoReceiver(parent);
}

void *createVideoSink(QQuickItem *widget, QObject * /*parent*/)
{
    // The video manager sets GStreamer up while it is made; a sink asked for before that sets it up here.
    if (!gst_is_initialized() && !setUp() && !gst_is_initialized()) {
        // Reached only when GStreamer itself did not start. After a set-up that failed later, say
        // at the plug-in check, the sink is still tried.
        return nullptr;
    }
    GstElement *sink = gst_element_factory_make("zvtvideosinkbin", nullptr);
    if (!sink) {
        qCCritical(GStreamerLog) << "gst_element_factory_make('zvtvideosinkbin') failed";
        return nullptr;
    }
    // A sink without a widget is still made; the receiver sets its own widget when it links the
    // sink.
    if (widget) {
        g_object_set(sink, "widget", static_cast<gpointer>(widget), nullptr);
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
    // Gives back one reference. A receiver still showing video holds its own, so the element lives
    // until that is released too.
    gst_object_unref(sink);
}

} // namespace GStreamer
