// The download of a simulator set from a local HTTPS server of a test CA: the build listing, the vehicle
// information file, the default parameter files merged per frame, the digest manifest, and what a failure leaves
// on disk.
#include "AppSettings.h"
#include "SITLSettings.h"
#include "SITLTestSupport.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "SimulationDownloader.h"
#include "SimulationDownloaderConstants.h"
#include "Simulator.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpsServer.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

using Mrv::SimulationDownloader;
using Mrv::Simulator;

namespace {

// Build names are appended straight to this path, so the trailing slash has to stay: kBuilds +
// "CopterStable/" is the route of the stable listing.
const QByteArray kBuilds = "/Tools/MissionPlanner/sitl/";
const QByteArray kParams = "/ArduPilot/ardupilot/master/Tools/autotest/";

// The two build rows carry the sizes 900 and 100, which add up to the 1000 that the tests expect
// as total. The folder row and index.html are there to be skipped, and the bold tag inside the
// second link checks that markup within a name is dropped. The sizes are not those of the bodies
// served.
const QByteArray kListing = R"(<html><body><h1>sitl</h1>
<table class="listing">
<tr><th>Name</th><th>Size</th></tr>
<tr><td><a href="ArduCopter.elf">ArduCopter.elf</a></td><td>Jan 1</td><td>900</td></tr>
<tr><td><a href="cygwin1.dll"><b>cygwin1.dll</b></a></td><td>Jan 1</td><td>100</td></tr>
<tr><td><a href="CopterStable/">CopterStable</a></td><td>-</td><td>-</td></tr>
<tr><td><a href="index.html">index.html</a></td><td>-</td><td>7</td></tr>
</table></body></html>)";

// The link is relative to CopterStable/, so the file is requested with the folder in front
// although the listing names only ArduHeli.elf.
const QByteArray kStableListing = R"(<table><tr><td><a href="ArduHeli.elf">ArduHeli.elf</a></td><td>50</td></tr></table>)";

// Python rather than JSON: it has comments, bare True and False and trailing commas, and
// default_params_filename occurs both as text and as a list. copter.parm is named by quad and
// hexa, rover.parm by rover and sailboat, which lets latestSet check that shared files are fetched
// once.
const QByteArray kVehicleInfo = R"(# the autopilot's vehicle information
class VehicleInfo(object):
    def __init__(self):
        self.options = {
    "ArduCopter": {
        "default_frame": "quad",
        "frames": {
            # copter frames
            "quad": {
                "waf_target": "bin/arducopter",
                "default_params_filename": ["default_params/copter.parm", "default_params/copter-quad.parm"],
                "external": False,  # comment after a value
            },
            "hexa": {
                "default_params_filename": "default_params/copter.parm",
                "sitl": True,
            },
        },
    },
    "ArduPlane": {
        "frames": {
            "plane": { "default_params_filename": "default_params/plane.parm", },
            "quadplane": { "default_params_filename": ["default_params/quadplane.parm"], },
        },
    },
    "Rover": {
        "frames": {
            "rover": { "default_params_filename": "default_params/rover.parm" },
            "sailboat": { "default_params_filename": ["default_params/rover.parm", "default_params/sailboat.parm"] },
        },
    },
    "Helicopter": { "frames": { "heli": { "default_params_filename": "default_params/copter-heli.parm" } } },
}
)";

// The name is part of the content, so a build stored under the wrong name shows up in a
// comparison. The length follows from it: ArduCopter.elf gives 9 + 14 + 2000 = 2023 bytes. Stable
// builds are passed with their folder, as in "CopterStable/ArduHeli.elf".
QByteArray build(const QByteArray &name)
{
    return "build of " + name + QByteArray(2000, 'x');
}

// The digests of the builds, each followed by the edition's mark.
QByteArray manifestOf(const QList<QByteArray> &names, const QByteArray &edition = {})
{
    QByteArray manifest;
    for (const QByteArray &name : names) {
        // One line is the hex digest, two spaces and the path relative to kBuilds. The edition
        // goes into the digest only, so a test that serves build(name) + "new" has to pass "new"
        // here as well.
        manifest += SITLTest::sha256(build(name) + edition).toLatin1() + "  " + name + "\n";
    }
    return manifest;
}

/// Relative path → digest of every file below folder.
QMap<QString, QString> snapshot(const QString &folder)
{
    // Hidden files are included so that no leftover escapes a comparison. Empty folders leave no
    // entry, and a folder that does not exist gives an empty map, which is what tests without an
    // earlier set compare against.
    QMap<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), SITLTest::sha256(SITLTest::readFile(path)));
    }
    return files;
}

