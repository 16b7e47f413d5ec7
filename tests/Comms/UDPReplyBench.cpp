// A UDP link that many vehicles stream to, and one vehicle that answers each COMMAND_LONG with its COMMAND_ACK
// after a delay. Measures the round trip from the station's send to the handled acknowledgement, less the
// vehicle's delay, and how long each streamed frame took from its send to its hand-on (its wait in the socket and
// every thread's scheduling). Three ways to read: "told", the exchange tells the link that it waits for the answer
// (as a vehicle's exchanges do); "not told", the link holds its reads throughout; "unheld", a waiter for the whole
// run, so that every datagram is read as it comes. The peers run on a thread of their own in this process. Not a
// test: run by hand.
//
//     udp_reply_bench [--vehicles 50] [--rate 4] [--exchanges 20]
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UDPConfiguration.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTextStream>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// The streaming vehicles take system ids from 1 up to their count, so the count must stay below
// 200 for this id to tell the answering vehicle apart.
constexpr uint8_t answeringSysid = 200;

// Started once in main before any peer thread exists and only read afterwards. Both threads use
// it, so a stamp taken by a vehicle can be compared directly with the time its frame is handled.
QElapsedTimer s_clock;

quint32 nowUs()
{
    return quint32(s_clock.nsecsElapsed() / 1000);
}

QByteArray frameOf(const mavlink_message_t &message)
{
    QByteArray bytes(MAVLINK_MAX_PACKET_LEN, Qt::Uninitialized);
    bytes.resize(mavlink_msg_to_send_buffer(reinterpret_cast<uint8_t *>(bytes.data()), &message));
    return bytes;
}

// Packed on a private state: no channel of the station is touched.
template<typename Payload>
QByteArray packed(uint8_t sysid, uint32_t msgid, const Payload &payload, uint8_t minLength, uint8_t crcExtra)
{
    // The zeroed status makes each frame an unsigned MAVLink 2 frame with sequence number 0.
    mavlink_status_t status{};
    mavlink_message_t message{};
    memcpy(_MAV_PAYLOAD_NON_CONST(&message), &payload, sizeof(payload));
    message.msgid = msgid;
    (void)mavlink_finalize_message_buffer(&message, sysid, 1, &status, minLength, uint8_t(sizeof(payload)), crcExtra);
    return frameOf(message);
}

QByteArray heartbeat(uint8_t sysid, quint32 stamp)
{
    mavlink_heartbeat_t payload{};
    payload.type = MAV_TYPE_QUADROTOR;
    payload.autopilot = MAV_AUTOPILOT_PX4;
    // The stamp travels in custom_mode, a 32-bit field that run() reads back to work out how long
    // the frame took.
    payload.custom_mode = stamp;
    payload.mavlink_version = 3;
    return packed(sysid, MAVLINK_MSG_ID_HEARTBEAT, payload, MAVLINK_MSG_ID_HEARTBEAT_MIN_LEN, MAVLINK_MSG_ID_HEARTBEAT_CRC);
}

QByteArray commandAck(uint16_t command)
{
    mavlink_command_ack_t payload{};
    payload.command = command;
    payload.result = MAV_RESULT_ACCEPTED;
    // The address run() sends its commands from.
    payload.target_system = 255;
    payload.target_component = MAV_COMP_ID_MISSIONPLANNER;
    return packed(answeringSysid, MAVLINK_MSG_ID_COMMAND_ACK, payload, MAVLINK_MSG_ID_COMMAND_ACK_MIN_LEN,
                  MAVLINK_MSG_ID_COMMAND_ACK_CRC);
}

// The vehicles' side, on its own thread: streams of stamped heartbeats, and one vehicle that answers.
class Peers : public QObject
{
public:
    // rateHz must be above zero, as the period is 1e6 / rateHz: 4 Hz gives 250000 microseconds.
    Peers(quint16 port, int vehicles, double rateHz)
        : _port(port)
        , _periodUs(qint64(1e6 / rateHz))
        , _vehicles(vehicles)
    {
    }

    std::atomic_int answerDelayMs = 150;

