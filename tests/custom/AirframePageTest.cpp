// The Frame page in the station's window against the simulated ArduPilot vehicles: the frame class page of a
// copter (the help text, a click on the Y6 box writing FRAME_TYPE and then FRAME_CLASS, the reboot reminder, the
// help link), and the QuadPlane page of a tilt-rotor plane (the RTL mode list with Q_OPTIONS bit 16, the tilt mask
// trimmed to the new frame's motors) with its summary; the frame pictures of every family; and, in the order of a real
// connection, a frame change whose reminder the vehicle's reboot clears.
#include "AirframeSettings.h"
#include "AirframeSettingsManager.h"
#include "AutoConnectSettings.h"
#include "AutoPilotPlugin.h"
#include "LinkManager.h"
#include "MrvAPMAirframeComponent.h"
#include "ParameterManager.h"
#include "RebootManager.h"
#include "Rebooter.h"
#include "ScopedTimerScale.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsCardFile.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QDesktopServices>
#include <QtQuick/QQuickWindow>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

// Receives the addresses the page opens, in place of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

QStringList params(const QStringList &list)
{
    QStringList options;
    for (const QString &param : list) {
        options << "--param" << param;
    }
    return options;
}

} // namespace

class AirframePageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void frameClassPage();
    void quadPlanePage();
    void planeBecomesVtol();
    void framePictures();
    void rebootClearsReminder();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Connects a new simulated vehicle whose card is the folder cardRoot (the test's own when empty).
    bool _connect(const QStringList &options, const QString &cardRoot = {});
    /// Opens the vehicle's Frame page in the setup view; the setup view.
    QQuickItem *_openFramePage();
    /// Scrolls the page so that item is on screen.
    void _scrollTo(QQuickItem *item);
    /// Answers the station's offer to reboot the vehicle with "later", as a user does; false when it stays.
    bool _rebootLater();
    /// Answers a reboot offer with "later" when one comes.
    bool _rebootLaterIfOffered();
    /// Whether the box of frameClass shows the loaded picture name.
    bool _showsPicture(int frameClass, const QString &name) const;
    /// Picks frameType in the frame type list of the selected box of frameClass.
    bool _pickFrameType(int frameClass, int frameType);
    /// PARAM_SET "NAME=value" the vehicle received from record index from on.
    QStringList _paramSets(int from) const;

    QTemporaryDir _root;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
};

void AirframePageTest::initTestCase()
{
    QVERIFY(_root.isValid());
    QVERIFY(startStation(QSize(1600, 1000)));
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void AirframePageTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

void AirframePageTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

bool AirframePageTest::_connect(const QStringList &options, const QString &cardRoot)
{
    if (!VehicleTest::closeSimVehicle(_config, _sim, 1)) {
        return false;
    }
    _sim = new ZvtSimVehicle;
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--autopilot", "ardupilot", "--rate", "0", "--ftp-root",
                                                                cardRoot.isEmpty() ? _root.path() : cardRoot} + options);
    _vehicle = _config ? VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)) : nullptr;
    if (!_vehicle || !QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); },
                                      ZvtTest::scaledMs(15000))) {
        return false;
    }
    (void)dismissMessages(_window());
    return true;
}