// Looks for downloads that were not cleaned up. It is asked in addition to comparing snapshots
// because a leftover already present in both snapshots would compare equal.
QStringList temporaries(const QString &folder)
{
    QStringList found;
    for (const QString &path : snapshot(folder).keys()) {
        if (path.endsWith(QLatin1String(".temp"))) {
            found << path;
        }
    }
    return found;
}

} // namespace

// Each test function and each data row runs between init() and cleanup() with its own server and
// Simulator and an emptied simulator folder. The save path and the trust in the test CA are set
// once for the whole run. Most tests call _serveSet() for a set that installs, replace single
// routes to break it, then compare the error and the files on disk.
class SITLDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void vehicleInfoConversion();
    void listingParsing();
    void safePaths_data();
    void safePaths();
    void latestSet();
    void stableSetOfHelicopter();
    void pageWithoutTable();
    void listingTimeLimit();
    void errorMidwayKeepsEarlierSet();
    void failedInstallKeepsEarlierSet();
    void badInput_data();
    void badInput();
    void tamperedBuildRefused_data();
    void tamperedBuildRefused();
    void managerDiscardsPendingOnError();
    void untrustedServerRefused();

private:
    // The defaults give a set that downloads without error; a test passes its own listing or
    // vehicle information to replace just that part.
    void _serveSet(const QByteArray &listing = kListing, const QByteArray &vehicleInfo = kVehicleInfo);
    /// Runs a download to its end: the error text, empty on success.
    QString _download(int version, int vehicleType, int *errorType = nullptr);

    // Declared before the server and the simulator, so the folder is destroyed after them.
    QTemporaryDir _save;
    // Absolute and ending in a slash, so that file names can be appended directly.
    QString _folder;
    std::unique_ptr<ZvtTestHttpsServer> _server;
    std::unique_ptr<Simulator> _simulator;
};

void SITLDownloadTest::initTestCase()
{
    QVERIFY(_save.isValid());
    // Has to come before the first download; without the trust, the local server would be refused
    // just as the one in untrustedServerRefused() is.
    QVERIFY(ZvtTestHttpsServer::trustTestCa());
    // The simulators are installed in the SITL folder below this path. Pointing it at the
    // temporary folder keeps the tests away from a user's own files, which matters because init()
    // deletes that SITL folder.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save.path());
    _folder = QDir(_save.path()).absolutePath() + QStringLiteral("/SITL/");
}

void SITLDownloadTest::init()
{
    // Drops what the previous test or data row installed, so that a test starts from an empty
    // folder unless it downloads a set itself.
    QDir(_folder).removeRecursively();
    _server = std::make_unique<ZvtTestHttpsServer>();
    QVERIFY(_server->listen());
    _simulator = std::make_unique<Simulator>();
    _simulator->settings()->buildsServer()->setRawValue(_server->base());
    // This address ends in a slash and the one above does not. Since latestSet() counts requests
    // by exact path, a doubled slash in a request would make it fail.
    _simulator->settings()->paramsServer()->setRawValue(_server->base() + QStringLiteral("/"));
    // The application object outlives the single test, and some tests expect exactly one banner.
    static_cast<ZvtTestApplication *>(qApp)->clearBannerMessages();
}

void SITLDownloadTest::cleanup()
{
    // The simulator goes first because its downloader may still have requests open to the server.
    _simulator.reset();
    _server.reset();
}

// Sets the routes of both the latest and the stable builds, whichever version is downloaded later.
// It overwrites the listing, manifest and vehicle information routes and the trusted digest, so a
// test has to make its own changes after this call.
void SITLDownloadTest::_serveSet(const QByteArray &listing, const QByteArray &vehicleInfo)
{
    _server->setRoute(kBuilds, listing);
    _server->setRoute(kBuilds + "CopterStable/", kStableListing);
    for (const QByteArray &name : {QByteArray("ArduCopter.elf"), QByteArray("cygwin1.dll"), QByteArray("CopterStable/ArduHeli.elf")}) {
        _server->setRoute(kBuilds + name, build(name));
    }
    const QByteArray manifest = manifestOf({"ArduCopter.elf", "cygwin1.dll", "CopterStable/ArduHeli.elf"});
    _server->setRoute(kBuilds + "SHA256SUMS", manifest);
    // The digest of the manifest itself is the root of the check: builds are compared with the
    // manifest, and the manifest with this setting. A test that serves another manifest has to
    // update it, or the download ends with a VerificationError.
    _simulator->settings()->manifestDigest()->setRawValue(SITLTest::sha256(manifest).toUpper());
    _server->setRoute("/Tools/MissionPlanner/vehicleinfo.py", vehicleInfo);
    // plane is left out on purpose, since its parameters are served from models/ below. Each file
    // holds one line made from its name, such as "copter_P,1", which makes the order visible in a
    // merged file.
    for (const char *name : {"copter", "copter-quad", "quadplane", "rover", "sailboat", "copter-heli"}) {
        _server->setRoute(kParams + "default_params/" + name + ".parm", QByteArray(name) + "_P,1\n");
    }
    // There is no newline at the end, so the tests also see that a merged file made from a single
    // source is not padded.
    _server->setRoute(kParams + "models/plane.parm", "PLANE_MODEL,1");
}

