#pragma once

#include "GStreamer.h"
#include "VideoReceiver.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

#include <unistd.h>

// Stream senders and readers for the video tests: gst-launch-1.0 pipelines to 127.0.0.1, the RTSP server of
// tests/support and ffprobe.
namespace VideoTest {

/// A port free on 127.0.0.1 right now (UDP or TCP).
inline quint16 freeUdpPort()
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

inline quint16 freeTcpPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

/// True when the process listens on the TCP port itself (read from /proc, so that no connection is made): a port
/// that another program took between the ask for a free one and the process's bind does not count.
inline bool tcpListening(quint16 port, qint64 pid)
{
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray local = QByteArray(":") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QSet<QByteArray> sockets;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 9 && fields[1].endsWith(local) && fields[3] == "0A") {
            sockets.insert("socket:[" + fields[9] + "]");
        }
    }
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &name : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(descriptors.filePath(name));
        if (::readlink(path.constData(), target, sizeof(target) - 1) > 0 && sockets.contains(QByteArray(target))) {
            return true;
        }
    }
    return false;
}

/// A process that runs while the object lives.
class Peer
{
public:
    Peer(const QString &program, const QStringList &arguments)
    {
        _process.setProgram(program);
        _process.setArguments(arguments);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start();
    }
    ~Peer()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(5000);
        }
    }
    bool started() { return _process.waitForStarted(ZvtTest::scaledMs(5000)); }
    QProcess &process() { return _process; }
    /// Ends the process as a user would (SIGTERM) and waits for it.
    bool finish()
    {
        _process.terminate();
        return _process.waitForFinished(ZvtTest::scaledMs(10000));
    }

private:
    QProcess _process;
};

/// The raw-video head of a sender: a live solid picture of the size and colour (0xAARRGGBB).
inline QString pictureSource(int width, int height, const QString &colour, int frames)
{
    return QStringLiteral("videotestsrc is-live=true pattern=solid-color foreground-color=%1 num-buffers=%2 "
                          "! video/x-raw,format=I420,width=%3,height=%4,framerate=30/1 ")
        .arg(colour)
        .arg(frames)
        .arg(width)
        .arg(height);
}

/// gst-launch-1.0 with a pipeline description.
inline std::unique_ptr<Peer> launch(const QString &pipeline)
{
    return std::make_unique<Peer>(QStringLiteral("gst-launch-1.0"),
                                  QStringList{QStringLiteral("-q")} + QProcess::splitCommand(pipeline));
}

/// A live H.264 RTP sender of the picture to the port.
inline std::unique_ptr<Peer> rtpSender(const QString &picture, quint16 port)
{
    return launch(picture + QStringLiteral("! x264enc tune=zerolatency key-int-max=10 "
                                           "! rtph264pay config-interval=1 ! udpsink host=127.0.0.1 port=%1")
                                .arg(port));
}

/// The datagrams a sender pipeline (with %1 for the port) sends to 127.0.0.1 until it ends, each kept as a 16-bit
/// big-endian length and its bytes: a capture of a stream that mutations can change and replay() send again.
inline QByteArray capture(const QString &sender)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, 0)) {
        return {};
    }
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
    const auto peer = launch(sender.arg(socket.localPort()));
    if (!peer->started()) {
        return {};
    }
    QByteArray out;
    auto drain = [&socket, &out]() {
        while (socket.hasPendingDatagrams()) {
            QByteArray datagram(qMax<qint64>(0, socket.pendingDatagramSize()), Qt::Uninitialized);
            const qint64 size = socket.readDatagram(datagram.data(), datagram.size());
            if (size >= 0) {
                out += char(size >> 8);
                out += char(size & 0xff);
                out += datagram.left(size);
            }
        }
    };
    (void)QTest::qWaitFor([&]() {
        drain();
        return peer->process().state() == QProcess::NotRunning;
    }, ZvtTest::scaledMs(20000));
    drain();
    return out;
}

