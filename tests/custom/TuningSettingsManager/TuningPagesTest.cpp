// The multicopter and VTOL tuning pages in the station's window against simulated ArduPilot vehicles: the initial
// tune from the page's fields to the vehicle, the PID panel's rate stream and its "Out of range" question, the
// AutoTune switch channel, the harmonic notch filter waiting for its parameters, transmitter tuning on channel 6
// of an older firmware, the validated fields of "Others", and the QuadPlane's pages.
#include "Fact.h"
#include "MAVLinkRateProfile.h"
#include "MrvAPMTuningComponentController.h"
#include "SetupPageSupport.h"
#include "TuningTestVehicles.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace SetupPageSupport;

namespace {

// The MAVLink command number that _intervals() picks out of the received COMMAND_LONG messages.
constexpr int kSetMessageInterval = 511;
// This and the next are MAVLink message ids; they turn up as param1 of the interval command.
constexpr int kAttitudeQuaternion = 31;
constexpr int kAttitudeTarget = 83;

// Builds the copter's command line from the parameter set with the old names, changed where the
// cases need a certain start. The replaced entries must be in that set with exactly this text,
// since indexOf() would otherwise give -1 and replace() needs a valid index.
QStringList copterOptions(const QString &cardRoot)
{
    QStringList entries = TuningTestVehicles::copterOldNames();
    // Channel 6 carries another function, channel 7 the AutoTune switch.
    entries.replace(entries.indexOf(QStringLiteral("RC6_OPTION=0:INT16")), QStringLiteral("RC6_OPTION=1:INT16"));
    // 17 is the option value autoTuneChannel() follows: it starts on channel 7, moves to 8 and is
    // gone at the end.
    entries.replace(entries.indexOf(QStringLiteral("RC7_OPTION=0:INT16")), QStringLiteral("RC7_OPTION=17:INT16"));
    // The notch filter's mode comes once the filter is enabled (a list asked for again while the vehicle
    // connects does not bring it).
    const QJsonArray later{QJsonObject{{"name", "INS_HNTCH_MODE"}, {"type", "INT8"}, {"value", 1}, {"afterSet", "INS_HNTCH_ENABLE"}}};
    // The version decides which transmitter tuning the page offers: with 4.5.0
    // transmitterTuningChannel6() finds the fixed channel and no choice of channels.
    return TuningTestVehicles::paramsOption(entries, later)
           + QStringList{"--type", "quadrotor", "--flight-sw-version", "4.5.0", "--ftp-root", cardRoot};
}

} // namespace

// The cases share one station and one vehicle and depend on their order. initialParams() starts on
// the page's first step, startTuneRatesAndOutOfRange() opens the step the next three cases use,
// leavingStartTuneRestoresRates() moves on to "Others" for othersValidation(), and
// quadPlanePages() comes last because it connects another vehicle.
class TuningPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void initialParams();
    void startTuneRatesAndOutOfRange();
    void autoTuneChannel();
    void transmitterTuningChannel6();
    void notchFilterWaitsForItsParameters();
    void leavingStartTuneRestoresRates();
    void othersValidation();
    void quadPlanePages();

private:
    // Looked up anew at each call and null while the copter page is not showing, so no pointer to
    // a page outlives it.
    QQuickItem *_page() const { return findVisible(window(), QStringLiteral("tuningCopterPage")); }
    // The controller belongs to the page. Null means that the page is not showing or has no such
    // child.
    MrvAPMTuningComponentController *_controller() const
    {
        QQuickItem *page = _page();
        return page ? page->findChild<MrvAPMTuningComponentController *>(QStringLiteral("tuningController")) : nullptr;
    }
    QQuickItem *_inPage(const QString &name) const { return visibleIn(_page(), name); }
    bool _step(const QString &button, const QString &stepItem);
    QString _result() const;
    /// SET_MESSAGE_INTERVAL (message id, interval) the vehicle received from record index `from` on.
    QList<QPair<int, int>> _intervals(int from) const;
    bool _activate(QQuickItem *combo, const QString &text);

    // Serves as FTP root for both simulated vehicles. Declared before _vehicle, so the directory
    // is removed only after the connection has been destroyed.
    QTemporaryDir _card;
    Connection _vehicle;
};

