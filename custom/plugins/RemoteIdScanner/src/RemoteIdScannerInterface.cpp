/*
 * Keeps the scanners' running and opened flags, signalling only real changes, and turns address
 * bytes into text and that text into a number.
 */
#include "RemoteIdScannerInterface.h"

#include <QtCore/QStringList>

RemoteIdScannerInterface::RemoteIdScannerInterface(ScannerType scannerType, QObject *parent)
    : QObject(parent)
    , _scannerType(scannerType)
{
}

void RemoteIdScannerInterface::setRunning(bool running)
{
    // exchange() returns the old value in the same atomic step, so two threads setting true
    // together cause one signal.
    if (_running.exchange(running) != running) {
        emit runningChanged();
    }
}

void RemoteIdScannerInterface::setIsOpened(bool isOpened)
{
    if (_isOpened.exchange(isOpened) != isOpened) {
        emit isOpenedChanged();
    }
}

QString RemoteIdScannerInterface::addressText(const QByteArray &address)
{
    QStringList pairs;
    for (const char byte : address) {
        pairs << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
    }
    return pairs.join(QLatin1Char(':'));
}

quint64 RemoteIdScannerInterface::addressNumber(const QString &addressText)
{
    QString digits = addressText;
    return digits.remove(QLatin1Char(':')).toULongLong(nullptr, 16);
}
