// The firmware page of the setup view in the assembled station's window, with no vehicle connected: the scripted
// bootloader on a socat pty pair stands for the board or radio (tests/support/fake-bootloader.py), a loopback HTTP
// server for the firmware hosts. A board plugged in after the search began is found, the selection dialog flashes a
// file picked as custom firmware, the stable build from the server or an ArduPilot build chosen by vehicle type from
// the served manifest (read again on "refresh"), the status log and the progress bar go through erase, program,
// verify and reboot, and the board ends with the image's bytes; an image larger than the board's flash and a board
// pulled while it is programmed each end with their message and the links back. A SiK radio present when the page
// opens is only reported; plugged in again, it gets its stable image without a question. Opened while a vehicle
// is armed, the page shows its lock and searches for no board, and left, it gives the links back.
#include "AutoConnectSettings.h"
#include "FakeBootloader.h"
#include "FirmwareUpgradeController.h"
#include "FirmwareUpgradeSettings.h"
#include "FirmwareUpgradeTestSupport.h"
#include "LinkManager.h"
#include "ScopedTimerScale.h"
#include "ScreenShots.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtServiceUrls.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <optional>

using namespace ScreenTest;

namespace {

QString imageFile()
{
    return ZvtTest::sharedDataDir() + QStringLiteral("/px4/px4fmu-v2_default.px4");
}
// The board id of the image, and a flash that holds it.
constexpr int kBoardId = 9;
constexpr int kFlashSize = 1032192;

ZvtSerialPortInfo boardPort(const QString &location)
{
    return FirmwareUpgradeTest::port(location, FirmwareUpgradeTest::pixhawkVid, FirmwareUpgradeTest::pixhawkFmuV2Pid,
                                     QStringLiteral("PX4 FMU v2.x"));
}

/// The program bytes of an image as it is served.
QByteArray programOf(const QByteArray &image)
{
    const QJsonObject json = QJsonDocument::fromJson(image).object();
    const quint32 size = quint32(json.value(QStringLiteral("image_size")).toInt());
    QByteArray compressed = QByteArray::fromBase64(json.value(QStringLiteral("image")).toString().toLatin1());
    const char header[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    compressed.prepend(header, 4);
    return qUncompress(compressed);
}

/// The program bytes of an image file, as it carries them (zlib, base64).
QByteArray programBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? programOf(file.readAll()) : QByteArray();
}

/// The real image cut to its first bytes, as a file of the same kind holds it: its flash takes seconds, not minutes.
QByteArray smallImage(int size)
{
    QFile file(imageFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    const QByteArray program = programBytes(imageFile()).left(size);
    json.insert(QStringLiteral("image"), QString::fromLatin1(qCompress(program, 9).mid(4).toBase64()));
    json.insert(QStringLiteral("image_size"), int(program.size()));
    return QJsonDocument(json).toJson();
}

QString smallImageFile(const QString &dir, int size)
{
    const QByteArray image = smallImage(size);
    const QString path = dir + QStringLiteral("/small.px4");
    QFile out(path);
    return !image.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(image) > 0 ? path : QString();
}

} // namespace

class FirmwareUpgradePageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void customFileFlashed();
    void badEnds_data();
    void badEnds();
    void arduPilotByVehicleType();
    void sikRadio_data();
    void sikRadio();
    void armedVehicleLeftAlone();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Opens the firmware page afresh and waits for its first prompt; the page's status log, or null.
    QQuickItem *_openPage(const QString &prompt = QStringLiteral("Plug the board or radio into a USB port"));
    /// Starts the fake as a board that holds the image, writing what it was programmed with to the file.
    static bool _startBoard(FakeBootloader &fake, const QString &flashed)
    {
        return fake.start({"--board-id", QString::number(kBoardId), "--flash-size", QString::number(kFlashSize), "--flash-out", flashed});
    }
    /// Plugs the fake's board in and waits until its bootloader answered and the selection dialog shows.
    bool _plugIn(FakeBootloader &fake);
    /// The status log as the user reads it.
    QString _log() const
    {
        QQuickItem *log = find(_window(), QStringLiteral("firmwareStatusLog"));
        QString text;
        if (log) {
            (void)QMetaObject::invokeMethod(log, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                                            Q_ARG(int, log->property("length").toInt()));
        }
        return text;
    }
    bool _logShows(const QString &text, int timeoutMs) const
    {
        return QTest::qWaitFor([&] { return _log().contains(text); }, ZvtTest::scaledMs(timeoutMs));
    }
    /// Waits until the page's upgrade ends, in success or failure (on the controller's signals).
    bool _waitForEnd(int timeoutMs) const
    {
        QObject *controller = nullptr;
        for (QObject *child : _window()->findChildren<QObject *>()) {
            if (child->inherits("FirmwareUpgradeController")) {
                controller = child;
            }
        }
        if (!controller) {
            return false;
        }
        QSignalSpy complete(controller, SIGNAL(flashComplete()));
        QSignalSpy failed(controller, SIGNAL(error()));
        const auto ended = [&] { return _log().contains(QLatin1String("Upgrade complete")) || _log().contains(QLatin1String("Upgrade cancelled")); };
        return ended() || QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); }, ZvtTest::scaledMs(timeoutMs));
    }
    bool _shots(const QString &name)
    {
        return shots(_window(), name);
    }
    /// Chooses the build in the shown selection dialog and accepts it.
    bool _choose(int buildType);
    /// The upgrade went through its steps in order to "Upgrade complete", with a full progress bar.
    void _verifyCompleteSteps() const;
    /// The links are back and the board holds exactly these program bytes.
    void _verifyBoardHolds(const QString &flashed, const QByteArray &program) const;
    /// The page's upgrade controllers in the window: one while the page runs.
    int _controllers() const
    {
        int count = 0;
        for (QObject *child : _window()->findChildren<QObject *>()) {
            count += int(child->inherits("FirmwareUpgradeController"));
        }
        return count;
    }
    /// The names the selection dialog's ArduPilot list offers.
    QStringList _apmNames() const
    {
        QQuickItem *combo = findVisible(_window(), QStringLiteral("firmwareApmName"));
        return combo ? combo->property("model").toStringList() : QStringList{QStringLiteral("<no list>")};
    }

    ZvtTestHttpServer _server;
    QTemporaryDir _files;
};