// The collector goes in before the station starts, so that warnings from the start are gathered
// too. The temporary directory is checked before its path goes into the vehicle's options.
void TuningPagesTest::initTestCase()
{
    installWarningCollector();
    QVERIFY(_card.isValid());
    QVERIFY(SetupPageSupport::startStation());
    QVERIFY(_vehicle.connect(copterOptions(_card.path())));
    QVERIFY(openPage(QStringLiteral("Tuning"), QStringLiteral("tuningCopterPage")));
    QVERIFY(_controller());
}

// Closes the vehicle connected last, which after a full run is the QuadPlane.
void TuningPagesTest::cleanupTestCase()
{
    QVERIFY(_vehicle.close());
}

// Qt Test calls this after each case, also after a failed one.
void TuningPagesTest::cleanup()
{
    // Closing comes before the checks: a failing QVERIFY returns at once, and a dialog still open
    // would then disturb the next case.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join(QLatin1Char('\n'))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

// Clicks a step's button and waits until an item of that step is visible. False means that the
// click failed or that the step did not appear in time.
bool TuningPagesTest::_step(const QString &button, const QString &stepItem)
{
    QQuickItem *item = _inPage(button);
    if (!click(window(), item)) {
        return false;
    }
    return QTest::qWaitFor([this, &stepItem] { return _inPage(stepItem) != nullptr; }, ZvtTest::scaledMs(5000));
}

// Gives an empty string when the label is not showing, so callers can poll it without a null
// check.
QString TuningPagesTest::_result() const
{
    QQuickItem *label = _inPage(QStringLiteral("tuningResult"));
    return label ? label->property("text").toString() : QString();
}

// Takes a position in the simulator's record, usually receivedCount() from before an action, so
// that only later commands count. The parameters of COMMAND_LONG are floating-point numbers, hence
// the casts; id and interval in microseconds stay whole.
QList<QPair<int, int>> TuningPagesTest::_intervals(int from) const
{
    QList<QPair<int, int>> intervals;
    const QList<ZvtSimVehicle::Message> &all = _vehicle.sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("COMMAND_LONG") && all[i].number("command") == kSetMessageInterval) {
            intervals.append({int(all[i].number("param1")), int(all[i].number("param2"))});
        }
    }
    return intervals;
}

// Emits the combo's activated signal with the index of the text, as a choice in the list would,
// without opening the list. currentIndex is not touched here, so callers can check that it follows
// the vehicle's parameter.
bool TuningPagesTest::_activate(QQuickItem *combo, const QString &text)
{
    if (!combo) {
        return false;
    }
    const QStringList texts = combo->property("model").toStringList();
    const int index = int(texts.indexOf(text));
    // A text that is not offered has index -1 and gives false instead of a signal.
    return index >= 0 && QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
}

