/*
 * Runs the simulated vehicle as a node child process and turns its output, one JSON object per
 * line, into records a test can wait on. _readOutput() sorts the lines into received frames, sent
 * frames and events, then emits lineRead(), which wakes _waitFor(). start(), control() and the
 * waitFor methods all go through _waitFor(), each with its own condition over those lists. The
 * lists only grow during a run and are cleared by the next start(), so an index into them stays
 * valid until then.
 */
#include "ZvtSimVehicle.h"

#include "ZvtTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtCore/QDebug>

// 64-bit integers arrive as text, so both forms are converted; a missing field gives 0. A double
// holds integers exactly up to 2^53, so compare larger values through text().
double ZvtSimVehicle::Message::number(const QString &field) const
{
    const QJsonValue value = fields.value(field);
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

QString ZvtSimVehicle::Message::text(const QString &field) const
{
    return fields.value(field).toString();
}

ZvtSimVehicle::ZvtSimVehicle(QObject *parent)
    : QObject(parent)
{
    connect(&_process, &QProcess::readyReadStandardOutput, this, &ZvtSimVehicle::_readOutput);
    connect(&_process, &QProcess::readyReadStandardError, this,
            [this] { _stderr += _process.readAllStandardError(); });
}

ZvtSimVehicle::~ZvtSimVehicle()
{
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

bool ZvtSimVehicle::start(const QStringList &options, int timeoutMs)
{
    // Refused while a vehicle runs, since the lines below would drop its records and restart the
    // numbering of its control lines.
    if (isRunning()) return false;
    _received.clear();
    _sent.clear();
    _events.clear();
    // Must be empty before the wait below, or the ready line of an earlier run would end it at
    // once.
    _ready = {};
    _controlSeq = 0;
    _stderr.clear();
    _process.setWorkingDirectory(ZvtTest::supportDir());
    _process.start(ZvtTest::nodeExecutable(),
                   QStringList{ZvtTest::supportDir() + QStringLiteral("/simvehicle/simvehicle.js"),
                               QStringLiteral("--log-stdout")} + options);
    if (!_process.waitForStarted(10000)) {
        qWarning() << "simulated vehicle did not start:" << _process.errorString();
        return false;
    }
    // The wait also ends when the process exits, so a vehicle that quits at startup is reported
    // without using up the timeout.
    if (!_waitFor([this] { return !_ready.isEmpty(); }, timeoutMs)) {
        qWarning().noquote() << "simulated vehicle not ready:" << QString::fromUtf8(_stderr);
        stop(2000);
        return false;
    }
    return true;
}

bool ZvtSimVehicle::isRunning() const
{
    return _process.state() != QProcess::NotRunning;
}

// Before the ready line, or for an index past the last link, the JSON lookups yield empty values
// and the port is 0.
quint16 ZvtSimVehicle::port(int index) const
{
    const QJsonObject link = _ready.value(QStringLiteral("links")).toArray().at(index).toObject();
    return quint16(link.value(QStringLiteral("port")).toInt());
}

quint16 ZvtSimVehicle::port(const QString &linkName) const
{
    for (const QJsonValue &link : _ready.value(QStringLiteral("links")).toArray()) {
        if (link.toObject().value(QStringLiteral("name")).toString() == linkName)
            return quint16(link.toObject().value(QStringLiteral("port")).toInt());
    }
    return 0;
}

ZvtSimVehicle::Message ZvtSimVehicle::_message(const QJsonObject &line)
{
    Message m;
    m.n = line.value(QStringLiteral("n")).toInteger();
    m.t = line.value(QStringLiteral("t")).toDouble();
    m.link = line.value(QStringLiteral("link")).toString();
    m.peer = line.value(QStringLiteral("peer")).toString();
    m.name = line.value(QStringLiteral("name")).toString();
    // A line without an id gives -1, because 0 is a valid MAVLink message id (HEARTBEAT).
    m.msgid = line.value(QStringLiteral("msgid")).toInt(-1);
    m.sysid = line.value(QStringLiteral("sysid")).toInt();
    m.compid = line.value(QStringLiteral("compid")).toInt();
    m.seq = line.value(QStringLiteral("seq")).toInt();
    m.version = line.value(QStringLiteral("version")).toInt(2);
    m.dropped = line.value(QStringLiteral("dropped")).toBool();
    m.fields = line.value(QStringLiteral("fields")).toObject();
    m.raw = line;
    return m;
}

void ZvtSimVehicle::_readOutput()
{
    bool any = false;
    // Takes whole lines only; the start of an unfinished line stays in the process's buffer until
    // the rest arrives.
    while (_process.canReadLine()) {
        const QByteArray line = _process.readLine().trimmed();
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        if (error.error != QJsonParseError::NoError) {
            qWarning() << "simulated vehicle wrote a line that is not JSON:" << line;
            continue;
        }
        any = true;
        const QString kind = object.value(QStringLiteral("event")).toString();
        if (kind == QLatin1String("rx")) {
            // Stored before the signal, so a slot already finds the message in received().
            _received.append(_message(object));
            emit messageReceived(_received.constLast());
        } else if (kind == QLatin1String("tx")) {
            _sent.append(_message(object));
        } else {
            if (kind == QLatin1String("ready")) _ready = object;
            _events.append(object);
            emit eventReceived(object);
        }
    }
    // Once per batch, after all its lines are stored: a waiting condition then sees the whole
    // batch.
    if (any) emit lineRead();
}

// Checks the condition first, so one already met returns without running the event loop. It is
// checked again after each wake-up, so done must bear repeated calls.
bool ZvtSimVehicle::_waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 deadline = ZvtTest::scaledMs(timeoutMs);
    while (!done()) {
        const qint64 left = deadline - timer.elapsed();
        if (left <= 0 || _process.state() == QProcess::NotRunning) {
            // Output may still be unread when time runs out or the process has ended; it is taken
            // in and the condition gets a last check.
            _readOutput();
            return done();
        }
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        // Three things end the loop: the time left, new lines, or the end of the process. Without
        // the last, a vehicle that died would hold the test until the timeout.
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &ZvtSimVehicle::lineRead, &loop, &QEventLoop::quit);
        connect(&_process, &QProcess::finished, &loop, &QEventLoop::quit);
        deadline.start(int(left));
        loop.exec();
    }
    return true;
}

