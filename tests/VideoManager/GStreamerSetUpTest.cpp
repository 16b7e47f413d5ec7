#include "GStreamer.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "VideoSettings.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTextStream>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtTest/QTest>

#include <gst/gst.h>

#include <memory>

class GStreamerSetUpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decoderPreference_data();
    void decoderPreference();
    void logBridge();
    void debugLevelFromEnvironment();
    void sinkElement();
    void sinkWidget();
    void lastSampleIsReadOnly();
};

namespace {

guint rankOf(const char *name)
{
    GstPluginFeature *feature = gst_registry_lookup_feature(gst_registry_get(), name);
    if (!feature) {
        return 0;
    }
    const guint rank = gst_plugin_feature_get_rank(feature);
    gst_object_unref(feature);
    return rank;
}

QStringList s_glibWarnings;

// Run with this argument, the program sets up GStreamer with "gstDebugLevel" 5 and prints the level it got.
constexpr const char *kPrintThreshold = "--print-debug-threshold";

int printThreshold(int argc, char *argv[])
{
    ZvtTestApplication app(argc, argv);
    {
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->setValue(QStringLiteral("gstDebugLevel"), 5);
    }
    SettingsManager::instance()->init();
    if (!GStreamer::setUp()) {
        return 1;
    }
    QTextStream(stdout) << int(gst_debug_get_default_threshold()) << Qt::endl;
    return 0;
}

void keepWarning(const gchar *, GLogLevelFlags, const gchar *message, gpointer)
{
    s_glibWarnings << QString::fromUtf8(message);
}

} // namespace

void GStreamerSetUpTest::initTestCase()
{
    // The level comes from the settings file only while GST_DEBUG is unset.
    qunsetenv("GST_DEBUG");
    {
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->setValue(QStringLiteral("gstDebugLevel"), 2);
    }
    SettingsManager::instance()->init();
    // As the start-up does it: begun ahead (GStreamer's initialisation in a thread), then finished (the child of
    // debugLevelFromEnvironment sets up without beginning).
    GStreamer::beginSetUp();
    GStreamer::beginSetUp();
    QVERIFY(GStreamer::setUp());
    QCOMPARE(gst_debug_get_default_threshold(), GST_LEVEL_WARNING);
    GstPlugin *zvt = gst_registry_find_plugin(gst_registry_get(), "zvt");
    QVERIFY(zvt);
    QCOMPARE(QString::fromUtf8(gst_plugin_get_description(zvt)), QStringLiteral("Zvt Video Receiver Plugin"));
    gst_object_unref(zvt);
    // Once per process.
    QVERIFY(GStreamer::setUp());
    GStreamer::beginSetUp();
    QVERIFY(gst_is_initialized());
}

void GStreamerSetUpTest::decoderPreference_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<guint>("softwareRank");
    QTest::addColumn<QString>("warning");
    const guint installed = rankOf("avdec_h264");
    QTest::newRow("default") << 0 << installed << QString();
    QTest::newRow("unknown option") << 8 << installed << QStringLiteral("Can't handle decode option: 8");
    // No such decoders here: each is only logged.
    QTest::newRow("hardware") << 2 << installed << QString();
    QTest::newRow("software") << 1 << 257u << QString();
}

void GStreamerSetUpTest::decoderPreference()
{
    QFETCH(int, option);
    QFETCH(guint, softwareRank);
    QFETCH(QString, warning);
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    GStreamer::applyDecoderPreference(option);
    QCOMPARE(rankOf("avdec_h264"), softwareRank);
    QCOMPARE(rankOf("avdec_h265"), softwareRank);
}

void GStreamerSetUpTest::logBridge()
{
    GstDebugCategory *category = _gst_debug_category_new("zvttest", 0, "test");
    GstElement *element = gst_element_factory_make("fakesink", "probe");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("probe.*the error line"));
    GST_CAT_ERROR_OBJECT(category, element, "the error line");
    // Below the threshold: dropped.
    GST_CAT_INFO_OBJECT(category, element, "an info line");
    gst_object_unref(gst_object_ref_sink(element));
}

void GStreamerSetUpTest::debugLevelFromEnvironment()
{
    // A child of this program sets up GStreamer under GST_DEBUG with another level in its settings.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_DEBUG"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kPrintThreshold)});
    QVERIFY(child.waitForFinished(ZvtTest::scaledMs(15000)));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray::number(GST_LEVEL_ERROR));
}

