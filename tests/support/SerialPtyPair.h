#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// Two connected pseudo terminals made by socat, reached through links named "a" and "b" in a temporary directory.
class SerialPtyPair
{
public:
    SerialPtyPair();
    ~SerialPtyPair();

    /// False when socat did not start or made no terminals in time.
    bool start();
    QString locationA() const { return _dir.filePath(QStringLiteral("a")); }
    QString locationB() const { return _dir.filePath(QStringLiteral("b")); }
    QString errorString() const { return _error; }

private:
    QTemporaryDir _dir;
    QProcess _socat;
    QString _error;
};