// The line is sent without a number: the answer is matched by its "seq", which has to equal the
// count of control lines written in this run. Each call therefore raises _controlSeq by one, even
// if its answer never comes.
QJsonObject ZvtSimVehicle::control(const QString &line, int timeoutMs)
{
    if (!isRunning()) return {};
    const int seq = ++_controlSeq;
    // A newline inside the text would split it into two commands and shift the count, so it
    // becomes a space.
    _process.write(line.toUtf8().replace('\n', ' ') + '\n');
    QJsonObject answer;
    // Taken before the event loop runs, so only events that arrive after the write are searched.
    const int from = int(_events.size());
    _waitFor([&] {
        for (int i = from; i < _events.size(); ++i) {
            const QJsonObject &e = _events.at(i);
            const QString kind = e.value(QStringLiteral("event")).toString();
            const bool reply = kind == QLatin1String("done") || kind == QLatin1String("error");
            if (reply && e.value(QStringLiteral("seq")).toInt() == seq) {
                answer = e;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    if (answer.value(QStringLiteral("event")).toString() == QLatin1String("error"))
        qWarning().noquote() << "simulated vehicle refused" << line << ":"
                             << answer.value(QStringLiteral("message")).toString();
    return answer;
}

bool ZvtSimVehicle::command(const QString &line, int timeoutMs)
{
    return control(line, timeoutMs).value(QStringLiteral("event")).toString() == QLatin1String("done");
}

bool ZvtSimVehicle::silence(const QString &link)
{
    return command(link.isEmpty() ? QStringLiteral("silence") : QStringLiteral("silence ") + link);
}

bool ZvtSimVehicle::resume(const QString &link)
{
    return command(link.isEmpty() ? QStringLiteral("resume") : QStringLiteral("resume ") + link);
}

// A negative quietMs sends the bare command; reboot(500) sends "reboot 500".
bool ZvtSimVehicle::reboot(int quietMs)
{
    return command(quietMs < 0 ? QStringLiteral("reboot") : QStringLiteral("reboot %1").arg(quietMs));
}

// Compact output has no line breaks, and JSON escapes those inside strings, so control() finds no
// newline to replace.
static QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool ZvtSimVehicle::send(const QString &name, const QJsonObject &fields, const QJsonObject &extra)
{
    QJsonObject message = extra;
    // Inserted after extra is copied, so name and fields win over keys of the same name in it.
    message.insert(QStringLiteral("name"), name);
    message.insert(QStringLiteral("fields"), fields);
    return command(QStringLiteral("send ") + compactJson(message));
}

bool ZvtSimVehicle::setConfig(const QJsonObject &config)
{
    return command(QStringLiteral("config ") + compactJson(config));
}

bool ZvtSimVehicle::setState(const QJsonObject &state)
{
    return command(QStringLiteral("state ") + compactJson(state));
}

// Empty when the command is refused or times out, as neither leaves a "result" object to read.
QJsonObject ZvtSimVehicle::stats(int timeoutMs)
{
    return control(QStringLiteral("stats"), timeoutMs).value(QStringLiteral("result")).toObject();
}

QList<ZvtSimVehicle::Message> ZvtSimVehicle::received(const QString &name) const
{
    QList<Message> result;
    for (const Message &m : _received) {
        if (m.name == name) result.append(m);
    }
    return result;
}

// To ignore older messages, take receivedCount() before the action and pass it as from: with 7
// messages stored, the search begins at index 7, the next to arrive.
std::optional<ZvtSimVehicle::Message> ZvtSimVehicle::waitForMessage(const QString &name, int timeoutMs,
                                                                    const Predicate &predicate, int from)
{
    std::optional<Message> found;
    int next = qMax(0, from);
    _waitFor([&] {
        // next lives outside the condition, so each message is tested once however often the wait
        // wakes up.
        for (; next < _received.size(); ++next) {
            const Message &m = _received.at(next);
            if ((name.isEmpty() || m.name == name) && (!predicate || predicate(m))) {
                found = m;
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return found;
}

std::optional<QJsonObject> ZvtSimVehicle::waitForEvent(const QString &event, int timeoutMs, int from)
{
    std::optional<QJsonObject> found;
    int next = qMax(0, from);
    _waitFor([&] {
        for (; next < _events.size(); ++next) {
            if (_events.at(next).value(QStringLiteral("event")).toString() == event) {
                found = _events.at(next);
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return found;
}

// For a process that has already ended, the result comes from how it ended. Unlike the other
// waits, this one blocks without an event loop of its own, and its timeout is not scaled.
bool ZvtSimVehicle::stop(int timeoutMs)
{
    if (!isRunning()) return _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
    _process.write("quit\n");
    // The channel closes once the pending "quit" is written; the vehicle then sees the end of its
    // input.
    _process.closeWriteChannel();
    if (!_process.waitForFinished(timeoutMs)) {
        _process.kill();
        _process.waitForFinished(5000);
        _readOutput();
        return false;
    }
    // Collects the lines written while quitting, so the records are complete for checks made after
    // stop().
    _readOutput();
    _stderr += _process.readAllStandardError();
    return _process.exitStatus() == QProcess::NormalExit && _process.exitCode() == 0;
}