    // Has to run on the peers' own thread, because the sockets and timers made here belong to the
    // thread that creates them.
    void start()
    {
        for (int i = 0; i < _vehicles; ++i) {
            // The sockets have both a unique_ptr and a parent. Members are destroyed before the
            // QObject base, so each socket has left the parent's children before those are
            // deleted.
            _sockets.push_back(std::make_unique<QUdpSocket>(this));
            (void)_sockets.back()->bind(QHostAddress::LocalHost, 0);
            // First sends are spread over one period: 50 vehicles at 4 Hz start 5 ms apart instead
            // of all at once.
            _next.push_back(s_clock.nsecsElapsed() / 1000 + _periodUs * i / _vehicles);
        }
        _answering = new QUdpSocket(this);
        (void)_answering->bind(QHostAddress::LocalHost, 0);
        (void)connect(_answering, &QUdpSocket::readyRead, this, &Peers::_answer);
        auto *tick = new QTimer(this);
        tick->setTimerType(Qt::PreciseTimer);
        (void)connect(tick, &QTimer::timeout, this, &Peers::_tick);
        tick->start(2);
    }

private:
    void _tick()
    {
        const qint64 now = s_clock.nsecsElapsed() / 1000;
        for (size_t i = 0; i < _sockets.size(); ++i) {
            if (now >= _next[i]) {
                (void)_sockets[i]->writeDatagram(heartbeat(uint8_t(i + 1), nowUs()), QHostAddress::LocalHost, _port);
                // Counted from the due time, not from now, so a late tick does not lower the rate.
                // A vehicle that fell several periods behind catches up by one frame a tick.
                _next[i] += _periodUs;
            }
        }
        // Due at the first tick, as _nextAnswererBeat starts at 0. The link has no configured
        // target, so it must hear this vehicle before a command can reach it.
        if (now >= _nextAnswererBeat) {
            (void)_answering->writeDatagram(heartbeat(answeringSysid, 0), QHostAddress::LocalHost, _port);
            _nextAnswererBeat = now + 1'000'000;
        }
    }

    void _answer()
    {
        // Reads until nothing is pending: QUdpSocket does not signal readyRead again while an
        // earlier datagram is left unread.
        while (_answering->hasPendingDatagrams()) {
            const QByteArray data = _answering->receiveDatagram().data();
            // The parser starts afresh with each datagram, so a command must arrive whole in one.
            mavlink_status_t status{};
            mavlink_message_t buffer{};
            mavlink_message_t message{};
            for (const char byte : data) {
                if (mavlink_frame_char_buffer(&buffer, &status, uint8_t(byte), &message, nullptr) == MAVLINK_FRAMING_OK &&
                    message.msgid == MAVLINK_MSG_ID_COMMAND_LONG) {
                    const uint16_t command = mavlink_msg_command_long_get_command(&message);
                    // Each command has its own timer, so the delay does not block the thread that
                    // also sends the streams. Answers still pending when the peers are deleted go
                    // with them, as their timers are children.
                    auto *timer = new QTimer(this);
                    timer->setSingleShot(true);
                    timer->setTimerType(Qt::PreciseTimer);
                    (void)connect(timer, &QTimer::timeout, this, [this, timer, command]() {
                        (void)_answering->writeDatagram(commandAck(command), QHostAddress::LocalHost, _port);
                        timer->deleteLater();
                    });
                    timer->start(answerDelayMs.load());
                }
            }
        }
    }

    const quint16 _port;
    const qint64 _periodUs;
    const int _vehicles;
    std::vector<std::unique_ptr<QUdpSocket>> _sockets;
    // When each vehicle is next due, in microseconds of s_clock; entry i belongs to _sockets[i]
    // and system id i + 1.
    std::vector<qint64> _next;
    QUdpSocket *_answering = nullptr;
    qint64 _nextAnswererBeat = 0;
};