// Goes through the first step: fill in the fields, calculate, look at the proposals, write the
// checked ones and confirm the motors. Leaves the parameter panel showing, with "Start tune" ready
// to be opened.
void TuningPagesTest::initialParams()
{
    QVERIFY(_inPage(QStringLiteral("initialParamsStep")));
    QQuickItem *calculate = _inPage(QStringLiteral("calculateButton"));
    QVERIFY(calculate);
    // No propeller size yet.
    QVERIFY(!calculate->isEnabled());
    // The propeller size alone makes the button available; the battery fields filled in below are
    // not needed for that.
    QVERIFY(typeScrolled(_inPage(QStringLiteral("propSizeField")), QStringLiteral("10")));
    QTRY_VERIFY(calculate->isEnabled());
    QVERIFY(typeScrolled(_inPage(QStringLiteral("cellCountField")), QStringLiteral("6")));
    QVERIFY(typeScrolled(_inPage(QStringLiteral("cellMaxField")), QStringLiteral("4.2")));
    QVERIFY(typeScrolled(_inPage(QStringLiteral("cellMinField")), QStringLiteral("3.3")));
    QQuickItem *powerSystem = _inPage(QStringLiteral("powerSystemCombo"));
    QCOMPARE(powerSystem->property("model").toStringList(), (QStringList{"Low KV load power", "FOC-EMCS", "Other"}));
    // Index 2 is "Other" in the model compared just above, and the controller reports the same
    // number as powerSystemType() below.
    QVERIFY(powerSystem->setProperty("currentIndex", 2));
    QVERIFY(clickScrolled(calculate));
    QTRY_VERIFY(_inPage(QStringLiteral("proposalPanel")));
    // The proposals take the place of the parameter panel, which comes back only after writing.
    QVERIFY(!_inPage(QStringLiteral("parameterPanel")));
    MrvAPMTuningComponentController *controller = _controller();
    QCOMPARE(controller->cellCount(), 6);
    // The controller keeps a float, and QCOMPARE wants the same type on both sides, hence 4.2f.
    QCOMPARE(controller->cellMax(), 4.2f);
    QCOMPARE(controller->powerSystemType(), 2);
    QTRY_VERIFY(_inPage(QStringLiteral("proposalResult_BATT_ARM_VOLT")));
    // For the 6 cells entered, 22.10 is about 3.68 per cell and so lies between the limits 3.3 and
    // 4.2, or 19.8 and 25.2 for the pack. Results are shown with two decimals.
    QCOMPARE(_inPage(QStringLiteral("proposalResult_BATT_ARM_VOLT"))->property("text").toString(), QStringLiteral("22.10"));
    QCOMPARE(_inPage(QStringLiteral("proposalResult_ATC_ACCEL_R_MAX"))->property("text").toString(), QStringLiteral("116700.00"));
    // Equal values are offered unchecked.
    QVERIFY(!_inPage(QStringLiteral("proposalCheck_INS_ACCEL_FILTER"))->property("checked").toBool());
    // This value differs from the vehicle's, so it is checked and gets written; 42 is expected on
    // the vehicle further down.
    QVERIFY(_inPage(QStringLiteral("proposalCheck_INS_GYRO_FILTER"))->property("checked").toBool());

    // Calculating is not enough: the flag turns true below, after the write and the confirmed
    // motors.
    QVERIFY(!controller->preTuneReady());
    // Lets earlier traffic reach the simulator before the position is taken, so that the record
    // after the mark holds what the write causes.
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    const int mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_inPage(QStringLiteral("proposalWrite"))));
    // Waits as long as the controller's own limit for a write, so a slow but valid write does not
    // fail the case.
    QTRY_COMPARE_WITH_TIMEOUT(_result(), QStringLiteral("Write successfully"),
                              VehicleTest::protocolDeadline(MrvAPMTuningComponentController::writeTimeoutMs));
    QVERIFY(_inPage(QStringLiteral("parameterPanel")));
    // The result text is the station's view. Syncing again makes sure that the parameter messages
    // are in the simulator's record before it is read.
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    QStringList written;
    for (const auto &[name, value] : paramSets(*_vehicle.sim, mark)) {
        written << name;
    }
    QVERIFY(written.contains(QStringLiteral("BATT_ARM_VOLT")));
    // The unchecked proposal must not be sent at all, not even with its old value.
    QVERIFY(!written.contains(QStringLiteral("INS_ACCEL_FILTER")));
    QCOMPARE(parameter(_vehicle.vehicle, QStringLiteral("INS_GYRO_FILTER")).toInt(), 42);

    // With the motors confirmed, "Start tune" is the next step.
    QQuickItem *startTune = _inPage(QStringLiteral("stepStartTune"));
    QVERIFY(!startTune->property("highlighted").toBool());
    // The switch only tells the controller that the motors are set up, so its state is polled
    // before the two checks that depend on it.
    QVERIFY(clickScrolled(_inPage(QStringLiteral("motorCfgSwitch"))));
    QTRY_VERIFY(controller->motorCfg());
    QVERIFY(controller->preTuneReady());
    QVERIFY(startTune->property("highlighted").toBool());
}