bool AirframePageTest::_rebootLater()
{
    QQuickItem *later = nullptr;
    if (!QTest::qWaitFor([this, &later] { return (later = findVisible(_window(), QStringLiteral("rebootLaterButton"))); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    return click(_window(), later)
           && QTest::qWaitFor([this] { return !findVisible(_window(), QStringLiteral("rebootLaterButton")); });
}

QQuickItem *AirframePageTest::_openFramePage()
{
    if (!click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup")))) {
        return nullptr;
    }
    QQuickItem *loader = nullptr;
    if (!QTest::qWaitFor([this, &loader] { return (loader = find<QQuickItem>(_window(), QStringLiteral("setupPageLoader"))); },
                         ZvtTest::scaledMs(5000))) {
        return nullptr;
    }
    QQuickItem *setupView = loader;
    while (setupView && setupView->metaObject()->indexOfMethod("showComponent(QVariant)") < 0) {
        setupView = setupView->parentItem();
    }
    auto *autopilot = qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    VehicleComponent *frame = nullptr;
    for (const QVariant &entry : autopilot->vehicleComponents()) {
        if (auto *component = qobject_cast<MrvAPMAirframeComponent *>(entry.value<QObject *>())) {
            frame = component;
        }
    }
    if (!setupView || !frame
        || !QMetaObject::invokeMethod(setupView, "showComponent", Q_ARG(QVariant, QVariant::fromValue<QObject *>(frame)))) {
        return nullptr;
    }
    return QTest::qWaitFor([this] { return findVisible(_window(), QStringLiteral("mrvAirframeSetup")); },
                           ZvtTest::scaledMs(5000))
               ? setupView
               : nullptr;
}

void AirframePageTest::_scrollTo(QQuickItem *item)
{
    QQuickItem *flickable = item->parentItem();
    while (flickable && !flickable->inherits("QQuickFlickable")) {
        flickable = flickable->parentItem();
    }
    if (!flickable) {
        return;
    }
    QQuickItem *content = flickable->property("contentItem").value<QQuickItem *>();
    const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
    const qreal room = qMax(0.0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", qBound(0.0, top - 10, room));
    (void)waitForFrame(_window());
}

bool AirframePageTest::_rebootLaterIfOffered()
{
    // The prompt is offered, or not, as the vehicle confirms the write: once every write is confirmed it stands.
    ParameterManager *parameters = _vehicle->parameterManager();
    if (!VehicleTest::syncToSimVehicle(*_sim, _vehicle) || !VehicleTest::syncFromSimVehicle(*_sim, _vehicle)
        || !QTest::qWaitFor([parameters] { return !parameters->pendingWrites(); }, ZvtTest::scaledMs(5000))) {
        return false;
    }
    if (!findVisible(_window(), QStringLiteral("rebootLaterButton"))) {
        return true;
    }
    return _rebootLater();
}

bool AirframePageTest::_showsPicture(int frameClass, const QString &name) const
{
    QQuickItem *box = find<QQuickItem>(_window(), QStringLiteral("frameClassBox_%1").arg(frameClass));
    QQuickItem *image = box ? find<QQuickItem>(box, QStringLiteral("framePicture")) : nullptr;
    // 1: Image.Ready
    return image && image->property("status").toInt() == 1
           && image->property("source").toUrl().path().endsWith(QLatin1Char('/') + name);
}

bool AirframePageTest::_pickFrameType(int frameClass, int frameType)
{
    QQuickItem *box = find<QQuickItem>(_window(), QStringLiteral("frameClassBox_%1").arg(frameClass));
    QObject *row = box ? box->property("object").value<QObject *>() : nullptr;
    QQuickItem *combo = box ? find<QQuickItem>(box, QStringLiteral("frameTypeCombo")) : nullptr;
    if (!row || !combo || !QTest::qWaitFor([combo] { return combo->isVisible(); })) {
        return false;
    }
    const int index = int(row->property("frameTypeEnumValues").toList().indexOf(QVariant(frameType)));
    return index >= 0 && QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
}

QStringList AirframePageTest::_paramSets(int from) const
{
    QStringList sets;
    const auto &all = _sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("PARAM_SET")) {
            sets << QStringLiteral("%1=%2").arg(all[i].text("param_id")).arg(all[i].number("param_value"));
        }
    }
    return sets;
}

void AirframePageTest::frameClassPage()
{
    QVERIFY(_connect(QStringList{"--type", "quadrotor"} + params({"FRAME_CLASS=1:INT8", "FRAME_TYPE=1:INT8"})));
    AirframeSettings *settings = AirframeSettingsManager::instance()->airframeSettings(_vehicle);
    QVERIFY(settings);
    // The card holds nothing yet: nothing to check.
    QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), ZvtTest::scaledMs(30000));
    QVERIFY(_openFramePage());
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("frameClassPage"))) != nullptr);
    QVERIFY(!findVisible(_window(), QStringLiteral("quadPlanePage")));
    QQuickItem *help = findVisible(_window(), QStringLiteral("frameHelpText"));
    QVERIFY(help);
    QCOMPARE(help->property("text").toString(),
             QStringLiteral("Currently set to frame class 'Quad' and frame type 'X'。 To change this configuration, select "
                            "the desired frame class below and then reboot the vehicle."));
    QVERIFY(!findVisible(_window(), QStringLiteral("airframeRebootTip")));

    // Y6: its default frame type first, then the class.
    QQuickItem *y6 = findVisible(_window(), QStringLiteral("frameClassBox_5"));
    QVERIFY(y6);
    _scrollTo(y6);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int from = _sim->receivedCount();
    QVERIFY(click(_window(), find<QQuickItem>(y6, QStringLiteral("frameClassBoxArea"))));
    QTRY_COMPARE_WITH_TIMEOUT(_paramSets(from), (QStringList{"FRAME_TYPE=-1", "FRAME_CLASS=5"}), ZvtTest::scaledMs(5000));
    // The frame takes effect after a reboot: the station offers one; later.
    QVERIFY(_rebootLater());
    QTRY_VERIFY(y6->findChild<QQuickItem *>(QStringLiteral("frameTypeCombo")));
    QTRY_VERIFY(find<QQuickItem>(y6, QStringLiteral("frameTypeCombo"))->isVisible());
    // The frame changed: the reminder to reboot.
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("airframeRebootTip")) != nullptr);
    QCOMPARE(findVisible(_window(), QStringLiteral("airframeRebootTip"))->property("text").toString(),
             QStringLiteral("After modifying the frame, the drone needs to be restarted!"));
    QTRY_VERIFY(help->property("text").toString().startsWith(QStringLiteral("Currently set to frame class 'Y6' and frame type 'Y6A'")));

    // The help link opens the autopilot project's page, here in the test's handler.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QQuickItem *link = findVisible(_window(), QStringLiteral("frameHelpLinkText"));
    QVERIFY(link);
    _scrollTo(link);
    QVERIFY(click(_window(), link));
    QTRY_COMPARE(catcher.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(catcher.urls.constFirst().host(), QStringLiteral("ardupilot.org"));
}

