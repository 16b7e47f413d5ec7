#include "SerialPtyPair.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

SerialPtyPair::SerialPtyPair() = default;

SerialPtyPair::~SerialPtyPair()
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
    _socat.setProgram(QStringLiteral("socat"));
    _socat.setArguments({QStringLiteral("pty,raw,echo=0,link=%1").arg(locationA()),
                         QStringLiteral("pty,raw,echo=0,link=%1").arg(locationB())});
    _socat.start();
    if (!_socat.waitForStarted(5000)) {
        _error = QStringLiteral("socat did not start: %1").arg(_socat.errorString());
        return false;
    }
    // socat makes the links once both terminals exist; poll with a deadline.
    const QDeadlineTimer deadline(5000);
    while (!(QFileInfo::exists(locationA()) && QFileInfo::exists(locationB()))) {
        if (deadline.hasExpired() || _socat.state() == QProcess::NotRunning) {
            _error = QStringLiteral("socat made no terminals: %1").arg(QString::fromLocal8Bit(_socat.readAllStandardError()));
            return false;
        }
        (void)_socat.waitForFinished(20);
    }
    return true;
}