// Opening the step starts the faster attitude messages, and they stay on through the next cases
// until leavingStartTuneRestoresRates(). The second half writes a gain above its range.
void TuningPagesTest::startTuneRatesAndOutOfRange()
{
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    const int mark = _vehicle.sim->receivedCount();
    QVERIFY(_step(QStringLiteral("stepStartTune"), QStringLiteral("pidTuning")));
    // The rates for the plot come at 100 Hz while the panel shows.
    QTRY_COMPARE_WITH_TIMEOUT(_vehicle.vehicle->rateProfile()->changedIds().size(), 2, VehicleTest::protocolDeadline(3000));
    // changedIds() shows only that the station has asked for the two messages; after the sync the
    // requests have arrived and can be read from the record.
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    const QList<QPair<int, int>> intervals = _intervals(mark);
    // The interval is in microseconds: 1,000,000 / 100 Hz = 10000.
    QVERIFY(intervals.contains(qMakePair(kAttitudeQuaternion, 10000)));
    QVERIFY(intervals.contains(qMakePair(kAttitudeTarget, 10000)));

    QQuickItem *row = _inPage(QStringLiteral("tuningSlider_ATC_ANG_RLL_P"));
    QVERIFY(row);
    QCOMPARE(row->property("rangeMax").toDouble(), 12.0);
    // 20 is above the limit of 12. The field takes the number and only marks the row; the question
    // comes with the write.
    QVERIFY(typeScrolled(visibleIn(row, QStringLiteral("valueField")), QStringLiteral("20")));
    QTRY_VERIFY(row->property("outOfRange").toBool());
    QVERIFY(clickScrolled(_inPage(QStringLiteral("pidWrite"))));
    QQuickItem *text = nullptr;
    // The search is repeated on each poll because the text becomes visible only after the click
    // has been handled. The pointer is kept for the comparison below.
    QTRY_VERIFY((text = findVisible(window(), QStringLiteral("outOfRangeText"))) != nullptr);
    QCOMPARE(text->property("text").toString(),
             QStringLiteral("Parameter:\"Roll axis angle controller P gain\" value exceeds the maximum limit 12.\n"
                            "Are you sure you want to write it?"));
    QObject *dialog = window()->findChild<QObject *>(QStringLiteral("outOfRangeDialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Out of range"));
    // Accepts by calling the dialog's method by name, so the test does not depend on where its
    // button is.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    QTRY_COMPARE_WITH_TIMEOUT(_result(), QStringLiteral("Write successfully"),
                              VehicleTest::protocolDeadline(MrvAPMTuningComponentController::writeTimeoutMs));
    // The limit is a question and not a ban: once accepted, the full 20 arrives and is not cut to
    // 12.
    QCOMPARE(parameter(_vehicle.vehicle, QStringLiteral("ATC_ANG_RLL_P")).toFloat(), 20.0f);
}

// Needs the "Start tune" step opened before. Moves the switch from channel 7 to 8 and then removes
// it, checking each time that no old channel keeps it.
void TuningPagesTest::autoTuneChannel()
{
    QQuickItem *combo = _inPage(QStringLiteral("autoTuneChannel"));
    QVERIFY(combo);
    // The sticks' channels 1 to 4, the mode switch's 5 and the taken 6 are not offered; 7 has the switch.
    QStringList expected{"None"};
    // With "None" at 0, channel n sits at index n - 6: channel 7 at 1, channel 8 at 2 and channel
    // 16 at 10.
    for (int n = 7; n <= 16; ++n) {
        expected << QStringLiteral("Channel %1").arg(n);
    }
    QCOMPARE(combo->property("model").toStringList(), expected);
    QCOMPARE(combo->property("currentIndex").toInt(), 1);

    QVERIFY(_activate(combo, QStringLiteral("Channel 8")));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("RC8_OPTION")).toInt(), 17,
                              VehicleTest::protocolDeadline(3000));
    // Not polled: by the time channel 8 reads 17, channel 7 must already be cleared, so that two
    // channels are not left with the switch.
    QCOMPARE(parameter(_vehicle.vehicle, QStringLiteral("RC7_OPTION")).toInt(), 0);
    // Channel 8 is at index 8 - 6 = 2. The combo follows the parameters and may lag behind them,
    // hence the polling.
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 2);

    QVERIFY(_activate(combo, QStringLiteral("None")));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("RC8_OPTION")).toInt(), 0,
                              VehicleTest::protocolDeadline(3000));
    // Goes through all 16 channels, including those the combo does not offer, to show that the
    // switch is left on none of them.
    for (int n = 1; n <= 16; ++n) {
        QVERIFY(parameter(_vehicle.vehicle, QStringLiteral("RC%1_OPTION").arg(n)).toInt() != 17);
    }
    QTRY_COMPARE(combo->property("currentIndex").toInt(), 0);
}