// Returns the empty string on success, the text of errorOccurred on failure, or one of the fixed
// texts "not started", "no end" and "TLS errors". errorType is written only when errorOccurred
// arrived, so callers preset it to -1 to notice that it did not.
QString SITLDownloadTest::_download(int version, int vehicleType, int *errorType)
{
    SimulationDownloader *downloader = _simulator->downloader();
    // The spies are set up before download() so that a signal sent during that call is not missed.
    QSignalSpy complete(downloader, &SimulationDownloader::complete);
    QSignalSpy failed(downloader, &SimulationDownloader::errorOccurred);
    QSignalSpy tls(downloader, &SimulationDownloader::sslErrors);
    downloader->setVersion(version);
    downloader->setVehicleType(vehicleType);
    if (!downloader->download()) {
        return QStringLiteral("not started");
    }
    // Runs the event loop until one of the three signals arrives. sslErrors counts as an end too,
    // and is looked at before errorOccurred below, so a refused certificate is reported as such
    // even if both were sent.
    if (!QTest::qWaitFor([&]() { return !complete.isEmpty() || !failed.isEmpty() || !tls.isEmpty(); }, ZvtTest::scaledMs(15000))) {
        return QStringLiteral("no end");
    }
    if (!tls.isEmpty()) {
        return QStringLiteral("TLS errors");
    }
    if (!failed.isEmpty()) {
        if (errorType) {
            *errorType = failed.at(0).at(0).toInt();
        }
        // The arguments of errorOccurred used here are the error type at index 0 and the text at
        // index 2.
        return failed.at(0).at(2).toString();
    }
    return QString();
}

void SITLDownloadTest::vehicleInfoConversion()
{
    // One input covers several rules: the text before the first brace and after its matching one
    // is cut, the comment goes up to the end of its line including its comma, and the trailing
    // commas in the list and the dictionary are removed. Without any of these the strict JSON
    // parser would report an error.
    const QByteArray json = SimulationDownloader::vehicleInfoToJson("x = {\"a\": True, # note,\n \"b\": [1, False,],\n}\ntail }");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // True and False turn into the texts "True" and "False", not into JSON booleans, so toBool()
    // on such a value would give false for both.
    QCOMPARE(document.object().value("a").toString(), QStringLiteral("True"));
    QCOMPARE(document.object().value("b").toArray().last().toString(), QStringLiteral("False"));
    QVERIFY(!json.contains("note"));
    // Text without a dictionary gives an empty result, which badInput() sees as a
    // VehicleInfoError.
    QVERIFY(SimulationDownloader::vehicleInfoToJson("no braces").isEmpty());
}

void SITLDownloadTest::listingParsing()
{
    qint64 total = 0;
    // The header row, the CopterStable/ folder and index.html are left out, and the total is 900 +
    // 100 = 1000.
    QCOMPARE(SimulationDownloader::parseListing(QString::fromUtf8(kListing), &total), QStringList({"ArduCopter.elf", "cygwin1.dll"}));
    QCOMPARE(total, 1000);
}

void SITLDownloadTest::safePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "ArduCopter.elf" << true;
    QTest::newRow("folder") << "default_params/copter.parm" << true;
    QTest::newRow("parent") << "../evil.parm" << false;
    // This one begins inside the folder, but the second ".." leads above it:
    // default_params/../../evil ends up as ../evil. Looking only at the start of a path would let
    // it through.
    QTest::newRow("inner parent") << "default_params/../../evil" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    // A backslash is an ordinary character in a file name on Unix and a separator on Windows; the
    // path is refused on both.
    QTest::newRow("backslash") << "..\\evil.dll" << false;
    QTest::newRow("drive") << "C:/evil.dll" << false;
    QTest::newRow("empty part") << "a//b" << false;
    QTest::newRow("empty") << "" << false;
}

void SITLDownloadTest::safePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(SimulationDownloader::isSafeRelativePath(path), safe);
}

