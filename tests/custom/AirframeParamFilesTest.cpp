/*
 * Runs the Frame page controller through looking up, downloading, offering and writing a parameter
 * file, with a local HTTP server and a simulated copter at the two ends. Loading a name first
 * fetches a JSON description, then the file its download_url names, and leaves entries pending
 * until they are applied or discarded. The server's request list shows how far a load got, and the
 * simulator's event list shows what was really written. One vehicle connection serves the whole
 * run, so server routes, messages and FRAME_CLASS are put back around each test.
 */
#include "Fact.h"
#include "MrvAPMAirframeComponentController.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtServiceUrls.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

namespace {

// Ends with a slash because the tests append the file name, already percent-encoded as it appears
// in the request.
const QByteArray kDirectory = "/repos/ArduPilot/ardupilot/contents/Tools/Frame_params/";
const QByteArray kFilePath = "/ArduPilot/ardupilot/master/Tools/Frame_params/Quad.param";

QByteArray description(const QByteArray &url)
{
    // The URL goes into the JSON unescaped, so it must hold no quote or backslash.
    return R"({"name": "Quad.param", "type": "file", "download_url": ")" + url + R"("})";
}

// Must stay below kFilePath: constants in one file are initialised from top to bottom, and this
// one is built from it.
const QByteArray kDescription = description("https://raw.githubusercontent.com" + kFilePath);
// A comment, an empty line, a name with a blank before the comma, a line without a comma, an entry.
const QByteArray kParamFile = "# Quad defaults\n"
                              "\n"
                              "FRAME_CLASS ,2\n"
                              "FRAME_TYPE\n"
                              "FRAME_CLASS,1\n";

} // namespace

// The Frame page controller's frame parameter files against a local repository server standing in for the
// contents service and its download host, on the simulated ArduPilot copter.
class AirframeParamFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loadAndConfirm();
    void fileNameAsOneSegment();
    void refusedNames_data();
    void refusedNames();
    void failures_data();
    void failures();
    void valueThatDoesNotConvert();

private:
    // True once loading has ended, whether or not the load succeeded; callers check the outcome
    // themselves.
    bool _load(MrvAPMAirframeComponentController &controller, const QString &name = QStringLiteral("Quad.param"));
    // The writes the simulator has received since event index from, as "NAME=value" in order of
    // arrival, repeats included.
    QStringList _paramSets(qsizetype from) const;
    QStringList _messages() const
    {
        return static_cast<ZvtTestApplication *>(QCoreApplication::instance())->appMessageTexts();
    }

    ZvtTestHttpServer _server;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Found once in initTestCase and shared by the tests, so a test that changes a parameter has
    // to leave it restored.
    Vehicle *_vehicle = nullptr;
};

void AirframeParamFilesTest::initTestCase()
{
    QVERIFY(_server.listen());
    ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
    _sim = new ZvtSimVehicle();
    // The start values differ from those the files carry: FRAME_CLASS goes from 0 to 1 in
    // loadAndConfirm, FRAME_TYPE from 1 to 0 in valueThatDoesNotConvert.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--rate", "0", "--type", "quadrotor",
                                                     "--param", "FRAME_CLASS=0:INT8", "--param", "FRAME_TYPE=1:INT8"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(15000)));
}

void AirframeParamFilesTest::cleanupTestCase()
{
    ZvtServiceUrls::setHostOverride(QUrl());
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

void AirframeParamFilesTest::init()
{
    // Runs before every data row too, so a route replaced by one row of failures() is back to the
    // default for the next.
    _server.clearRoutes();
    _server.clearRequests();
    _server.setRoute(kDirectory + "Quad.param", kDescription);
    _server.setRoute(kFilePath, kParamFile);
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearAppMessages();
}

void AirframeParamFilesTest::cleanup()
{
    // A wait cursor left behind by a load, finished or failed, fails the test here.
    QVERIFY(!QGuiApplication::overrideCursor());
    Fact *frameClass = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("FRAME_CLASS"));
    if (frameClass->rawValue().toInt() != 0) {
        frameClass->setRawValue(0);
        // The reset must reach the simulator now; arriving later, it would count as a write in the
        // next test's _paramSets().
        QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    }
}

bool AirframeParamFilesTest::_load(MrvAPMAirframeComponentController &controller, const QString &name)
{
    controller.loadParameters(name);
    return QTest::qWaitFor([&controller] { return !controller.loading(); }, ZvtTest::scaledMs(5000));
}