void FirmwareUpgradePageTest::initTestCase()
{
    QVERIFY(_files.isValid());
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    FirmwareUpgradeTest::useListedPorts();
    QVERIFY(startStation());
    // The flashed board is left alone afterwards: the fake bootloader speaks no MAVLink.
    SettingsManager::instance()->autoConnectSettings()->autoConnectPixhawk()->setRawValue(false);
    SettingsManager::instance()->autoConnectSettings()->autoConnectSiKRadio()->setRawValue(false);
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    QVERIFY(VehicleTest::waitForNoVehicles());
}

void FirmwareUpgradePageTest::init()
{
    FirmwareUpgradeTest::listPorts({});
    _server.clearRoutes();
    _server.clearRequests();
    _server.setRoute("/repos/PX4/Firmware/releases", QByteArray(R"([{"name":"v1.15.4","prerelease":false}])"));
    QFile image(imageFile());
    QVERIFY(image.open(QIODevice::ReadOnly));
    _server.setRoute("/Firmware/stable/px4_fmu-v2_default.px4", image.readAll());
    // Each case reads the manifest afresh, with the vehicle type at its default.
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(QLatin1String(FirmwareUpgradeController::manifestLastUpdateKey));
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ArduPilot.Manifest.json"));
    SettingsManager::instance()->firmwareUpgradeSettings()->apmVehicleType()->setRawValue(0);
}

