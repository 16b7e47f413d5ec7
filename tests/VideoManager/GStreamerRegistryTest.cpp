// A test with a home of its own reads the tree's GStreamer registry as it was built before the tests: no plug-in is
// scanned again (a few depend on HOME), so GStreamer starts no scanner process, whose pipes a program that another
// thread starts meanwhile would inherit and hold.
#include "ZvtTestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gst/gst.h>

namespace {

void recordScan(GstDebugCategory *category, GstDebugLevel, const gchar *, const gchar *, gint, GObject *,
                GstDebugMessage *message, gpointer scans)
{
    const QString text = QString::fromUtf8(gst_debug_message_get(message));
    if (qstrcmp(gst_debug_category_get_name(category), "GST_REGISTRY") == 0 && text.contains(QLatin1String("scanner"))) {
        static_cast<QStringList *>(scans)->append(text);
    }
}

} // namespace

class GStreamerRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    void noScanInAHomeOfItsOwn();
};

void GStreamerRegistryTest::noScanInAHomeOfItsOwn()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("GST_REGISTRY"), "run by ctest, which builds the tree's registry first");
    const QTemporaryDir home;
    ZvtTest::useHome(home.path());
    qputenv("GST_DEBUG", "GST_REGISTRY:5");
    qputenv("GST_DEBUG_FILE", "/dev/null");
    QStringList scans;
    gst_debug_add_log_function(recordScan, &scans, nullptr);
    QVERIFY(gst_init_check(nullptr, nullptr, nullptr));
    (void)gst_debug_remove_log_function_by_data(&scans);
    QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
    // The registry was read: the system's plug-ins are there.
    GstPlugin *plugin = gst_registry_find_plugin(gst_registry_get(), "coreelements");
    QVERIFY(plugin);
    gst_object_unref(plugin);
}

QTEST_GUILESS_MAIN(GStreamerRegistryTest)

#include "GStreamerRegistryTest.moc"
