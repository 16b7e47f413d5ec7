#include "TimerWorkerInterface.h"

#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationHttpClient.h"
#include "UomSpecificationSettings.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDataStream>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStandardPaths>

#include <cmath>

ZVT_LOGGING_CATEGORY(TimerWorkerLog, "gcs.plugins.uom.worker")

TimerWorkerInterface::TimerWorkerInterface(UomSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
    , _intervalAfterError(ZvtTimerScale::ms(intervalMs))
    , _intervalAfterResponse(ZvtTimerScale::ms(intervalMs))
    , _client(new UomSpecificationHttpClient(this))
{
    UomSpecification *plugin = UomSpecification::instance();
    if (UomSpecificationSettings *service = plugin ? plugin->settings() : nullptr) {
        service->applyProxy(_client);
    }
    // Queued, as every user of the client: no answer is handled while the client holds its lock.
    (void)connect(_client, &UomSpecificationHttpClient::responseReceived, this,
                  &TimerWorkerInterface::_onClientResponseReceived, Qt::QueuedConnection);
    (void)connect(_client, &UomSpecificationHttpClient::errorOccurred, this,
                  &TimerWorkerInterface::_onClientErrorOccurred, Qt::QueuedConnection);
    if (settings) {
        (void)connect(settings, &UomSettings::enabledChanged, this, &TimerWorkerInterface::start);
    }
    _timer.setInterval(ZvtTimerScale::ms(intervalMs));
    (void)connect(&_timer, &QTimer::timeout, this, &TimerWorkerInterface::_onTimeout);
    start();
}

TimerWorkerInterface::~TimerWorkerInterface()
{
    _setLastError(QString());
    _timer.stop();
    (void)disconnect(_client, nullptr, this, nullptr);
    if (_recordFile.isOpen()) {
        (void)_recordFile.flush();
        _recordFile.close();
    }
}

QString TimerWorkerInterface::recordRootPath()
{
    return recordRootPathFor(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString TimerWorkerInterface::recordRootPathFor(const QString &dataLocation)
{
    QString path = dataLocation;
    for (const QString &mark : {QStringLiteral("org."), QStringLiteral("com."), QStringLiteral("net.telkaro")}) {
        const qsizetype at = path.indexOf(mark);
        if (at >= 0) {
            path = path.left(at);
            break;
        }
    }
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\'))) {
        path.append(QLatin1Char('/'));
    }
    return path + QStringLiteral("._ProgramData");
}

bool TimerWorkerInterface::isBelowRecordRoot(const QString &path)
{
    // Where both exist, as the file system resolves them: a linked folder that leads elsewhere is not inside.
    const QFileInfo rootInfo(recordRootPath());
    const QFileInfo info(path);
    const bool resolved = rootInfo.exists() && info.exists();
    const QString root = resolved ? rootInfo.canonicalFilePath() : QDir::cleanPath(rootInfo.absoluteFilePath());
    const QString cleaned = resolved ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return cleaned.startsWith(root + QLatin1Char('/')) && cleaned.size() > root.size() + 1;
}

void TimerWorkerInterface::collectFiles(const QString &folder, QStringList &files, bool recursive)
{
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        files.append(file.absoluteFilePath());
    }
    if (!recursive) {
        return;
    }
    // Folders that are links lead out of the record folder: not followed.
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                                                  QDir::Name)) {
        collectFiles(sub.absoluteFilePath(), files, true);
    }
}

void TimerWorkerInterface::removeExpiredRecordFiles()
{
    QStringList files;
    collectFiles(recordRootPath(), files, true);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &path : files) {
        const QFileInfo info(path);
        const QDateTime born = info.birthTime();
        const QDateTime modified = info.lastModified();
        const qint64 age = qMax(born.isValid() ? born.daysTo(now) : 0, modified.isValid() ? modified.daysTo(now) : 0);
        if (age < maxRecordDays) {
            continue;
        }
        if (QFile::remove(path)) {
            qCDebug(TimerWorkerLog).noquote()
                << QStringLiteral("Recorded file are over %1 days (max=%2), removed:%3").arg(maxRecordDays).arg(age).arg(path);
        } else {
            qCWarning(TimerWorkerLog).noquote()
                << QStringLiteral("Recorded file are over %1 days (max=%2), removed failed:%3").arg(maxRecordDays).arg(age).arg(path);
        }
    }
}

