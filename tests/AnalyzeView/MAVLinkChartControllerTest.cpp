/*
 * Feeds packed VFR_HUD messages into a MAVLinkInspectorController and checks what its charts, the
 * plotted fields and the Qt line series make of them. A message creates the system, message and
 * field objects; a chart joins a field to a line with addSeries, and from then on arriving values
 * build up the field's history. That history sets the automatic value range and is copied to the
 * line at a refresh. The inspector, its lines and a first message are set up anew for each test,
 * so charts and histories start empty.
 */
#include "MAVLinkChartController.h"
#include "MAVLinkInspectorController.h"
#include "QmlObjectListModel.h"
#include "VehicleTestSupport.h"
#include "ZvtMAVLinkMessage.h"
#include "ZvtMAVLinkMessageField.h"
#include "ZvtMAVLinkSystem.h"
#include "ZvtTestApplication.h"

#include <QtCharts/QLineSeries>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

// The inspector's charts: chart indexes, fields in and out of charts, the value range (fixed and automatic),
// the time window, the history handed to the line, and charts or fields that go first.
class MAVLinkChartControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chartIndexes();
    void fieldsInCharts();
    void fixedRange();
    void automaticRange_data();
    void automaticRange();
    void historyOldestFirst();
    void refreshAndTimeWindow();
    void deletedChartDetachesItsFields();
    void fieldGoneWithItsSystem();

private:
    /// Sends VFR_HUD with this airspeed from system 1.
    void _send(float airspeed, float groundspeed = 0);
    ZvtMAVLinkMessage *_hud() const;
    ZvtMAVLinkMessageField *_field(const QString &name) const;

    // The test owns the lines, while charts and fields only get raw pointers to them; cleanup
    // therefore has to take the inspector down first.
    std::unique_ptr<MAVLinkInspectorController> _inspector;
    std::unique_ptr<QLineSeries> _line;
    std::unique_ptr<QLineSeries> _line2;
};

void MAVLinkChartControllerTest::init()
{
    _inspector = std::make_unique<MAVLinkInspectorController>();
    _line = std::make_unique<QLineSeries>();
    _line2 = std::make_unique<QLineSeries>();
    // Creates system 1 and its VFR_HUD message, which the helpers look up. This 0 arrives before
    // any field is in a chart, so it appears in no history and no value range. If the check below
    // fails, Qt Test skips the test function.
    _send(0);
    QVERIFY(_hud());
}

void MAVLinkChartControllerTest::cleanup()
{
    _inspector.reset();
    // Objects handed to deleteLater would otherwise wait for an event loop. They are deleted here,
    // while the lines they may still point to exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    _line.reset();
    _line2.reset();
}

void MAVLinkChartControllerTest::_send(float airspeed, float groundspeed)
{
    // Fields that are not set, such as climb, go out as 0.
    mavlink_vfr_hud_t hud{};
    hud.airspeed = airspeed;
    hud.groundspeed = groundspeed;
    // Hands the message straight to the receiving method, so it has been processed when _send
    // returns and no test has to wait for it.
    _inspector->_receiveMessage(nullptr, VehicleTest::pack(MAVLINK_MSG_ID_VFR_HUD, hud, 1));
}

ZvtMAVLinkMessage *MAVLinkChartControllerTest::_hud() const
{
    ZvtMAVLinkSystem *system = _inspector->findSystem(1);
    return system ? system->findMessage(MAVLINK_MSG_ID_VFR_HUD, 1) : nullptr;
}

ZvtMAVLinkMessageField *MAVLinkChartControllerTest::_field(const QString &name) const
{
    // Relies on the message being there, as init has checked. Returns null for a name the message
    // does not have.
    QmlObjectListModel *fields = _hud()->fields();
    for (int i = 0; i < fields->count(); i++) {
        if (fields->value<ZvtMAVLinkMessageField *>(i)->name() == name) {
            return fields->value<ZvtMAVLinkMessageField *>(i);
        }
    }
    return nullptr;
}

