// The vehicle setup view's parameter page in the assembled station's window, against the simulated PX4 and
// ArduPilot vehicles over UDP on 127.0.0.1: a parameter found by search and changed in its dialog (PARAM_SET and
// the vehicle's echo; entries the parameter refuses never sent), enumerations and bitmasks, a parameter file saved
// and loaded back with only the checked rows sent, the password lock over the page, and "Reset all" clearing the
// vehicle's settings document on its card (python3-cbor2) so that the power page shows the cleared state.
#include "BatterySettingsManager.h"
#include "MrvAPMBatteryGroup.h"
#include "MrvAPMBatteryManager.h"
#include "ParameterManager.h"
#include "ScreenSimVehicleFixture.h"
#include "ParamsAuth.h"
#include "PluginsRegistry.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsCardFile.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// Drives the assembled station's window by clicks and typing, and judges the outcome mainly at the
// other end, by the messages the simulated vehicle has logged. A case connects its vehicle with
// _use, opens the page with _openParameters and goes on through _openDialog or _tool. _sets then
// gives the values that reached the vehicle. The station and its window are shared by the cases,
// and the message log can hold writes of earlier cases, so a case either compares against a count
// taken beforehand or depends on running before the others that write the same parameter.
class ParameterPageTest : public QObject, public ScreenSimVehicleFixture
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase runs once before the first case,
    // cleanupTestCase once after the last, and cleanup after every case and every data row.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    // Qt Test runs the cases in the order of their declaration. That order matters here:
    // editTypedValue and editEnumAndBitmask compare the whole list of values sent for their
    // parameters, so a case moved ahead of them that writes the same parameter on the same
    // connection would break them.
    void editTypedValue_data();
    void editTypedValue();
    void editEnumAndBitmask();
    void enumValueNotListed();
    void loadDialogListsEachPattern();
    void rcToParam();
    void saveAndLoadCheckedRows();
    void lockCoversPage();
    void resetAllClearsCard();
    void toolsMenuFits();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Connects the simulated vehicle of this autopilot ("px4" or "ardupilot") unless it is the one connected.
    bool _use(const QString &autopilot);
    /// Opens the setup view's parameter page afresh; the page, or null.
    QQuickItem *_openParameters();
    /// Searches the parameter and opens its dialog; false when its row or the dialog did not show.
    bool _openDialog(const QString &name);
    // Null while no popup of this name is shown, so the cases use it both to wait for a dialog to
    // open and to wait for it to close again.
    QObject *_dialog(const QString &name) const { return shownPopup(_window(), name); }
    /// Opens the page's "Tools" menu and triggers the entry of this object name.
    bool _tool(const QString &entry);
    // Unlike _dialog, findChild searches the window's whole object tree by object name and does
    // not ask whether the dialog is shown.
    bool _chooseFile(const QString &dialog, const QString &path) const
    {
        return chooseFile(_window(), _window()->findChild<QObject *>(dialog), path);
    }
    /// The values of the PARAM_SETs of this parameter the vehicle received, once it received all sent so far.
    QList<double> _sets(const QString &name) const;
    // An item that is not visible gives a marker instead of an empty text, for example "<no
    // paramEditorError>". A failed comparison then names the missing item, and a caller can tell
    // "not shown" from "shown but empty" by testing for the prefix "<no".
    QString _text(const QString &name) const
    {
        QQuickItem *item = findVisible(_window(), name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    bool _clickNamed(const QString &name) { return click(_window(), findVisible(_window(), name)); }
    bool _shots(const QString &name)
    {
        return shots(_window(), name);
    }

    // Points to the plug-in object held by the station's registry; it is set once in initTestCase
    // and not deleted here.
    ParamsAuth *_auth = nullptr;
    // The folder the ArduPilot vehicle serves as its FTP root, so a file written here is a file on
    // the vehicle's card. QTemporaryDir deletes it with its contents when the test object goes.
    QTemporaryDir _card;
    QTemporaryDir _files;
};

void ParameterPageTest::initTestCase()
{
    // A failed check in initTestCase keeps Qt Test from running the cases at all, so a missing
    // precondition is reported once, here, and not as a confusing failure in every case.
    QVERIFY(_card.isValid() && _files.isValid());
    QVERIFY(SettingsCardFile::available());
    // The station comes up with no link of its own; the connection to a vehicle is left to _use,
    // which each case calls first.
    QVERIFY(_startStationWithoutLinks());
    // The plug-in is searched by its type and only after the station has started. The loop has no
    // early exit, so with several matches the last would be kept.
    for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
        if (auto *auth = qobject_cast<ParamsAuth *>(plugin)) {
            _auth = auth;
        }
    }
    QVERIFY(_auth);
    // The lock has its own case; the others find the page open.
    _auth->setAuthEnabled(false);
}

void ParameterPageTest::cleanupTestCase()
{
    QVERIFY(_closeSim());
}

// Qt Test calls this after a failed case too. A dialog or menu left behind by one case would lie
// over the page of the next, which is why the cases close what they open, down to the Cancel at
// their end.
void ParameterPageTest::cleanup()
{
    _verifyNothingLeftOpen();
}