// Drives the downloader directly instead of through _download(), because it needs the progress
// signal and a second download() call while the first is running.
void SITLDownloadTest::latestSet()
{
    _serveSet();
    SimulationDownloader *downloader = _simulator->downloader();
    QSignalSpy progress(downloader, &SimulationDownloader::downloadProgress);
    QSignalSpy started(downloader, &SimulationDownloader::downloadStarted);
    QSignalSpy complete(downloader, &SimulationDownloader::complete);
    downloader->setVersion(Simulator::MasterVersion);
    QVERIFY(downloader->download());
    QVERIFY(!downloader->download()); // one download at a time
    // Checked before the event loop runs again: the refused second call must not announce a start
    // of its own.
    QCOMPARE(started.size(), 1);
    QVERIFY(complete.wait(ZvtTest::scaledMs(15000)));

    // The check list keeps the names of the listing, while the program itself is installed without
    // its .elf suffix; the DLL keeps its name.
    QCOMPARE(SITLTest::readFile(_folder + "checkList.txt"), QByteArray("ArduCopter.elf\ncygwin1.dll\n"));
    QCOMPARE(SITLTest::readFile(_folder + "ArduCopter"), build("ArduCopter.elf"));
    QVERIFY(QFileInfo(_folder + "ArduCopter").isExecutable());
    QCOMPARE(SITLTest::readFile(_folder + "cygwin1.dll"), build("cygwin1.dll"));
    QCOMPARE(SITLTest::readFile(_folder + "vehicleinfo.py"), kVehicleInfo);
    // The sources are joined in the order in which the vehicle information lists them, copter
    // before copter-quad.
    QCOMPARE(SITLTest::readFile(_folder + "default_params/quad_merged.parm"), QByteArray("copter_P,1\ncopter-quad_P,1\n"));
    QCOMPARE(SITLTest::readFile(_folder + "default_params/hexa_merged.parm"), QByteArray("copter_P,1\n"));
    QCOMPARE(SITLTest::readFile(_folder + "default_params/plane_merged.parm"), QByteArray("PLANE_MODEL,1"));
    QCOMPARE(SITLTest::readFile(_folder + "default_params/plane.parm"), QByteArray("PLANE_MODEL,1"));
    QCOMPARE(SITLTest::readFile(_folder + "default_params/sailboat_merged.parm"), QByteArray("rover_P,1\nsailboat_P,1\n"));
    // kVehicleInfo has no octa frame, yet a merged file is written for it, empty. Its existence is
    // asked separately so that an empty read is not taken for an empty file.
    QVERIFY(QFileInfo::exists(_folder + "default_params/octa_merged.parm"));
    QCOMPARE(SITLTest::readFile(_folder + "default_params/octa_merged.parm"), QByteArray());
    QVERIFY(QFileInfo::exists(_folder + "SHA256SUMS"));
    QCOMPARE(temporaries(_folder), QStringList());
    QVERIFY(downloader->checkFiles({"vehicleinfo.py"}, false));
    QString error;
    QVERIFY2(downloader->verifyInstalledBuild(Simulator::CopterVehicleType, &error), qPrintable(error));

    // A parameter file that several frames name is fetched once; the plane's comes from its model file.
    QCOMPARE(_server->count(kParams + "default_params/copter.parm"), 1);
    QCOMPARE(_server->count(kParams + "default_params/rover.parm"), 1);
    QCOMPARE(_server->count(kParams + "models/plane.parm"), 1);
    QCOMPARE(_server->count(kParams + "default_params/plane.parm"), 0);
    QCOMPARE(_server->count(kBuilds + "index.html"), 0);
    QVERIFY(!progress.isEmpty());
    // The received bytes are the real ones, 2023 + 2020 = 4043, while the total stays at the 1000
    // stated by the listing. Received may therefore exceed the total, and code that shows progress
    // has to cope with that.
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(build("ArduCopter.elf").size() + build("cygwin1.dll").size()));
    QCOMPARE(progress.last().at(1).toLongLong(), 1000);

    // A program changed on disk is refused before it would run.
    QVERIFY(SITLTest::writeFile(_folder + "ArduCopter", "changed"));
    // The digest is computed from the file on disk again, so the change is noticed although the
    // same call succeeded above. The message uses the installed name, without .elf.
    QVERIFY(!downloader->verifyInstalledBuild(Simulator::CopterVehicleType, &error));
    QCOMPARE(error, QStringLiteral("ArduCopter: SHA-256 digest does not match the manifest"));
}

void SITLDownloadTest::stableSetOfHelicopter()
{
    _serveSet();
    // Version and vehicle type together select the CopterStable/ folder.
    QCOMPARE(_download(Simulator::StableVersion, Simulator::HeliVehicleType), QString());
    QCOMPARE(_server->count(kBuilds + "CopterStable/"), 1);
    QCOMPARE(_server->count(kBuilds + "CopterStable/ArduHeli.elf"), 1);
    // The folder is not part of the name in the check list, although the manifest lists the build
    // as CopterStable/ArduHeli.elf; verifyInstalledBuild() below has to bring the two together.
    QCOMPARE(SITLTest::readFile(_folder + "checkList.txt"), QByteArray("ArduHeli.elf\n"));
    QCOMPARE(SITLTest::readFile(_folder + "ArduHeli"), build("CopterStable/ArduHeli.elf"));
    QString error;
    QVERIFY2(_simulator->downloader()->verifyInstalledBuild(Simulator::HeliVehicleType, &error), qPrintable(error));
}

