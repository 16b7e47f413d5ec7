#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

class QNetworkAccessManager;

// A UTC clock set from the "Date" header of a web server's answer and refreshed periodically: the current time
// is the time of the last good answer plus the time elapsed since, independent of the computer's clock. Before
// the first good answer it is the computer's UTC time; a failure keeps the last synchronisation.
class NetworkClockHTTP : public QObject
{
    Q_OBJECT

public:
    explicit NetworkClockHTTP(QObject *parent = nullptr);

    /// The page asked for its "Date" header (HTTPS, verified), through ZvtServiceUrls::redirect.
    void setUrl(const QUrl &url) { _url = url; }
    QUrl url() const { return _url; }

    /// Asks once now, then every periodMs.
    void start(int periodMs);
    /// Asks no more; a request still running ends with the network manager, which goes now.
    void stop();
    void requestTime();
    QDateTime currentDateTime() const;
    bool isSynchronised() const { return _synchronised; }

    /// The time of an HTTP date such as "Sun, 06 Nov 1994 08:49:37 GMT", read by character positions; invalid
    /// for a text of another form (month names in exact case, every number in decimal digits).
    static QDateTime parseHttpDate(const QByteArray &header);

signals:
    void timeSynced(const QDateTime &utcTime);
    void syncFailed(const QString &error);

private slots:
    void onReplyFinished();

private:
    QUrl _url;
    QDateTime _synchronisedTime;
    QElapsedTimer _sinceSync;
    bool _synchronised = false;
    QElapsedTimer _roundTrip;
    QTimer _periodTimer;
    QNetworkAccessManager *_manager = nullptr;
};