void AirframePageTest::quadPlanePage()
{
    QVERIFY(_connect(QStringList{"--type", "fixedwing"}
                     + params({"Q_ENABLE=1:INT8", "Q_FRAME_CLASS=3:INT8", "Q_FRAME_TYPE=1:INT8", "Q_TILT_ENABLE=1:INT8",
                               "Q_TILT_MASK=240:INT32", "Q_TILT_TYPE=0:INT8", "Q_MAV_TYPE=21:INT8", "Q_RTL_MODE=3:INT8",
                               "Q_OPTIONS=65536:INT32", "RTL_RADIUS=0:INT16", "Q_ESC_CAL=0:INT8",
                               "SERVO9_FUNCTION=41:INT16", "SERVO10_FUNCTION=0:INT16"})));
    QQuickItem *setupView = _openFramePage();
    QVERIFY(setupView);
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("quadPlanePage")) != nullptr);
    QVERIFY(!findVisible(_window(), QStringLiteral("frameClassPage")));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("vtolPanels")));
    QVERIFY(findVisible(_window(), QStringLiteral("tiltPanels")));
    // Eight motors, four of them tilting.
    QVERIFY(findVisible(_window(), QStringLiteral("tiltChip_8")));
    QVERIFY(!findVisible(_window(), QStringLiteral("tiltChip_9")));

    // Q_RTL_MODE 3 with Q_OPTIONS bit 16: the pure multirotor entry.
    QQuickItem *rtl = findVisible(_window(), QStringLiteral("rtlModeCombo"));
    QVERIFY(rtl);
    QCOMPARE(rtl->property("currentIndex").toInt(), 4);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    int from = _sim->receivedCount();
    QVERIFY(QMetaObject::invokeMethod(rtl, "activated", Q_ARG(int, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(_paramSets(from), QStringList{"Q_OPTIONS=0"}, ZvtTest::scaledMs(5000));
    QTRY_COMPARE(rtl->property("currentIndex").toInt(), 3);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), QStringList{"Q_OPTIONS=0"});

    // From eight motors to four: the tilt mask keeps the bits of motors 1 to 4 only.
    QQuickItem *frameClass = findVisible(_window(), QStringLiteral("qFrameClassCombo"));
    QVERIFY(frameClass);
    from = _sim->receivedCount();
    QVERIFY(QMetaObject::invokeMethod(frameClass, "activated", Q_ARG(int, 1)));
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    QTRY_COMPARE_WITH_TIMEOUT(sorted(_paramSets(from)), (QStringList{"Q_FRAME_CLASS=1", "Q_TILT_MASK=0"}),
                              ZvtTest::scaledMs(5000));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("tiltChip_5")));
    QVERIFY(findVisible(_window(), QStringLiteral("tiltChip_4")));
    QVERIFY(_rebootLater());

    // The summary: the QuadPlane frame type's label.
    QVERIFY(QMetaObject::invokeMethod(setupView, "showSummary"));
    QQuickItem *type = nullptr;
    QTRY_VERIFY((type = findVisible(_window(), QStringLiteral("summaryFrameType"))) != nullptr);
    QCOMPARE(type->property("text").toString(), QStringLiteral("X"));
    QQuickItem *summary = findVisible(_window(), QStringLiteral("mrvAirframeSummary"));
    QVERIFY(summary);
    bool labelled = false;
    for (QQuickItem *child : summary->childItems()) {
        labelled = labelled || (child->isVisible() && child->property("text").toString() == QLatin1String("Q Frame Type"));
    }
    QVERIFY(labelled);
}

