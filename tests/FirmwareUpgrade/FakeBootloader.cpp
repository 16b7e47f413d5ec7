/*
 * Runs a Python peer on one end of a pty pair and reads back the log it writes. start() brings the
 * pair up first, because the peer gets the paths of both ends as arguments, then blocks until the
 * peer prints a line. stop() ends only the peer and pull() the pair as well; log() still works
 * after either, since the file lies in the object's own temporary directory.
 */
#include "FakeBootloader.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

FakeBootloader::~FakeBootloader()
{
    // Members are destroyed in reverse order, _dir before _peer, so without this the log directory
    // would be deleted under a running peer.
    stop();
}

bool FakeBootloader::start(const QStringList &options)
{
    if (!_pty.start()) {
        _error = _pty.errorString();
        return false;
    }
    // The system's interpreter first: it starts fastest, and the peer needs nothing else.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) {
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    }
    _peer.setProgram(python);
    _peer.setArguments(QStringList{ZvtTest::supportDir() + QStringLiteral("/fake-bootloader.py"),
                                   QStringLiteral("--port"), _pty.locationB(), QStringLiteral("--watch"), _pty.locationA(),
                                   QStringLiteral("--log"), _dir.filePath(QStringLiteral("requests.log"))}
                       + options);
    _peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _peer.start();
    if (!_peer.waitForStarted(ZvtTest::scaledMs(5000))) {
        _error = QStringLiteral("the peer did not start: %1").arg(_peer.errorString());
        return false;
    }
    // One read may bring only part of a line, so the wait repeats; the timeout applies to each
    // wait, not to the whole loop.
    while (!_peer.canReadLine()) {
        if (!_peer.waitForReadyRead(ZvtTest::scaledMs(10000))) {
            _error = QStringLiteral("the peer did not get ready");
            return false;
        }
    }
    return _peer.readLine().trimmed() == "ready";
}

void FakeBootloader::stop()
{
    if (_peer.state() != QProcess::NotRunning) {
        _peer.kill();
        (void)_peer.waitForFinished(3000);
    }
}

void FakeBootloader::pull()
{
    stop();
    _pty.stop();
}

QStringList FakeBootloader::log() const
{
    QFile file(_dir.filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FakeBootloader::requests() const
{
    QStringList result;
    for (const QString &line : log()) {
        // Keeps everything from the second field on: "115200 a b" becomes "a b".
        result.append(line.section(QLatin1Char(' '), 1));
    }
    return result;
}