// Waits without blocking the thread's events, so frames that arrive meanwhile are still handled.
void runEvents(int msecs)
{
    QEventLoop loop;
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Takes a copy, as it sorts the values. For 20 values a share of 0.5 picks index 10, and 1.0 would
// give index 20, which is clamped to 19, the largest.
double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

struct Result
{
    // Already less the vehicle's delay. An exchange without an answer adds nothing, so there may
    // be fewer entries than exchanges.
    std::vector<double> roundTripsMs;
    std::vector<double> frameWaitsMs;
};

enum class Reading { Told, NotTold, Unheld };

// Makes one measurement on a link and a peer thread of its own, and appends the samples to result.
// It returns false when no port could be held or the link did not open; an unanswered exchange is
// only written to err.
bool run(Reading reading, int delayMs, int exchanges, int vehicles, double rateHz, Result &result, QTextStream &err)
{
    // Keeps the port number taken until the link has bound it. The address is shared so that the
    // link can bind it beside the holder.
    QUdpSocket holder;
    if (!holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        return false;
    }
    auto *config = new UDPConfiguration(QStringLiteral("Bench"));
    config->setLocalPort(holder.localPort());
    SharedLinkConfigurationPtr shared = LinkManager::instance()->_appendConfiguration(config);
    if (!LinkManager::instance()->createConnectedLink(shared, false)) {
        err << "the link did not open" << Qt::endl;
        return false;
    }
    const SharedLinkInterfacePtr link = shared->sharedLink();
    while (!link->isConnected()) {
        runEvents(10);
    }
    holder.close();

    QThread thread;
    auto *peers = new Peers(config->localPort(), vehicles, rateHz);
    peers->answerDelayMs = delayMs;
    // Moved before the thread starts, and made without a parent, as moveToThread requires. Because
    // peers is the receiver of both connections below, start() and the deletion happen on the new
    // thread.
    peers->moveToThread(&thread);
    (void)QObject::connect(&thread, &QThread::started, peers, [peers]() { peers->start(); });
    (void)QObject::connect(&thread, &QThread::finished, peers, &QObject::deleteLater);
    thread.start();

    // Stands for whoever waits for the answer; the link is told of the start and end of a wait
    // under this object.
    const QObject exchange;
    if (reading == Reading::Unheld) {
        link->setAwaitingReply(&exchange, true);
    }
    bool measuring = false;
    qint64 ackedAt = -1;
    // The handler runs on this object's thread, the same one that waits below, so measuring and
    // ackedAt need no lock. Declared after them, it is destroyed first and ends the connection
    // while they still exist.
    const QObject context;
    (void)QObject::connect(MAVLinkProtocol::instance(), &MAVLinkProtocol::messageReceived, &context,
                           [&](LinkInterface *from, const mavlink_message_t &message) {
                               if (from != link.get()) {
                                   return;
                               }
                               if (message.msgid == MAVLINK_MSG_ID_COMMAND_ACK) {
                                   // Exchanges go one at a time, so the acknowledgement is not
                                   // matched to a command.
                                   ackedAt = s_clock.nsecsElapsed();
                               } else if (measuring && message.msgid == MAVLINK_MSG_ID_HEARTBEAT &&
                                          message.sysid != answeringSysid) {
                                   const quint32 sent = mavlink_msg_heartbeat_get_custom_mode(&message);
                                   // The unsigned difference stays right when the 32-bit
                                   // microsecond count wraps, after about 71 minutes: sent at
                                   // 4294967290 and handled at 10 gives 16 microseconds.
                                   result.frameWaitsMs.push_back(double(quint32(nowUs() - sent)) / 1000.0);
                               }
                           });
    // Every vehicle heard and the hold limits settled.
    runEvents(1500);
    measuring = true;

    // The fixed seed gives each run the same sequence of pauses, so the ways of reading are
    // compared under like conditions.
    QRandomGenerator random(151);
    for (int i = 0; i < exchanges; ++i) {
        mavlink_message_t message;
        mavlink_msg_command_long_pack_chan(255, MAV_COMP_ID_MISSIONPLANNER, link->mavlinkChannel(), &message,
                                           answeringSysid, 1, MAV_CMD_REQUEST_MESSAGE, 0, 148, 0, 0, 0, 0, 0, 0);
        const QByteArray bytes = frameOf(message);
        ackedAt = -1;
        // Taken before the link is told of the wait, so the cost of telling it counts in the round
        // trip.
        const qint64 sentAt = s_clock.nsecsElapsed();
        if (reading == Reading::Told) {
            // Comes before the write, so that the link already knows of the wait when the command
            // goes out.
            link->setAwaitingReply(&exchange, true);
        }
        link->writeBytesThreadSafe(bytes.constData(), int(bytes.size()));
        // Events must be processed here, or the handler could not set ackedAt. The 5 seconds
        // include the vehicle's own delay.
        while (ackedAt < 0 && s_clock.nsecsElapsed() - sentAt < 5'000'000'000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        if (reading == Reading::Told) {
            link->setAwaitingReply(&exchange, false);
        }
        if (ackedAt < 0) {
            err << "no answer to exchange " << i << Qt::endl;
        } else {
            // A round trip of 153.2 ms with a delay of 150 ms is recorded as 3.2 ms.
            result.roundTripsMs.push_back(double(ackedAt - sentAt) / 1e6 - delayMs);
        }
        // Each question at another point of the holds.
        runEvents(100 + random.bounded(200));
    }
    measuring = false;

    thread.quit();
    // The QThread is a local variable and must have finished before it is destroyed.
    thread.wait();
    // Ends the wait that an unheld run kept from its start; after the other two there is none left
    // to end.
    link->setAwaitingReply(&exchange, false);
    link->disconnect();
    while (link->isConnected()) {
        runEvents(10);
    }
    LinkManager::instance()->removeConfiguration(shared.get());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    // Must come before the settings are initialised, so that they are read from the temporary
    // home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    s_clock.start();

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"vehicles", "Vehicles streaming to the link.", "count", "50"});
    parser.addOption({"rate", "Heartbeats a second of each.", "Hz", "4"});
    parser.addOption({"exchanges", "Exchanges with each answer delay.", "count", "20"});
    parser.process(app);
    const int vehicles = parser.value("vehicles").toInt();
    const double rate = parser.value("rate").toDouble();
    const int exchanges = parser.value("exchanges").toInt();

    QTextStream out(stdout);
    QTextStream err(stderr);
    out << "reading    answer-ms  exchanges  rtt-extra-median-ms  rtt-extra-max-ms  frames  wait-median-ms  "
           "wait-p99-ms  wait-max-ms  over-10ms"
        << Qt::endl;
    const QList<QPair<Reading, QString>> readings = {
        {Reading::Told, QStringLiteral("told")}, {Reading::NotTold, QStringLiteral("not told")},
        {Reading::Unheld, QStringLiteral("unheld")}};
    bool ok = true;
    for (const int delay : {150, 1000}) {
        for (const auto &[reading, name] : readings) {
            Result result;
            // The long delay gets a third of the exchanges, but at least one: 20 become 6.
            if (!run(reading, delay, delay >= 1000 ? std::max(1, exchanges / 3) : exchanges, vehicles, rate, result, err)) {
                // A failed run leaves out its row and the others still go on; the exit code is
                // then 1.
                ok = false;
                continue;
            }
            const auto over = std::count_if(result.frameWaitsMs.cbegin(), result.frameWaitsMs.cend(),
                                            [](double ms) { return ms > 10.0; });
            out << QString::asprintf("%-9s  %9d  %9zu  %19.1f  %16.1f  %6zu  %14.2f  %11.2f  %11.2f  %8.1f%%",
                                     qPrintable(name), delay, result.roundTripsMs.size(),
                                     percentile(result.roundTripsMs, 0.5), percentile(result.roundTripsMs, 1.0),
                                     result.frameWaitsMs.size(), percentile(result.frameWaitsMs, 0.5),
                                     percentile(result.frameWaitsMs, 0.99), percentile(result.frameWaitsMs, 1.0),
                                     result.frameWaitsMs.empty()
                                         ? 0.0
                                         : 100.0 * double(over) / double(result.frameWaitsMs.size()))
                << Qt::endl;
        }
    }
    return ok ? 0 : 1;
}
