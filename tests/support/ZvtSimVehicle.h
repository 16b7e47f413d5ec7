#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

/// The simulated vehicle of tests/support/simvehicle (node simvehicle.js --help lists its options) as a child
/// process of a test: started with options, its bound ports read from its first line, controlled through its
/// stdin, and its record of received messages collected from its stdout. Waiting runs an event loop, so the
/// test's own sockets and objects keep working meanwhile. The process is killed when the object goes.
///
///     ZvtSimVehicle sim;
///     QVERIFY(sim.start({"--udp-target", QString("127.0.0.1:%1").arg(port), "--autopilot", "ardupilot"}));
///     ... the station connects and sends its requests ...
///     const auto request = sim.waitForMessage("COMMAND_LONG", 5000,
///         [](const ZvtSimVehicle::Message &m) { return m.number("command") == 512; });
///     QVERIFY(request);
///     QVERIFY(sim.silence());
class ZvtSimVehicle : public QObject
{
    Q_OBJECT

public:
    /// One record line: a frame the vehicle received (or, with --log-tx, sent).
    struct Message
    {
        qint64 n = 0;       ///< running number of the received frame (0 for sent ones)
        double t = 0;       ///< milliseconds since the vehicle started
        QString link;       ///< the vehicle's link: "udp0", "tcp0", "tcpc0", ...
        QString peer;       ///< address:port of the other side ("*" for a frame sent to every peer)
        QString name;       ///< message name, empty when node-mavlink does not know the id
        int msgid = -1;
        int sysid = 0;
        int compid = 0;
        int seq = 0;
        int version = 2;
        bool dropped = false;   ///< dropped by --loss-in (received) or --loss (sent)
        QJsonObject fields;     ///< field values by their MAVLink names; 64-bit integers as text
        QJsonObject raw;        ///< the whole line

        double number(const QString &field) const;
        QString text(const QString &field) const;
    };
    using Predicate = std::function<bool(const Message &)>;

    explicit ZvtSimVehicle(QObject *parent = nullptr);
    ~ZvtSimVehicle() override;

    /// Starts the vehicle with these options (--log-stdout is added) and waits for its ready line.
    bool start(const QStringList &options, int timeoutMs = 20000);
    bool isRunning() const;

    /// The port of link `index` (in the order of the options), as bound: also for a requested port 0.
    quint16 port(int index = 0) const;
    quint16 port(const QString &linkName) const;
    QJsonObject readyInfo() const { return _ready; }

    /// Sends one control line (see --help) and waits for its answer, which it returns ("event" is "done"
    /// or "error"); an empty object after the timeout.
    QJsonObject control(const QString &line, int timeoutMs = 10000);
    /// control() that is true when the answer is "done".
    bool command(const QString &line, int timeoutMs = 10000);

    bool silence(const QString &link = {});
    bool resume(const QString &link = {});
    bool reboot(int quietMs = -1);
    bool send(const QString &name, const QJsonObject &fields, const QJsonObject &extra = {});
    bool setConfig(const QJsonObject &config);
    bool setState(const QJsonObject &state);
    /// The "result" of the stats command: sent (per message: attempted, dropped, suppressed, written), received.
    QJsonObject stats(int timeoutMs = 10000);

    /// Every frame received so far, in arrival order.
    const QList<Message> &received() const { return _received; }
    QList<Message> received(const QString &name) const;
    int receivedCount() const { return int(_received.size()); }
    /// The frames sent, when started with --log-tx.
    const QList<Message> &sent() const { return _sent; }
    /// Every other line: ready, boot, down, peer, peer-closed, done, error, and events of modules.
    const QList<QJsonObject> &events() const { return _events; }

    /// Waits until received() holds, at index `from` or later, a message called `name` (any when empty) for
    /// which `predicate` holds; returns the first such message, or nothing after the timeout.
    std::optional<Message> waitForMessage(const QString &name, int timeoutMs = 10000, const Predicate &predicate = {},
                                          int from = 0);
    /// Waits for an event line of this kind ("boot", "peer", ...) at index `from` of events() or later.
    std::optional<QJsonObject> waitForEvent(const QString &event, int timeoutMs = 10000, int from = 0);

    /// Asks the vehicle to quit and waits; kills it when it has not ended within timeoutMs. True when it
    /// ended by itself with exit code 0.
    bool stop(int timeoutMs = 5000);
    QByteArray standardError() const { return _stderr; }

signals:
    void messageReceived(const ZvtSimVehicle::Message &message);
    void eventReceived(const QJsonObject &event);
    void lineRead();

private:
    void _readOutput();
    bool _waitFor(const std::function<bool()> &done, int timeoutMs);
    static Message _message(const QJsonObject &line);

    QProcess _process;
    QByteArray _stderr;
    QList<Message> _received;
    QList<Message> _sent;
    QList<QJsonObject> _events;
    QJsonObject _ready;
    int _controlSeq = 0;
};