QStringList AirframeParamFilesTest::_paramSets(qsizetype from) const
{
    QStringList sets;
    for (qsizetype i = from; i < _sim->events().size(); ++i) {
        const QJsonObject &event = _sim->events().at(i);
        if (event.value("event").toString() == QLatin1String("param-set")) {
            sets << QStringLiteral("%1=%2").arg(event.value("name").toString()).arg(event.value("value").toDouble());
        }
    }
    return sets;
}

void AirframeParamFilesTest::loadAndConfirm()
{
    MrvAPMAirframeComponentController controller;
    // Taken before the load, so that a write made while loading would be caught as well.
    const qsizetype from = _sim->events().size();
    QVERIFY(_load(controller));
    QCOMPARE(_server.requests().size(), 2);
    QCOMPARE(_server.requests().at(0).path, kDirectory + "Quad.param");
    QCOMPARE(_server.requests().at(0).query, QByteArray("ref=master"));
    QCOMPARE(_server.requests().at(1).path, kFilePath);
    // Offered, not written: only FRAME_CLASS, from its own line.
    QCOMPARE(controller.pendingParameters().size(), 1);
    const QVariantMap offered = controller.pendingParameters().constFirst().toMap();
    QCOMPARE(offered.value("name").toString(), QStringLiteral("FRAME_CLASS"));
    QCOMPARE(offered.value("current").toInt(), 0);
    // The 1 is from the last line of kParamFile; the 2 on the line with the blank must not show
    // up.
    QCOMPARE(offered.value("value").toInt(), 1);
    QVERIFY(controller.refusedParameters().isEmpty());
    // Without the sync, an empty list could just mean that a write is still on its way.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), QStringList());

    // Confirmed: written, then every parameter is read again.
    const int mark = _sim->receivedCount();
    // The mark above keeps the PARAM_REQUEST_LIST sent on connecting from satisfying the wait
    // below.
    controller.applyParameters();
    QTRY_COMPARE_WITH_TIMEOUT(_paramSets(from), QStringList{"FRAME_CLASS=1"}, ZvtTest::scaledMs(5000));
    QVERIFY(_sim->waitForMessage(QStringLiteral("PARAM_REQUEST_LIST"), ZvtTest::scaledMs(10000), {}, mark));
    QVERIFY(controller.pendingParameters().isEmpty());
    QVERIFY(_messages().isEmpty());
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(10000)));

    // Dropped instead: nothing written.
    QVERIFY(_load(controller));
    // The vehicle already has FRAME_CLASS at 1 by now, so an entry equal to the current value is
    // offered as well.
    QCOMPARE(controller.pendingParameters().size(), 1);
    controller.discardParameters();
    controller.applyParameters();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    // Still counted from the start of the test: a write after the discard would add a second
    // element.
    QCOMPARE(_paramSets(from), QStringList{"FRAME_CLASS=1"});
}

void AirframeParamFilesTest::fileNameAsOneSegment()
{
    MrvAPMAirframeComponentController controller;
    // The name has to be encoded as a whole, since a bare question mark would end the path and
    // start the query. The description still points to Quad.param, so the second request goes to
    // kFilePath whatever name was asked for.
    _server.setRoute(kDirectory + "My%20Quad%3F.param", kDescription);
    QVERIFY(_load(controller, QStringLiteral("My Quad?.param")));
    QCOMPARE(_server.requests().size(), 2);
    QCOMPARE(_server.requests().at(0).path, kDirectory + "My%20Quad%3F.param");
    QCOMPARE(_server.requests().at(0).query, QByteArray("ref=master"));
    QCOMPARE(controller.pendingParameters().size(), 1);
}

void AirframeParamFilesTest::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a directory") << "Sub/bluerov2-4_0_0.params";
    QTest::newRow("upwards") << "..";
    // Two dots are refused even inside a name that is a single segment.
    QTest::newRow("upwards inside") << "x..y";
    QTest::newRow("back slash") << "Sub\\x.param";
    QTest::newRow("empty") << "";
}

void AirframeParamFilesTest::refusedNames()
{
    QFETCH(QString, name);
    MrvAPMAirframeComponentController controller;
    // Called directly rather than through _load(), because the refusal must be complete on return:
    // not loading, nothing requested, one message shown.
    controller.loadParameters(name);
    QVERIFY(!controller.loading());
    QCOMPARE(_server.requests().size(), 0);
    QCOMPARE(_messages().size(), 1);
    QVERIFY(_messages().constFirst().startsWith(QStringLiteral("Invalid parameter file name")));
}