// Any text other than "px4" takes the ArduPilot branch. There the board version is 7000 moved into
// the upper 16 bits, 7000 * 65536 = 458752000, and is handed over as that decimal number.
bool ParameterPageTest::_use(const QString &autopilot)
{
    QStringList options{"--autopilot", autopilot, "--rate", "0"};
    if (autopilot == QLatin1String("px4")) {
        // Each entry is a name, a start value and a type. MPC_XY_VEL_MAX=12 is relied on
        // elsewhere: editTypedValue resets the parameter to 12, and rcToParam expects 12 as the
        // centre value, so a change here has to be carried to both.
        for (const char *parameter : {"MPC_XY_VEL_MAX=12:REAL32", "COM_RC_IN_MODE=3:INT32", "SYS_AUTOSTART=4001:INT32",
                                      "SYS_AUTOCONFIG=0:INT32"}) {
            options << "--param" << QString::fromLatin1(parameter);
        }
    } else {
        // A one-power-port board whose analog module is found from the board; the settings document on a card.
        options << "--ftp-root" << _card.path() << "--set" << QStringLiteral("autopilotVersion.boardVersion=%1").arg(7000u << 16);
        // The type after the colon is optional: BATT_MONITOR=4:INT8 gives one, BATT_CAPACITY=5000
        // does not.
        for (const char *parameter : {"FRAME_CLASS=1:INT8", "FRAME_TYPE=1:INT8", "BATT_MONITOR=4:INT8", "BATT_CAPACITY=5000",
                                      "BATT_ARM_VOLT=10.5", "BATT_VOLT_MULT=18", "BATT_AMP_PERVLT=24", "BATT_AMP_OFFSET=0",
                                      "BATT_VOLT_PIN=9:INT8", "BATT_CURR_PIN=8:INT8", "BATT2_MONITOR=0:INT8"}) {
            options << "--param" << QString::fromLatin1(parameter);
        }
    }
    return _connectSim(options, 30000);
}

// Goes from the setup view to its summary and from there to the page, waiting for each button
// before clicking it; a step that fails or times out gives null. Only the first button is clicked
// without a wait, so it has to be visible at the time of the call. The page is also returned when
// the password lock covers it, which lockCoversPage relies on.
QQuickItem *ParameterPageTest::_openParameters()
{
    if (!click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup")))) {
        return nullptr;
    }
    // From the summary, so that the page is made afresh.
    QQuickItem *button = nullptr;
    // The lambda assigns and tests in one expression: after a successful wait, button holds the
    // item found in the last attempt, and the same variable serves for both buttons.
    if (!QTest::qWaitFor([&] { return (button = findVisible(_window(), QStringLiteral("setupButton_summary"))); },
                         ZvtTest::scaledMs(5000))
        || !click(_window(), button)
        || !QTest::qWaitFor([&] { return (button = findVisible(_window(), QStringLiteral("setupButton_Parameters"))); },
                            ZvtTest::scaledMs(10000))
        || !click(_window(), button)) {
        return nullptr;
    }
    // The result of the wait is dropped on purpose: after a timeout page is still null, and the
    // return line tests that.
    QQuickItem *page = nullptr;
    (void)QTest::qWaitFor([&] { return (page = findVisible(_window(), QStringLiteral("parameterEditor"))); },
                          ZvtTest::scaledMs(5000));
    return page && waitForFrame(_window()) ? page : nullptr;
}

// The page has to be open. Finding the row and clicking it happen within one attempt of the wait,
// so the click goes to the row that exists at that moment and is tried again if it fails. The
// search text is not cleared afterwards, so the list stays narrowed to the parameter and callers
// can read its paramValue_ item once the dialog has closed.
bool ParameterPageTest::_openDialog(const QString &name)
{
    // The list makes its rows anew once the search has waited for more typing: a row found before may go.
    return typeInto(_window(), findVisible(_window(), QStringLiteral("paramSearch")), name)
           && QTest::qWaitFor([&] { return click(_window(), findVisible(_window(), QStringLiteral("paramRow_") + name)); },
                              ZvtTest::scaledMs(5000))
           && QTest::qWaitFor([this] { return _dialog(QStringLiteral("paramEditorDialog")) != nullptr; }, ZvtTest::scaledMs(5000))
           && waitForFrame(_window());
}

// The entry has to be visible and also lie in a popup, so an item of the same name elsewhere in
// the window is not taken for the menu's entry.
bool ParameterPageTest::_tool(const QString &entry)
{
    QQuickItem *item = nullptr;
    return _clickNamed(QStringLiteral("paramTools"))
           && QTest::qWaitFor([&] { return (item = findVisible(_window(), entry)) && inPopup(item); }, ZvtTest::scaledMs(5000))
           && click(_window(), item);
}

