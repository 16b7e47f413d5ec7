// A stand-in for a software-in-the-loop simulator: appends its command line, working directory and process id
// to "fake-sitl.log" in its working directory (one JSON object a line), listens on its --base-port on 127.0.0.1,
// prints a line once it listens, and sends MAVLink heartbeats of its --sysid to every client. A file "exit" in the
// working directory ends it; a file "drop" closes its clients and stops listening.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstdio>

namespace {

// Adds one byte to the X.25 checksum that MAVLink uses. The casts to 8 bits drop what the shift
// pushes out. From 0xffff, the byte 9 gives tmp 0xf6, then 0x96, and the result 0x9246.
quint16 crcAccumulate(quint8 byte, quint16 crc)
{
    quint8 tmp = byte ^ quint8(crc & 0xff);
    tmp ^= quint8(tmp << 4);
    return quint16((crc >> 8) ^ (quint16(tmp) << 8) ^ (quint16(tmp) << 3) ^ (tmp >> 4));
}

// A MAVLink 1 HEARTBEAT: quadrotor (or fixed wing for plane models), ArduPilot, standby.
QByteArray heartbeat(quint8 sysid, quint8 sequence, quint8 type)
{
    // Six header bytes, nine of payload and two of checksum: 17 bytes in all.
    QByteArray frame;
    frame.append(char(0xFE));
    frame.append(char(9));
    frame.append(char(sequence));
    frame.append(char(sysid));
    frame.append(char(1));
    frame.append(char(0));
    // MAVLink puts the widest field first, so the four zero bytes of the custom mode come before
    // the type.
    const char payload[9] = {0, 0, 0, 0, char(type), 3, 0, 3, 3};
    frame.append(payload, 9);
    quint16 crc = 0xffff;
    // Starts at 1 because the start marker is not part of the checksum.
    for (qsizetype i = 1; i < frame.size(); ++i) {
        crc = crcAccumulate(quint8(frame.at(i)), crc);
    }
    // 50 is the HEARTBEAT message's own extra checksum byte; without it a receiver rejects the
    // frame.
    crc = crcAccumulate(50, crc);
    frame.append(char(crc & 0xff));
    frame.append(char(crc >> 8));
    return frame;
}

QString argument(const QStringList &args, const QString &name)
{
    // A name that is absent or stands last, with no value after it, gives an empty string, which
    // toUInt() turns into 0.
    const qsizetype index = args.indexOf(name);
    return index >= 0 && index + 1 < args.size() ? args.at(index + 1) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const quint16 port = quint16(argument(args, QStringLiteral("--base-port")).toUInt());
    const quint8 sysid = quint8(argument(args, QStringLiteral("--sysid")).toUInt());
    const QString model = argument(args, QStringLiteral("--model"));
    // "plane" may stand anywhere in the model, but "rover" must be the whole of it; other models,
    // or none, get 2.
    const quint8 type = model.contains(QLatin1String("plane")) ? 1 : model == QLatin1String("rover") ? 10 : 2;

    QFile log(QDir::current().filePath(QStringLiteral("fake-sitl.log")));
    // Written before listening, so a start that then fails on a taken port is still in the log.
    if (log.open(QIODevice::Append)) {
        QJsonObject record{{QStringLiteral("argv"), QJsonArray::fromStringList(args)},
                           {QStringLiteral("cwd"), QDir::currentPath()},
                           {QStringLiteral("pid"), qint64(QCoreApplication::applicationPid())}};
        log.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        log.close();
    }

    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "fake simulator: cannot listen on %u: %s\n", unsigned(port), qPrintable(server.errorString()));
        return 3;
    }
    // The server owns the sockets; a QPointer turns null if one is deleted, and the timers skip
    // it.
    QList<QPointer<QTcpSocket>> clients;
    QObject::connect(&server, &QTcpServer::newConnection, [&]() {
        // One signal may stand for several waiting connections, so the loop takes them until none
        // is left.
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            clients.append(socket);
        }
    });
    quint8 sequence = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&]() {
        // One sequence number per beat, shared by the clients; after 255 it wraps to 0.
        const QByteArray frame = heartbeat(sysid, sequence++, type);
        for (const QPointer<QTcpSocket> &client : std::as_const(clients)) {
            if (client && client->state() == QAbstractSocket::ConnectedState) {
                client->write(frame);
            }
        }
    });
    beat.start(100);
    QTimer requests;
    QObject::connect(&requests, &QTimer::timeout, [&]() {
        if (QFile::exists(QStringLiteral("exit"))) {
            // Removed first, or the next start in this directory would end at once.
            QFile::remove(QStringLiteral("exit"));
            app.exit(0);
        }
        if (QFile::exists(QStringLiteral("drop"))) {
            QFile::remove(QStringLiteral("drop"));
            // Stops listening before the clients are cut off, so that none can connect again. The
            // process itself runs on and still looks for "exit".
            server.close();
            for (const QPointer<QTcpSocket> &client : std::as_const(clients)) {
                if (client) {
                    client->abort();
                }
            }
            clients.clear();
        }
    });
    requests.start(20);
    std::printf("fake simulator %u ready on %u\n", unsigned(sysid), unsigned(port));
    // Output to a pipe is buffered; without the flush a waiting parent would not see the line.
    std::fflush(stdout);
    return app.exec();
}
