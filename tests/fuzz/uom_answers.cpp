// The operation-management service's answers from an HTTP server on 127.0.0.1, as the plug-in's clients get them
// for the rig's vehicle: the registration check, the activation report and its cancellation (with the
// cancellation of the registration that follows it) through the vehicle's verify manager, the remote-ID record
// upload through the vehicle's worker while it is armed, and the network clock's "Date" header.
#include "FuzzInput.h"
#include "MultiVehicleManager.h"
#include "NetworkClockHTTP.h"
#include "RemoteIDSettings.h"
#include "RidDataWorker.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationHttpClient.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTimerScale.h"

#include <QtCore/QPointer>

namespace {

ZvtTestHttpServer *s_server = nullptr;
UomSpecification *s_plugin = nullptr;
QPointer<Vehicle> s_identified; ///< the vehicle whose records were given their identity
ZvtTestHttpServer::Route s_route;
bool s_clockDone = false;
int s_input = 0;

constexpr int kStatuses[] = {200, 200, 200, 200, 201, 302, 404, 500};
constexpr int kRegionCN = 2;

const char *const kPaths[] = {"/verify", "/active", "/cancel", "/ridData", "/clock"};

QString url(const char *path)
{
    return s_server->base() + QLatin1String(path);
}

// The identity the operator enters for the vehicle: its registration and its remote-ID records complete.
void identify(Vehicle *vehicle)
{
    UomSpecificationSettings *settings = s_plugin->settings();
    if (s_identified == vehicle || !settings) {
        return;
    }
    s_identified = vehicle;
    if (UomVerifyManager *manager = settings->obtainUomVerifyManager(vehicle)) {
        manager->setKeyId(QStringLiteral("01234567-89ab-cdef-FEDC-BA9876543210"));
        manager->setSn(QStringLiteral("UPIC-FUZZ"));
        manager->setCancelReason(QStringLiteral("sold"));
    }
    if (UomSettings *records = settings->obtainUomSettings(vehicle)) {
        records->setSn(QStringLiteral("UPIC-FUZZ"));
        records->setUasID(QStringLiteral("UAS00001111"));
        records->setUasModel(QStringLiteral("MX-4"));
        records->setManufacturerID(QStringLiteral("91350100MA2Y"));
        records->setAppId(QStringLiteral("APP-7"));
        records->setAppKey(QStringLiteral("app-key"));
    }
}

bool settled(UomSpecificationHttpClient *client)
{
    return ZvtFuzz::waitFor([client]() { return client->pendingCount() == 0; }, 10000);
}

void heartbeat(VehicleFuzzRig &rig, bool armed)
{
    mavlink_heartbeat_t payload{};
    payload.type = MAV_TYPE_QUADROTOR;
    payload.autopilot = MAV_AUTOPILOT_PX4;
    payload.base_mode = MAV_MODE_FLAG_CUSTOM_MODE_ENABLED | (armed ? MAV_MODE_FLAG_SAFETY_ARMED : 0);
    payload.system_status = MAV_STATE_ACTIVE;
    payload.mavlink_version = 3;
    rig.deliver(MAVLINK_MSG_ID_HEARTBEAT, 1,
                QByteArray(reinterpret_cast<const char *>(&payload), MAVLINK_MSG_ID_HEARTBEAT_LEN));
}

// One request of the verify manager, answered; the cancellation of the registration that a cancelled activation
// sends after its delay is answered too.
void verify(UomVerifyManager *manager, int pick)
{
    UomSpecificationHttpClient *client = manager->client();
    // Another producer each input: the request limit of the last answer's identity does not hold this one.
    manager->setProducerId(QStringLiteral("PRODUCER-%1").arg(++s_input % 2));
    switch (pick) {
    case 0:
        manager->queryRegisterStatus();
        break;
    case 1:
    case 2:
        manager->setVehicleActived(pick == 1);
        break;
    default:
        manager->cancelActiveAndRegister();
        break;
    }
    if (!settled(client)) {
        return;
    }
    ZvtFuzz::processEvents();
    if (pick == 3) {
        (void)ZvtFuzz::waitFor([]() { return false; }, ZvtTimerScale::ms(UomVerifyManager::cancelRegisterDelayMs) + 2);
        (void)settled(client);
        ZvtFuzz::processEvents();
    }
}

// The vehicle arms: the worker posts its record at once; it disarms when the answer is in, and its sending
// starts afresh.
void upload(VehicleFuzzRig &rig, UomSettings *records)
{
    RidDataWorker *worker = records ? records->worker() : nullptr;
    auto *client = worker ? worker->findChild<UomSpecificationHttpClient *>() : nullptr;
    Vehicle *vehicle = rig.vehicle();
    if (!client || !vehicle) {
        return;
    }
    const int before = s_server->count("/ridData");
    heartbeat(rig, true);
    (void)ZvtFuzz::waitFor([&]() { return s_server->count("/ridData") > before || !rig.vehicle(); }, 2000);
    if (rig.vehicle()) {
        heartbeat(rig, false);
    }
    (void)settled(client);
    ZvtFuzz::processEvents();
    if (s_plugin->settings() && s_plugin->settings()->getUomSettings(vehicle) == records) {
        worker->stop();
        worker->start();
    }
}

void synchroniseClock()
{
    s_clockDone = false;
    s_plugin->networkClock()->requestTime();
    (void)ZvtFuzz::waitFor([]() { return s_clockDone; }, 10000);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    VehicleFuzzRig::startStation(argc, argv);
    s_server = new ZvtTestHttpServer;
    if (!s_server->listen()) {
        return 0;
    }
    s_server->setHandler([](const ZvtTestHttpServer::Request &) { return s_route; });
    s_route = ZvtTestHttpServer::Route{200, "OK", R"({"code":200,"body":{"value":0}})"};
    SettingsTest::resetSettingsFile({{QStringLiteral("UomSpecification/verifyRegisterUrl"), url(kPaths[0])},
                                     {QStringLiteral("UomSpecification/reportActiveStateUrl"), url(kPaths[1])},
                                     {QStringLiteral("UomSpecification/cancelRegisterUrl"), url(kPaths[2])},
                                     {QStringLiteral("UomSpecification/ridDataSendUrl"), url(kPaths[3])},
                                     {QStringLiteral("UomSpecification/networkClockUrl"), url(kPaths[4])},
                                     {QStringLiteral("UomSpecification/RequestApiTime/minInterval"), 0},
                                     {QStringLiteral("UomSpecification/skipUomForSimulator"), false}});
    // The CN region, as the operator picks it: the plug-in's service settings follow it.
    SettingsManager::instance()->remoteIDSettings()->region()->setRawValue(kRegionCN);
    s_plugin = new UomSpecification;
    (void)QMetaObject::invokeMethod(s_plugin, "_onApplicationInit");
    QObject::connect(s_plugin->networkClock(), &NetworkClockHTTP::timeSynced, []() { s_clockDone = true; });
    QObject::connect(s_plugin->networkClock(), &NetworkClockHTTP::syncFailed, []() { s_clockDone = true; });
    // The vehicle, then its first registration check (made as soon as its identity is complete) answered.
    if (Vehicle *vehicle = VehicleFuzzRig::instance().vehicle()) {
        identify(vehicle);
        if (UomSpecificationSettings *settings = s_plugin->settings()) {
            if (UomVerifyManager *manager = settings->getUomVerifyManager(vehicle)) {
                verify(manager, 0);
            }
        }
    }
    return 0;
}

// The first byte picks the request (verify, activate, deactivate, cancel activation and registration, remote-ID
// record, clock; modulo 6) and, in its upper bits, the HTTP status; the second the length of the answer's "Date"
// header, whose text follows; the rest is the answer's body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_server->isListening() || !s_plugin->settings()) {
        return 0;
    }
    VehicleFuzzRig &rig = VehicleFuzzRig::instance();
    Vehicle *vehicle = rig.beginInput();
    if (!vehicle) {
        return 0;
    }
    identify(vehicle);
    FuzzInput input(data, size);
    const uint8_t first = input.u8();
    const int pick = (first & 7) % 6;
    QByteArray date = input.bytes(input.u8());
    // One header line, as a server sends it.
    date.replace('\r', ' ').replace('\n', ' ');
    s_route = ZvtTestHttpServer::Route{kStatuses[first >> 5], "OK", input.rest()};
    if (!date.isEmpty()) {
        s_route.headers.append({"Date", date});
    }
    UomSpecificationSettings *settings = s_plugin->settings();
    if (pick < 4) {
        if (UomVerifyManager *manager = settings->getUomVerifyManager(vehicle)) {
            verify(manager, pick);
        }
    } else if (pick == 4) {
        upload(rig, settings->getUomSettings(vehicle));
    } else {
        synchroniseClock();
    }
    s_server->clearRequests();
    ZvtFuzz::processEvents();
    return 0;
}