void MAVLinkChartControllerTest::chartIndexes()
{
    QSignalSpy charts(_inspector.get(), &MAVLinkInspectorController::chartsChanged);
    MAVLinkChartController *first = _inspector->createChart();
    MAVLinkChartController *second = _inspector->createChart();
    QCOMPARE(first->chartIndex(), 0);
    QCOMPARE(second->chartIndex(), 1);
    QCOMPARE(first->controller(), _inspector.get());
    QCOMPARE(_inspector->charts()->count(), 2);
    _inspector->deleteChart(first);
    _inspector->deleteChart(nullptr);
    QCOMPARE(_inspector->charts()->count(), 1);
    // One chart is left after the deletion, so the new one is number 1 again, not 2.
    QCOMPARE(_inspector->createChart()->chartIndex(), 1);
    // Three creations and one deletion; deleting null is ignored and sends no signal.
    QCOMPARE(charts.count(), 4);
    QCOMPARE(_inspector->timeScales(), (QStringList{"5 Sec", "10 Sec", "30 Sec", "60 Sec"}));
    QCOMPARE(_inspector->rangeList(),
             (QStringList{"Auto", "10,000", "1,000", "100", "10", "1", "0.1", "0.01", "0.001", "0.0001"}));
}

void MAVLinkChartControllerTest::fieldsInCharts()
{
    MAVLinkChartController *chart = _inspector->createChart();
    MAVLinkChartController *other = _inspector->createChart();
    ZvtMAVLinkMessageField *airspeed = _field(QStringLiteral("airspeed"));
    QSignalSpy fields(chart, &MAVLinkChartController::chartFieldsChanged);
    QSignalSpy fieldSelected(_hud(), &ZvtMAVLinkMessage::fieldSelectedChanged);

    chart->addSeries(airspeed, _line.get());
    // A field already in the chart keeps its first line, and a null field or null line is turned
    // away. Of the four calls only the first changes anything, hence one field and one signal.
    chart->addSeries(airspeed, _line2.get());
    chart->addSeries(nullptr, _line2.get());
    chart->addSeries(airspeed, nullptr);
    QCOMPARE(chart->chartFields().size(), 1);
    QCOMPARE(fields.count(), 1);
    QCOMPARE(airspeed->series(), _line.get());
    QCOMPARE(airspeed->chart(), chart);
    QVERIFY(_hud()->fieldSelected());
    QCOMPARE(fieldSelected.count(), 1);
    QVERIFY(chart->refreshing());
    QCOMPARE(chart->refreshIntervalMs(), 66);

    // In another chart's list too, but still drawn by the first.
    other->addSeries(airspeed, _line2.get());
    QCOMPARE(other->chartFields().size(), 1);
    QCOMPARE(airspeed->series(), _line.get());
    QCOMPARE(airspeed->chartIndex(), 0);

    // Plotted, the message is decoded at every arrival though it is not selected.
    // (Deselecting decodes the stored copy once more: a point too.)
    _hud()->setSelected(false);
    QCOMPARE(airspeed->history().size(), 1);
    _send(3.5);
    QCOMPARE(airspeed->value(), QStringLiteral("3.5"));
    QCOMPARE(airspeed->history().size(), 2);

    // Leaving the chart clears the field's line, chart and history together. It was the message's
    // only plotted field, so the message no longer counts as having a selected one, and the chart,
    // now empty, stops refreshing.
    chart->delSeries(airspeed);
    chart->delSeries(nullptr);
    QVERIFY(!airspeed->series());
    QVERIFY(!airspeed->chart());
    QVERIFY(airspeed->history().isEmpty());
    QVERIFY(!_hud()->fieldSelected());
    QVERIFY(chart->chartFields().isEmpty());
    QVERIFY(!chart->refreshing());
}

void MAVLinkChartControllerTest::fixedRange()
{
    MAVLinkChartController *chart = _inspector->createChart();
    ZvtMAVLinkMessageField *airspeed = _field(QStringLiteral("airspeed"));
    chart->addSeries(airspeed, _line.get());
    QCOMPARE(chart->rangeYMin(), 0.0);
    QCOMPARE(chart->rangeYMax(), 1.0);
    // Index 4 of the range list is "10", which gives -10 to 10. A fixed range ignores the data, so
    // the 50 sent next leaves it alone.
    chart->setRangeYIndex(4);
    QCOMPARE(chart->rangeYIndex(), 4u);
    QCOMPARE(chart->rangeYMin(), -10.0);
    QCOMPARE(chart->rangeYMax(), 10.0);
    _send(50);
    QCOMPARE(chart->rangeYMax(), 10.0);
    // The list has ten entries, 0 to 9, so index 10 is refused and the old choice stays.
    chart->setRangeYIndex(10);
    QCOMPARE(chart->rangeYIndex(), 4u);

    // Back to "Auto": unchanged until the field's lowest or highest value moves.
    chart->setRangeYIndex(0);
    QCOMPARE(chart->rangeYMin(), -10.0);
    QCOMPARE(chart->rangeYMax(), 10.0);
    _send(50);
    // Both values that arrived since the field was added are 50, so lowest and highest coincide;
    // no margin is added around them.
    QCOMPARE(chart->rangeYMin(), 50.0);
    QCOMPARE(chart->rangeYMax(), 50.0);
}

