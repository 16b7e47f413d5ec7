// The "Configure now"/"Configure later" question of a vehicle that lacks its power parameters, in the station's
// window against a simulated ArduPilot multicopter: raised by the tuning page, it opens the power page; on a
// simulated link, where the vehicle has no power page, it opens the parameter editor in a window of its own, where
// a parameter is changed on the vehicle and the reboot question shows over that window. A question whose vehicle
// has gone opens nothing.
#include "AutoPilotPlugin.h"
#include "MrvAPMTuningComponentController.h"
#include "ParamsAuth.h"
#include "PluginsRegistry.h"
#include "ScreenShots.h"
#include "SetupPageSupport.h"
#include "TuningTestVehicles.h"
#include "VehicleComponent.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace SetupPageSupport;

namespace {

const QString kTitle = QStringLiteral("Configure");
const QString kText = QStringLiteral("The power-related parameters cannot be found. Please configure the power module.");

/// A multicopter without "BATT_ARM_VOLT".
QStringList copterWithoutArmVoltage(const QString &cardRoot)
{
    QStringList entries = TuningTestVehicles::copterOldNames();
    entries.removeAll(QStringLiteral("BATT_ARM_VOLT=0"));
    return TuningTestVehicles::paramsOption(entries)
           + QStringList{"--type", "quadrotor", "--flight-sw-version", "4.5.0", "--ftp-root", cardRoot};
}

} // namespace

class VehicleConfigDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void tuningPageAsksForPowerPage();
    void parameterWindowOnSimulatedLink();
    void vehicleGoneOpensNothing();

private:
    /// The question, once it shows with the power text.
    QObject *_question() const;
    /// The detached parameter window, once it shows.
    QQuickWindow *_parameterWindow() const;
    QObject *_rebootDialog() const { return window()->findChild<QObject *>(QStringLiteral("rebootMessageDialog")); }
    /// The window the reboot question stands in.
    QQuickWindow *_rebootDialogWindow() const
    {
        auto *parent = _rebootDialog() ? _rebootDialog()->property("parent").value<QQuickItem *>() : nullptr;
        return parent ? parent->window() : nullptr;
    }
    VehicleComponent *_powerComponent() const
    {
        auto *autopilot = qobject_cast<AutoPilotPlugin *>(_vehicle.vehicle->autopilotPlugin());
        return autopilot ? autopilot->findKnownVehicleComponent(AutoPilotPlugin::KnownPowerVehicleComponent) : nullptr;
    }

    QTemporaryDir _card;
    Connection _vehicle;
};

void VehicleConfigDialogTest::initTestCase()
{
    installWarningCollector();
    QVERIFY(_card.isValid());
    QVERIFY(SetupPageSupport::startStation());
    for (PluginsBase *plugin : PluginsRegistry::instance()->plugins()) {
        if (auto *auth = qobject_cast<ParamsAuth *>(plugin)) {
            auth->setAuthEnabled(false);
        }
    }
    QVERIFY(_vehicle.connect(copterWithoutArmVoltage(_card.path())));
}

void VehicleConfigDialogTest::cleanupTestCase()
{
    QVERIFY(_vehicle.close());
}

void VehicleConfigDialogTest::cleanup()
{
    QStringList left;
    if (QQuickWindow *editor = window()->property("parameterEditorWindow").value<QQuickWindow *>()) {
        left << closeLeftOvers(editor) << QStringLiteral("the parameter window");
        editor->close();
    }
    left << closeLeftOvers(window());
    left.removeAll(QString());
    const auto others = [] {
        QStringList shown;
        for (QWindow *top : QGuiApplication::topLevelWindows()) {
            if (top->isVisible() && top != window()) {
                shown << top->objectName() + QLatin1Char(' ') + top->title();
            }
        }
        return shown;
    };
    QTRY_VERIFY2(others().isEmpty(), qPrintable(others().join(QLatin1String(", "))));
    QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join(QLatin1Char('\n'))));
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left.join(QLatin1String("; "))));
}

QObject *VehicleConfigDialogTest::_question() const
{
    QObject *dialog = nullptr;
    QObject *text = window()->findChild<QObject *>(QStringLiteral("vehicleConfigText"));
    const bool shown = text && QTest::qWaitFor([&] {
        dialog = shownPopup(window(), QStringLiteral("vehicleConfigDialog"));
        return dialog && dialog->property("opened").toBool() && text->property("text").toString() == kText;
    }, ZvtTest::scaledMs(5000));
    return shown ? dialog : nullptr;
}

QQuickWindow *VehicleConfigDialogTest::_parameterWindow() const
{
    QQuickWindow *editor = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        editor = window()->property("parameterEditorWindow").value<QQuickWindow *>();
        return editor && editor->isExposed();
    }, ZvtTest::scaledMs(5000));
    return shown ? editor : nullptr;
}