void AirframePageTest::planeBecomesVtol()
{
    // As ArduPlane does: the Q_ parameters exist once Q_ENABLE has been set, and come with the next list.
    QJsonArray table{QJsonObject{{"name", "Q_ENABLE"}, {"type", "INT8"}, {"value", 0}}};
    for (const char *name : {"Q_FRAME_CLASS", "Q_FRAME_TYPE", "Q_TILT_ENABLE", "Q_MAV_TYPE"}) {
        table.append(QJsonObject{{"name", name}, {"type", "INT8"}, {"value", QLatin1String(name) == QLatin1String("Q_FRAME_CLASS") ? 1 : 0},
                                 {"afterSet", "Q_ENABLE"}});
    }
    QVERIFY(_connect(QStringList{"--type", "fixedwing", "--params",
                                 QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact))}));
    AirframeSettings *settings = AirframeSettingsManager::instance()->airframeSettings(_vehicle);
    QVERIFY(settings);
    QVERIFY(_openFramePage());
    QQuickItem *vtol = nullptr;
    QTRY_VERIFY((vtol = findVisible(_window(), QStringLiteral("vtolTile"))) != nullptr);
    QVERIFY(!findVisible(_window(), QStringLiteral("vtolPanels")));

    // VTOL: Q_ENABLE, then every parameter again, for the Q_ parameters the vehicle adds.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int from = _sim->receivedCount();
    QVERIFY(click(_window(), vtol));
    // Q_ENABLE first; the Q_ parameters it brings may be set at once after it (Q_MAV_TYPE).
    QTRY_VERIFY_WITH_TIMEOUT(!_paramSets(from).isEmpty(), ZvtTest::scaledMs(5000));
    QCOMPARE(_paramSets(from).first(), QStringLiteral("Q_ENABLE=1"));
    QVERIFY(_sim->waitForMessage(QStringLiteral("PARAM_REQUEST_LIST"), ZvtTest::scaledMs(5000), {}, from));
    QVERIFY(_rebootLater());
    // Shown, and locked until the frame parameters are there (the conversion marked unfinished meanwhile).
    QQuickItem *framePanel = nullptr;
    QTRY_VERIFY((framePanel = findVisible(_window(), QStringLiteral("vtolFramePanel"))) != nullptr);
    if (!_vehicle->parameterManager()->parameterExists(-1, QStringLiteral("Q_FRAME_CLASS"))) {
        QVERIFY(!framePanel->property("usable").toBool());
        QVERIFY(settings->settingsStatus() & 8);
    }

    // The vehicle's list brings them: the panels unlock and the vehicle may be rebooted.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parameterExists(-1, QStringLiteral("Q_FRAME_CLASS")),
                             VehicleTest::protocolDeadline(5000));
    QTRY_VERIFY_WITH_TIMEOUT(framePanel->property("usable").toBool(), ZvtTest::scaledMs(5000));
    QTRY_VERIFY(!(settings->settingsStatus() & 2));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("escCalibrationPanel")) != nullptr);
    Rebooter *rebooter = RebootManager::instance()->getRebooter(_vehicle);
    QVERIFY(rebooter);
    QTRY_VERIFY(rebooter->enabled());
    QTRY_VERIFY(!(settings->settingsStatus() & 8));
    // A later write of the conversion (Q_MAV_TYPE) offers the reboot once more: later.
    if (QTest::qWaitFor([this] { return findVisible(_window(), QStringLiteral("rebootLaterButton")) != nullptr; }, ZvtTest::scaledMs(1000))) {
        QVERIFY(_rebootLater());
    }
}