void MAVLinkChartControllerTest::automaticRange_data()
{
    QTest::addColumn<QList<float>>("values");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // Equal values give a range of zero height. The other rows check that 0 is not pulled into a
    // range where no sample has it.
    QTest::newRow("all 5") << QList<float>{5, 5, 5} << 5.0 << 5.0;
    QTest::newRow("-3 to 2") << QList<float>{-3, 1, 2} << -3.0 << 2.0;
    QTest::newRow("-9 to -4") << QList<float>{-4, -9, -5} << -9.0 << -4.0;
}

void MAVLinkChartControllerTest::automaticRange()
{
    QFETCH(QList<float>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    MAVLinkChartController *chart = _inspector->createChart();
    chart->addSeries(_field(QStringLiteral("airspeed")), _line.get());
    for (float value : values) {
        _send(value);
    }
    QCOMPARE(chart->rangeYMin(), low);
    QCOMPARE(chart->rangeYMax(), high);

    // A second field that was never fed counts with 0 and 0 at the next change.
    chart->addSeries(_field(QStringLiteral("climb")), _line2.get());
    // One above the old maximum, so that the range has to be worked out anew. For the row "-9 to
    // -4" this sends -3: the airspeed alone would give -9 to -3, and the second field's 0 raises
    // the top to 0.
    _send(float(high) + 1);
    QCOMPARE(chart->rangeYMin(), qMin(low, 0.0));
    QCOMPARE(chart->rangeYMax(), qMax(high + 1, 0.0));
}

void MAVLinkChartControllerTest::historyOldestFirst()
{
    MAVLinkChartController *chart = _inspector->createChart();
    ZvtMAVLinkMessageField *airspeed = _field(QStringLiteral("airspeed"));
    chart->addSeries(airspeed, _line.get());
    _send(1);
    airspeed->refreshSeries();
    // A single point is not handed to the line; it takes at least two.
    QCOMPARE(_line->count(), 0);
    // Together with the 1 above, maxHistory + 5 values are sent. The oldest five, 1 to 5, drop
    // out, so the line has to begin at 6 and end at maxHistory + 5.
    for (int i = 2; i <= ZvtMAVLinkMessageField::maxHistory + 5; i++) {
        _send(float(i));
    }
    QCOMPARE(airspeed->history().size(), ZvtMAVLinkMessageField::maxHistory);
    airspeed->refreshSeries();
    const QList<QPointF> points = _line->points();
    QCOMPARE(points.size(), ZvtMAVLinkMessageField::maxHistory);
    QCOMPARE(points.first().y(), 6.0);
    QCOMPARE(points.last().y(), double(ZvtMAVLinkMessageField::maxHistory + 5));
    for (int i = 1; i < points.size(); i++) {
        QCOMPARE(points[i].y(), points[i - 1].y() + 1);
        // Times may be equal, since several messages can arrive within one tick of the clock; they
        // must not run backwards.
        QVERIFY(points[i].x() >= points[i - 1].x());
    }
}

void MAVLinkChartControllerTest::refreshAndTimeWindow()
{
    MAVLinkChartController *chart = _inspector->createChart();
    QCOMPARE(chart->rangeXMax().toMSecsSinceEpoch() - chart->rangeXMin().toMSecsSinceEpoch(), 5000);

    // An empty chart stands still, except once when another time scale is chosen.
    QSignalSpy windowMoved(chart, &MAVLinkChartController::rangeXMaxChanged);
    // Long enough for three refreshes at the 66 ms interval, had the timer been running.
    QTest::qWait(200);
    QCOMPARE(windowMoved.count(), 0);
    chart->setRangeXIndex(3);
    QCOMPARE(windowMoved.count(), 1);
    QCOMPARE(chart->rangeXMax().toMSecsSinceEpoch() - chart->rangeXMin().toMSecsSinceEpoch(), 60000);
    // Choosing the same scale again does not move the window.
    chart->setRangeXIndex(3);
    QCOMPARE(windowMoved.count(), 1);
    // Only indexes 0 to 3 have a time scale. Index 7 is stored as given but leaves the window
    // where it is, unlike a value range index past its list, which is not stored.
    chart->setRangeXIndex(7);
    QCOMPARE(chart->rangeXIndex(), 7u);
    QCOMPARE(windowMoved.count(), 1);
    chart->setRangeXIndex(1);

    // With a field the line is handed its points on the refresh timer, and the window follows the clock.
    ZvtMAVLinkMessageField *airspeed = _field(QStringLiteral("airspeed"));
    chart->addSeries(airspeed, _line.get());
    _send(1);
    _send(2);
    // The waiting macros run the event loop, which the refresh timer needs in order to fire. Two
    // messages were sent because one point alone would leave the line empty.
    QTRY_COMPARE(_line->count(), 2);
    QTRY_VERIFY(windowMoved.count() > 3);
    const qint64 end = chart->rangeXMax().toMSecsSinceEpoch();
    QCOMPARE(end - chart->rangeXMin().toMSecsSinceEpoch(), 10000);
    // Points carry their time in milliseconds since the epoch, the same scale as the window, so
    // the newest point must not lie beyond its right edge.
    QVERIFY(end >= qint64(airspeed->history().last().x()));

    // The last field out stops the refresh and empties the line.
    chart->delSeries(airspeed);
    QVERIFY(!chart->refreshing());
    QCOMPARE(_line->count(), 0);
}

void MAVLinkChartControllerTest::deletedChartDetachesItsFields()
{
    MAVLinkChartController *chart = _inspector->createChart();
    ZvtMAVLinkMessageField *airspeed = _field(QStringLiteral("airspeed"));
    ZvtMAVLinkMessageField *climb = _field(QStringLiteral("climb"));
    chart->addSeries(airspeed, _line.get());
    chart->addSeries(climb, _line2.get());
    _send(1);
    _send(2);
    QSignalSpy series(airspeed, &ZvtMAVLinkMessageField::seriesChanged);
    _inspector->deleteChart(chart);
    // Deleting the chart announces the change once for the field, not separately for its line and
    // its chart.
    QCOMPARE(series.count(), 1);
    QVERIFY(!airspeed->series() && !airspeed->chart());
    QVERIFY(!climb->series());
    QVERIFY(!_hud()->fieldSelected());
    // The fields go on without the chart, and a new chart takes them.
    _send(3);
    // Outside a chart arriving values are not recorded. The 4 sent after joining the next chart is
    // therefore the first point of a new history, with nothing left over from the old chart.
    QCOMPARE(airspeed->history().size(), 0);
    MAVLinkChartController *next = _inspector->createChart();
    next->addSeries(airspeed, _line.get());
    _send(4);
    QCOMPARE(airspeed->history().size(), 1);
}

void MAVLinkChartControllerTest::fieldGoneWithItsSystem()
{
    MAVLinkChartController *chart = _inspector->createChart();
    // A QPointer turns null when its object is deleted, so the test can see the field go without
    // touching freed memory.
    QPointer<ZvtMAVLinkMessageField> airspeed = _field(QStringLiteral("airspeed"));
    chart->addSeries(airspeed, _line.get());
    _send(1);
    _send(2);
    // Calls the refresh by name, at once and on the same thread, instead of waiting for the timer.
    // This works only while _refreshSeries is known to the meta-object system, for example as a
    // slot.
    QVERIFY(QMetaObject::invokeMethod(chart, "_refreshSeries"));
    QCOMPARE(_line->count(), 2);
    // The system's messages go (as when its vehicle is added again): the chart no longer lists the field.
    _inspector->findSystem(1)->clearMessages();
    // Waits with a running event loop, because the field need not be gone as soon as clearMessages
    // returns.
    QTRY_VERIFY(airspeed.isNull());
    QVERIFY(chart->chartFields().isEmpty());
    QCOMPARE(_line->count(), 0);
    // Refreshing, working out the range and deleting the chart must all still work after its only
    // field has vanished.
    QVERIFY(QMetaObject::invokeMethod(chart, "_refreshSeries"));
    chart->updateValueRange();
    _inspector->deleteChart(chart);
}

ZVT_VEHICLE_TEST_MAIN(MAVLinkChartControllerTest)
#include "MAVLinkChartControllerTest.moc"