// The sync comes first so that a PARAM_SET still on its way is counted: without it, a check that
// nothing was sent could pass too early. Inside a QTRY macro the whole call is repeated, sync
// included. The list holds the values in the order received, over the whole log, so it also
// contains what earlier cases sent on the same connection.
QList<double> ParameterPageTest::_sets(const QString &name) const
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QList<double> values;
    for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("PARAM_SET"))) {
        if (m.text(QStringLiteral("param_id")) == name) {
            values << m.number(QStringLiteral("param_value"));
        }
    }
    return values;
}

void ParameterPageTest::editTypedValue_data()
{
    QTest::addColumn<QString>("autopilot");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("refused");
    // Serves twice: it is entered in the field, and the value shown in the list must begin with
    // it. It therefore has to be written as the list writes the number; "7.5" leaves room for
    // further digits or a unit behind it.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("sent");
    /// The metadata's default, which "Reset To Default" sends; none: no such button.
    QTest::addColumn<QString>("defaultValue");
    // The refused entries cover text that is no number ("abc", and "1e", which breaks off), a
    // well-formed number that must still be rejected ("25") and an empty field. The last column
    // equals the start value given in _use, so the row leaves the parameter as it found it.
    QTest::newRow("PX4 speed") << "px4" << "MPC_XY_VEL_MAX" << QStringList{"abc", "25", "1e", ""} << "7.5" << 7.5 << "12";
    // The empty last column makes the case end early, at Cancel. NAV_SPEED therefore stays at 9 on
    // the vehicle, and saveAndLoadCheckedRows reads the current value for that reason instead of
    // assuming one.
    QTest::newRow("ArduPilot speed") << "ardupilot" << "NAV_SPEED" << QStringList{"fast", "0.1", "21"} << "9" << 9.0 << "";
}

void ParameterPageTest::editTypedValue()
{
    QFETCH(QString, autopilot);
    QFETCH(QString, name);
    QFETCH(QStringList, refused);
    QFETCH(QString, typed);
    QFETCH(double, sent);
    QFETCH(QString, defaultValue);
    QVERIFY(_use(autopilot));
    QVERIFY(_openParameters());
    QVERIFY(_shots(QStringLiteral("page-") + autopilot));
    QVERIFY(_openDialog(name));
    QVERIFY(_shots(QStringLiteral("dialog-") + autopilot));
    QCOMPARE(_dialog(QStringLiteral("paramEditorDialog"))->property("title").toString(), name);
    // The vehicle's name heads the dialog as plain text.
    QQuickItem *title = findVisible(_window(), QStringLiteral("parameterEditorTitle"));
    QVERIFY(title);
    QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
    QCOMPARE(title->property("text").toString(), name);
    QQuickItem *field = findVisible(_window(), QStringLiteral("paramValueField"));
    QVERIFY(field);
    // An entry is refused visibly: the error text has to appear and the dialog has to stay open
    // for the next try.
    for (const QString &text : std::as_const(refused)) {
        QVERIFY(typeInto(_window(), field, text));
        QTRY_VERIFY2(!_text(QStringLiteral("paramEditorError")).startsWith(QLatin1String("<no")), qPrintable(text));
        QVERIFY(_dialog(QStringLiteral("paramEditorDialog")));
    }
    // One check after the loop covers all refused entries, since _sets syncs before it reads the
    // log. It demands an empty log for this parameter, so nothing may have written it earlier on
    // this connection.
    QVERIFY(_sets(name).isEmpty());
    // No button is clicked here: entering an acceptable value through typeInto is enough to send
    // it and close the dialog.
    QVERIFY(typeInto(_window(), field, typed));
    QTRY_VERIFY(!_dialog(QStringLiteral("paramEditorDialog")));
    // Comparing the whole list, {7.5} in the PX4 row, also fails when the value is sent twice.
    QTRY_COMPARE_WITH_TIMEOUT(_sets(name), QList<double>{sent}, ZvtTest::scaledMs(5000));
    // The vehicle's echo reaches the list.
    QTRY_VERIFY_WITH_TIMEOUT(_text(QStringLiteral("paramValue_") + name).startsWith(typed), ZvtTest::scaledMs(5000));
    const QJsonArray table = _sim->control(QStringLiteral("params")).value(QStringLiteral("result")).toArray();
    // Asks the simulator for its own table, which shows that the value was taken over and not
    // merely received. Without this flag, a table lacking the parameter would pass, because the
    // comparison in the loop would not run.
    bool found = false;
    for (const QJsonValue &row : table) {
        if (row.toObject().value(QStringLiteral("name")).toString() == name) {
            found = true;
            QCOMPARE(row.toObject().value(QStringLiteral("value")).toDouble(), sent);
        }
    }
    QVERIFY(found);

    QVERIFY(_openDialog(name));
    if (defaultValue.isEmpty()) {
        QVERIFY(!findVisible(_window(), QStringLiteral("paramResetToDefault")));
        QVERIFY(answerDialog(_window(), QStringLiteral("paramEditorDialog"), QStringLiteral("Cancel")));
        // Cancel must not send anything: the one PARAM_SET from the typed value remains the only
        // one.
        QCOMPARE(_sets(name).size(), 1);
        return;
    }
    QVERIFY(answerDialog(_window(), QStringLiteral("paramEditorDialog"), QStringLiteral("Reset To Default")));
    // The reset adds a second PARAM_SET behind the first, so the PX4 row expects {7.5, 12}.
    QTRY_COMPARE_WITH_TIMEOUT(_sets(name), (QList<double>{sent, defaultValue.toDouble()}), ZvtTest::scaledMs(5000));
    QTRY_VERIFY_WITH_TIMEOUT(_text(QStringLiteral("paramValue_") + name).startsWith(defaultValue), ZvtTest::scaledMs(5000));
}