void TimerWorkerInterface::start()
{
    if (_settings && _settings->enabled()) {
        _timer.start();
        return;
    }
    stop();
}

void TimerWorkerInterface::stop()
{
    emit stopWorkChanged();
    _setLastError(QString());
    _stopTimer();
}

void TimerWorkerInterface::_stopTimer()
{
    if (_timer.isActive()) {
        _timer.stop();
    }
}

void TimerWorkerInterface::_onTimeout()
{
    doWork();
}

void TimerWorkerInterface::_setLastError(const QString &error)
{
    if (_lastError != error) {
        _lastError = error;
        emit lastErrorChanged();
    }
}

void TimerWorkerInterface::setSending(bool sending)
{
    if (_sending != sending) {
        _sending = sending;
        emit sendingChanged();
    }
}

void TimerWorkerInterface::_onClientResponseReceived(const QByteArray &data, int statusCode)
{
    qCDebug(TimerWorkerLog).noquote() << "response:" << QString::fromUtf8(data) << "status:" << statusCode;
    if (_timer.interval() != _intervalAfterResponse) {
        _timer.setInterval(_intervalAfterResponse);
    }
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (document.isObject()) {
        const QJsonObject answer = document.object();
        const auto refusal = [this, &answer]() {
            for (const QString &key : {QStringLiteral("result"), QStringLiteral("msg")}) {
                if (answer.contains(key)) {
                    _lastErrorType = UomSettings::ResponseError;
                    _setLastError(answer.value(key).toVariant().toString());
                    return;
                }
            }
        };
        if (statusCode != 200) {
            refusal();
        } else if (answer.contains(QStringLiteral("code"))) {
            const QJsonValue code = answer.value(QStringLiteral("code"));
            if ((code.isDouble() ? code.toInt() : 0) == 200) {
                _lastErrorType = UomSettings::NoError;
                _setLastError(QString());
            } else {
                refusal();
            }
        }
    }
    setSending(true);
}

void TimerWorkerInterface::_onClientErrorOccurred(int errorCode, const QString &error)
{
    qCDebug(TimerWorkerLog) << "error:" << errorCode << error;
    if (_timer.interval() != _intervalAfterError) {
        _timer.setInterval(_intervalAfterError);
    }
    _lastErrorType = UomSettings::NetworkError;
    _setLastError(tr("Network Error:") + error);
}

bool TimerWorkerInterface::writeRecord(const QString &text)
{
    if (!_recordFile.isOpen() && !_recordFile.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qCWarning(TimerWorkerLog).noquote() << "无法打开文件：" + _recordFile.fileName();
        return false;
    }
    QDataStream stream(&_recordFile);
    stream.setVersion(streamVersion);
    stream << text;
    (void)_recordFile.flush();
    _recordFile.close();
    return stream.status() == QDataStream::Ok;
}

void TimerWorkerInterface::setRecordFile(const QString &path)
{
    if (_recordFile.isOpen()) {
        _recordFile.close();
    }
    _recordFile.setFileName(path);
    const QString folder = QFileInfo(path).absolutePath();
    // The budget removes files: only inside a vehicle folder of the record folder.
    if (isBelowRecordRoot(folder)) {
        _applyHourBudget(folder);
    } else {
        qCWarning(TimerWorkerLog).noquote() << "record file outside the record folder, no files removed:" << path;
    }
}

void TimerWorkerInterface::_applyHourBudget(const QString &folder)
{
    const QDir dir(folder);
    float seconds = 0;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time)) {
        const QDateTime born = info.birthTime();
        const QDateTime modified = info.lastModified();
        if (!born.isValid() || !modified.isValid()) {
            continue;
        }
        seconds += float(std::abs(born.secsTo(modified)));
        const int hours = int(seconds / 3600.0f);
        if (hours <= _maxRecordHours) {
            continue;
        }
        const QString path = info.absoluteFilePath();
        if (QFile::remove(path)) {
            qCDebug(TimerWorkerLog).noquote()
                << QStringLiteral("Recorded file are over %1 hours(%2), removed:%3").arg(_maxRecordHours).arg(hours).arg(path);
        } else {
            qCWarning(TimerWorkerLog).noquote()
                << QStringLiteral("Recorded file are over %1 hours(%2), removed failed:%3").arg(_maxRecordHours).arg(hours).arg(path);
        }
    }
}