/// The datagrams of a capture. A length past the end takes what is left, so that any bytes make datagrams.
inline QList<QByteArray> datagrams(const QByteArray &capture)
{
    QList<QByteArray> result;
    qsizetype at = 0;
    while (at + 2 <= capture.size()) {
        const qsizetype size = (quint8(capture[at]) << 8) | quint8(capture[at + 1]);
        result.append(capture.mid(at + 2, size));
        at += 2 + size;
    }
    return result;
}

/// Sends the datagrams of a capture to the port on 127.0.0.1 at once.
inline void replay(const QByteArray &capture, quint16 port)
{
    QUdpSocket socket;
    for (const QByteArray &datagram : datagrams(capture)) {
        socket.writeDatagram(datagram, QHostAddress::LocalHost, port);
    }
}

/// ffprobe's JSON report of a file's streams and first video packets; empty when it cannot read it.
inline QJsonObject probe(const QString &path)
{
    QByteArray out;
    const int rc = ZvtTest::runProgram(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                        QStringLiteral("json"), QStringLiteral("-show_format"),
                                        QStringLiteral("-show_streams"), QStringLiteral("-show_packets"),
                                        QStringLiteral("-read_intervals"), QStringLiteral("%+#3"),
                                        QStringLiteral("-select_streams"), QStringLiteral("v:0"), path},
                                       &out, nullptr, 30000);
    return rc == 0 ? QJsonDocument::fromJson(out).object() : QJsonObject();
}

/// What a receiver signalled, recorded on the test's thread (the receiver signals from its worker and from
/// streaming threads).
class ReceiverLog : public QObject
{
public:
    explicit ReceiverLog(VideoReceiver *receiver)
    {
        auto keep = [this, receiver](auto signal, auto *list) {
            connect(receiver, signal, this, [list](auto value) { list->append(value); }, Qt::QueuedConnection);
        };
        keep(&VideoReceiver::onStartComplete, &starts);
        keep(&VideoReceiver::onStopComplete, &stops);
        keep(&VideoReceiver::onStartDecodingComplete, &decodingStarts);
        keep(&VideoReceiver::onStopDecodingComplete, &decodingStops);
        keep(&VideoReceiver::onStartRecordingComplete, &recordingStarts);
        keep(&VideoReceiver::onStopRecordingComplete, &recordingStops);
        keep(&VideoReceiver::onTakeScreenshotComplete, &screenshots);
        keep(&VideoReceiver::onStartForwardingComplete, &forwardingStarts);
        keep(&VideoReceiver::onStopForwardingComplete, &forwardingStops);
        keep(&VideoReceiver::streamingChanged, &streaming);
        keep(&VideoReceiver::decodingChanged, &decoding);
        keep(&VideoReceiver::recordingChanged, &recording);
        keep(&VideoReceiver::forwardingChanged, &forwarding);
        keep(&VideoReceiver::videoSizeChanged, &sizes);
        keep(&VideoReceiver::recordingStarted, &recordingFiles);
        connect(receiver, &VideoReceiver::timeout, this, [this]() { ++timeouts; }, Qt::QueuedConnection);
    }

    QList<VideoReceiver::STATUS> starts, stops, decodingStarts, decodingStops, recordingStarts, recordingStops,
        screenshots, forwardingStarts, forwardingStops;
    QList<bool> streaming, decoding, recording, forwarding;
    QList<QSize> sizes;
    QStringList recordingFiles;
    int timeouts = 0;
};

/// Waits for the first entry of a list of completions and returns it (STATUS_MAX + 1 when none came).
inline int firstStatus(const QList<VideoReceiver::STATUS> &list, int ms = 10000)
{
    (void)QTest::qWaitFor([&list]() { return !list.isEmpty(); }, ZvtTest::scaledMs(ms));
    return list.isEmpty() ? VideoReceiver::STATUS_MAX + 1 : list.first();
}

} // namespace VideoTest
