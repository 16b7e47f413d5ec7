#pragma once

#include "RidData.h"
#include "TimerWorkerInterface.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>

class Vehicle;

// Sends one vehicle's remote-ID records to the operation-management service while it is armed: at every step
// one record with its signed headers, appended to the armed period's record file and posted to ridDataSendUrl.
// Records that cannot be delivered wait, oldest first (at most maxPending), and go one after another as answers
// come in, one post of the queue's head at a time; any answer (also an HTTP error status) counts as delivered.
// A period (orderId) lasts from the first armed step until a disarmed step finds nothing left to send.
class RidDataWorker : public TimerWorkerInterface
{
    Q_OBJECT

public:
    static constexpr int maxPending = 4500;

    RidDataWorker(UomSettings *settings, QObject *parent = nullptr);

    /// Queues a record; beyond maxPending the oldest is dropped.
    void appendData(const RidData &data);

    QString orderId() const { return _orderId; }
    QString periodCode() const { return _periodCode; }
    QList<RidData> pending() const { return _pending; }
    RidData current() const { return _current; }
    /// The vehicle folder's name for a vehicle serial number: spaces removed, then only [A-Za-z0-9_-]; empty
    /// when nothing is left.
    static QString vehicleFolderName(const QString &sn);

signals:
    void sendNext();

protected:
    void doWork() override;

private slots:
    void _onClientResponseReceived(quint64 requestId, const QByteArray &data, int statusCode);
    void _onClientErrorOccurred(quint64 requestId, int errorCode, const QString &error);
    void _onSendNext();
    void _onStopWorkChanged();
    void _onVehicleChanged();
    void _onArmedChanged(bool armed);
    void _onFlyingChanged(bool flying);

private:
    struct InFlight
    {
        RidData data;
        bool fromPending = false; ///< posted as the first pending record, not at once
    };

    Vehicle *_vehicle() const;
    QString _sendUrl() const;
    void _post(const RidData &data, bool fromPending);
    bool _openPeriod();
    void _writeStep(const RidData &data);
    /// Back into the queue in the order it was made, unless it is there.
    void _requeue(const RidData &data);
    void _delivered(quint64 requestId);

    QList<RidData> _pending;
    RidData _current;
    QString _orderId;
    QString _periodCode;
    quint64 _sequence = 0;
    QHash<quint64, InFlight> _inFlight;
    quint64 _pendingPostId = 0; ///< the post of the queue's head in flight
    QPointer<Vehicle> _connectedVehicle;
    QString _recordFolderReport; ///< the record folder problem last reported
    bool _recordFileUsable = false;
};