void FirmwareUpgradePageTest::cleanup()
{
    FirmwareUpgradeTest::listPorts({});
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    // Leaving the page ends its search and gives the links back.
    QQuickItem *summary = findVisible(_window(), QStringLiteral("setupButton_summary"));
    QVERIFY(click(_window(), summary));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("firmwareUpgradePage")));
    QTRY_VERIFY(!LinkManager::instance()->connectionsSuspended());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

QQuickItem *FirmwareUpgradePageTest::_openPage(const QString &prompt)
{
    QQuickItem *button = nullptr;
    if (!click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup")))
        || !QTest::qWaitFor([&] { return (button = findVisible(_window(), QStringLiteral("setupButton_Firmware"))); },
                            ZvtTest::scaledMs(5000))
        || !click(_window(), button)) {
        return nullptr;
    }
    QQuickItem *log = nullptr;
    if (!QTest::qWaitFor([&] { return (log = findVisible(_window(), QStringLiteral("firmwareStatusLog"))); }, ZvtTest::scaledMs(5000))
        || !_logShows(prompt, 10000)) {
        return nullptr;
    }
    return log;
}

bool FirmwareUpgradePageTest::_plugIn(FakeBootloader &fake)
{
    FirmwareUpgradeTest::listPorts({boardPort(fake.stationPort())});
    return _logShows(QStringLiteral("Board ID: %1").arg(kBoardId), 10000)
           && QTest::qWaitFor([this] { return shownPopup(_window(), QStringLiteral("firmwareSelectDialog")) != nullptr; },
                              ZvtTest::scaledMs(5000))
           && waitForFrame(_window());
}