void AirframePageTest::framePictures()
{
    QVERIFY(_connect(QStringList{"--type", "quadrotor"} + params({"FRAME_CLASS=1:INT8", "FRAME_TYPE=1:INT8"})));
    QVERIFY(_openFramePage());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("frameClassPage")) != nullptr);
    // Each family's box shows its first layout (helicopters are not offered).
    const QList<QPair<int, QString>> families{{1, "QuadRotorX"}, {2, "HexaRotorX"}, {3, "OctoRotorX"},
                                              {4, "OctoRotorXCoaxial"}, {5, "Y6A"}, {7, "YPlus"},
                                              {12, "DodecaHexaX"}, {14, "DecaX"}};
    for (const auto &[frameClass, name] : families) {
        QTRY_VERIFY2(_showsPicture(frameClass, name), qPrintable(name));
    }
    QVERIFY(shots(_window(), QStringLiteral("frame-pictures")));

    // The chosen class follows its frame type; another class brings its own layouts.
    const struct
    {
        int frameClass;
        int frameType;
        const char *picture;
    } picks[] = {{1, 0, "QuadRotorPlus"}, {1, 3, "QuadRotorH"}, {1, 12, "QuadRotorBetaflightX"},
                 {2, 1, "HexaRotorX"},    {2, 3, "HexaRotorH"}, {5, -1, "Y6A"}, {5, 11, "Y6F"}};
    int frameClass = 1;
    for (const auto &pick : picks) {
        if (pick.frameClass != frameClass) {
            QQuickItem *box = findVisible(_window(), QStringLiteral("frameClassBox_%1").arg(pick.frameClass));
            QVERIFY(box);
            _scrollTo(box);
            QVERIFY(click(_window(), find<QQuickItem>(box, QStringLiteral("frameClassBoxArea"))));
            frameClass = pick.frameClass;
        } else {
            QVERIFY(_pickFrameType(pick.frameClass, pick.frameType));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(_showsPicture(pick.frameClass, QString::fromLatin1(pick.picture)), pick.picture,
                                  ZvtTest::scaledMs(5000));
        QVERIFY(_rebootLaterIfOffered());
    }
    QVERIFY(shots(_window(), QStringLiteral("frame-y6f")));

    // A rover's classes.
    QVERIFY(_connect(QStringList{"--type", "rover"} + params({"FRAME_CLASS=1:INT8"})));
    QVERIFY(_openFramePage());
    QTRY_VERIFY(_showsPicture(1, QStringLiteral("Rover")));
    QTRY_VERIFY(_showsPicture(2, QStringLiteral("Boat")));
}