void ParameterPageTest::editEnumAndBitmask()
{
    QVERIFY(_use(QStringLiteral("ardupilot")));
    QVERIFY(_openParameters());
    // A bitmask: a box per bit; LOG_MASK starts with every bit set.
    QVERIFY(_openDialog(QStringLiteral("LOG_MASK")));
    // The number in the item's name is the bit's position; bit 0 is worth 1.
    QQuickItem *bit = findVisible(_window(), QStringLiteral("paramBit_0"));
    QVERIFY(bit);
    QVERIFY(bit->property("checked").toBool());
    QVERIFY(_shots(QStringLiteral("bitmask")));
    QVERIFY(click(_window(), bit));
    QVERIFY(answerDialog(_window(), QStringLiteral("paramEditorDialog"), QStringLiteral("Save")));
    // Sixteen set bits make 65535; with bit 0 cleared, 65535 - 1 = 65534 remains. The other boxes
    // must keep their state for this number to come out.
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("LOG_MASK")), QList<double>{65534}, ZvtTest::scaledMs(5000));

    // An enumeration, by its list, then by the advanced raw entry.
    QVERIFY(_openDialog(QStringLiteral("FAILSAFE_ACT")));
    QVERIFY(findVisible(_window(), QStringLiteral("paramEnumCombo")));
    // The list and the text field exclude each other: the field appears only after the advanced
    // section is opened and manual entry is chosen, and the list then goes.
    QVERIFY(!findVisible(_window(), QStringLiteral("paramValueField")));
    QVERIFY(_clickNamed(QStringLiteral("paramAdvanced")));
    QVERIFY(_clickNamed(QStringLiteral("paramManualEntry")));
    QVERIFY(!findVisible(_window(), QStringLiteral("paramEnumCombo")));
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("paramValueField")), QStringLiteral("2")));
    QTRY_VERIFY(!_dialog(QStringLiteral("paramEditorDialog")));
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("FAILSAFE_ACT")), QList<double>{2}, ZvtTest::scaledMs(5000));
    // The raw number 2 was entered, but the page's list shows the name belonging to it.
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("paramValue_FAILSAFE_ACT")), QStringLiteral("Land"), ZvtTest::scaledMs(5000));
}

void ParameterPageTest::enumValueNotListed()
{
    QVERIFY(_use(QStringLiteral("ardupilot")));
    ParameterManager *parameters = _vehicle->parameterManager();
    Fact *action = parameters->getParameter(1, QStringLiteral("FAILSAFE_ACT"));
    // The last part of the case picks the entry at index 1, so two entries are needed.
    QVERIFY(action && action->enumValues().size() >= 2);
    // 9 and 10 are useful here only as long as the metadata does not name them; if it ever does,
    // this check stops the case instead of letting it test something else.
    QVERIFY(!action->enumValues().contains(QVariant(9)) && !action->enumValues().contains(QVariant(10)));
    // Changes the value on the simulator's side, so no PARAM_SET is involved. The page is opened
    // only after the station has received the 9, because the dialog has to start from it.
    QVERIFY(_sim->command(QStringLiteral("param FAILSAFE_ACT 9")));
    QTRY_COMPARE_WITH_TIMEOUT(action->rawValue().toInt(), 9, ZvtTest::scaledMs(5000));
    QVERIFY(_openParameters());
    // The number of writes so far. The comparisons below use mid(sets), which skips them and
    // leaves only what this case causes; editEnumAndBitmask, for one, writes the same parameter.
    const qsizetype sets = _sets(QStringLiteral("FAILSAFE_ACT")).size();

    // A value the list does not name is shown as such; the vehicle sending another such value meanwhile (the
    // list gains its entry) leaves the choice where the operator sees it, and Save keeps that value.
    QVERIFY(_openDialog(QStringLiteral("FAILSAFE_ACT")));
    QQuickItem *combo = findVisible(_window(), QStringLiteral("paramEnumCombo"));
    QVERIFY(combo);
    QCOMPARE(combo->property("displayText").toString(), QStringLiteral("Unknown: 9"));
    QVERIFY(_sim->command(QStringLiteral("param FAILSAFE_ACT 10")));
    QTRY_COMPARE_WITH_TIMEOUT(action->rawValue().toInt(), 10, ZvtTest::scaledMs(5000));
    QTRY_VERIFY(action->enumStrings().contains(QStringLiteral("Unknown: 10")));
    // The combo box shows "Unknown: 9" before the change as well, so the next check could succeed
    // at once. The frame gives the new entry time to reach the dialog first.
    QVERIFY(waitForFrame(_window()));
    QTRY_COMPARE(combo->property("displayText").toString(), QStringLiteral("Unknown: 9"));
    QVERIFY(_shots(QStringLiteral("enum-not-listed")));
    QVERIFY(answerDialog(_window(), QStringLiteral("paramEditorDialog"), QStringLiteral("Save")));
    // The vehicle holds 10 at this point, yet 9 has to be sent: Save goes by what the dialog
    // shows, not by the latest value received.
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("FAILSAFE_ACT")).mid(sets), QList<double>{9}, ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(action->rawValue().toInt(), 9, ZvtTest::scaledMs(5000));

    // A value of the list chosen is saved.
    QVERIFY(_openDialog(QStringLiteral("FAILSAFE_ACT")));
    // The dialog has been opened anew, so its combo box is looked up again; the earlier pointer
    // belongs to the dialog that was closed.
    QTRY_VERIFY((combo = findVisible(_window(), QStringLiteral("paramEnumCombo"))));
    // enumStrings and enumValues run in parallel: index 1 gives the text to choose here and,
    // further down, the number the vehicle must receive for it.
    const QString chosen = action->enumStrings().value(1);
    QVERIFY(chooseInCombo(_window(), combo, chosen));
    QVERIFY(answerDialog(_window(), QStringLiteral("paramEditorDialog"), QStringLiteral("Save")));
    QTRY_COMPARE_WITH_TIMEOUT(_sets(QStringLiteral("FAILSAFE_ACT")).mid(sets),
                              (QList<double>{9, action->enumValues().value(1).toDouble()}), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("paramValue_FAILSAFE_ACT")), chosen, ZvtTest::scaledMs(5000));
}

