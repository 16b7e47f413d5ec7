#include "RidDataWorker.h"

#include "UomMsgRidData.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationHttpClient.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>

ZVT_LOGGING_CATEGORY(RidDataWorkerLog, "gcs.plugins.uom.riddataworker")

RidDataWorker::RidDataWorker(UomSettings *settings, QObject *parent)
    : TimerWorkerInterface(settings, parent)
{
    (void)connect(this, &RidDataWorker::sendNext, this, &RidDataWorker::_onSendNext);
    // After the base class's handling of the same outcome (the client reports it that way first).
    (void)connect(client(), &UomSpecificationHttpClient::requestFinished, this, &RidDataWorker::_onClientResponseReceived,
                  Qt::QueuedConnection);
    (void)connect(client(), &UomSpecificationHttpClient::requestFailed, this, &RidDataWorker::_onClientErrorOccurred,
                  Qt::QueuedConnection);
    (void)connect(this, &RidDataWorker::stopWorkChanged, this, &RidDataWorker::_onStopWorkChanged);
    if (settings) {
        (void)connect(settings, &UomSettings::vehicleChanged, this, &RidDataWorker::_onVehicleChanged);
    }
    _onVehicleChanged();
}

Vehicle *RidDataWorker::_vehicle() const
{
    UomSettings *settings = this->settings();
    return settings ? settings->vehicle() : nullptr;
}

QString RidDataWorker::_sendUrl() const
{
    UomSpecification *plugin = UomSpecification::instance();
    UomSpecificationSettings *service = plugin ? plugin->settings() : nullptr;
    return service ? service->ridDataSendUrl() : QString();
}

QString RidDataWorker::vehicleFolderName(const QString &sn)
{
    QString name;
    const QString compact = QString(sn).remove(QLatin1Char(' '));
    for (const QChar c : compact) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-') {
            name.append(c);
        }
    }
    return name;
}

void RidDataWorker::_onVehicleChanged()
{
    if (_connectedVehicle) {
        (void)disconnect(_connectedVehicle, nullptr, this, nullptr);
    }
    _connectedVehicle = _vehicle();
    if (_connectedVehicle) {
        (void)connect(_connectedVehicle, &Vehicle::armedChanged, this, &RidDataWorker::_onArmedChanged);
        (void)connect(_connectedVehicle, &Vehicle::flyingChanged, this, &RidDataWorker::_onFlyingChanged);
    }
}

void RidDataWorker::_onArmedChanged(bool armed)
{
    qCDebug(RidDataWorkerLog) << "armed:" << armed;
    // Only while sending is on: a stopped worker sends nothing.
    if (armed && isRunning()) {
        doWork();
    }
}

void RidDataWorker::_onFlyingChanged(bool flying)
{
    qCDebug(RidDataWorkerLog) << "flying:" << flying;
    if (flying && isRunning()) {
        doWork();
    }
}

void RidDataWorker::appendData(const RidData &data)
{
    _pending.append(data);
    while (_pending.size() > maxPending) {
        _pending.removeFirst();
    }
}

void RidDataWorker::_requeue(const RidData &data)
{
    if (_pending.contains(data)) {
        return;
    }
    qsizetype at = _pending.size();
    while (at > 0 && _pending.at(at - 1).sequence > data.sequence) {
        at--;
    }
    _pending.insert(at, data);
    while (_pending.size() > maxPending) {
        _pending.removeFirst();
    }
}

void RidDataWorker::doWork()
{
    UomSettings *settings = this->settings();
    UomSpecification *plugin = UomSpecification::instance();
    UomSpecificationSettings *service = plugin ? plugin->settings() : nullptr;
    if (!settings || !settings->isValid() || !service) {
        setSending(false);
        return;
    }
    Vehicle *vehicle = _vehicle();
    if (!vehicle || !vehicle->armed()) {
        if (!_pending.isEmpty()) {
            emit sendNext();
        } else {
            setSending(false);
            _orderId.clear();
            _periodCode.clear();
        }
        return;
    }
    if (_orderId.isEmpty()) {
        _recordFileUsable = _openPeriod();
    }
    UomMsgRidData message(settings, vehicle);
    const QByteArray body = message.record();
    RidData::Headers headers = message.signedHeaders(body);
    if (body.isEmpty() || headers.isEmpty()) {
        return;
    }
    headers.insert(QStringLiteral("orderId"), _orderId);
    const RidData data(headers, body, ++_sequence);
    if (_recordFileUsable) {
        _writeStep(data);
    }
    if (lastErrorType() == UomSettings::NetworkError) {
        appendData(data);
        emit sendNext();
    } else if (!_pending.isEmpty()) {
        appendData(data);
    } else {
        _post(data, false);
    }
}