// Rests on two settings of copterOptions(): firmware 4.5.0 and RC6_OPTION at 1, which makes
// channel 6 taken.
void TuningPagesTest::transmitterTuningChannel6()
{
    // Firmware 4.5: channel 6 only, and it carries another function.
    QVERIFY(_inPage(QStringLiteral("tuneChannelFixed")));
    QVERIFY(!_inPage(QStringLiteral("tuneChannel")));
    QQuickItem *inUse = _inPage(QStringLiteral("tuneChannel6InUse"));
    QVERIFY(inUse);
    QVERIFY(clickScrolled(inUse));
    QObject *note = nullptr;
    // The note may exist before it is shown, so finding it is not enough; its visible property is
    // polled too.
    QTRY_VERIFY((note = window()->findChild<QObject *>(QStringLiteral("tuneChannel6Note"))) != nullptr
                && note->property("visible").toBool());
    QCOMPARE(note->property("text").toString(), QStringLiteral("Channel 6 is already in use. Please change it to 0(Do Nothing)."));
    QCOMPARE(note->property("timeout").toInt(), 3000);
    // The live values of the tuned option.
    QQuickItem *values = find(_page(), QStringLiteral("tuneValues"));
    QVERIFY(values);
    QCOMPARE(values->property("text").toString(), QString());
}

// One click sets off a chain: INS_HNTCH_ENABLE is set, the simulator then offers INS_HNTCH_MODE,
// the station asks for the parameter list again, and only then may the settings be used. The case
// follows each link and watches that the last does not come early.
void TuningPagesTest::notchFilterWaitsForItsParameters()
{
    QQuickItem *notch = _inPage(QStringLiteral("notch_INS_HNTCH_"));
    QVERIFY(notch);
    QVERIFY(!visibleIn(notch, QStringLiteral("notchSettings")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    // Taken before the click, so that the list request found below is a new one and not that of
    // the connection.
    const int mark = _vehicle.sim->receivedCount();
    // Shown at once, but not to be set before the vehicle offers the mode. The click lets the station handle
    // what has come in meanwhile, and the vehicle's new list may come that fast: the settings are watched for
    // being enabled while the station has no mode.
    QQuickItem *settings = find(notch, QStringLiteral("notchSettings"));
    // find() also gives hidden items, which is needed here: the settings are not visible yet but
    // have to be watched from before the click.
    QVERIFY(settings);
    ParameterManager *parameters = _vehicle.vehicle->parameterManager();
    // Asks the parameter manager at each call, because the answer changes in the course of the
    // case.
    const auto hasMode = [parameters]() { return parameters->parameterExists(-1, QStringLiteral("INS_HNTCH_MODE")); };
    QVERIFY(!hasMode());
    // The reboot prompt the switch brings is declined whatever ends the case, so that no later case finds it.
    bool declined = false;
    // A failing check leaves the case by return, and the guard then still closes the prompt. It
    // does nothing once the prompt has been declined in the regular way or when there is none.
    const auto declinePrompt = qScopeGuard([this, &declined] {
        if (declined) {
            return;
        }
        QObject *prompt = window()->findChild<QObject *>(QStringLiteral("rebootMessageDialog"));
        // The prompt may still be on its way when a check fails, so it gets up to two scaled
        // seconds to appear before the guard gives up.
        if (prompt && !QTest::qWaitFor([prompt] { return prompt->property("visible").toBool(); }, ZvtTest::scaledMs(2000))) {
            return;
        }
        if (prompt) {
            (void)QMetaObject::invokeMethod(prompt, "close");
            (void)QTest::qWaitFor([prompt] { return !prompt->property("visible").toBool(); }, ZvtTest::scaledMs(5000));
        }
    });
    // Collects violations instead of failing on the spot, since a QVERIFY inside the lambda would
    // leave only the lambda and not the case.
    QStringList enabledEarly;
    const QMetaObject::Connection watch = connect(settings, &QQuickItem::enabledChanged, this, [&]() {
        if (settings->isEnabled() && !hasMode()) {
            enabledEarly.append(QStringLiteral("enabled without INS_HNTCH_MODE"));
        }
    });
    QVERIFY(clickScrolled(visibleIn(notch, QStringLiteral("notchSwitch"))));
    QVERIFY(settings->isVisible());
    // Right after the click both states are valid: still disabled, or already enabled because the
    // mode has come in meanwhile. Only enabled without a mode is wrong.
    QVERIFY(!settings->isEnabled() || hasMode());
    QTRY_VERIFY(visibleIn(notch, QStringLiteral("notchSettings")));
    // The mode was not in the list loaded on connecting, so the station has to ask for the list
    // once more to learn of it.
    QVERIFY(_vehicle.sim->waitForMessage(QStringLiteral("PARAM_REQUEST_LIST"), ZvtTest::scaledMs(5000), {}, mark));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("INS_HNTCH_ENABLE")).toInt(), 1,
                              VehicleTest::protocolDeadline(3000));
    QTRY_VERIFY_WITH_TIMEOUT(settings->isEnabled(), VehicleTest::protocolDeadline(5000));
    // The lambda refers to locals of this function while its context object lives on, so the
    // connection is cut before they go.
    disconnect(watch);
    QCOMPARE(enabledEarly, QStringList());
    // 1 is the value copterOptions() gives INS_HNTCH_MODE, so the combo shows what the vehicle
    // sent and not a default.
    QCOMPARE(visibleIn(notch, QStringLiteral("notchMode"))->property("currentIndex").toInt(), 1);
    // The filter takes effect after a reboot: the station's prompt says so; the test declines.
    QObject *reboot = window()->findChild<QObject *>(QStringLiteral("rebootMessageDialog"));
    QVERIFY(reboot);
    QTRY_VERIFY(reboot->property("visible").toBool());
    QVERIFY(reboot->property("text").toString().contains(QLatin1String("INS_HNTCH_ENABLE")));
    QVERIFY(QMetaObject::invokeMethod(reboot, "close"));
    QTRY_VERIFY(!reboot->property("visible").toBool());
    // Set only after the prompt has gone, so up to this point the guard would still close it.
    declined = true;
}