void ParameterPageTest::loadDialogListsEachPattern()
{
    QVERIFY(_use(QStringLiteral("ardupilot")));
    QVERIFY(_openParameters());
    // The edition's filter names three extensions: the load dialog lists a file of each, and no other.
    const QDir folder(SettingsManager::instance()->appSettings()->parameterSavePath());
    QVERIFY(QDir().mkpath(folder.path()));
    const QStringList listed{QStringLiteral("bench.params"), QStringLiteral("bench.parm"), QStringLiteral("bench.param")};
    // The fourth file differs only in its extension, so its absence from the dialog can only come
    // from the filter. Each QFile closes at the end of its round, which puts the contents on disk
    // before the dialog lists the folder.
    for (const QString &name : listed + QStringList{QStringLiteral("bench.txt")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("1\t1\tNAV_SPEED\t5\t9\n") > 0);
    }
    QVERIFY(_tool(QStringLiteral("paramLoad")));
    QTRY_VERIFY(_dialog(QStringLiteral("paramLoadFileDialog")));
    QCOMPARE(findVisible(_window(), QStringLiteral("fileDialogFilter"))->property("currentText").toString(),
             QStringLiteral("Parameter Files (*.params;*.parm;*.param)"));
    for (const QString &name : listed) {
        QTRY_VERIFY2(findVisible(_window(), QStringLiteral("fileDialogEntry_") + name), qPrintable(name));
    }
    // Checked after the three others have appeared; in a list not yet filled, the missing entry
    // would prove nothing.
    QVERIFY(!findVisible(_window(), QStringLiteral("fileDialogEntry_bench.txt")));
    QVERIFY(_shots(QStringLiteral("load-dialog")));
    QVERIFY(answerDialog(_window(), QStringLiteral("paramLoadFileDialog"), QStringLiteral("Cancel")));
    for (const QString &name : listed + QStringList{QStringLiteral("bench.txt")}) {
        // The files lie in the station's own folder for parameter files, not in a temporary one,
        // so they are deleted by hand.
        QVERIFY(QFile::remove(folder.filePath(name)));
    }
}