void SITLDownloadTest::pageWithoutTable()
{
    _serveSet("<html><body>maintenance</body></html>");
    ZvtTest::MessageLog log(QStringLiteral("mrv.plugin.sitl.downloader"));
    int type = -1;
    const QString error = _download(Simulator::MasterVersion, Simulator::CopterVehicleType, &type);
    QVERIFY(log.messages().join('\n').contains(QStringLiteral("No table found!")));
    // The fallback list of the latest builds is fetched (the server lacks those builds).
    const QStringList fallback = Mrv::SimulationDownloaderConstants::flatFallbackFiles;
    int fetched = 0;
    for (const ZvtTestHttpServer::Request &request : _server->requests()) {
        const QString path = QString::fromUtf8(request.path);
        // Leaves out the listing and the manifest, so that only requests for builds are compared
        // with the fallback list.
        if (path.startsWith(QString::fromUtf8(kBuilds)) && path != QString::fromUtf8(kBuilds) && !path.endsWith(QLatin1String("SHA256SUMS"))) {
            QVERIFY2(fallback.contains(path.mid(kBuilds.size())), qPrintable(path));
            ++fetched;
        }
    }
    QVERIFY(fetched > 0);
    // A page without a table is not an error in itself; the type comes from a build that has no
    // route on this server.
    QCOMPARE(type, int(SimulationDownloader::NetworkError));
    // The failing file is named.
    const QString file = error.section(QStringLiteral(": "), 0, 0);
    QVERIFY2(std::any_of(fallback.begin(), fallback.end(), [&](const QString &name) { return Mrv::sitlInstalledBuildName(name) == file; }),
             qPrintable(error));
    QCOMPARE(temporaries(_folder), QStringList());
}

void SITLDownloadTest::listingTimeLimit()
{
    // Has to be in force before the download starts its timers, and lasts until the end of the
    // function.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    _serveSet();
    ZvtTestHttpServer::Route silent;
    silent.silent = true;
    // Replaces the listing route that _serveSet() has just set, so the order of the two matters.
    _server->setRoute(kBuilds, silent);
    QElapsedTimer timer;
    timer.start();
    QSignalSpy failed(_simulator->downloader(), &SimulationDownloader::errorOccurred);
    _simulator->downloader()->setVersion(Simulator::MasterVersion);
    QVERIFY(_simulator->downloader()->download());
    // The fetch gave up within its (scaled) limit and went on with the fallback list.
    QCOMPARE(_server->count(kBuilds + "ArduSub.elf"), 0);
    // An early error also ends the wait, so a broken fallback does not use up the full time; the
    // last comparison then tells the two cases apart.
    QTRY_VERIFY_WITH_TIMEOUT(_server->count(kBuilds + "ArduSub.elf") == 1 || !failed.isEmpty(), ZvtTest::scaledMs(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), ZvtTest::scaledMs(10000));
    QCOMPARE(_server->count(kBuilds + "ArduSub.elf"), 1);
}

void SITLDownloadTest::errorMidwayKeepsEarlierSet()
{
    _serveSet();
    QCOMPARE(_download(Simulator::MasterVersion, Simulator::CopterVehicleType), QString());
    const QMap<QString, QString> before = snapshot(_folder);

    // A new listing with one more build, which the server fails.
    QByteArray listing = kListing;
    listing.replace("</table>", "<tr><td><a href=\"ArduPlane.elf\">ArduPlane.elf</a></td><td>1</td><td>10</td></tr></table>");
    _server->setRoute(kBuilds, listing);
    ZvtTestHttpServer::Route broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    broken.body = "disk on fire";
    _server->setRoute(kBuilds + "ArduPlane.elf", broken);
    // If any file were replaced before the whole set had arrived, the changed bytes would show in
    // the snapshot. They do not match the manifest either, yet the failed request for ArduPlane is
    // what gets reported.
    _server->setRoute(kBuilds + "cygwin1.dll", build("cygwin1.dll") + "new");
    int type = -1;
    const QString error = _download(Simulator::MasterVersion, Simulator::CopterVehicleType, &type);
    QCOMPARE(type, int(SimulationDownloader::NetworkError));
    // The body of the server's answer is part of the error text, not just the status.
    QVERIFY2(error.startsWith(QLatin1String("ArduPlane: ")) && error.contains(QLatin1String("disk on fire")), qPrintable(error));
    QCOMPARE(snapshot(_folder), before);
    QCOMPARE(temporaries(_folder), QStringList());
    QVERIFY(_simulator->downloader()->checkFiles({"vehicleinfo.py"}, false));
    QVERIFY(!_simulator->downloader()->isDownloading());
}