// The counterpart of startTuneRatesAndOutOfRange(): leaving the step has to take back the changed
// rates. It also opens "Others", where the next case begins.
void TuningPagesTest::leavingStartTuneRestoresRates()
{
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    const int mark = _vehicle.sim->receivedCount();
    QVERIFY(_step(QStringLiteral("stepOthers"), QStringLiteral("othersStep")));
    QVERIFY(!findVisible(window(), QStringLiteral("pidTuning")));
    // The list of changed ids and the profile's state are polled together, so the case goes on
    // only when nothing is changed any more and no request is running.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle.vehicle->rateProfile()->changedIds().isEmpty()
                                 && _vehicle.vehicle->rateProfile()->state() == MAVLinkRateProfile::StateIdle,
                             VehicleTest::protocolDeadline(3000));
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    const QList<QPair<int, int>> intervals = _intervals(mark);
    // In SET_MESSAGE_INTERVAL an interval of 0 asks for the message's default rate, while -1 would
    // switch it off.
    QVERIFY(intervals.contains(qMakePair(kAttitudeQuaternion, 0)));
    QVERIFY(intervals.contains(qMakePair(kAttitudeTarget, 0)));
}

// Writes the same field twice, first with a text that is no number and then with a valid value.
void TuningPagesTest::othersValidation()
{
    QQuickItem *speed = _inPage(QStringLiteral("paramField_WPNAV_SPEED"));
    QVERIFY(speed);
    QVERIFY(typeScrolled(speed, QStringLiteral("12a")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    int mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_inPage(QStringLiteral("othersModesWrite"))));
    QTRY_COMPARE(_result(), QStringLiteral("Write failure,some parameters validation errors"));
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    // A failed validation stops the whole write: not one parameter message goes out, not even for
    // the valid fields.
    QVERIFY(paramSets(*_vehicle.sim, mark).isEmpty());

    QVERIFY(typeScrolled(speed, QStringLiteral("1200")));
    mark = _vehicle.sim->receivedCount();
    QVERIFY(clickScrolled(_inPage(QStringLiteral("othersModesWrite"))));
    // The label still holds the failure text from before, so the wait ends only when the new
    // result has replaced it.
    QTRY_COMPARE_WITH_TIMEOUT(_result(), QStringLiteral("Write successfully"),
                              VehicleTest::protocolDeadline(MrvAPMTuningComponentController::writeTimeoutMs));
    QCOMPARE(parameter(_vehicle.vehicle, QStringLiteral("WPNAV_SPEED")).toFloat(), 1200.0f);
    QVERIFY(VehicleTest::syncToSimVehicle(*_vehicle.sim, _vehicle.vehicle));
    // The comparison above reads the station's copy; this one shows that the value really went out
    // to the vehicle.
    QVERIFY(paramSets(*_vehicle.sim, mark).contains(qMakePair(QStringLiteral("WPNAV_SPEED"), 1200.0)));
}