void ParameterPageTest::rcToParam()
{
    QVERIFY(_use(QStringLiteral("px4")));
    QVERIFY(_openParameters());
    QVERIFY(_openDialog(QStringLiteral("MPC_XY_VEL_MAX")));
    // The entry shows only once the advanced section is open; the next two clicks depend on that
    // order.
    QVERIFY(!findVisible(_window(), QStringLiteral("paramRCToParam")));
    QVERIFY(_clickNamed(QStringLiteral("paramAdvanced")));
    QVERIFY(_clickNamed(QStringLiteral("paramRCToParam")));
    QTRY_VERIFY(_dialog(QStringLiteral("rcToParamDialog")));
    // Open once the vehicle has answered the parameter's read.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("rcToParamScale"))->isEnabled(), ZvtTest::scaledMs(5000));
    QVERIFY(!findVisible(_window(), QStringLiteral("rcToParamWaiting")));
    QCOMPARE(_text(QStringLiteral("rcToParamCenter")).toDouble(), 12.0);
    QVERIFY(_shots(QStringLiteral("rc-to-param")));
    // Like _sets, syncs before reading the log, so that "nothing received" means nothing was sent.
    const auto mapped = [this] {
        (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
        return _sim->received(QStringLiteral("PARAM_MAP_RC"));
    };
    const QList<QPair<QString, QString>> refused{{"rcToParamScale", "5"}, {"rcToParamScale", "x"}, {"rcToParamCenter", "200"}};
    for (const auto &[field, text] : refused) {
        QVERIFY(typeInto(_window(), findVisible(_window(), field), text));
        QVERIFY(_clickNamed(QStringLiteral("rcToParamOk")));
        QTRY_VERIFY2(!_text(QStringLiteral("rcToParamError")).startsWith(QLatin1String("<no")), qPrintable(text));
        QVERIFY(_dialog(QStringLiteral("rcToParamDialog")));
        // Puts a valid value back, 1 for the scale or 12 for the centre, so that the error of the
        // next round can only come from the field under test and the dialog is valid once the loop
        // is done.
        QVERIFY(typeInto(_window(), findVisible(_window(), field), field == QLatin1String("rcToParamScale") ? "1" : "12"));
    }
    QVERIFY(mapped().isEmpty());
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("rcToParamScale")), QStringLiteral("0.5")));
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("rcToParamMin")), QStringLiteral("2")));
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("rcToParamMax")), QStringLiteral("15")));
    QVERIFY(answerDialog(_window(), QStringLiteral("rcToParamDialog"), QStringLiteral("OK")));
    QList<ZvtSimVehicle::Message> maps;
    // The assignment in the condition keeps the messages of the successful attempt for the checks
    // that follow.
    QTRY_VERIFY_WITH_TIMEOUT(!(maps = mapped()).isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(maps.size(), 1);
    QCOMPARE(maps.first().text(QStringLiteral("param_id")), QStringLiteral("MPC_XY_VEL_MAX"));
    QCOMPARE(maps.first().number(QStringLiteral("scale")), 0.5);
    // The centre was left at 12, so it is sent as param_value0, between the entered limits 2 and
    // 15.
    QCOMPARE(maps.first().number(QStringLiteral("param_value0")), 12.0);
    QCOMPARE(maps.first().number(QStringLiteral("param_value_min")), 2.0);
    QCOMPARE(maps.first().number(QStringLiteral("param_value_max")), 15.0);
    // The mapping dialog was opened from the parameter's own dialog, which is still open and has
    // to be closed separately.
    QVERIFY(answerDialog(_window(), QStringLiteral("paramEditorDialog"), QStringLiteral("Cancel")));
}