void SITLDownloadTest::failedInstallKeepsEarlierSet()
{
    _serveSet();
    QCOMPARE(_download(Simulator::MasterVersion, Simulator::CopterVehicleType), QString());
    // A folder in the place of one of the last files of the set: the new files before it are in place already
    // when it is met.
    const QString blocked = _folder + QStringLiteral("default_params/sailboat_merged.parm");
    QVERIFY(QFile::remove(blocked));
    // Writing a file below the blocked path turns that path into a folder. It is not empty, so it
    // cannot simply be replaced by a file.
    QVERIFY(SITLTest::writeFile(blocked + QStringLiteral("/notes.txt"), "mine"));
    // Taken after the folder was put in the way, so notes.txt belongs to what must survive as
    // well.
    const QMap<QString, QString> before = snapshot(_folder);

    _server->setRoute(kBuilds + "ArduCopter.elf", build("ArduCopter.elf") + "new");
    _server->setRoute(kBuilds + "cygwin1.dll", build("cygwin1.dll") + "new");
    // The edition has to equal the text appended to the two builds above. Otherwise the download
    // would fail at the digest check and never reach the installation.
    const QByteArray manifest = manifestOf({"ArduCopter.elf", "cygwin1.dll", "CopterStable/ArduHeli.elf"}, "new");
    _server->setRoute(kBuilds + "SHA256SUMS", manifest);
    _simulator->settings()->manifestDigest()->setRawValue(SITLTest::sha256(manifest).toUpper());
    for (const char *name : {"copter", "copter-quad", "rover", "sailboat"}) {
        _server->setRoute(kParams + "default_params/" + name + ".parm", QByteArray(name) + "_P,2\n");
    }
    QSignalSpy complete(_simulator->downloader(), &SimulationDownloader::complete);
    int type = -1;
    const QString error = _download(Simulator::MasterVersion, Simulator::CopterVehicleType, &type);
    QCOMPARE(type, int(SimulationDownloader::FileError));
    QCOMPARE(error, QStringLiteral("The simulators were not installed (sailboat_merged.parm is in the way); the ones installed "
                                   "before are kept"));
    QVERIFY(complete.isEmpty());
    QCOMPARE(snapshot(_folder), before);
    QCOMPARE(temporaries(_folder), QStringList());
    QVERIFY(!_simulator->downloader()->isDownloading());
    // The earlier set still runs under its own digest.
    const QString newDigest = _simulator->settings()->manifestDigest()->rawValue().toString();
    // The SHA256SUMS kept on disk is the earlier one, so it is accepted only while the setting
    // holds the earlier digest.
    _simulator->settings()->manifestDigest()->setRawValue(
        SITLTest::sha256(manifestOf({"ArduCopter.elf", "cygwin1.dll", "CopterStable/ArduHeli.elf"})).toUpper());
    QString buildError;
    QVERIFY2(_simulator->downloader()->verifyInstalledBuild(Simulator::CopterVehicleType, &buildError), qPrintable(buildError));
    // Put back because the server still sends the new manifest, which the download below has to
    // accept.
    _simulator->settings()->manifestDigest()->setRawValue(newDigest);
    // The user is told.
    const QStringList banners = static_cast<ZvtTestApplication *>(qApp)->bannerMessages();
    QVERIFY2(banners.contains(QStringLiteral("SITL: Download failed: ") + error), qPrintable(banners.join('|')));

    // With the way clear, the next download installs the new set whole.
    QVERIFY(QDir(blocked).removeRecursively());
    QCOMPARE(_download(Simulator::MasterVersion, Simulator::CopterVehicleType), QString());
    QCOMPARE(SITLTest::readFile(_folder + "ArduCopter"), build("ArduCopter.elf") + "new");
    QCOMPARE(SITLTest::readFile(_folder + "default_params/sailboat_merged.parm"), QByteArray("rover_P,2\nsailboat_P,2\n"));
    QStringList leftAside;
    // Neither the earlier files moved out of the way during the installation nor temporary
    // downloads may remain after a success.
    for (const QString &path : snapshot(_folder).keys()) {
        if (path.endsWith(QLatin1String(SimulationDownloader::setAsideSuffix)) || path.endsWith(QLatin1String(".temp"))) {
            leftAside << path;
        }
    }
    QCOMPARE(leftAside, QStringList());
}

