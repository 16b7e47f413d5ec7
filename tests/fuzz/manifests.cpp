// Manifests from an HTTP server on 127.0.0.1, as their readers take them after the download: the update check's
// version file through the About plug-in, and the simulator set's build listing, vehicle information file and
// digest manifest through the simulators' downloader (the rest of the set served whole, so the download runs on to
// its end: installed, or refused with its reason).
#include "About.h"
#include "AppSettings.h"
#include "Fact.h"
#include "FuzzInput.h"
#include "SITLSettings.h"
#include "SettingsManager.h"
#include "SimulationDownloader.h"
#include "Simulator.h"
#include "SimulationDownloaderConstants.h"
#include "ZvtAppServices.h"
#include "ZvtFuzz.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtNetwork/QNetworkAccessManager>

#include <memory>

using Mrv::SimulationDownloader;
using Mrv::Simulator;

namespace {

const QByteArray kBuilds = "/Tools/MissionPlanner/sitl/";
const QByteArray kVehicleInfo = "/Tools/MissionPlanner/vehicleinfo.py";
// The version file of the build's channel: mrv-last-release.txt, -beta.txt or -rc.txt.
const QByteArray kVersionFiles = "/files/mrv-last-";

// The set the server holds; the input takes the place of one of its files.
const QByteArray kListing = R"(<table><tr><th>Name</th><th>Size</th></tr>
<tr><td><a href="ArduCopter.elf">ArduCopter.elf</a></td><td>900</td></tr>
<tr><td><a href="cygwin1.dll">cygwin1.dll</a></td><td>100</td></tr></table>)";
const QByteArray kStableListing = R"(<table><tr><td><a href="ArduHeli.elf">ArduHeli.elf</a></td><td>50</td></tr></table>)";
const QByteArray kInfo = R"(self.options = {
    "ArduCopter": { "frames": { "quad": { "default_params_filename": ["default_params/copter.parm"] } } },
    "Helicopter": { "frames": { "heli": { "default_params_filename": "default_params/copter-heli.parm" } } },
})";

ZvtTestHttpServer *s_server = nullptr;
About *s_about = nullptr;
Simulator *s_simulator = nullptr;
QString s_folder;
QByteArray s_manifest;
QByteArray s_fuzzedPath;
ZvtTestHttpServer::Route s_fuzzed;
bool s_checked = false;