void ParameterPageTest::saveAndLoadCheckedRows()
{
    QVERIFY(_use(QStringLiteral("ardupilot")));
    QVERIFY(_openParameters());
    const QString file = _files.filePath(QStringLiteral("saved.params"));
    QVERIFY(_tool(QStringLiteral("paramSave")));
    QVERIFY(_chooseFile(QStringLiteral("paramSaveFileDialog"), file));
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The tabs on both sides make sure that the whole name column matches and not part of a longer
    // name. On failure, only the first 400 bytes of the file are printed.
    QVERIFY2(text.contains("\tNAV_SPEED\t") && text.contains("\tBAT_CELLS\t"), text.left(400).constData());
    const double speed = _vehicle->parameterManager()->getParameter(1, QStringLiteral("NAV_SPEED"))->rawValue().toDouble();

    // Changed at the vehicle.
    QVERIFY(_sim->command(QStringLiteral("param NAV_SPEED 3")));
    QVERIFY(_sim->command(QStringLiteral("param BAT_CELLS 6")));
    ParameterManager *parameters = _vehicle->parameterManager();
    // Both changes have to reach the station before the file is loaded, so that its values differ
    // from the file's and both rows appear in the dialog.
    QTRY_COMPARE_WITH_TIMEOUT(parameters->getParameter(1, QStringLiteral("BAT_CELLS"))->rawValue().toInt(), 6, ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(parameters->getParameter(1, QStringLiteral("NAV_SPEED"))->rawValue().toDouble(), 3.0, ZvtTest::scaledMs(5000));

    QVERIFY(_tool(QStringLiteral("paramLoad")));
    QVERIFY(_chooseFile(QStringLiteral("paramLoadFileDialog"), file));
    QTRY_VERIFY(_dialog(QStringLiteral("paramDiffDialog")));
    QCOMPARE(_dialog(QStringLiteral("paramDiffDialog"))->property("title").toString(), QStringLiteral("Load Parameters"));
    QQuickItem *speedRow = nullptr;
    QQuickItem *cellsRow = nullptr;
    QTRY_VERIFY((speedRow = findVisible(_window(), QStringLiteral("paramDiffLoad_NAV_SPEED")))
                && (cellsRow = findVisible(_window(), QStringLiteral("paramDiffLoad_BAT_CELLS"))));
    QVERIFY(speedRow->property("checked").toBool() && cellsRow->property("checked").toBool());
    QVERIFY(_shots(QStringLiteral("diff")));
    QVERIFY(!findVisible(_window(), QStringLiteral("paramDiffOtherVehicle")));
    QVERIFY(click(_window(), cellsRow));
    QTRY_VERIFY(!cellsRow->property("checked").toBool());
    // Taken just before loading, so that only a write caused by the Load button would raise the
    // count.
    const qsizetype cellSetsBefore = _sets(QStringLiteral("BAT_CELLS")).size();
    QVERIFY(answerDialog(_window(), QStringLiteral("paramDiffDialog"), QStringLiteral("Load")));
    // Uses contains and not a comparison of the whole list, because earlier cases may have written
    // NAV_SPEED too.
    QTRY_VERIFY_WITH_TIMEOUT(_sets(QStringLiteral("NAV_SPEED")).contains(speed), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(parameters->getParameter(1, QStringLiteral("NAV_SPEED"))->rawValue().toDouble(), speed,
                              ZvtTest::scaledMs(5000));
    // Looked at only after the checked row has arrived and come back. The unchecked row must have
    // caused no write, and the vehicle must keep the 6 set above.
    QCOMPARE(_sets(QStringLiteral("BAT_CELLS")).size(), cellSetsBefore);
    QCOMPARE(parameters->getParameter(1, QStringLiteral("BAT_CELLS"))->rawValue().toInt(), 6);
}

void ParameterPageTest::lockCoversPage()
{
    QVERIFY(_use(QStringLiteral("ardupilot")));
    _auth->setPassword(QStringLiteral("pw1"));
    _auth->setIsSetupPwd(true);
    _auth->setAuthEveryTime(true);
    _auth->setAuthEnabled(true);
    // A failed QVERIFY returns from the function at once. The guard switches the lock off on every
    // way out, as the other cases expect an open page.
    const auto lockOff = qScopeGuard([this] { _auth->setAuthEnabled(false); });
    QVERIFY(_openParameters());
    QTRY_VERIFY(_dialog(QStringLiteral("paramsAuthViewDialog")));
    QVERIFY(findVisible(_window(), QStringLiteral("paramsAuthCover")));
    QVERIFY(_shots(QStringLiteral("lock")));
    // Under the cover the page takes no click.
    QVERIFY(_clickNamed(QStringLiteral("paramTools")));
    QVERIFY(waitForFrame(_window()));
    // The click itself was delivered, but to the cover. The frame awaited before this check gives
    // a menu opened by mistake the time to show.
    QVERIFY(!_dialog(QStringLiteral("paramToolsMenu")));

    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("paramsAuthViewPassword")), QStringLiteral("wrong")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthViewDialogAccept")));
    QTRY_COMPARE(_text(QStringLiteral("paramsAuthViewDialogError")), QStringLiteral("Incorrect password!"));
    QVERIFY(findVisible(_window(), QStringLiteral("paramsAuthCover")));
    QVERIFY(typeInto(_window(), findVisible(_window(), QStringLiteral("paramsAuthViewPassword")), QStringLiteral("pw1")));
    QVERIFY(_clickNamed(QStringLiteral("paramsAuthViewDialogAccept")));
    QTRY_VERIFY(!_dialog(QStringLiteral("paramsAuthViewDialog")));
    QVERIFY(!findVisible(_window(), QStringLiteral("paramsAuthCover")));

    // Open now: the menu, with the lock's entry.
    QVERIFY(_clickNamed(QStringLiteral("paramTools")));
    QTRY_VERIFY(_dialog(QStringLiteral("paramToolsMenu")));
    QTRY_COMPARE(_text(QStringLiteral("paramsAuthMenuItem")), QStringLiteral("Change Password"));
    QVERIFY(_shots(QStringLiteral("tools-menu")));
    QVERIFY(findVisible(_window(), QStringLiteral("paramsExtResetDefaults")));
    QVERIFY(!findVisible(_window(), QStringLiteral("paramsExtResetVehicleConfig"))); // ArduPilot
    // The reset entry tested as present two checks above stands in for the page's own one, which
    // must not appear beside it.
    QVERIFY(!findVisible(_window(), QStringLiteral("paramResetDefaults")));
    QVERIFY(QMetaObject::invokeMethod(_dialog(QStringLiteral("paramToolsMenu")), "close"));
    QTRY_VERIFY(!_dialog(QStringLiteral("paramToolsMenu")));
}

void ParameterPageTest::toolsMenuFits()
{
    // The Tools menu is as wide as its longest entry: no entry's text is cut ("configurati...").
    QVERIFY(_use(QStringLiteral("px4")));
    QVERIFY(_openParameters());
    QVERIFY(_clickNamed(QStringLiteral("paramTools")));
    QObject *menu = nullptr;
    // Being shown is not enough here: opened turns true only when the popup's opening transition
    // has finished, and the widths are measured after that.
    QTRY_VERIFY_WITH_TIMEOUT((menu = _dialog(QStringLiteral("paramToolsMenu"))) && menu->property("opened").toBool(),
                             ZvtTest::scaledMs(5000));
    QVERIFY(waitForFrame(_window()));
    // Picks the entries by class name, which leaves out separators; hidden entries and those
    // collapsed to zero height have no text that could be cut.
    const QList<QQuickItem *> entries = itemsWhere(menu->property("contentItem").value<QQuickItem *>(), [](const QQuickItem *item) {
        return item->inherits("QQuickMenuItem") && item->isVisible() && item->height() > 0;
    });
    QVERIFY(entries.size() >= 4);
    bool longSeen = false;
    for (QQuickItem *entry : entries) {
        const QString text = entry->property("text").toString();
        longSeen = longSeen || text == QLatin1String("Reset to vehicle's configuration defaults");
        // Half a pixel of tolerance for fractional widths: an entry needing 200 px passes at 199.6
        // and fails at 199.4.
        QVERIFY2(entry->width() + 0.5 >= entry->implicitWidth(),
                 qPrintable(QStringLiteral("\"%1\": %2 of %3 px").arg(text).arg(entry->width()).arg(entry->implicitWidth())));
        QVERIFY2(shownRect(entry).right() <= _window()->width(), qPrintable(text));
    }
    // The longest text has to be among the entries, otherwise the width checks would say little.
    QVERIFY(longSeen);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("parameterToolsMenu")));
    QTest::keyClick(_window(), Qt::Key_Escape);
    QTRY_VERIFY(!_dialog(QStringLiteral("paramToolsMenu")));
}