void SITLDownloadTest::badInput_data()
{
    // An empty digest leaves the setting as _serveSet() made it; any other text replaces it.
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QByteArray>("vehicleInfo");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    // A single cell of 3 MiB, or 3145728 characters: the page is a well-formed table, so it is
    // refused for its size alone.
    const QByteArray huge = "<table><tr><td>" + QByteArray(3 * 1024 * 1024, 'a') + "</td></tr></table>";
    QTest::newRow("vehicle info that does not convert") << kListing << QByteArray("{ \"ArduCopter\": { frames } }") << QString()
                                                        << int(SimulationDownloader::VehicleInfoError) << "vehicleinfo.py: ";
    QTest::newRow("vehicle info without a dictionary") << kListing << QByteArray("nothing here") << QString()
                                                       << int(SimulationDownloader::VehicleInfoError) << "vehicleinfo.py: ";
    QTest::newRow("parameter file neither text nor list")
        << kListing << QByteArray(R"({"ArduCopter": {"frames": {"quad": {"default_params_filename": 5}}}})") << QString()
        << int(SimulationDownloader::VehicleInfoError) << "vehicleinfo.py: default_params_filename of quad is neither text nor a list";
    // The bad path comes in a list here and as plain text in the next row, so both forms go
    // through the path check.
    QTest::newRow("parameter file outside the folder")
        << kListing << QByteArray(R"({"ArduCopter": {"frames": {"quad": {"default_params_filename": ["../../evil.parm"]}}}})")
        << QString() << int(SimulationDownloader::VehicleInfoError)
        << "vehicleinfo.py: refused the path ../../evil.parm outside the simulator folder";
    QTest::newRow("absolute parameter file")
        << kListing << QByteArray(R"({"Rover": {"frames": {"rover": {"default_params_filename": "/etc/passwd"}}}})") << QString()
        << int(SimulationDownloader::VehicleInfoError) << "vehicleinfo.py: refused the path /etc/passwd outside the simulator folder";
    QTest::newRow("listing of megabytes") << huge << kVehicleInfo << QString() << int(SimulationDownloader::NetworkError)
                                          << "the build listing is larger than";
    QTest::newRow("manifest not trusted") << kListing << kVehicleInfo << SITLTest::sha256("another manifest")
                                          << int(SimulationDownloader::VerificationError) << "SHA256SUMS does not match the trusted digest";
    // The digest is one space, not an empty string, since badInput() takes empty to mean that the
    // setting stays unchanged.
    QTest::newRow("no trusted digest") << kListing << kVehicleInfo << QStringLiteral(" ") << int(SimulationDownloader::VerificationError)
                                       << "no trusted digest of the simulator manifest is set";
}

void SITLDownloadTest::badInput()
{
    QFETCH(QByteArray, listing);
    QFETCH(QByteArray, vehicleInfo);
    QFETCH(QString, digest);
    QFETCH(int, type);
    QFETCH(QString, message);
    // An earlier set on disk.
    _serveSet();
    QCOMPARE(_download(Simulator::MasterVersion, Simulator::CopterVehicleType), QString());
    const QMap<QString, QString> before = snapshot(_folder);
    // Makes the second download differ from the installed set. Without this, an installation that
    // wrongly went ahead could leave the same files and go unnoticed.
    _server->setRoute(kBuilds + "cygwin1.dll", build("cygwin1.dll") + "new");

    _server->setRoute(kBuilds, listing);
    _server->setRoute("/Tools/MissionPlanner/vehicleinfo.py", vehicleInfo);
    if (!digest.isEmpty()) {
        _simulator->settings()->manifestDigest()->setRawValue(digest);
    }
    // The first, successful download made requests too; the counts below are to cover the second
    // one only.
    _server->clearRequests();
    int errorType = -1;
    const QString error = _download(Simulator::MasterVersion, Simulator::CopterVehicleType, &errorType);
    QCOMPARE(errorType, type);
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(snapshot(_folder), before);
    QCOMPARE(temporaries(_folder), QStringList());
    // The refused path must not even be requested, let alone written.
    QCOMPARE(_server->count(kParams + "../../evil.parm"), 0);
    // Only the row with the blank digest gets here: with nothing to check the manifest against,
    // the download ends before the first request.
    if (digest.trimmed().isEmpty() && !digest.isEmpty()) {
        QCOMPARE(_server->requests().size(), 0);
    }
}