void AirframePageTest::rebootClearsReminder()
{
    // The station's reconnect attempts after the reboot it asked for, the vehicle's reboot and the settings'
    // recheck, with the vehicle connected under it.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // A card of its own, and the vehicle's time streaming from its boot on, as a vehicle's does: SYSTEM_TIME is
    // there long before the station reads the card. The vehicle has been up for ten minutes.
    QTemporaryDir card;
    QVERIFY(card.isValid());
    const QString cardFile = card.path() + SettingsCardFile::cardPath;
    const QStringList options = QStringList{"--type", "quadrotor", "--system-time-rate", "2", "--time-since-boot",
                                            "600000", "--log-tx"}
                                + params({"FRAME_CLASS=1:INT8", "FRAME_TYPE=1:INT8"});
    QVERIFY(_connect(options, card.path()));
    AirframeSettings *settings = AirframeSettingsManager::instance()->airframeSettings(_vehicle);
    QVERIFY(settings);
    QTRY_VERIFY_WITH_TIMEOUT(settings->checkRebootFinished(), ZvtTest::scaledMs(30000));
    // A vehicle whose reboot check is done, with a cleared mark and a Frame page without the reminder.
    const auto rebootedWithoutReminder = [this, &settings]() {
        settings = AirframeSettingsManager::instance()->airframeSettings(_vehicle);
        return settings && QTest::qWaitFor([&settings] { return settings->checkRebootFinished(); }, ZvtTest::scaledMs(30000))
               && settings->settingsStatus() == 0 && _openFramePage()
               && QTest::qWaitFor([this] { return findVisible(_window(), QStringLiteral("frameClassPage")) != nullptr; })
               && !findVisible(_window(), QStringLiteral("airframeRebootTip"));
    };
    double firstTime = -1;
    for (const ZvtSimVehicle::Message &message : _sim->sent()) {
        if (message.name == QLatin1String("SYSTEM_TIME")) {
            firstTime = message.t;
            break;
        }
    }
    const auto cardRead = _sim->waitForMessage(QStringLiteral("FILE_TRANSFER_PROTOCOL"), ZvtTest::scaledMs(10000));
    QVERIFY(cardRead);
    QVERIFY2(firstTime >= 0 && firstTime < cardRead->t, qPrintable(QStringLiteral("%1 %2").arg(firstTime).arg(cardRead->t)));

    const auto changeFrame = [this](int frameClass) {
        QQuickItem *box = findVisible(_window(), QStringLiteral("frameClassBox_%1").arg(frameClass));
        if (!box) {
            return false;
        }
        _scrollTo(box);
        const int from = _sim->receivedCount();
        const QString set = QStringLiteral("FRAME_CLASS=%1").arg(frameClass);
        QQuickItem *tip = nullptr;
        return click(_window(), find<QQuickItem>(box, QStringLiteral("frameClassBoxArea")))
               && QTest::qWaitFor([&] { return _paramSets(from).contains(set); }, ZvtTest::scaledMs(5000))
               && QTest::qWaitFor([&] { return (tip = findVisible(_window(), QStringLiteral("airframeRebootTip"))); })
               && tip->property("text").toString()
                      == QLatin1String("After modifying the frame, the drone needs to be restarted!");
    };
    const auto cardStatus = [this, &cardFile] {
        return SettingsCardFile::storedGroup(_vehicle, cardFile, QStringLiteral("AirframeSettings"))
            .toObject()
            .value(QStringLiteral("SettingsStatus"))
            .toInt(-1);
    };

    // A frame change, and the station's offer taken: the vehicle goes, comes back, and its page has no reminder.
    QVERIFY(_openFramePage());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("frameClassPage")) != nullptr);
    QVERIFY(!findVisible(_window(), QStringLiteral("airframeRebootTip")));
    QVERIFY(changeFrame(2));
    QQuickItem *now = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((now = findVisible(_window(), QStringLiteral("rebootNowButton"))) != nullptr,
                             ZvtTest::scaledMs(5000));
    QPointer<Vehicle> before(_vehicle);
    QVERIFY(click(_window(), now));
    QTRY_VERIFY_WITH_TIMEOUT(before.isNull(), ZvtTest::scaledMs(20000));
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(20000));
    QVERIFY(_vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(15000));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("rebootMessageDialog")));
    QVERIFY(rebootedWithoutReminder());
    QTRY_COMPARE_WITH_TIMEOUT(cardStatus(), 0, ZvtTest::scaledMs(30000));

    // Another change, the reboot later: the vehicle restarts by itself while the link stays, and the page sees it.
    QVERIFY(changeFrame(1));
    QVERIFY(_rebootLater());
    QTRY_COMPARE_WITH_TIMEOUT(cardStatus(), 1, ZvtTest::scaledMs(30000));
    Vehicle *vehicle = _vehicle;
    const int events = int(_sim->events().size());
    QVERIFY(_sim->reboot());
    QVERIFY(_sim->waitForEvent(QStringLiteral("boot"), ZvtTest::scaledMs(20000), events));
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), QStringLiteral("airframeRebootTip")), VehicleTest::protocolDeadline(5000));
    QCOMPARE(VehicleTest::waitForVehicle(1, 0), vehicle);
    QVERIFY(findVisible(_window(), QStringLiteral("frameClassPage")));
    QCOMPARE(settings->settingsStatus(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(cardStatus(), 0, ZvtTest::scaledMs(30000));

    // The next connection reads the cleared mark: no reminder.
    QVERIFY(_connect(options, card.path()));
    QVERIFY(rebootedWithoutReminder());
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
    _vehicle = nullptr;
}

ZVT_SCREEN_TEST_MAIN(AirframePageTest)

#include "AirframePageTest.moc"
