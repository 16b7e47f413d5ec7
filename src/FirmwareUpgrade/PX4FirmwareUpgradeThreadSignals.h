#pragma once

#include "ZvtSerialPortInfo.h"

#include <QtCore/QObject>
#include <QtCore/QString>

// The signals of the flashing worker, which its thread controller re-emits on the GUI thread under the same names.
class PX4FirmwareUpgradeThreadSignals : public QObject
{
    Q_OBJECT

public:
    explicit PX4FirmwareUpgradeThreadSignals(QObject *parent = nullptr);

    /// Connects every signal of this class in from to the same signal of to.
    static void relay(const PX4FirmwareUpgradeThreadSignals *from, PX4FirmwareUpgradeThreadSignals *to);

signals:
    void foundBoard(bool firstAttempt, const ZvtSerialPortInfo &portInfo, int boardType, const QString &boardName);
    void noBoardFound();
    void boardGone();
    void foundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void error(const QString &errorString);
    void status(const QString &statusText);
    void eraseStarted();
    void eraseComplete();
    void flashComplete();
    void updateProgress(int curr, int total);
};