bool FirmwareUpgradePageTest::_choose(int buildType)
{
    QQuickItem *combo = findVisible(_window(), QStringLiteral("firmwareBuildType"));
    if (!combo || !click(_window(), combo)) {
        return false;
    }
    // The list opens on the current entry (stable): down to the one wanted, then taken.
    if (!QTest::qWaitFor([combo] { return combo->property("popup").value<QObject *>()->property("opened").toBool(); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    for (int i = 0; i < buildType; ++i) {
        QTest::keyClick(_window(), Qt::Key_Down);
    }
    QTest::keyClick(_window(), Qt::Key_Return);
    if (!QTest::qWaitFor([combo, buildType] { return combo->property("currentIndex").toInt() == buildType; }, ZvtTest::scaledMs(5000))) {
        return false;
    }
    return answerDialog(_window(), QStringLiteral("firmwareSelectDialog"), QStringLiteral("OK"));
}

void FirmwareUpgradePageTest::_verifyCompleteSteps() const
{
    QVERIFY(_waitForEnd(120000));
    QVERIFY2(_log().contains(QLatin1String("Upgrade complete")), qPrintable(_log().right(2000)));
    const QString log = _log();
    qsizetype at = 0;
    for (const char *step : {"Downloading firmware...", "Download complete", "Erasing previous program...", "Erase complete",
                             "Programming new version...", "Verifying program...", "Verify complete", "Rebooting board",
                             "Upgrade complete"}) {
        const qsizetype next = log.indexOf(QLatin1String(step), at);
        QVERIFY2(next > at, step);
        at = next;
    }
    QCOMPARE(find(_window(), QStringLiteral("firmwareProgress"))->property("value").toDouble(), 1.0);
}

void FirmwareUpgradePageTest::_verifyBoardHolds(const QString &flashed, const QByteArray &program) const
{
    QTRY_VERIFY(!LinkManager::instance()->connectionsSuspended());
    QFile board(flashed);
    QTRY_VERIFY(board.exists());
    QVERIFY(board.open(QIODevice::ReadOnly));
    QCOMPARE(board.size(), program.size());
    QVERIFY(board.readAll() == program);
}

void FirmwareUpgradePageTest::customFileFlashed()
{
    const QString flashed = _files.filePath(QStringLiteral("flashed.bin"));
    FakeBootloader fake;
    QVERIFY2(_startBoard(fake, flashed), qPrintable(fake.errorString()));
    QVERIFY(_openPage());
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    QVERIFY(_plugIn(fake));
    QVERIFY(findVisible(_window(), QStringLiteral("firmwarePX4")));
    QVERIFY(_shots(QStringLiteral("select")));
    QVERIFY(_choose(3)); // "Custom firmware file..."
    const QString small = smallImageFile(_files.path(), 48 * 1024);
    QVERIFY(!small.isEmpty());
    QVERIFY(chooseFile(_window(), _window()->findChild<QObject *>(QStringLiteral("firmwareCustomFileDialog")), small));

    _verifyCompleteSteps();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY(_shots(QStringLiteral("flashed")));
    const QByteArray image = programBytes(small);
    QCOMPARE(image.size(), 48 * 1024);
    _verifyBoardHolds(flashed, image);
}

void FirmwareUpgradePageTest::badEnds_data()
{
    QTest::addColumn<int>("flashSize");
    QTest::addColumn<bool>("pulled");
    QTest::addColumn<QString>("message");
    QTest::newRow("image larger than the flash") << 1000000 << false
                                                 << "Image size of 1020948 is too large for board flash size 1000000";
    QTest::newRow("board pulled while programmed") << kFlashSize << true << "Error: ";
}

void FirmwareUpgradePageTest::badEnds()
{
    QFETCH(int, flashSize);
    QFETCH(bool, pulled);
    QFETCH(QString, message);
    FakeBootloader fake;
    QVERIFY2(fake.start({"--board-id", QString::number(kBoardId), "--flash-size", QString::number(flashSize)}),
             qPrintable(fake.errorString()));
    QVERIFY(_openPage());
    QVERIFY(_plugIn(fake));
    QVERIFY(_choose(0)); // the stable build, from the server
    if (pulled) {
        QVERIFY(_logShows(QStringLiteral("Programming new version..."), 60000));
        fake.pull();
        FirmwareUpgradeTest::listPorts({});
    }
    QVERIFY2(_logShows(QStringLiteral("Upgrade cancelled"), 60000), qPrintable(_log().right(2000)));
    QVERIFY2(_log().contains(message), qPrintable(_log().right(2000)));
    QVERIFY(!_log().contains(QStringLiteral("Upgrade complete")));
    QVERIFY(_logShows(QStringLiteral("Connect the board directly to a USB port"), 5000));
    QVERIFY(_shots(QStringLiteral("failed-") + QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 1)));
    QCOMPARE(_server.count("/Firmware/stable/px4_fmu-v2_default.px4"), 1);
    QTRY_VERIFY(!LinkManager::instance()->connectionsSuspended());
}

void FirmwareUpgradePageTest::arduPilotByVehicleType()
{
    // A copter and a plane build for this board, a copter build of another board; "refresh" brings a second
    // copter build for this board. The local server answers for the project's host.
    const auto entry = [](const QString &platform, const QString &mavType, int board, const QString &path) {
        return FirmwareUpgradeTest::manifestEntry(platform, QStringLiteral("Pixhawk1"), board, QStringLiteral("apj"), mavType,
                                                  QStringLiteral("https://firmware.ardupilot.org") + path);
    };
    QJsonArray firmware{entry("fmuv2", "Copter", kBoardId, "/Copter/fmuv2/arducopter.apj"),
                        entry("fmuv2", "FIXED_WING", kBoardId, "/Plane/fmuv2/arduplane.apj"),
                        entry("CubeOrange", "Copter", 140, "/Copter/CubeOrange/arducopter.apj")};
    const auto serve = [this](const QJsonArray &builds) {
        _server.setRoute("/manifest.json.gz",
                         FirmwareUpgradeTest::gzip(QJsonDocument(QJsonObject{{"format-version", "1.0.0"}, {"firmware", builds}}).toJson()));
    };
    serve(firmware);
    const QByteArray plane = smallImage(32 * 1024);
    _server.setRoute("/Plane/fmuv2/arduplane.apj", plane);
    _server.setRoute("/Copter/fmuv2/arducopter.apj", smallImage(16 * 1024));

    const QString flashed = _files.filePath(QStringLiteral("flashed-plane.bin"));
    FakeBootloader fake;
    QVERIFY2(_startBoard(fake, flashed), qPrintable(fake.errorString()));
    QVERIFY(_openPage());
    QVERIFY(_plugIn(fake));
    QCOMPARE(_server.count("/manifest.json.gz"), 1);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("firmwareAPM"))));
    QTRY_COMPARE(_apmNames(), QStringList{"Pixhawk1 - 4.5.1"});
    QCOMPARE(SettingsManager::instance()->firmwareUpgradeSettings()->apmChibiOS()->rawValue().toInt(), 0);
    QVERIFY(_shots(QStringLiteral("select-ardupilot")));

    firmware.append(entry("fmuv2-bdshot", "Copter", kBoardId, "/Copter/fmuv2-bdshot/arducopter.apj"));
    serve(firmware);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("firmwareRefresh"))));
    QTRY_COMPARE_WITH_TIMEOUT(_apmNames(),
                              (QStringList{"Choose board type", "Pixhawk1 - 4.5.1 (fmuv2)", "Pixhawk1 - 4.5.1 (fmuv2-bdshot)"}),
                              ZvtTest::scaledMs(5000));
    QCOMPARE(_server.count("/manifest.json.gz"), 2);
    QVERIFY(_shots(QStringLiteral("select-ardupilot-refreshed")));

    QVERIFY(chooseInCombo(_window(), findVisible(_window(), QStringLiteral("firmwareVehicleType")), QStringLiteral("Plane")));
    QTRY_COMPARE(_apmNames(), QStringList{"Pixhawk1 - 4.5.1"});
    QVERIFY(answerDialog(_window(), QStringLiteral("firmwareSelectDialog"), QStringLiteral("OK")));
    _verifyCompleteSteps();
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(_log().contains(QStringLiteral("From: https://firmware.ardupilot.org/Plane/fmuv2/arduplane.apj")), qPrintable(_log().left(1500)));
    QCOMPARE(_server.count("/Plane/fmuv2/arduplane.apj"), 1);
    QCOMPARE(_server.count("/Copter/fmuv2/arducopter.apj"), 0);
    _verifyBoardHolds(flashed, programOf(plane));
}

