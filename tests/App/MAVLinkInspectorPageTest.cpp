// The MAVLink inspector page in the station's real window: the frames of a recorded flight handed to its
// controller at a steady pace, a message chosen from the list, two of its fields plotted until the chart has drawn
// a few seconds of them, the plots taken off again, and the page's QML without a warning. The screen with the
// chart is saved for a look at it. The station has no link: the recorded flight is its only vehicle's traffic.
#include "MAVLinkChartController.h"
#include "MAVLinkInspectorController.h"
#include "QmlObjectListModel.h"
#include "ScreenTestSupport.h"
#include "TlogFrames.h"
#include "ZvtMAVLinkMessageField.h"
#include "ZvtMAVLinkSystem.h"

#include <QtCharts/QXYSeries>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFontMetricsF>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <cstring>

using namespace ScreenTest;

class MAVLinkInspectorPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void plotTwoFields();
    void markupStatusTextIsLiteral();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Clicks the on-screen item of this name once it is enabled, scrolled into its list or page first.
    bool _press(const QString &name);
    /// 1 when the on-screen item of this name is enabled, 0 when not, -1 when there is none.
    int _enabled(const QString &name) const
    {
        const QQuickItem *item = findVisible(_window(), name);
        return item ? int(item->isEnabled()) : -1;
    }
    /// The warnings the engine gave about the inspector's QML files.
    QStringList _pageWarnings() const;
    /// Hands the next frames of the flight to the page's controller: about four times the flight's pace.
    void _feed();

    QPointer<QQuickItem> _page;
    MAVLinkInspectorController *_inspector = nullptr;
    QList<QQmlError> _warnings;
    QList<mavlink_message_t> _frames;
    qsizetype _next = 0;
    QTimer _feeder;
};

bool MAVLinkInspectorPageTest::_press(const QString &name)
{
    // The message list makes its buttons anew, a frame or two later, when a kind of message sorts in, and a button
    // made anew meanwhile is pressed again; it also makes buttons beyond its view, which are scrolled in first.
    return QTest::qWaitFor([&]() {
        if (_enabled(name) != 1 || !waitForFrame(_window())) {
            return false;
        }
        QQuickItem *item = findVisible(_window(), name);
        return item && item->isEnabled() && scrollIntoView(_window(), item) && click(_window(), item);
    }, ZvtTest::scaledMs(5000));
}

QStringList MAVLinkInspectorPageTest::_pageWarnings() const
{
    QStringList texts;
    for (const QQmlError &error : _warnings) {
        const QString text = error.toString();
        if (text.contains(QStringLiteral("MAVLink"))) {
            texts.append(text);
        }
    }
    return texts;
}

void MAVLinkInspectorPageTest::_feed()
{
    for (int i = 0; i < 10 && !_frames.isEmpty(); i++) {
        _inspector->_receiveMessage(nullptr, _frames[_next]);
        _next = (_next + 1) % _frames.size();
    }
}

void MAVLinkInspectorPageTest::initTestCase()
{
    _frames = ZvtTest::tlogFrames(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    QVERIFY(!_frames.isEmpty());
    QVERIFY(startStation(QSize(1400, 900)));
    QVERIFY(closeStationLinks());
    QQmlApplicationEngine *engine = zvtApp()->qmlEngine();
    connect(engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) { _warnings += warnings; });
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qml/Zavolta/AnalyzeView/MAVLinkInspectorPage.qml")));
    QObject *object = component.create();
    QVERIFY2(object, qPrintable(component.errorString()));
    _page = qobject_cast<QQuickItem *>(object);
    QVERIFY(_page);
    _page->setParentItem(_window()->contentItem());
    _page->setZ(1000);
    _page->setSize(_window()->contentItem()->size());
    _inspector = _page->property("controller").value<MAVLinkInspectorController *>();
    QVERIFY(_inspector);
    QVERIFY(findVisible(_window(), QStringLiteral("inspectorWaiting")));
    _feeder.setInterval(10);
    connect(&_feeder, &QTimer::timeout, this, &MAVLinkInspectorPageTest::_feed);
}

void MAVLinkInspectorPageTest::cleanupTestCase()
{
    _feeder.stop();
    delete _page;
}

void MAVLinkInspectorPageTest::init()
{
    // Each case starts from the page as set up: no frames coming, no plots.
    _feeder.stop();
    for (const QString &name : {QStringLiteral("chart1"), QStringLiteral("chart2")}) {
        QQuickItem *chart = find(_page.data(), name);
        QVERIFY(chart);
        QVERIFY(QMetaObject::invokeMethod(chart, "reset"));
    }
    QCOMPARE(_inspector->charts()->count(), 0);
}

void MAVLinkInspectorPageTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
    // Only the recorded flight: no link opened and no vehicle joined.
    QVERIFY(LinkManager::instance()->links().isEmpty());
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 0);
}

