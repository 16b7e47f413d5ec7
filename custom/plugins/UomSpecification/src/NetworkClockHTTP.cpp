/*
 * Keeps a UTC clock by asking a web server for its time and counting on from the answer with a
 * monotonic timer. The period timer and start both lead to requestTime, which sends the request
 * and starts the round-trip measurement. The answer arrives in onReplyFinished, which either
 * reports a failure and leaves the clock as it was, or stores the new base time, restarts the
 * elapsed timer and announces the result. currentDateTime combines those two values whenever it is
 * called.
 */
#include "NetworkClockHTTP.h"

#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QStringList>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

ZVT_LOGGING_CATEGORY(NetworkClockLog, "gcs.plugins.uom.networkclock")

namespace {

const QStringList &monthNames()
{
    static const QStringList names = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                      QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                      QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    return names;
}

// The decimal number of the characters from..from+length-1; -1 unless every one is a digit.
int digitsAt(const QByteArray &text, int from, int length)
{
    // Checked before any access, so a header cut short gives -1 here instead of a read past its
    // end.
    if (text.size() < from + length) {
        return -1;
    }
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

} // namespace

NetworkClockHTTP::NetworkClockHTTP(QObject *parent)
    : QObject(parent)
    , _manager(new QNetworkAccessManager(this))
{
    _periodTimer.setSingleShot(false);
    (void)connect(&_periodTimer, &QTimer::timeout, this, &NetworkClockHTTP::requestTime);
}

void NetworkClockHTTP::start(int periodMs)
{
    requestTime();
    _periodTimer.start(periodMs);
}

void NetworkClockHTTP::stop()
{
    _periodTimer.stop();
    delete _manager;
    // requestTime tests this pointer, so a call after stop returns before it can touch the deleted
    // manager.
    _manager = nullptr;
}

void NetworkClockHTTP::requestTime()
{
    if (!_manager) {
        return;
    }
    QNetworkRequest request(ZvtServiceUrls::redirect(_url));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = _manager->get(request);
    (void)connect(reply, &QNetworkReply::finished, this, &NetworkClockHTTP::onReplyFinished);
    _roundTrip.restart();
}

QDateTime NetworkClockHTTP::currentDateTime() const
{
    if (!_synchronised) {
        return QDateTime::currentDateTimeUtc();
    }
    return _synchronisedTime.addMSecs(_sinceSync.elapsed());
}

QDateTime NetworkClockHTTP::parseHttpDate(const QByteArray &header)
{
    // An unknown month name gives index -1 and so month 0, which the check below refuses; "Nov"
    // has index 10 and gives 11. The weekday and the zone text are not looked at.
    const int month = int(monthNames().indexOf(QString::fromLatin1(header.mid(8, 3)))) + 1;
    const int day = digitsAt(header, 5, 2);
    const int year = digitsAt(header, 12, 4);
    const int hour = digitsAt(header, 17, 2);
    const int minute = digitsAt(header, 20, 2);
    const int second = digitsAt(header, 23, 2);
    if (month < 1 || day < 0 || year < 0 || hour < 0 || minute < 0 || second < 0) {
        return QDateTime();
    }
    // Digits alone don't make a date: 31 Feb or second 60 passes the checks above and is refused
    // here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid()) {
        return QDateTime();
    }
    return QDateTime(date, time, Qt::UTC);
}

void NetworkClockHTTP::onReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        emit syncFailed(reply->errorString());
        return;
    }
    const QByteArray header = reply->rawHeader("Date");
    if (header.isEmpty()) {
        emit syncFailed(QStringLiteral("响应头中没有 Date 字段"));
        return;
    }
    const QDateTime time = parseHttpDate(header);
    if (!time.isValid()) {
        emit syncFailed(QStringLiteral("时间格式解析失败: ") + QString::fromLatin1(header));
        return;
    }
    // The server's time was written somewhere between request and answer, so half the round trip
    // is added as an estimate: 300 ms there and back moves the time on by 150 ms. The header
    // itself has whole seconds only.
    _synchronisedTime = time.addMSecs(_roundTrip.elapsed() / 2);
    _sinceSync.restart();
    _synchronised = true;
    emit timeSynced(_synchronisedTime);
    qCDebug(NetworkClockLog) << "同步成功:" << _synchronisedTime.toString(Qt::ISODateWithMs);
}