void ParameterPageTest::resetAllClearsCard()
{
    QVERIFY(_use(QStringLiteral("ardupilot")));
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(_vehicle);
    QVERIFY(settings);
    MrvAPMBatteryGroup *group = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((group = BatterySettingsManager::instance()->getBatteryGroup(_vehicle)) != nullptr,
                             ZvtTest::scaledMs(5000));
    // A load or save still running could get in the way of the document written to the card below,
    // so both have to be finished.
    QTRY_VERIFY_WITH_TIMEOUT(!settings->loading() && !settings->saving(), ZvtTest::scaledMs(30000));
    // The card names a CAN module for power 1, which the board's analog monitor does not match.
    const QString file = _card.path() + SettingsCardFile::cardPath;
    // With the local copies gone before the load, the document on the card is the one left to be
    // read.
    QVERIFY(SettingsCardFile::clearLocalCopies());
    QVERIFY(SettingsCardFile::write(file, "{\"" + _vehicle->sn().toUtf8()
                                              + R"(":{"lastUpdateTime":"2099-01-01 00:00:00.000","powers":[{"name":"Selvik","reboot":false}]}})"));
    // The spy is set up before load() is called, so it is listening when the signal comes.
    QSignalSpy loaded(settings, &Mrv::RemoteSettings::loadCompleted);
    QVERIFY(settings->load());
    QVERIFY(loaded.wait(ZvtTest::scaledMs(30000)));
    QTRY_VERIFY_WITH_TIMEOUT(!group->running(), ZvtTest::scaledMs(30000));
    (void)dismissMessages(_window());

    // The power page before: not the board's module.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = findVisible(_window(), QStringLiteral("setupButton_Power"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), button));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("powerSetup")), ZvtTest::scaledMs(5000));
    // The final check expects index 6. Making sure that it is something else now shows that the
    // reset brought about the change.
    QVERIFY(group->battery1()->activeIndex() != 6);

    QVERIFY(_openParameters());
    QVERIFY(_tool(QStringLiteral("paramsExtResetDefaults")));
    QTRY_VERIFY(_dialog(QStringLiteral("paramsExtResetDialog")));
    QVERIFY(_shots(QStringLiteral("reset")));
    QVERIFY(answerDialog(_window(), QStringLiteral("paramsExtResetDialog"), QStringLiteral("Reset")));
    // The document is cleared and saved, then the vehicle resets its parameters.
    QTRY_VERIFY_WITH_TIMEOUT(!_sim->received(QStringLiteral("COMMAND_LONG")).isEmpty()
                                 && [this] {
                                        // The station sends other commands as COMMAND_LONG too, so
                                        // the log is searched for the one with this command number
                                        // and param1 of 2.
                                        for (const ZvtSimVehicle::Message &m : _sim->received(QStringLiteral("COMMAND_LONG"))) {
                                            if (int(m.number(QStringLiteral("command"))) == MAV_CMD_PREFLIGHT_STORAGE
                                                && m.number(QStringLiteral("param1")) == 2) {
                                                return true;
                                            }
                                        }
                                        return false;
                                    }(),
                             ZvtTest::scaledMs(30000));
    // The file is read only when no save is running any more. The entry is looked up by the same
    // sn() value it was written under.
    QTRY_VERIFY_WITH_TIMEOUT(!settings->saving(), ZvtTest::scaledMs(30000));
    const QJsonObject card = SettingsCardFile::read(file).value(_vehicle->sn()).toObject();
    QVERIFY2(!card.contains(QStringLiteral("powers")), qPrintable(QString::fromUtf8(QJsonDocument(card).toJson())));

    // The power page shows the cleared state: the board's own module.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("setupButton_Power"))));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("powerSetup")), ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(group->battery1()->activeIndex(), 6, ZvtTest::scaledMs(10000));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("batteryActiveName1")), QStringLiteral("Zephrin"), ZvtTest::scaledMs(5000));
    (void)dismissMessages(_window());
}

ZVT_SCREEN_TEST_MAIN(ParameterPageTest)
#include "ParameterPageTest.moc"