void MAVLinkInspectorPageTest::plotTwoFields()
{
    const int deadline = ZvtTest::scaledMs(10000);
    _feeder.start();
    QVERIFY(QTest::qWaitFor([&]() { return findVisible(_window(), QStringLiteral("messageButton_ATTITUDE_1")); }, deadline));
    QCOMPARE(_inspector->systemNames(), QStringList{QStringLiteral("Vehicle 1")});
    // One system and one component: neither chooser is shown.
    QVERIFY(!findVisible(_window(), QStringLiteral("systemChooser")));
    QVERIFY(!findVisible(_window(), QStringLiteral("componentChooser")));

    // The list holds still while no frames come.
    _feeder.stop();
    QVERIFY(_press(QStringLiteral("messageButton_ATTITUDE_1")));
    QVERIFY(QTest::qWaitFor([&]() {
        QQuickItem *title = findVisible(_window(), QStringLiteral("messageTitle"));
        return title && title->property("text").toString() == QStringLiteral("ATTITUDE (30)");
    }, deadline));
    QVERIFY(QTest::qWaitFor([&]() {
        QQuickItem *value = findVisible(_window(), QStringLiteral("fieldValue_roll"));
        return value && !value->property("text").toString().isEmpty();
    }, deadline));

    // Plot 1 takes roll and pitch; roll can no longer go into plot 2.
    QVERIFY(_press(QStringLiteral("plot1_roll")));
    QVERIFY(QTest::qWaitFor([&]() { return _inspector->charts()->count() == 1; }, deadline));
    auto *chart = _inspector->charts()->value<MAVLinkChartController *>(0);
    QCOMPARE(chart->chartFields().size(), 1);
    QVERIFY(_press(QStringLiteral("plot1_pitch")));
    QVERIFY(QTest::qWaitFor([&]() { return chart->chartFields().size() == 2; }, deadline));
    QCOMPARE(_inspector->charts()->count(), 1);
    QVERIFY(QTest::qWaitFor([&]() { return _enabled(QStringLiteral("plot2_roll")) == 0; }, deadline));
    QVERIFY(QTest::qWaitFor([&]() { return _enabled(QStringLiteral("plot2_yaw")) == 1; }, deadline));

    _feeder.start();
    QVERIFY(QTest::qWaitFor([&]() {
        for (const QVariant &field : chart->chartFields()) {
            // A few seconds of the flight on each line.
            const auto *line = qobject_cast<const QXYSeries *>(field.value<ZvtMAVLinkMessageField *>()->series());
            if (!line || line->count() < 2 || line->at(line->count() - 1).x() - line->at(0).x() < 2500) {
                return false;
            }
        }
        return true;
    }, deadline));
    // (The list makes its buttons anew when a kind of message sorts in: one of this name shows the mark.)
    QVERIFY(QTest::qWaitFor([&]() {
        for (QQuickItem *button : items(_window(), QStringLiteral("messageButton_ATTITUDE_1"))) {
            auto *name = button->findChild<QQuickItem *>(QStringLiteral("messageButtonName"));
            if (button->isVisible() && name && name->property("text").toString() == QStringLiteral("ATTITUDE *")) {
                return true;
            }
        }
        return false;
    }, deadline));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("MAVLinkInspectorPageTest-plot.png")));

    // Both off again: the chart controller goes with the last line.
    _feeder.stop();
    QPointer<MAVLinkChartController> gone = chart;
    QVERIFY(_press(QStringLiteral("plot1_roll")));
    QVERIFY(QTest::qWaitFor([&]() { return chart->chartFields().size() == 1; }, deadline));
    QVERIFY(_press(QStringLiteral("plot1_pitch")));
    QVERIFY(QTest::qWaitFor([&]() { return gone.isNull(); }, deadline));
    QCOMPARE(_inspector->charts()->count(), 0);
    QVERIFY2(_pageWarnings().isEmpty(), qPrintable(_pageWarnings().join(QLatin1Char('\n'))));
}

void MAVLinkInspectorPageTest::markupStatusTextIsLiteral()
{
    // A vehicle's text full of markup shows as the characters it holds.
    const int deadline = ZvtTest::scaledMs(10000);
    const QByteArray markup("<b>bold</b><font size=7 color=red>big</font>&lt;");
    mavlink_message_t message;
    mavlink_statustext_t status{};
    status.severity = MAV_SEVERITY_WARNING;
    std::memcpy(status.text, markup.constData(), size_t(markup.size()));
    (void)mavlink_msg_statustext_encode(1, 1, &message, &status);
    _inspector->_receiveMessage(nullptr, message);
    QVERIFY(_press(QStringLiteral("messageButton_STATUSTEXT_1")));
    QQuickItem *value = nullptr;
    QVERIFY(QTest::qWaitFor([&]() {
        value = findVisible(_window(), QStringLiteral("fieldValue_text"));
        return value && value->property("text").toString() == QString::fromLatin1(markup);
    }, deadline));
    QCOMPARE(value->property("textFormat").toInt(), int(Qt::PlainText));
    // Drawn as text, the markup takes the width of its characters.
    const QFontMetricsF metrics(value->property("font").value<QFont>());
    QVERIFY2(value->property("implicitWidth").toReal() >= metrics.horizontalAdvance(QString::fromLatin1(markup)) - 2,
             qPrintable(QString::number(value->property("implicitWidth").toReal())));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("MAVLinkInspectorPageTest-markup.png")));
}

ZVT_SCREEN_TEST_MAIN(MAVLinkInspectorPageTest)
#include "MAVLinkInspectorPageTest.moc"
