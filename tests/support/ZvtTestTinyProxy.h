/*
 * Launches the proxy as a child process on a configuration written to a temporary directory, and
 * reports success only once its port accepts a connection. start() must come first: it chooses the
 * port that port() returns, which is 0 until then. The log lives in the same directory, so it is
 * gone once the object is destroyed.
 */
#pragma once

#include "ZvtTestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

// tinyproxy (Debian's) as an HTTP proxy on a free port of 127.0.0.1, with Basic authentication when a user is
// given; its log (level Connect: the tunnels it opened) is kept for the test to read.
class ZvtTestTinyProxy
{
public:
    bool start(const QString &user = {}, const QString &password = {})
    {
        // Port 0 lets the system pick a free port; the probe is closed again because tinyproxy has
        // to bind that number itself.
        QTcpServer probe;
        if (!_dir.isValid() || !probe.listen(QHostAddress::LocalHost, 0)) {
            return false;
        }
        _port = probe.serverPort();
        probe.close();
        QFile config(_dir.filePath(QStringLiteral("tinyproxy.conf")));
        if (!config.open(QIODevice::WriteOnly)) {
            return false;
        }
        QByteArray text = "Port " + QByteArray::number(_port) + "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                          "Allow 127.0.0.1\nLogLevel Connect\nLogFile \"" + logPath().toUtf8() + "\"\n";
        if (!user.isEmpty()) {
            text += "BasicAuth " + user.toUtf8() + ' ' + password.toUtf8() + '\n';
        }
        config.write(text);
        config.close();
        _process.setProcessChannelMode(QProcess::MergedChannels);
        // With -d tinyproxy stays in the foreground, so _process is the proxy itself and the
        // destructor can end it.
        _process.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config.fileName()});
        if (!_process.waitForStarted(ZvtTest::scaledMs(10000))) {
            return false;
        }
        // A started process may not be listening yet, so connections are retried, each for up to
        // 100 ms, until the scaled deadline.
        return QTest::qWaitFor([this]() {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, _port);
            return socket.waitForConnected(100);
        }, ZvtTest::scaledMs(10000));
    }
    ~ZvtTestTinyProxy()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(5000)) {
                _process.kill();
                _process.waitForFinished(5000);
            }
        }
    }
    quint16 port() const { return _port; }
    QString logPath() const { return _dir.filePath(QStringLiteral("tinyproxy.log")); }
    QByteArray log() const
    {
        // Read afresh at each call; empty when the file cannot be opened.
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir _dir;
    QProcess _process;
    quint16 _port = 0;
};