void SITLDownloadTest::tamperedBuildRefused_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("vehicleType");
    QTest::addColumn<QByteArray>("tampered");
    QTest::addColumn<bool>("earlierSet");
    QTest::newRow("latest program") << int(Simulator::MasterVersion) << int(Simulator::CopterVehicleType)
                                    << QByteArray("ArduCopter.elf") << false;
    QTest::newRow("library") << int(Simulator::MasterVersion) << int(Simulator::CopterVehicleType) << QByteArray("cygwin1.dll")
                             << false;
    QTest::newRow("stable program") << int(Simulator::StableVersion) << int(Simulator::HeliVehicleType)
                                    << QByteArray("CopterStable/ArduHeli.elf") << false;
    // The other rows start from an empty folder and expect it to stay empty; this one expects the
    // installed set to stay as it was.
    QTest::newRow("over an earlier set") << int(Simulator::MasterVersion) << int(Simulator::CopterVehicleType)
                                         << QByteArray("ArduCopter.elf") << true;
}

void SITLDownloadTest::tamperedBuildRefused()
{
    // The server sends a build whose bytes are not the ones the trusted manifest lists.
    QFETCH(int, version);
    QFETCH(int, vehicleType);
    QFETCH(QByteArray, tampered);
    QFETCH(bool, earlierSet);
    _serveSet();
    if (earlierSet) {
        QCOMPARE(_download(version, vehicleType), QString());
    }
    const QMap<QString, QString> before = snapshot(_folder);
    // Only the body changes. The manifest and its trusted digest stay as _serveSet() made them, so
    // this build alone fails the check.
    _server->setRoute(kBuilds + tampered, build(tampered) + "tampered");
    _server->clearRequests();
    int type = -1;
    const QString error = _download(version, vehicleType, &type);
    // The path is given as in the manifest, with folder and suffix, unlike the installed name in
    // the message of verifyInstalledBuild().
    QCOMPARE(error, QString::fromUtf8(tampered) + QStringLiteral(": SHA-256 digest does not match the manifest"));
    QCOMPARE(type, int(SimulationDownloader::VerificationError));
    // A build with a wrong digest is not fetched a second time.
    QCOMPARE(_server->count(kBuilds + tampered), 1);
    QCOMPARE(snapshot(_folder), before);
    QCOMPARE(temporaries(_folder), QStringList());
    QVERIFY(!_simulator->downloader()->isDownloading());
}

// Goes through Simulator instead of the downloader: the folder is empty, so adding a connection
// starts a download first and the connection has to wait for it.
void SITLDownloadTest::managerDiscardsPendingOnError()
{
    _serveSet();
    ZvtTestHttpServer::Route broken;
    broken.status = 404;
    broken.reason = "Not Found";
    _server->setRoute(kBuilds + "cygwin1.dll", broken);
    QSignalSpy downloading(_simulator.get(), &Simulator::downloadingChanged);
    QVERIFY(_simulator->addConnection(QGeoCoordinate(), Simulator::QuadrotorStructure, 1, 1, Simulator::MasterVersion, false));
    QVERIFY(_simulator->downloading());
    // The connection is accepted but not yet listed. It must not appear after the failure either,
    // as the same check below shows.
    QCOMPARE(_simulator->connections()->count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!_simulator->downloading(), ZvtTest::scaledMs(15000));
    QCOMPARE(_simulator->connections()->count(), 0);
    const QStringList banners = static_cast<ZvtTestApplication *>(qApp)->bannerMessages();
    QCOMPARE(banners.size(), 1);
    QVERIFY2(banners.first().startsWith(QLatin1String("SITL: Download failed: cygwin1.dll: ")), qPrintable(banners.first()));
}

void SITLDownloadTest::untrustedServerRefused()
{
    // A server whose certificate no CA vouches for: TLS errors are never ignored, nothing lands on disk.
    ZvtTestHttpsServer selfSigned(ZvtTestHttpsServer::Certificate::SelfSigned);
    QVERIFY(selfSigned.listen());
    // Still needed although the other server is used: it sets the trusted digest, so the download
    // cannot be refused for a blank one before it meets the certificate.
    _serveSet();
    _simulator->settings()->buildsServer()->setRawValue(selfSigned.base());
    _simulator->settings()->paramsServer()->setRawValue(selfSigned.base());
    QCOMPARE(_download(Simulator::MasterVersion, Simulator::CopterVehicleType), QStringLiteral("TLS errors"));
    QCOMPARE(snapshot(_folder), (QMap<QString, QString>()));
    QVERIFY(!_simulator->downloading());
    const QStringList banners = static_cast<ZvtTestApplication *>(qApp)->bannerMessages();
    QCOMPARE(banners.size(), 1);
    // The prefix is 23 characters long, so a longer banner means that a reason follows it.
    QVERIFY2(banners.first().startsWith(QLatin1String("SITL: Download failed: ")) && banners.first().size() > 23, qPrintable(banners.first()));
}

// The class uses Q_OBJECT inside a .cpp file, so the .moc include after this line has to stay, or
// its meta-object code would be missing at link time.
ZVT_VEHICLE_TEST_MAIN(SITLDownloadTest)
#include "SITLDownloadTest.moc"