bool RidDataWorker::_openPeriod()
{
    _periodCode = UomMsgBase::randomCode();
    _orderId = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-') + _periodCode;
    // Each problem once, not at every period.
    const auto report = [this](const QString &text) {
        if (_recordFolderReport != text) {
            _recordFolderReport = text;
            qCWarning(RidDataWorkerLog).noquote() << text;
        }
    };
    const QString name = vehicleFolderName(_vehicle() ? _vehicle()->sn() : QString());
    const QString folder = recordRootPath() + QLatin1Char('/') + name;
    // The name holds no separator or dot: lexically the folder is always one level below the record folder.
    if (name.isEmpty()) {
        report(QStringLiteral("no record folder name for the vehicle serial number, records are not written"));
        return false;
    }
    if (QDir(folder).exists()) {
        qCDebug(RidDataWorkerLog).noquote() << "path:" << folder << "exists.";
    } else {
        qCDebug(RidDataWorkerLog).noquote() << "path:" << folder << "not exists.";
        const bool made = QDir().mkpath(folder);
        qCDebug(RidDataWorkerLog).noquote() << "mkpath:" << made;
        if (!made) {
            report(QStringLiteral("record folder cannot be made, records are not written: ") + folder);
            return false;
        }
    }
    if (!isBelowRecordRoot(folder)) {
        report(QStringLiteral("record folder leads out of the record folder, records are not written: ") + folder);
        return false;
    }
    _recordFolderReport.clear();
    setRecordFile(folder + QLatin1Char('/') + _periodCode);
    return true;
}

void RidDataWorker::_writeStep(const RidData &data)
{
    QString headers;
    for (auto it = data.headers.cbegin(); it != data.headers.cend(); ++it) {
        headers += QStringLiteral("%1:%2\r\n").arg(it.key(), it.value());
    }
    // The body as the hexadecimal text the sign covers.
    const QStringList texts{QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("\r\n"),
                            QStringLiteral("headers:\r\n"), headers, QStringLiteral("body:\r\n"),
                            QString::fromLatin1(data.body.toHex().toUpper()), QStringLiteral("\r\n")};
    for (const QString &text : texts) {
        // A file that cannot be opened loses this step's texts, not the record.
        if (!writeRecord(text)) {
            return;
        }
    }
}

void RidDataWorker::_post(const RidData &data, bool fromPending)
{
    _current = data;
    const quint64 id = client()->postData(_sendUrl(), data.body, data.headers);
    if (id == 0) {
        if (!fromPending) {
            _requeue(data);
        }
        return;
    }
    _inFlight.insert(id, InFlight{data, fromPending});
    if (fromPending) {
        _pendingPostId = id;
    }
}

void RidDataWorker::_onSendNext()
{
    // One post of the queue's head at a time: another one waits for its outcome rather than piling up behind it.
    if (!_pending.isEmpty() && !_sendUrl().isEmpty() && _pendingPostId == 0) {
        _post(_pending.first(), true);
    }
}

void RidDataWorker::_delivered(quint64 requestId)
{
    // A completed answer, whatever its body, counts as delivered: the record it answers leaves the queue.
    const InFlight sent = _inFlight.take(requestId);
    if (requestId == _pendingPostId) {
        _pendingPostId = 0;
    }
    if (!sent.data.isEmpty()) {
        const qsizetype at = _pending.indexOf(sent.data);
        if (at >= 0) {
            _pending.removeAt(at);
        }
    }
    if (!_pending.isEmpty()) {
        emit sendNext();
    }
}

void RidDataWorker::_onClientResponseReceived(quint64 requestId, const QByteArray &, int)
{
    _delivered(requestId);
}

void RidDataWorker::_onClientErrorOccurred(quint64 requestId, int, const QString &)
{
    // An HTTP error status arrives here too: the service took nothing, the record waits for a new attempt.
    // A time-out is reported twice (then the cancellation): the first report takes the request.
    const auto it = _inFlight.find(requestId);
    if (it == _inFlight.end()) {
        return;
    }
    const InFlight sent = it.value();
    _inFlight.erase(it);
    if (requestId == _pendingPostId) {
        _pendingPostId = 0;
    }
    if (!sent.fromPending) {
        _requeue(sent.data);
    }
}

void RidDataWorker::_onStopWorkChanged()
{
    _pending.clear();
    _inFlight.clear();
    _pendingPostId = 0;
    _orderId.clear();
    _periodCode.clear();
}
