#include "PX4FirmwareUpgradeThreadSignals.h"

#include <QtCore/QMetaMethod>

PX4FirmwareUpgradeThreadSignals::PX4FirmwareUpgradeThreadSignals(QObject *parent)
    : QObject(parent)
{
}

void PX4FirmwareUpgradeThreadSignals::relay(const PX4FirmwareUpgradeThreadSignals *from, PX4FirmwareUpgradeThreadSignals *to)
{
    const QMetaObject &signalSet = staticMetaObject;
    for (int i = signalSet.methodOffset(); i < signalSet.methodCount(); i++) {
        const QMetaMethod signal = signalSet.method(i);
        if (signal.methodType() == QMetaMethod::Signal) {
            (void)connect(from, signal, to, signal);
        }
    }
}
