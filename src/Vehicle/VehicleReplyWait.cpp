/*
 * Folds registered exchanges, pending commands, message requests, parameters and file transfers
 * into one flag for the link manager, telling it whether a reply is still awaited.
 */
#include "FTPManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"

#include <QtCore/QThread>

void Vehicle::setAwaitingReply(const QObject *exchange, bool awaiting)
{
    const qsizetype index = _replyExchanges.indexOf(exchange);
    // An exchange is held once however often it registers, so a single release ends it.
    if (awaiting && index < 0) {
        _replyExchanges.append(exchange);
    } else if (!awaiting && index >= 0) {
        _replyExchanges.removeAt(index);
    }
    _updateReplyWait();
}

void Vehicle::_updateReplyWait()
{
    if (QThread::currentThread() != thread()) {
        (void)QMetaObject::invokeMethod(this, &Vehicle::_updateReplyWait, Qt::QueuedConnection);
        return;
    }
    (void)_replyExchanges.removeIf([](const QPointer<const QObject> &exchange) { return exchange.isNull(); });
    // Destroyed exchanges were dropped just above; otherwise one that died unreleased would keep
    // the flag true.
    const bool awaiting = !_replyExchanges.isEmpty() || !_mavCommandList.isEmpty() || !_requestMessageInfoMap.isEmpty() ||
                          (_parameterManager && _parameterManager->awaitingReplies()) ||
                          (_ftpManager && _ftpManager->busy());
    if (_vehicleLinkManager) {
        _vehicleLinkManager->setAwaitingReply(awaiting);
    }
}