// Connects the QuadPlane through the same member, so the copter is no longer at hand for later
// cases. _page() and its helpers look for the copter page, so the VTOL page is kept in a local
// here.
void TuningPagesTest::quadPlanePages()
{
    QVERIFY(_vehicle.connect(TuningTestVehicles::paramsOption(TuningTestVehicles::quadPlane())
                             + QStringList{"--type", "1", "--ftp-root", _card.path()}));
    QVERIFY(openPage(QStringLiteral("FW Tuning"), QStringLiteral("tuningFixedWingPage")));
    QQuickItem *page = openPage(QStringLiteral("VTOL Tuning"), QStringLiteral("tuningVtolPage"));
    QVERIFY(page);
    // Without BATT_ARM_VOLT the page asks for the power module.
    const auto shown = [] { return window()->property("shownMessages").toStringList(); };
    // The window's list of messages is read again on each poll, since the message may come after
    // the page has opened.
    QTRY_VERIFY(shown().contains(
        QStringLiteral("Configure: The power-related parameters cannot be found. Please configure the power module.")));
    // The dialog has to be answered before the page can be used; "Configure later" leaves the user
    // on the VTOL page, as the next check shows.
    QVERIFY(answerDialog(window(), QStringLiteral("vehicleConfigDialog"), QStringLiteral("Configure later")));
    QVERIFY(findVisible(window(), QStringLiteral("tuningVtolPage")));

    QVERIFY(click(window(), visibleIn(page, QStringLiteral("stepStartTune"))));
    QTRY_VERIFY(visibleIn(page, QStringLiteral("autoTuneVtol")));
    QVERIFY(!visibleIn(page, QStringLiteral("autoTuneCopter")));
    QVERIFY(!visibleIn(page, QStringLiteral("autoTuneChannel")));
    QVERIFY(visibleIn(page, QStringLiteral("tuningSlider_Q_A_ANG_RLL_P")));
    // find() would also give a hidden row, so this says that the copter's row does not exist here,
    // while the VTOL row with the Q_A_ name takes its place.
    QVERIFY(!find(page, QStringLiteral("tuningSlider_ATC_ANG_RLL_P")));
    // The tuning channel and selector offer the free channels, each without the other's.
    QQuickItem *channel = visibleIn(page, QStringLiteral("vtolTuneChannel"));
    QVERIFY(channel);
    QStringList expected{"None"};
    // Begins at 6, unlike the copter's AutoTune list that begins at 7, because channel 6 is free
    // on this vehicle.
    for (int n = 6; n <= 16; ++n) {
        expected << QStringLiteral("Channel %1").arg(n);
    }
    QCOMPARE(channel->property("model").toStringList(), expected);
    QVERIFY(_activate(channel, QStringLiteral("Channel 9")));
    // The parameter holds the channel number and not the index: "Channel 9" is at index 4 but is
    // stored as 9.
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("TUNE_CHAN")).toInt(), 9,
                              VehicleTest::protocolDeadline(3000));
    // The selector's list is rebuilt after the channel has changed, so the removal of "Channel 9"
    // is polled.
    QTRY_VERIFY(!visibleIn(page, QStringLiteral("vtolTuneSelector"))->property("model").toStringList().contains(
        QStringLiteral("Channel 9")));
}

ZVT_SCREEN_TEST_MAIN(TuningPagesTest)

#include "TuningPagesTest.moc"
