#include "GStreamer.h"
#include "GstVideoReceiver.h"
#include "ZvtTestSupport.h"

#include <QtTest/QTest>

#include <gst/gst.h>

// Reaches the receiver's source bin maker.
class SourceProbe : public GstVideoReceiver
{
public:
    GstElement *makeSource(const QString &uri, bool lowLatency)
    {
        _buffer = lowLatency ? -1 : 0;
        _uri = uri;
        return _makeSource(uri);
    }
};

class GstVideoSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sourceBin_data();
    void sourceBin();
    void rejected_data();
    void rejected();
    void rtspUriCheck_data();
    void rtspUriCheck();
};

namespace {

QString factoryOf(GstElement *element)
{
    GstElementFactory *factory = gst_element_get_factory(element);
    return factory ? QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) : QString();
}

QStringList factoriesIn(GstElement *bin)
{
    QStringList names;
    GstIterator *it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue value = G_VALUE_INIT;
    while (gst_iterator_next(it, &value) == GST_ITERATOR_OK) {
        names << factoryOf(GST_ELEMENT(g_value_get_object(&value)));
        g_value_reset(&value);
    }
    g_value_unset(&value);
    gst_iterator_free(it);
    names.sort();
    return names;
}

QString stringProperty(GstElement *element, const char *name)
{
    gchar *text = nullptr;
    g_object_get(element, name, &text, nullptr);
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace

void GstVideoSourceTest::initTestCase()
{
    ZvtTest::shareGStreamerRegistry();
    QVERIFY(gst_init_check(nullptr, nullptr, nullptr));
}

void GstVideoSourceTest::sourceBin_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("lowLatency");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("elements");

    const QStringList udp{"parsebin", "rtpjitterbuffer", "udpsrc"};
    QTest::newRow("udp h.264") << "udp://0.0.0.0:5600" << false << "udpsrc" << "uri" << "udp://0.0.0.0:5600"
                               << "H264" << udp;
    QTest::newRow("udp h.264, low latency") << "udp://0.0.0.0:5600" << true << "udpsrc" << "uri"
                                            << "udp://0.0.0.0:5600" << "H264" << QStringList{"parsebin", "udpsrc"};
    QTest::newRow("udp h.265") << "udp265://0.0.0.0:5600" << false << "udpsrc" << "uri" << "udp://0.0.0.0:5600"
                               << "H265" << udp;
    QTest::newRow("mpeg-ts") << "mpegts://0.0.0.0:5600" << false << "udpsrc" << "uri" << "udp://0.0.0.0:5600" << ""
                             << QStringList{"parsebin", "tsdemux", "udpsrc"};
    QTest::newRow("tcp") << "tcp://192.168.1.7:5600" << false << "tcpclientsrc" << "host" << "192.168.1.7" << ""
                         << QStringList{"parsebin", "tcpclientsrc", "tsdemux"};
    QTest::newRow("rtsp in capitals") << "RTSP://127.0.0.1:8554/live" << false << "rtspsrc" << "location"
                                      << "RTSP://127.0.0.1:8554/live" << "" << QStringList{"parsebin", "rtspsrc"};
}

void GstVideoSourceTest::sourceBin()
{
    QFETCH(QString, uri);
    QFETCH(bool, lowLatency);
    QFETCH(QString, source);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(QString, encoding);
    QFETCH(QStringList, elements);

    SourceProbe receiver;
    GstElement *bin = receiver.makeSource(uri, lowLatency);
    QVERIFY(bin);
    QVERIFY(g_object_is_floating(bin));
    gst_object_ref_sink(bin);
    QCOMPARE(QString::fromUtf8(GST_OBJECT_NAME(bin)), QStringLiteral("sourcebin"));
    QCOMPARE(factoriesIn(bin), elements);

    GstElement *element = gst_bin_get_by_name(GST_BIN(bin), "source");
    QVERIFY(element);
    QCOMPARE(factoryOf(element), source);
    QCOMPARE(stringProperty(element, property.toUtf8().constData()), value);
    if (source == QLatin1String("udpsrc")) {
        GstCaps *caps = nullptr;
        g_object_get(element, "caps", &caps, nullptr);
        if (encoding.isEmpty()) {
            QVERIFY(!caps || gst_caps_is_any(caps));
        } else {
            QVERIFY(caps);
            const GstStructure *structure = gst_caps_get_structure(caps, 0);
            QCOMPARE(QString::fromUtf8(gst_structure_get_name(structure)), QStringLiteral("application/x-rtp"));
            QCOMPARE(QString::fromUtf8(gst_structure_get_string(structure, "encoding-name")), encoding);
        }
        if (caps) {
            gst_caps_unref(caps);
        }
    } else if (source == QLatin1String("tcpclientsrc")) {
        gint port = 0;
        g_object_get(element, "port", &port, nullptr);
        QCOMPARE(port, 5600);
    } else {
        guint latency = 0;
        g_object_get(element, "latency", &latency, nullptr);
        QCOMPARE(latency, 25u);
    }
    gst_object_unref(element);
    gst_object_unref(bin);
}

void GstVideoSourceTest::rejected_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("message");
    QTest::newRow("bad rtsp") << "rtsp://[::1" << "Invalid RTSP URI:";
    QTest::newRow("other scheme") << "http://127.0.0.1:5600/video" << "gst_element_factory_make() for data source failed";
    QTest::newRow("empty") << "" << "Failed because URI is not specified";
}

void GstVideoSourceTest::rejected()
{
    QFETCH(QString, uri);
    QFETCH(QString, message);
    SourceProbe receiver;
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QRegularExpression::escape(message)));
    QVERIFY(!receiver.makeSource(uri, false));
}

void GstVideoSourceTest::rtspUriCheck_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "rtsp://192.168.0.10:8554/live" << true;
    QTest::newRow("with user") << "rtsp://user:secret@192.168.0.10/live" << true;
    QTest::newRow("not a uri") << "rtsp//nothing" << false;
    QTest::newRow("broken host") << "rtsp://[::1" << false;
}

void GstVideoSourceTest::rtspUriCheck()
{
    QFETCH(QString, uri);
    QFETCH(bool, valid);
    QCOMPARE(GStreamer::rtspUriIsValid(uri.toUtf8().constData()), valid);
}

QTEST_GUILESS_MAIN(GstVideoSourceTest)
#include "GstVideoSourceTest.moc"