void GStreamerSetUpTest::sinkElement()
{
    GstElement *sink = static_cast<GstElement *>(GStreamer::createVideoSink(nullptr, nullptr));
    QVERIFY(sink);
    QVERIFY(g_object_is_floating(sink));
    gboolean sync = FALSE;
    gboolean forceAspectRatio = FALSE;
    gboolean enableLastSample = TRUE;
    gint numerator = 0;
    gint denominator = 0;
    GValue ratio = G_VALUE_INIT;
    g_value_init(&ratio, GST_TYPE_FRACTION);
    g_object_get(sink, "sync", &sync, "force-aspect-ratio", &forceAspectRatio, "enable-last-sample",
                 &enableLastSample, nullptr);
    g_object_get_property(G_OBJECT(sink), "pixel-aspect-ratio", &ratio);
    numerator = gst_value_get_fraction_numerator(&ratio);
    denominator = gst_value_get_fraction_denominator(&ratio);
    g_value_unset(&ratio);
    QVERIFY(sync);
    QVERIFY(forceAspectRatio);
    QVERIFY(!enableLastSample);
    QCOMPARE(numerator, 1);
    QCOMPARE(denominator, 1);

    QStringList pads;
    for (GList *pad = GST_ELEMENT(sink)->pads; pad; pad = pad->next) {
        pads << QString::fromUtf8(GST_PAD_NAME(pad->data));
    }
    QCOMPARE(pads, QStringList{QStringLiteral("sink")});

    GstElementFactory *factory = gst_element_get_factory(sink);
    QCOMPARE(QString::fromUtf8(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS)),
             QStringLiteral("Sink/Video/Bin"));
    GStreamer::releaseVideoSink(sink);
}

void GStreamerSetUpTest::sinkWidget()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport org.freedesktop.gstreamer.Qt6GLVideoItem\nGstGLQt6VideoItem {}\n",
                      QUrl());
    std::unique_ptr<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));

    void *sink = GStreamer::createVideoSink(qobject_cast<QQuickItem *>(item.get()), nullptr);
    QVERIFY(sink);
    gpointer widget = nullptr;
    g_object_get(sink, "widget", &widget, nullptr);
    QCOMPARE(widget, static_cast<gpointer>(item.get()));
    // The inner QML sink holds the same item.
    GstElement *inner = nullptr;
    GstIterator *it = gst_bin_iterate_sinks(GST_BIN(sink));
    GValue value = G_VALUE_INIT;
    while (gst_iterator_next(it, &value) == GST_ITERATOR_OK) {
        GstElement *element = GST_ELEMENT(g_value_get_object(&value));
        if (g_str_has_prefix(GST_OBJECT_NAME(gst_element_get_factory(element)), "qml6glsink")) {
            inner = GST_ELEMENT(gst_object_ref(element));
        }
        g_value_reset(&value);
    }
    g_value_unset(&value);
    gst_iterator_free(it);
    if (inner) {
        gpointer innerWidget = nullptr;
        g_object_get(inner, "widget", &innerWidget, nullptr);
        QCOMPARE(innerWidget, static_cast<gpointer>(item.get()));
        gst_object_unref(inner);
    }
    GStreamer::releaseVideoSink(sink);
}

void GStreamerSetUpTest::lastSampleIsReadOnly()
{
    GstElement *sink = static_cast<GstElement *>(GStreamer::createVideoSink(nullptr, nullptr));
    QVERIFY(sink);
    s_glibWarnings.clear();
    const guint handler = g_log_set_handler("GLib-GObject", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                            keepWarning, nullptr);
    g_object_set(sink, "last-sample", nullptr, nullptr);
    g_log_remove_handler("GLib-GObject", handler);
    QCOMPARE(s_glibWarnings.size(), 1);
    QVERIFY2(s_glibWarnings.first().contains(QLatin1String("not writable")), qPrintable(s_glibWarnings.first()));
    GstSample *sample = reinterpret_cast<GstSample *>(0x1);
    g_object_get(sink, "last-sample", &sample, nullptr);
    QVERIFY(!sample);
    GStreamer::releaseVideoSink(sink);
}

int main(int argc, char *argv[])
{
    // Its own settings file: tests side by side each clear theirs when they start.
    SettingsTest::useTemporaryHome();
    ZvtTest::shareGStreamerRegistry();
    if (argc > 1 && qstrcmp(argv[1], kPrintThreshold) == 0) {
        return printThreshold(argc, argv);
    }
    ZvtTestApplication app(argc, argv);
    GStreamerSetUpTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "GStreamerSetUpTest.moc"
