#include "UomVerifyManager.h"

#include "DroneCANManager.h"
#include "DroneCANMonitor.h"
#include "DroneCan.h"
#include "Sm4.h"
#include "UomSpecification.h"
#include "UomSpecificationHttpClient.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtQml/QJSEngine>

#include <cmath>

ZVT_LOGGING_CATEGORY(UomVerifyLog, "gcs.plugins.uom.verify")

namespace {

// Index in availableCancelTypes, code sent as "TYPE", text of the operation log.
struct CancelType
{
    int code;
    const char *logText;
};
const CancelType kCancelTypes[] = {{0, "退出使用"}, {3, "所有权变更"}, {4, "其它原因"}};

const char *cancelLogText(int code)
{
    for (const CancelType &type : kCancelTypes) {
        if (type.code == code) {
            return type.logText;
        }
    }
    return "未知";
}

// A JSON string literal of the text: the body templates stay valid JSON whatever the text holds.
QString jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The integer of a number without a fraction, or of a text that is one; false for anything else.
bool integerOf(const QJsonValue &value, int *out)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::floor(number) != number || std::abs(number) > 2147483647.0) {
            return false;
        }
        *out = int(number);
        return true;
    }
    bool ok = false;
    *out = value.isString() ? value.toString().trimmed().toInt(&ok) : 0;
    return ok;
}

QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// The answer for the debug log, its tokens masked.
QString maskedAnswer(const QByteArray &data)
{
    static const QRegularExpression token(QStringLiteral(R"(("token"\s*:\s*)("(?:[^"\\]|\\.)*"|[^,}\]\s]+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    return QString::fromUtf8(data).replace(token, QStringLiteral("\\1\"***\""));
}

} // namespace

UomVerifyManager::UomVerifyManager(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _client(new UomSpecificationHttpClient(this))
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    setVehicle(vehicle);
    if (vehicle) {
        _vehicleSerialNumber = vehicle->sn();
    }
    if (UomSpecificationSettings *settings = _serviceSettings()) {
        settings->applyProxy(_client);
    }

    (void)connect(_client, &UomSpecificationHttpClient::requestFinished, this,
                  &UomVerifyManager::_onClientResponseReceived, Qt::QueuedConnection);
    (void)connect(_client, &UomSpecificationHttpClient::requestFailed, this, &UomVerifyManager::_onClientErrorOccurred,
                  Qt::QueuedConnection);
    (void)connect(this, &UomVerifyManager::isValidChanged, this, &UomVerifyManager::_updateMsg);
    (void)connect(this, &UomVerifyManager::vehicleSerialNumberChanged, this, [this]() {
        if (_vehicle && !_vehicleSerialNumber.isEmpty()) {
            queryRegisterStatus();
        }
    });
    (void)connect(this, &UomVerifyManager::vehicleChanged, this, &UomVerifyManager::_updateIsValid);
    // Another identity has limits of its own: known before the validity that may start a query.
    (void)connect(this, &UomVerifyManager::snChanged, this, [this]() {
        if (_dataBaseManager) {
            _dataBaseManager->setSn(_vehicleSerialNumber, _sn);
        }
        _refreshApiFlags();
        _updateIsValid();
    });
    for (auto changed : {&UomVerifyManager::keyIdChanged, &UomVerifyManager::producerIdChanged}) {
        (void)connect(this, changed, this, &UomVerifyManager::_refreshApiFlags);
        (void)connect(this, changed, this, &UomVerifyManager::_updateIsValid);
    }
    (void)connect(this, &UomVerifyManager::registerStatusChanged, this, [this]() {
        if (_registerStatus == Deactivated && _actived) {
            setActived(false);
        }
    });
    (void)connect(this, &UomVerifyManager::isFindedTargetDeviceChanged, this, &UomVerifyManager::_updateIsValid);
    if (DroneCan *droneCan = DroneCan::instance()) {
        (void)connect(droneCan, &DroneCan::ridMonitorAdded, this, &UomVerifyManager::_onRidMonitorAdded);
        (void)connect(droneCan, &DroneCan::ridMonitorRemoved, this, &UomVerifyManager::_onRidMonitorRemoved);
    }
    _onRidMonitorAdded(vehicle);

    _checkTimer.setInterval(ZvtTimerScale::ms(checkIntervalMs));
    (void)connect(&_checkTimer, &QTimer::timeout, this, &UomVerifyManager::_onCheckRequestApiEnabledTimeout);
    _checkTimer.start();

    (void)connect(this, &UomVerifyManager::isValidChanged, this, &UomVerifyManager::_autoQuery);
    (void)connect(this, &UomVerifyManager::verifyRegisterApiEnabledChanged, this, &UomVerifyManager::_autoQuery);
}

UomVerifyManager::~UomVerifyManager()
{
    if (_dataBaseManager) {
        (void)disconnect(_dataBaseManager, &UomDataBaseManager::synchrodataFinished, this,
                         &UomVerifyManager::_onSynchrodataFinished);
    }
    (void)disconnect(_client, nullptr, this, nullptr);
    // A wait for an answer further up the stack ends; it reads nothing of this object afterwards.
    for (QEventLoop *loop : std::as_const(_waitLoops)) {
        loop->quit();
    }
}

UomSpecificationSettings *UomVerifyManager::_serviceSettings() const
{
    UomSpecification *plugin = UomSpecification::instance();
    return plugin ? plugin->settings() : nullptr;
}

// ---- Properties

QVariantList UomVerifyManager::availableCancelTypes() const
{
    return {tr("Exit usage"), tr("Change of ownership (such as sale, transfer or gift, etc.)"), tr("Other reasons")};
}

int UomVerifyManager::cancelType() const
{
    for (int i = 0; i < int(std::size(kCancelTypes)); ++i) {
        if (kCancelTypes[i].code == _cancelTypeCode) {
            return i;
        }
    }
    return 0;
}

void UomVerifyManager::setCancelType(int cancelType)
{
    const int code = cancelType >= 0 && cancelType < int(std::size(kCancelTypes)) ? kCancelTypes[cancelType].code : 0;
    if (_cancelTypeCode != code) {
        _cancelTypeCode = code;
        emit typeChanged();
    }
}

void UomVerifyManager::setVehicleSerialNumber(const QString &vehicleSerialNumber)
{
    if (_vehicleSerialNumber != vehicleSerialNumber) {
        _vehicleSerialNumber = vehicleSerialNumber;
        emit vehicleSerialNumberChanged();
    }
}

void UomVerifyManager::setVehicle(Vehicle *vehicle)
{
    if (_vehicle != vehicle) {
        _vehicle = vehicle;
        emit vehicleChanged();
    }
}

void UomVerifyManager::setEnabled(bool enabled)
{
    if (_enabled != enabled) {
        _enabled = enabled;
        emit enabledChanged();
    }
}

void UomVerifyManager::setSn(const QString &sn)
{
    if (_sn != sn) {
        _sn = sn;
        emit snChanged();
    }
}

void UomVerifyManager::setProducerId(const QString &producerId)
{
    if (_producerId == producerId) {
        return;
    }
    _producerId = producerId;
    if (_dataBaseManager && _synchronised) {
        _dataBaseManager->setProducerId(_vehicleSerialNumber, producerId);
    }
    emit producerIdChanged();
}

void UomVerifyManager::setKeyId(const QString &keyId)
{
    if (_keyId == keyId) {
        return;
    }
    _keyId = keyId;
    if (_dataBaseManager && _synchronised) {
        _dataBaseManager->setKeyId(_vehicleSerialNumber, keyId);
    }
    emit keyIdChanged();
}

void UomVerifyManager::setRegisterStatus(RegisterStatus registerStatus)
{
    if (_registerStatus == registerStatus) {
        return;
    }
    _registerStatus = registerStatus;
    if (_dataBaseManager && _synchronised) {
        _dataBaseManager->setRegisterStatus(_vehicleSerialNumber, int(registerStatus));
    }
    emit registerStatusChanged();
}

void UomVerifyManager::setActived(bool actived)
{
    if (_actived == actived) {
        return;
    }
    _actived = actived;
    if (_dataBaseManager && _synchronised) {
        _dataBaseManager->setActived(_vehicleSerialNumber, actived);
    }
    emit activedChanged();
}

void UomVerifyManager::setCancelReason(const QString &cancelReason)
{
    if (_cancelReason != cancelReason) {
        _cancelReason = cancelReason;
        emit cancelReasonChanged();
    }
}

void UomVerifyManager::setSubmitErrorMsg(const QString &submitErrorMsg)
{
    qCDebug(UomVerifyLog) << "setSubmitErrorMsg" << submitErrorMsg;
    if (_submitErrorMsg != submitErrorMsg) {
        _submitErrorMsg = submitErrorMsg;
        emit submitErrorMsgChanged();
    }
}

void UomVerifyManager::setErrorType(ErrorType errorType)
{
    if (_errorType != errorType) {
        _errorType = errorType;
        emit errorTypeChanged();
    }
}

void UomVerifyManager::_setIsFindedTargetDevice(bool found)
{
    if (_isFindedTargetDevice != found) {
        _isFindedTargetDevice = found;
        emit isFindedTargetDeviceChanged();
    }
}

void UomVerifyManager::_setApiEnabled(Request kind, bool enabled)
{
    switch (kind) {
    case Request::Verify:
        if (_verifyRegisterApiEnabled != enabled) {
            _verifyRegisterApiEnabled = enabled;
            emit verifyRegisterApiEnabledChanged();
        }
        break;
    case Request::Activate:
    case Request::Deactivate:
        if (_reportActiveStateApiEnabled != enabled) {
            _reportActiveStateApiEnabled = enabled;
            emit reportActiveStateApiEnabledChanged();
        }
        break;
    case Request::CancelRegister:
        if (_cancelRegisterApiEnabled != enabled) {
            _cancelRegisterApiEnabled = enabled;
            emit cancelRegisterApiEnabledChanged();
        }
        break;
    case Request::CancelActiveAndRegister:
        break;
    }
}

void UomVerifyManager::setDataBaseManager(UomDataBaseManager *dataBaseManager)
{
    if (_dataBaseManager) {
        (void)disconnect(_dataBaseManager, &UomDataBaseManager::synchrodataFinished, this,
                         &UomVerifyManager::_onSynchrodataFinished);
    }
    _dataBaseManager = dataBaseManager;
    if (dataBaseManager) {
        (void)connect(dataBaseManager, &UomDataBaseManager::synchrodataFinished, this,
                      &UomVerifyManager::_onSynchrodataFinished);
    }
}

void UomVerifyManager::_log(const QString &op, const QString &result)
{
    if (_dataBaseManager) {
        _dataBaseManager->addOperateRecord(_vehicleSerialNumber, op, result);
    }
}

// ---- Requests

QString UomVerifyManager::_endpoint(Request kind) const
{
    UomSpecificationSettings *settings = _serviceSettings();
    if (!settings) {
        return QString();
    }
    switch (kind) {
    case Request::Verify:
        return settings->verifyRegisterUrl();
    case Request::CancelRegister:
        return settings->cancelRegisterUrl();
    case Request::Activate:
    case Request::Deactivate:
    case Request::CancelActiveAndRegister:
        break;
    }
    return settings->reportActiveStateUrl();
}

QString UomVerifyManager::_fingerprint(Request kind) const
{
    return UomSpecificationSettings::requestFingerprint(_endpoint(kind), _producerId, _keyId, _sn);
}

quint64 UomVerifyManager::_send(Request kind)
{
    struct Operation
    {
        const char *name;
        bool flagged;
        bool flag;
        QString failure;
        const char *throttle;
    };
    Operation operation;
    QString plain;
    const QString stateTemplate = QStringLiteral(R"({"UPIC_MSN":%1,"STATE":%2})");
    switch (kind) {
    case Request::Verify:
        operation = {"queryRegisterStatus", true, _verifyRegisterApiEnabled, tr("Registration verification failed!"),
                     "请勿频繁验证实名状态，请稍后再试！"};
        plain = QStringLiteral(R"({"UPIC_MSN":%1})").arg(jsonString(_sn));
        break;
    case Request::Activate:
        operation = {"setVehicleActived", true, _reportActiveStateApiEnabled, tr("Activation failed!"),
                     "请勿频繁上报激活状态，请稍后再试！"};
        plain = stateTemplate.arg(jsonString(_sn), jsonString(QStringLiteral("1")));
        break;
    case Request::Deactivate:
        operation = {"setVehicleActived", true, _reportActiveStateApiEnabled, tr("Activation cancellation failed!"),
                     "请勿频繁上报激活状态，请稍后再试！"};
        plain = stateTemplate.arg(jsonString(_sn), jsonString(QStringLiteral("2")));
        break;
    case Request::CancelActiveAndRegister:
        operation = {"cancelActiveAndRegister", false, true, tr("Activation cancellation failed!"), ""};
        plain = stateTemplate.arg(jsonString(_sn), jsonString(QStringLiteral("2")));
        break;
    case Request::CancelRegister:
        operation = {"cancelRegister", true, _cancelRegisterApiEnabled, tr("Registration cancellation failed!"),
                     "请勿频繁注销实名状态，请稍后再试！"};
        plain = QStringLiteral(R"({"TOKEN":%1,"TYPE":%2,"REASON":%3})")
                    .arg(jsonString(_token), jsonString(QString::number(_cancelTypeCode)), jsonString(_cancelReason));
        break;
    }
    qCDebug(UomVerifyLog) << operation.name;
    if (!_enabled) {
        qCDebug(UomVerifyLog).noquote() << QStringLiteral("skip %1, disabled").arg(QLatin1String(operation.name));
        return 0;
    }
    if (operation.flagged && !operation.flag) {
        qCDebug(UomVerifyLog).noquote() << QString::fromUtf8(operation.throttle);
        return 0;
    }
    const QString url = _endpoint(kind);
    const QString cipher = sm4CbcEncryptHex(plain, QString(_keyId).remove(QLatin1Char('-')));
    const bool refused = kind == Request::CancelRegister
                             ? url.isEmpty() || _token.isEmpty() || _cancelReason.isEmpty() || _producerId.isEmpty()
                                   || _keyId.isEmpty() || cipher.isEmpty()
                             : url.isEmpty() || !_isValid || cipher.isEmpty();
    if (refused) {
        setErrorType(InvalidError);
        setSubmitErrorMsg(operation.failure + tr("Incomplete information"));
        return 0;
    }
    const QJsonObject envelope{{QStringLiteral("id"), _producerId}, {QStringLiteral("body"), cipher}};
    const quint64 id = _client->postJson(url, QString::fromUtf8(QJsonDocument(envelope).toJson(QJsonDocument::Compact)));
    if (id != 0) {
        _pending.insert(id, kind);
    }
    return id;
}

void UomVerifyManager::queryRegisterStatus()
{
    (void)_send(Request::Verify);
}

void UomVerifyManager::setVehicleActived(bool actived)
{
    (void)_send(actived ? Request::Activate : Request::Deactivate);
}

void UomVerifyManager::reportVehicleActiveStatus()
{
    setVehicleActived(_actived);
}

void UomVerifyManager::cancelRegister()
{
    (void)_send(Request::CancelRegister);
}

void UomVerifyManager::cancelActiveAndRegister()
{
    (void)_send(Request::CancelActiveAndRegister);
}

QString UomVerifyManager::queryRegisterStatusWaitResult()
{
    if (!_enabled) {
        return QString();
    }
    if (!_verifyRegisterApiEnabled) {
        qCDebug(UomVerifyLog).noquote() << QStringLiteral("请勿频繁验证实名状态，请稍后再试！");
        return QString();
    }
    const QString timeout = tr("Registration verification failed!") + tr("Timeout.");
    // Only the answer to this request ends the wait, not one to an earlier query.
    const quint64 id = _send(Request::Verify);
    if (id != 0) {
        _awaited.insert(id);
    }
    const QPointer<UomVerifyManager> self(this);
    const QDeadlineTimer deadline(ZvtTimerScale::ms(waitResultMs));
    while (!_answered.contains(id) && !deadline.hasExpired()) {
        QEventLoop loop;
        _waitLoops.append(&loop);
        QTimer::singleShot(int(qMax<qint64>(deadline.remainingTime(), 0)), &loop, &QEventLoop::quit);
        loop.exec();
        if (!self) {
            return timeout;
        }
        _waitLoops.removeOne(&loop);
    }
    const bool answered = _answered.remove(id);
    _awaited.remove(id);
    return answered ? QString() : timeout;
}

void UomVerifyManager::_requestAnswered(quint64 requestId)
{
    if (!_awaited.contains(requestId)) {
        return;
    }
    _answered.insert(requestId);
    for (QEventLoop *loop : std::as_const(_waitLoops)) {
        loop->quit();
    }
}

// ---- Answers

void UomVerifyManager::_onClientResponseReceived(quint64 requestId, const QByteArray &data, int statusCode)
{
    const auto pending = _pending.constFind(requestId);
    if (pending == _pending.cend()) {
        qCDebug(UomVerifyLog) << "An answer to no pending request, ignored";
        return;
    }
    const Request kind = pending.value();
    _pending.erase(pending);
    qCDebug(UomVerifyLog).noquote() << "_onClientResponseReceived" << maskedAnswer(data) << statusCode;

    if (kind != Request::CancelActiveAndRegister) {
        if (UomSpecificationSettings *settings = _serviceSettings()) {
            settings->recordRequestTime(_fingerprint(kind), quint64(QDateTime::currentMSecsSinceEpoch()));
        }
        _setApiEnabled(kind, false);
    }

    // An answer that is not a JSON object (a proxy's error page, a cut body) is a failed answer, like "{}".
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonObject answer = document.isObject() ? document.object() : QJsonObject();
    const int code = answer.contains(QStringLiteral("code")) ? answer.value(QStringLiteral("code")).toInt(0) : -1;
    const QString msg = answer.contains(QStringLiteral("msg")) ? textOf(answer.value(QStringLiteral("msg")))
                        : answer.contains(QStringLiteral("result")) ? textOf(answer.value(QStringLiteral("result")))
                                                                    : QString();
    const QJsonObject body = answer.value(QStringLiteral("body")).toObject();
    // A registration answer without a verdict says nothing of the aircraft: it fails like any unusable answer,
    // and no earlier "registered" stands in for it.
    const bool verdictMissing = kind == Request::Verify && !body.contains(QStringLiteral("value"));
    if (code == 200 && !verdictMissing) {
        setErrorType(NoError);
        setSubmitErrorMsg(QString());
        if (!body.isEmpty()) {
            switch (kind) {
            case Request::Verify:
                _handleVerifyBody(body);
                break;
            case Request::Activate:
            case Request::Deactivate:
            case Request::CancelActiveAndRegister:
                _handleActiveStateBody(kind, body);
                break;
            case Request::CancelRegister:
                _handleCancelRegisterBody(body);
                break;
            }
        }
    } else {
        QString text;
        QString op;
        switch (kind) {
        case Request::Verify:
            text = tr("Registration verification failed!") + msg;
            op = QStringLiteral("实名状态验证");
            setRegisterStatus(UnknownStatus);
            break;
        case Request::Activate:
            text = tr("Activation failed!") + msg;
            op = QStringLiteral("激活状态上报");
            break;
        case Request::Deactivate:
        case Request::CancelActiveAndRegister:
            text = tr("Activation cancellation failed!") + msg;
            op = QStringLiteral("激活状态上报");
            break;
        case Request::CancelRegister:
            text = tr("Registration cancellation failed!") + msg;
            op = QStringLiteral("注销实名登记");
            break;
        }
        setErrorType(ResponseError);
        setSubmitErrorMsg(text);
        _log(op, QStringLiteral("Error %1:%2").arg(code).arg(text));
    }
    _requestAnswered(requestId);
}

void UomVerifyManager::_handleVerifyBody(const QJsonObject &body)
{
    if (!body.contains(QStringLiteral("value"))) {
        return;
    }
    int value = 0;
    RegisterStatus status = UnknownStatus;
    QString result = QStringLiteral("未知");
    // Only a number counts: a malformed answer never makes the aircraft registered.
    if (integerOf(body.value(QStringLiteral("value")), &value)) {
        if (value == 0) {
            status = RegisteredStatus;
            result = QStringLiteral("正常");
        } else if (value == 3) {
            status = Deactivated;
            result = QStringLiteral("注销");
        } else if (value == 99) {
            status = UnRegisteredStatus;
            result = QStringLiteral("无记录");
        }
    }
    setRegisterStatus(status);
    _log(QStringLiteral("实名状态验证"), result);
}

void UomVerifyManager::_handleActiveStateBody(Request kind, const QJsonObject &body)
{
    if (body.contains(QStringLiteral("token"))) {
        _token = textOf(body.value(QStringLiteral("token")));
    }
    if (body.contains(QStringLiteral("value"))) {
        int value = 0;
        const bool active = integerOf(body.value(QStringLiteral("value")), &value) && value == 1;
        setActived(active);
        _log(QStringLiteral("激活状态上报"), active ? QStringLiteral("激活") : QStringLiteral("未激活"));
    }
    if (kind == Request::CancelActiveAndRegister) {
        QTimer::singleShot(ZvtTimerScale::ms(cancelRegisterDelayMs), this, &UomVerifyManager::cancelRegister);
    }
}

void UomVerifyManager::_handleCancelRegisterBody(const QJsonObject &body)
{
    if (!body.contains(QStringLiteral("value"))) {
        return;
    }
    int value = 0;
    if (integerOf(body.value(QStringLiteral("value")), &value)) {
        if (value == 0) {
            setRegisterStatus(RegisteredStatus);
        } else if (value == 3) {
            setRegisterStatus(Deactivated);
        } else if (value == 99) {
            setRegisterStatus(UnRegisteredStatus);
        }
    }
    _log(QStringLiteral("注销实名登记"),
         QString::fromUtf8(cancelLogText(_cancelTypeCode)) + QLatin1Char(' ') + _cancelReason);
}

void UomVerifyManager::_onClientErrorOccurred(quint64 requestId, int errorCode, const QString &error)
{
    const auto pending = _pending.constFind(requestId);
    if (pending == _pending.cend()) {
        // The cancellation after a time-out, or a request's failure after its TLS errors: already reported.
        qCDebug(UomVerifyLog) << "A further outcome of an answered request, ignored:" << errorCode << error;
        return;
    }
    const Request kind = pending.value();
    _pending.erase(pending);
    qCWarning(UomVerifyLog) << errorCode << error;
    QString text = tr("Network Error:");
    switch (kind) {
    case Request::Verify:
        text += tr("Registration verification failed!") + error;
        setRegisterStatus(UnknownStatus);
        _log(QStringLiteral("实名状态验证"), error);
        break;
    case Request::Activate:
        text += tr("Activation failed!") + error;
        _log(QStringLiteral("激活状态上报"), error);
        break;
    case Request::Deactivate:
        text += tr("Activation cancellation failed!") + error;
        _log(QStringLiteral("激活状态上报"), error);
        break;
    case Request::CancelRegister:
        text += tr("Registration cancellation failed!") + error;
        _log(QStringLiteral("注销实名登记"), error);
        break;
    case Request::CancelActiveAndRegister:
        text += error;
        _log(QStringLiteral("取消激活或者注销实名登记"), error);
        break;
    }
    setErrorType(NetworkError);
    setSubmitErrorMsg(text);
    _requestAnswered(requestId);
}

// ---- Request limits

void UomVerifyManager::_refreshApiFlags()
{
    UomSpecificationSettings *settings = _serviceSettings();
    if (!settings) {
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 interval = qint64(settings->minInterval());
    for (const Request kind : {Request::Verify, Request::Activate, Request::CancelRegister}) {
        const QString fingerprint = _fingerprint(kind);
        _setApiEnabled(kind, !settings->hasRequestTime(fingerprint)
                                 || now - qint64(settings->requestTime(fingerprint)) > interval);
    }
}

void UomVerifyManager::_onCheckRequestApiEnabledTimeout()
{
    UomSpecificationSettings *settings = _serviceSettings();
    if (!settings) {
        return;
    }
    _refreshApiFlags();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 interval = qint64(settings->minInterval());
    const QMap<QString, quint64> times = settings->requestTimes();
    for (auto it = times.cbegin(); it != times.cend(); ++it) {
        if (now - qint64(it.value()) > interval) {
            settings->removeRequestTime(it.key());
        }
    }
}

// ---- Validity and the remote-ID module

DroneCANMonitor *UomVerifyManager::_monitorOf() const
{
    DroneCan *droneCan = DroneCan::instance();
    return droneCan && _vehicle ? droneCan->monitor(_vehicle) : nullptr;
}

void UomVerifyManager::_onRidMonitorAdded(Vehicle *vehicle)
{
    if (!vehicle || vehicle != _vehicle) {
        return;
    }
    DroneCANMonitor *monitor = _monitorOf();
    if (!monitor) {
        return;
    }
    _monitor = monitor;
    (void)connect(monitor, &DroneCANMonitor::isFindedTargetDeviceChanged, this,
                  &UomVerifyManager::_onIsFindedTargetDeviceChanged, Qt::UniqueConnection);
    (void)connect(monitor, &DroneCANMonitor::scanningChanged, this, &UomVerifyManager::_updateIsValid,
                  Qt::UniqueConnection);
    _onIsFindedTargetDeviceChanged();
}

void UomVerifyManager::_onRidMonitorRemoved(Vehicle *vehicle)
{
    if (vehicle != _vehicle || !_monitor) {
        return;
    }
    (void)disconnect(_monitor, &DroneCANMonitor::isFindedTargetDeviceChanged, this,
                     &UomVerifyManager::_onIsFindedTargetDeviceChanged);
    (void)disconnect(_monitor, &DroneCANMonitor::scanningChanged, this, &UomVerifyManager::_updateIsValid);
    _monitor = nullptr;
}

void UomVerifyManager::_onIsFindedTargetDeviceChanged()
{
    DroneCANMonitor *monitor = _monitorOf();
    _setIsFindedTargetDevice(monitor && monitor->isFindedTargetDevice()
                             && monitor->findedTargetNames().contains(QString::fromLatin1(UomDataBaseManager::moduleNodeName)));
    emit isValidChanged();
}

void UomVerifyManager::_updateIsValid()
{
    bool valid = _vehicle && !_sn.isEmpty() && !_producerId.isEmpty() && !_keyId.isEmpty();
    UomSpecificationSettings *settings = _serviceSettings();
    if (settings && settings->forceBind()) {
        valid = _isFindedTargetDevice;
    }
    DroneCANMonitor *monitor = _monitorOf();
    if (monitor && monitor->scanning()) {
        valid = false;
    }
    if (_isValid != valid) {
        _isValid = valid;
        emit isValidChanged();
    }
}

void UomVerifyManager::_updateMsg()
{
    UomSpecificationSettings *settings = _serviceSettings();
    if (settings && settings->forceBind() && !_isFindedTargetDevice) {
        setErrorType(RIDNotFoundError);
        setSubmitErrorMsg(tr("Not available RID module."));
    } else if (_isValid) {
        setErrorType(NoError);
        setSubmitErrorMsg(QString());
    } else {
        setErrorType(InvalidError);
        setSubmitErrorMsg(tr("Incomplete information"));
    }
}

void UomVerifyManager::_autoQuery()
{
    if (_isValid && !_autoQueried && _verifyRegisterApiEnabled) {
        _autoQueried = true;
        qCDebug(UomVerifyLog).noquote() << QStringLiteral("信息完整，自动刷新实名登记状态。");
        queryRegisterStatus();
    }
}

void UomVerifyManager::refreshRIDParameters()
{
    qCDebug(UomVerifyLog) << "refreshRIDParameters";
    DroneCANMonitor *monitor = _monitorOf();
    if (!monitor) {
        return;
    }
    if (!monitor->isFindedTargetDevice()) {
        monitor->startScan();
    } else if (monitor->findedTargetNames().contains(QString::fromLatin1(UomDataBaseManager::moduleNodeName))) {
        if (DroneCANManager *manager = monitor->droneCANManager()) {
            manager->start(true);
            manager->requestAllParameters();
        }
    }
}

// ---- The data store

void UomVerifyManager::_onSynchrodataFinished(bool hasInfo, const UomDataBaseManager::InfoData &info)
{
    if (hasInfo) {
        setSn(info.sn);
        setProducerId(info.producerId);
        setKeyId(info.keyId);
        const int status = info.registerStatus.toInt();
        setRegisterStatus(status >= UnknownStatus && status <= Deactivated ? RegisterStatus(status) : UnknownStatus);
        setActived(info.actived.toInt() == 1);
    }
    _synchronised = true;
}