void VehicleConfigDialogTest::tuningPageAsksForPowerPage()
{
    VehicleComponent *power = _powerComponent();
    QVERIFY(power && !power->setupSource().isEmpty());

    // Later: the question goes, the tuning page stays.
    QVERIFY(openPage(QStringLiteral("Tuning"), QStringLiteral("tuningCopterPage")));
    QObject *question = _question();
    QVERIFY(question);
    QCOMPARE(question->property("title").toString(), kTitle);
    QVERIFY(shots(window(), QStringLiteral("configure-question")));
    QVERIFY(answerDialog(window(), QStringLiteral("vehicleConfigDialog"), QStringLiteral("Configure later")));
    QVERIFY(findVisible(window(), QStringLiteral("tuningCopterPage")));
    QVERIFY(!window()->property("parameterEditorWindow").value<QObject *>());

    // Now: the power page.
    QVERIFY(openPage(QStringLiteral("Tuning"), QStringLiteral("tuningCopterPage")));
    QVERIFY(_question());
    QVERIFY(answerDialog(window(), QStringLiteral("vehicleConfigDialog"), QStringLiteral("Configure now")));
    QQuickItem *setupView = find(window(), QStringLiteral("setupView"));
    QVERIFY(setupView);
    QTRY_COMPARE(setupView->property("currentComponent").value<QObject *>(), power);
    QQuickItem *loader = find(window(), QStringLiteral("setupPageLoader"));
    QTRY_VERIFY(loader->property("item").value<QQuickItem *>());
    QCOMPARE(loader->property("source").toUrl(), power->setupSource());
    QVERIFY(!findVisible(window(), QStringLiteral("tuningCopterPage")));
    QVERIFY(!window()->property("parameterEditorWindow").value<QObject *>());
}

void VehicleConfigDialogTest::parameterWindowOnSimulatedLink()
{
    // On a simulated link the vehicle has neither a power nor a tuning page; the tuning controller still asks.
    _vehicle.config->setSimulation(true);
    const auto realLink = qScopeGuard([this] { _vehicle.config->setSimulation(false); });
    QVERIFY(_powerComponent()->setupSource().isEmpty());
    MrvAPMTuningComponentController controller;
    controller.checkAndShowBatteryConfig();
    QVERIFY(_question());
    QVERIFY(answerDialog(window(), QStringLiteral("vehicleConfigDialog"), QStringLiteral("Configure now")));
    QQuickWindow *editor = _parameterWindow();
    QVERIFY(editor);
    QCOMPARE(editor->transientParent(), window());
    QVERIFY(_rebootDialogWindow() == window());

    // A parameter changed in the window reaches the vehicle.
    const int from = int(_vehicle.sim->received().size());
    QVERIFY(typeInto(editor, findVisible(editor, QStringLiteral("paramSearch")), QStringLiteral("FRAME_TYPE")));
    QTRY_VERIFY(findVisible(editor, QStringLiteral("paramRow_FRAME_TYPE")));
    QVERIFY(shots(editor, QStringLiteral("parameter-window")));
    // The list makes its rows anew once the search has waited for more typing: a row found before may go.
    QVERIFY(QTest::qWaitFor([editor]() { return click(editor, findVisible(editor, QStringLiteral("paramRow_FRAME_TYPE"))); },
                            ZvtTest::scaledMs(5000)));
    QTRY_VERIFY(shownPopup(editor, QStringLiteral("paramEditorDialog")));
    QVERIFY(shots(editor, QStringLiteral("parameter-window-dialog")));
    QVERIFY(chooseInCombo(editor, findVisible(editor, QStringLiteral("paramEnumCombo")), QStringLiteral("Plus")));
    QVERIFY(answerDialog(editor, QStringLiteral("paramEditorDialog"), QStringLiteral("Save")));
    QTRY_VERIFY_WITH_TIMEOUT(paramSets(*_vehicle.sim, from).contains(qMakePair(QStringLiteral("FRAME_TYPE"), 0.0)),
                             ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(parameter(_vehicle.vehicle, QStringLiteral("FRAME_TYPE")).toInt(), 0, ZvtTest::scaledMs(5000));
    QTRY_COMPARE_WITH_TIMEOUT(findVisible(editor, QStringLiteral("paramValue_FRAME_TYPE"))->property("text").toString(),
                              QStringLiteral("Plus"), ZvtTest::scaledMs(5000));

    // The change needs a reboot: the question stands over the parameter window.
    QTRY_VERIFY_WITH_TIMEOUT(shownPopup(editor, QStringLiteral("rebootMessageDialog")), ZvtTest::scaledMs(5000));
    QCOMPARE(_rebootDialogWindow(), editor);
    QVERIFY(!shownPopup(window(), QStringLiteral("rebootMessageDialog")));
    QVERIFY(shots(editor, QStringLiteral("parameter-window-reboot")));
    QVERIFY(answerDialog(editor, QStringLiteral("rebootMessageDialog"), QStringLiteral("Reboot later")));

    // Closed as a user closes it: gone, and the next reboot question stands over the main window again.
    const QPointer<QQuickWindow> closing = editor;
    editor->close();
    QTRY_VERIFY(!closing);
    QVERIFY(!window()->property("parameterEditorWindow").value<QObject *>());
    QCOMPARE(_rebootDialogWindow(), window());
}

void VehicleConfigDialogTest::vehicleGoneOpensNothing()
{
    _vehicle.config->setSimulation(true);
    {
        MrvAPMTuningComponentController controller;
        controller.checkAndShowBatteryConfig();
    }
    QVERIFY(_question());
    QVERIFY(_vehicle.close());
    QVERIFY(answerDialog(window(), QStringLiteral("vehicleConfigDialog"), QStringLiteral("Configure now")));
    QVERIFY(waitForFrame(window()));
    QVERIFY(!window()->property("parameterEditorWindow").value<QObject *>());
}

ZVT_SCREEN_TEST_MAIN(VehicleConfigDialogTest)
#include "VehicleConfigDialogTest.moc"
