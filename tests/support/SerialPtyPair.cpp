/*
 * Runs socat as a child process to join two pseudo-terminals, or one terminal and another address.
 * Both start functions go through _start, which returns true only once the expected links exist;
 * stop(), also called by the destructor, ends the process.
 */
#include "SerialPtyPair.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <algorithm>

SerialPtyPair::SerialPtyPair() = default;

SerialPtyPair::~SerialPtyPair()
{
    stop();
}

void SerialPtyPair::stop()
{
    if (_socat.state() != QProcess::NotRunning) {
        _socat.terminate();
        if (!_socat.waitForFinished(3000)) {
            _socat.kill();
            (void)_socat.waitForFinished(3000);
        }
    }
}

bool SerialPtyPair::start()
{
    return _start({_terminal(locationA()), _terminal(locationB())}, {locationA(), locationB()});
}

bool SerialPtyPair::startBridge(const QString &address)
{
    // Only the first address makes a link here, so it is the only one waited for.
    return _start({_terminal(locationA()), address}, {locationA()});
}

QString SerialPtyPair::_terminal(const QString &link)
{
    return QStringLiteral("pty,raw,echo=0,link=%1").arg(link);
}

// Blocks for up to about ten seconds: five for the process to start, then five for the links. On
// failure _error holds the reason.
bool SerialPtyPair::_start(const QStringList &addresses, const QStringList &links)
{
    _socat.setProgram(QStringLiteral("socat"));
    _socat.setArguments(addresses);
    _socat.start();
    if (!_socat.waitForStarted(5000)) {
        _error = QStringLiteral("socat did not start: %1").arg(_socat.errorString());
        return false;
    }
    // socat makes the links once its addresses are open; poll with a deadline.
    const auto linksExist = [&links]() {
        return std::all_of(links.cbegin(), links.cend(), [](const QString &link) { return QFileInfo::exists(link); });
    };
    const QDeadlineTimer deadline(5000);
    // Waiting 20 ms for the process to finish paces the polling and returns early if socat exits.
    while (!linksExist()) {
        if (deadline.hasExpired() || _socat.state() == QProcess::NotRunning) {
            _error = QStringLiteral("socat made no terminals: %1").arg(QString::fromLocal8Bit(_socat.readAllStandardError()));
            return false;
        }
        (void)_socat.waitForFinished(20);
    }
    return true;
}