QByteArray build(const QByteArray &name)
{
    return "build of " + name;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The digests of every build the server holds: the listed ones and those fetched when a listing names none.
QByteArray manifest()
{
    QStringList names{QStringLiteral("ArduCopter.elf"), QStringLiteral("cygwin1.dll"), QStringLiteral("CopterStable/ArduHeli.elf")};
    names << Mrv::SimulationDownloaderConstants::flatFallbackFiles << Mrv::SimulationDownloaderConstants::releaseFolderFallbackFiles;
    names.removeDuplicates();
    QByteArray text;
    for (const QString &name : names) {
        text += sha256(build(name.toUtf8())) + "  " + name.toUtf8() + '\n';
    }
    return text;
}

ZvtTestHttpServer::Route answer(const ZvtTestHttpServer::Request &request)
{
    const QByteArray &path = request.path;
    if (path == s_fuzzedPath || (s_fuzzedPath == kVersionFiles && path.startsWith(kVersionFiles))) {
        return s_fuzzed;
    }
    if (path == kBuilds) {
        return {200, "OK", kListing};
    }
    if (path == kBuilds + "CopterStable/") {
        return {200, "OK", kStableListing};
    }
    if (path == kBuilds + "SHA256SUMS") {
        return {200, "OK", s_manifest};
    }
    if (path.startsWith(kBuilds)) {
        return {200, "OK", build(path.mid(kBuilds.size()))};
    }
    if (path == kVehicleInfo) {
        return {200, "OK", kInfo};
    }
    // Any default parameter file the vehicle information names.
    return {200, "OK", path.mid(path.lastIndexOf('/') + 1) + "_P,1\n"};
}

void checkVersion(bool autoCheck)
{
    s_checked = false;
    s_about->checkIsLast(autoCheck);
    (void)ZvtFuzz::waitFor([]() { return s_checked; }, 10000);
    // Its notice dismissed, as the operator does.
    s_about->setNewVersionDownloadVisible(false);
}

void downloadSet(bool stable, const QByteArray &trustedManifest)
{
    SimulationDownloader *downloader = s_simulator->downloader();
    // The set of an earlier input goes: each download starts from an empty folder.
    (void)QDir(s_folder).removeRecursively();
    (void)QDir().mkpath(s_folder);
    s_simulator->settings()->manifestDigest()->setRawValue(QString::fromLatin1(sha256(trustedManifest)));
    bool ended = false;
    const auto end = [&ended]() { ended = true; };
    const QMetaObject::Connection connections[] = {
        QObject::connect(downloader, &SimulationDownloader::complete, end),
        QObject::connect(downloader, &SimulationDownloader::errorOccurred, end),
        QObject::connect(downloader, &SimulationDownloader::sslErrors, end),
    };
    downloader->setVersion(stable ? Simulator::StableVersion : Simulator::MasterVersion);
    downloader->setVehicleType(stable ? Simulator::HeliVehicleType : Simulator::CopterVehicleType);
    if (downloader->download()) {
        (void)ZvtFuzz::waitFor([&ended]() { return ended; }, 20000);
    }
    for (const QMetaObject::Connection &connection : connections) {
        QObject::disconnect(connection);
    }
    static_cast<ZvtTestApplication *>(QCoreApplication::instance())->clearBannerMessages();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    // The About plug-in's first check comes within the start.
    ZvtTimerScale::setFactor(0.05);
    SettingsManager::instance()->init();
    s_server = new ZvtTestHttpServer;
    if (!s_server->listen()) {
        return 0;
    }
    s_server->setHandler(answer);
    s_manifest = manifest();
    {
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->setValue(QStringLiteral("About/versionUrl"), s_server->base() + QStringLiteral("/files/mrv-last-beta.txt"));
    }
    const QString save = ZvtFuzz::filePath(QStringLiteral("save"));
    (void)QDir().mkpath(save);
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(save);

    s_about = new About;
    s_about->onAppInitialized();
    if (auto *network = s_about->findChild<QNetworkAccessManager *>()) {
        // After the plug-in's own handling of the reply.
        QObject::connect(network, &QNetworkAccessManager::finished, []() { s_checked = true; });
    }
    // The automatic check at start-up, answered with nothing.
    (void)ZvtFuzz::waitFor([]() { return s_checked; }, 10000);

    s_simulator = new Simulator;
    s_simulator->settings()->buildsServer()->setRawValue(s_server->base());
    s_simulator->settings()->paramsServer()->setRawValue(s_server->base() + QStringLiteral("/"));
    s_folder = s_simulator->simulatorFolder();
    return 0;
}

// The first byte picks the manifest (0 the version file, 1 the build listing, 2 the vehicle information file,
// 3 the digest manifest, trusted as it is), whether the server says 404 for it (bit 2) and the stable set of the
// helicopter rather than the latest of the copter (bit 3; for the version file: the automatic check); the rest is
// the manifest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_server->isListening()) {
        return 0;
    }
    FuzzInput input(data, size);
    const uint8_t pick = input.u8();
    const bool stable = (pick & 8) != 0;
    s_fuzzed = ZvtTestHttpServer::Route{(pick & 4) ? 404 : 200, "OK", input.rest()};
    switch (pick % 4) {
    case 0:
        s_fuzzedPath = kVersionFiles;
        checkVersion(stable);
        break;
    case 1:
        s_fuzzedPath = stable ? kBuilds + "CopterStable/" : kBuilds;
        downloadSet(stable, s_manifest);
        break;
    case 2:
        s_fuzzedPath = kVehicleInfo;
        downloadSet(stable, s_manifest);
        break;
    default:
        s_fuzzedPath = kBuilds + "SHA256SUMS";
        downloadSet(stable, s_fuzzed.body);
        break;
    }
    s_fuzzedPath.clear();
    s_server->clearRequests();
    ZvtFuzz::processEvents();
    return 0;
}