void FirmwareUpgradePageTest::sikRadio_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("in its bootloader") << "radio-boot";
    QTest::newRow("running its firmware") << "radio-normal";
}

void FirmwareUpgradePageTest::sikRadio()
{
    QFETCH(QString, mode);
    // A radio running its firmware answers no bootloader sync until those waits run out.
    std::optional<ScopedTimerScale> shorter;
    if (mode == QLatin1String("radio-normal")) {
        shorter.emplace(ScopedTimerScale::shortFactor());
    }
    QByteArray program;
    for (int i = 0; i < 3000; ++i) {
        program.append(char((i * 7 + i / 256) & 0xFF));
    }
    _server.setRoute("/SiK/stable/radio~hm_trp.ihx", FirmwareUpgradeTest::intelHex(program));
    const QString flashed = _files.filePath(QStringLiteral("flashed-radio.bin"));
    QFile::remove(flashed);
    FakeBootloader fake;
    QVERIFY2(fake.start({"--mode", mode, "--board-id", "78", "--ati2", "78", "--flash-out", flashed}), qPrintable(fake.errorString()));
    const ZvtSerialPortInfo radio = FirmwareUpgradeTest::port(fake.stationPort(), 1027, 24597, QStringLiteral("FT231X USB UART"));

    // Present when the page opens: only reported, with the prompt to plug it in again.
    FirmwareUpgradeTest::listPorts({radio});
    QVERIFY(_openPage(QStringLiteral("Unplug the board or radio from USB")));
    FirmwareUpgradeTest::listPorts({});
    QVERIFY(_logShows(QStringLiteral("The board was unplugged."), 10000));
    QCOMPARE(_server.count("/SiK/stable/radio~hm_trp.ihx"), 0);
    QVERIFY(fake.requests().isEmpty());

    // Plugged in again: its stable image, without a question.
    QObject *select = _window()->findChild<QObject *>(QStringLiteral("firmwareSelectDialog"));
    QVERIFY(select);
    QSignalSpy asked(select, SIGNAL(aboutToShow()));
    FirmwareUpgradeTest::listPorts({radio});
    QVERIFY(_logShows(QStringLiteral("Board ID: 78"), 10000));
    _verifyCompleteSteps();
    QVERIFY(!QTest::currentTestFailed());
    QCOMPARE(asked.count(), 0);
    QVERIFY(_shots(QStringLiteral("radio-flashed")));
    QCOMPARE(_server.count("/SiK/stable/radio~hm_trp.ihx"), 1);
    _verifyBoardHolds(flashed, program);
}