void AirframeParamFilesTest::failures_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("descriptionStatus");
    QTest::addColumn<int>("fileStatus");
    QTest::addColumn<QString>("message");
    // An empty message means that the user is told nothing. A count of 1 means the load stopped
    // after the description, 2 that the file was requested too.
    QTest::addColumn<int>("requests");
    QTest::newRow("no description") << kDescription << 404 << 200 << "Param file github json download failed: " << 1;
    QTest::newRow("no file") << kDescription << 200 << 404 << "Param file download failed: " << 2;
    // Replies that cannot be followed end quietly (in the log).
    QTest::newRow("no download_url") << QByteArray(R"({"name": "Quad.param"})") << 200 << 200 << "" << 1;
    QTest::newRow("bad JSON") << QByteArray("<html>rate limited</html>") << 200 << 200 << "" << 1;
    QTest::newRow("download_url a number") << QByteArray(R"({"download_url": 7})") << 200 << 200 << "" << 1;
    // The path is the one that works, so only the host can be the reason for stopping; the next
    // but one row does the same with a user name on the right host.
    QTest::newRow("another host") << description("https://files.example.com" + kFilePath) << 200 << 200 << "" << 1;
    QTest::newRow("a local file") << description("file:///etc/passwd") << 200 << 200 << "" << 1;
    QTest::newRow("user in the address") << description("https://me@raw.githubusercontent.com" + kFilePath) << 200 << 200
                                         << "" << 1;
    // Plain HTTP on the download host is followed.
    QTest::newRow("plain http") << description("http://raw.githubusercontent.com" + kFilePath) << 200 << 200 << "" << 2;
}

void AirframeParamFilesTest::failures()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, descriptionStatus);
    QFETCH(int, fileStatus);
    QFETCH(QString, message);
    QFETCH(int, requests);
    // Replaces the routes set by init(), which use the same paths.
    _server.setRoute(kDirectory + "Quad.param", {descriptionStatus, descriptionStatus == 200 ? "OK" : "Not Found", reply});
    _server.setRoute(kFilePath, {fileStatus, fileStatus == 200 ? "OK" : "Not Found", kParamFile});
    MrvAPMAirframeComponentController controller;
    const qsizetype from = _sim->events().size();
    QVERIFY(_load(controller));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(_server.requests().size(), requests);
    if (message.isEmpty()) {
        QCOMPARE(_messages(), QStringList());
    } else {
        QCOMPARE(_messages().size(), 1);
        QVERIFY2(_messages().constFirst().startsWith(message), qPrintable(_messages().constFirst()));
    }
    // Two requests alone are not enough: "no file" makes both but gets a 404 and offers nothing,
    // while "plain http" gets its file and offers one entry.
    QCOMPARE(controller.pendingParameters().size(), requests == 2 && fileStatus == 200 ? 1 : 0);
    // Matters for the "plain http" row, whose pending entry would otherwise be written by the
    // apply.
    controller.discardParameters();
    controller.applyParameters();
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    QCOMPARE(_paramSets(from), QStringList());
}

void AirframeParamFilesTest::valueThatDoesNotConvert()
{
    // One line for each outcome: "quad" is no number and is refused, FRAME_TYPE 0 is offered, the
    // empty value neither replaces that 0 nor counts as refused, and a name the vehicle lacks is
    // passed over silently.
    _server.setRoute(kFilePath, "FRAME_CLASS,quad\nFRAME_TYPE,0\nFRAME_TYPE,\nNOT_ON_VEHICLE,3\n");
    MrvAPMAirframeComponentController controller;
    const qsizetype from = _sim->events().size();
    QVERIFY(_load(controller));
    QCOMPARE(controller.refusedParameters(), QStringList{"FRAME_CLASS: quad"});
    QCOMPARE(controller.pendingParameters().size(), 1);
    QCOMPARE(controller.pendingParameters().constFirst().toMap().value("name").toString(), QStringLiteral("FRAME_TYPE"));
    controller.applyParameters();
    QTRY_COMPARE_WITH_TIMEOUT(_paramSets(from), QStringList{"FRAME_TYPE=0"}, ZvtTest::scaledMs(5000));
    QVERIFY(QTest::qWaitFor([this] { return _vehicle->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(10000)));
    Fact *frameType = _vehicle->parameterManager()->getParameter(-1, QStringLiteral("FRAME_TYPE"));
    // Back to the value from initTestCase, since cleanup() restores only FRAME_CLASS.
    frameType->setRawValue(1);
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
}

ZVT_VEHICLE_TEST_MAIN(AirframeParamFilesTest)

#include "AirframeParamFilesTest.moc"