void FirmwareUpgradePageTest::armedVehicleLeftAlone()
{
    ZvtSimVehicle *sim = new ZvtSimVehicle();
    // Its airframe set, as on every PX4 vehicle: the set-up view would report the parameters missing.
    SharedLinkConfigurationPtr config = VehicleTest::connectSimVehicle(
        *sim, {"--rate", "0", "--armed", "--param", "SYS_AUTOSTART=4001:INT32", "--param", "SYS_AUTOCONFIG=0:INT32"});
    const auto close = qScopeGuard([&]() { (void)VehicleTest::closeSimVehicle(config, sim); });
    QVERIFY(config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->armed(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(vehicle->isInitialConnectComplete(), ZvtTest::scaledMs(30000));
    QVERIFY(dismissMessages(_window()));

    // A board is plugged in: a search would find it and close the vehicle's links for the upgrade.
    FakeBootloader fake;
    QVERIFY2(_startBoard(fake, _files.filePath(QStringLiteral("untouched.bin"))), qPrintable(fake.errorString()));
    FirmwareUpgradeTest::listPorts({boardPort(fake.stationPort())});
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = findVisible(_window(), QStringLiteral("setupButton_Firmware"))), ZvtTest::scaledMs(5000));
    QVERIFY(click(_window(), button));

    // The lock, and no search: no controller, the links as they were, the vehicle still there.
    QQuickItem *lock = nullptr;
    QTRY_VERIFY((lock = findVisible(_window(), QStringLiteral("setupLockedNote"))));
    QCOMPARE(lock->property("text").toString(), QStringLiteral("This page is locked while the vehicle is armed."));
    QVERIFY(_shots(QStringLiteral("locked-armed")));
    QCOMPARE(_controllers(), 0);
    QVERIFY(!findVisible(_window(), QStringLiteral("firmwareStatusLog")));
    QVERIFY(!LinkManager::instance()->connectionsSuspended());
    QVERIFY(fake.requests().isEmpty());
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);

    // Disarmed, with the board gone, the page searches; left for the fly view, it gives the links back.
    FirmwareUpgradeTest::listPorts({});
    QVERIFY(sim->setState(QJsonObject{{"armed", false}}));
    QTRY_VERIFY_WITH_TIMEOUT(!vehicle->armed(), ZvtTest::scaledMs(10000));
    QVERIFY(_logShows(QStringLiteral("Plug the board or radio into a USB port"), 10000));
    QVERIFY(LinkManager::instance()->connectionsSuspended());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_fly"))));
    QTRY_VERIFY(!LinkManager::instance()->connectionsSuspended());
    QTRY_COMPARE(_controllers(), 0);
    QCOMPARE(MultiVehicleManager::instance()->vehicles()->count(), 1);

    // Back on the setup view, the page searches again.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QVERIFY(_logShows(QStringLiteral("Plug the board or radio into a USB port"), 10000));
    QVERIFY(LinkManager::instance()->connectionsSuspended());
}

ZVT_SCREEN_TEST_MAIN(FirmwareUpgradePageTest)
#include "FirmwareUpgradePageTest.moc"
