#include "ZvtCachedFileDownload.h"
#include "ZvtFileDownload.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDiskCache>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

// A small HTTP/1.1 server on 127.0.0.1 that logs every request it answers.
class TestHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Route {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        bool hold = false; ///< answer only when release() is called
        qint64 generatedSize = -1; ///< when 0 or more: a body of that many bytes made while sending, not body
        bool announceLength = true; ///< false: no Content-Length, the end of the connection ends the body
    };

    TestHttpServer()
    {
        connect(&_server, &QTcpServer::newConnection, this, &TestHttpServer::_newConnection);
    }

    bool listen() { return _server.listen(QHostAddress::LocalHost, 0); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path); }
    void setRoute(const QByteArray &path, const Route &route) { _routes[path] = route; }
    QStringList requests() const { return _requests; }
    int requestCount(const QByteArray &path) const
    {
        int count = 0;
        for (const QString &request : _requests) {
            if (request.section(QLatin1Char(' '), 1, 1).section(QLatin1Char('?'), 0, 0).toUtf8() == path) {
                count++;
            }
        }
        return count;
    }
    int heldCount() const { return int(_held.count()); }
    void release()
    {
        const auto held = _held;
        _held.clear();
        for (const auto &h : held) {
            if (h.first) {
                _respond(h.first, h.second);
            }
        }
    }

private slots:
    void _newConnection()
    {
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

private:
    void _read(QTcpSocket *socket)
    {
        QByteArray &buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        buffer.clear();
        _requests << QString::fromLatin1(requestLine);
        const QByteArray target = requestLine.split(' ').value(1);
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));

        Route route;
        if (_routes.contains(path)) {
            route = _routes.value(path);
        } else {
            route.status = 404;
            route.reason = "Not Found";
            route.body = "not here";
        }
        if (route.hold) {
            _held.append({QPointer<QTcpSocket>(socket), route});
            return;
        }
        _respond(socket, route);
    }

    void _respond(QTcpSocket *socket, const Route &route)
    {
        const qint64 length = (route.generatedSize >= 0) ? route.generatedSize : route.body.size();
        QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\n";
        if (route.announceLength) {
            response += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        response += "Content-Type: application/octet-stream\r\n";
        response += "Date: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), "ddd, dd MMM yyyy hh:mm:ss").toLatin1() + " GMT\r\n";
        response += "Connection: close\r\n";
        for (const auto &header : route.headers) {
            response += header.first + ": " + header.second + "\r\n";
        }
        if (route.generatedSize < 0) {
            response += "\r\n" + route.body;
            socket->write(response);
            socket->disconnectFromHost();
            return;
        }
        // A large body goes out a chunk at a time, as the socket drains, until it is sent or the peer is gone.
        socket->write(response + "\r\n");
        auto *remaining = new qint64(length);
        const auto sendMore = [socket, remaining]() {
            static const QByteArray chunk(1024 * 1024, 'x');
            while (*remaining > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
                const qint64 count = qMin<qint64>(*remaining, chunk.size());
                socket->write(chunk.constData(), count);
                *remaining -= count;
            }
            if (*remaining == 0) {
                *remaining = -1;
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, sendMore);
        connect(socket, &QObject::destroyed, [remaining]() { delete remaining; });
        sendMore();
    }

    QTcpServer _server;
    QHash<QByteArray, Route> _routes;
    QHash<QTcpSocket *, QByteArray> _buffers;
    QList<QPair<QPointer<QTcpSocket>, Route>> _held;
    QStringList _requests;
};

class ZvtFileDownloadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void downloadsIntoTempDir();
    void sameNameGetsUniqueFile();
    void safeFileName_data();
    void safeFileName();
    void hostileNameStaysInTempDir();
    void urlEndingInSlash();
    void notFound();
    void statusOutsideSuccess();
    void redirectFollowed();
    void localFileCopied();
    void capitalSchemeIsLocalPath();
    void refusedInputs();
    void busyDownloaderRefuses();
    void sizeLimit_data();
    void sizeLimit();
    void localFileOverLimit();

    void cachedWithinAgeMakesNoRequest();
    void staleEntryFetchedAgain();
    void failedRefreshRetriesWithCache();
    void damagedCachedCopyRefused();
    void busyCachedDownloaderRefuses();
    void cachedOverLimitIsNotCached();

private:
    struct Result {
        QString remoteFile;
        QString localFile;
        QString errorMsg;
    };
    template <typename Downloader>
    bool waitForResult(Downloader &downloader, QSignalSpy &spy, Result &result);
    static QByteArray readAll(const QString &path);
    void backdateCacheEntry(const QString &url, int seconds);
    QString serveCacheable(const QByteArray &path, const QByteArray &body);

    TestHttpServer _server;
    QTemporaryDir _cacheDir;
};

void ZvtFileDownloadTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(_cacheDir.isValid());
    QVERIFY(_server.listen());
    QVERIFY(!sharedTempDirPath().isEmpty());

    TestHttpServer::Route data;
    data.body = "{\"rev\": 3}";
    _server.setRoute("/files/data.json", data);
    TestHttpServer::Route slash;
    slash.body = "index";
    _server.setRoute("/files/", slash);
    TestHttpServer::Route multiple;
    multiple.status = 300;
    multiple.reason = "Multiple Choices";
    multiple.body = "choose";
    _server.setRoute("/files/choices.bin", multiple);
    TestHttpServer::Route redirect;
    redirect.status = 302;
    redirect.reason = "Found";
    redirect.headers = {{"Location", "/files/data.json"}};
    _server.setRoute("/files/moved.json", redirect);
}

QByteArray ZvtFileDownloadTest::readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename Downloader>
bool ZvtFileDownloadTest::waitForResult(Downloader &, QSignalSpy &spy, Result &result)
{
    if (spy.isEmpty() && !spy.wait(10000)) {
        return false;
    }
    const QList<QVariant> args = spy.takeFirst();
    result = {args.at(0).toString(), args.at(1).toString(), args.at(2).toString()};
    return true;
}

void ZvtFileDownloadTest::downloadsIntoTempDir()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QSignalSpy progress(&download, &ZvtFileDownload::downloadProgress);
    const QString url = _server.url(QStringLiteral("/files/data.json?rev=3"));
    QVERIFY(download.download(url));
    QVERIFY(download.isDownloading());
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.remoteFile, url);
    QCOMPARE(result.errorMsg, QString());
    QCOMPARE(QFileInfo(result.localFile).absolutePath(), QFileInfo(sharedTempDirPath()).absoluteFilePath());
    QVERIFY(QFileInfo(result.localFile).fileName().startsWith(QStringLiteral("data")));
    QVERIFY(result.localFile.endsWith(QStringLiteral(".json")));
    QCOMPARE(readAll(result.localFile), QByteArray("{\"rev\": 3}"));
    QVERIFY(!progress.isEmpty());
    QVERIFY(!download.isDownloading());
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0); // exactly one completion
}

void ZvtFileDownloadTest::sameNameGetsUniqueFile()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    Result first;
    Result second;
    QVERIFY(download.download(_server.url(QStringLiteral("/files/data.json"))));
    QVERIFY(waitForResult(download, spy, first));
    QVERIFY(download.download(_server.url(QStringLiteral("/files/data.json?rev=4"))));
    QVERIFY(waitForResult(download, spy, second));
    QVERIFY(first.errorMsg.isEmpty() && second.errorMsg.isEmpty());
    QVERIFY(first.localFile != second.localFile);
    QCOMPARE(QFileInfo(second.localFile).absolutePath(), QFileInfo(first.localFile).absolutePath());
    QVERIFY(QFile::exists(first.localFile));
    QCOMPARE(readAll(first.localFile), readAll(second.localFile));
}

void ZvtFileDownloadTest::safeFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "https://example.com/a/data.json" << "data.json";
    QTest::newRow("query") << "https://example.com/a/data.json?rev=3" << "data.json";
    QTest::newRow("encoded query mark") << "https://example.com/a/data.json%3Frev=3" << "data.json";
    QTest::newRow("encoded separators") << "https://example.com/a/..%2F..%2Fetc%2Fpasswd" << "passwd";
    QTest::newRow("backslashes") << "https://example.com/a/..%5C..%5Cboot.ini" << "_.._boot.ini";
    QTest::newRow("hidden file") << "https://example.com/.bashrc" << "bashrc";
    QTest::newRow("dot dot") << "https://example.com/a/%2E%2E" << "DownloadedFile";
    QTest::newRow("control characters") << "https://example.com/a%0Ab%00c.txt" << "a_b_c.txt";
    QTest::newRow("blanks") << "https://example.com/my%20file.txt" << "my_file.txt";
    QTest::newRow("trailing slash") << "https://example.com/a/" << "DownloadedFile";
    QTest::newRow("letters kept") << "https://example.com/K%C3%A4se.json" << QStringLiteral("K\u00e4se.json");
}

void ZvtFileDownloadTest::safeFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    QCOMPARE(ZvtFileDownload::safeFileName(QUrl(url, QUrl::TolerantMode)), name);
}

void ZvtFileDownloadTest::hostileNameStaysInTempDir()
{
    TestHttpServer::Route route;
    route.body = "payload";
    _server.setRoute("/files/..%2F..%2Fescape.txt", route);
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QVERIFY(download.download(_server.url(QStringLiteral("/files/..%2F..%2Fescape.txt"))));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(QFileInfo(result.localFile).absolutePath(), QFileInfo(sharedTempDirPath()).absoluteFilePath());
    QVERIFY(!QFileInfo(result.localFile).fileName().startsWith(QLatin1Char('.')));
    QCOMPARE(readAll(result.localFile), QByteArray("payload"));
}

void ZvtFileDownloadTest::urlEndingInSlash()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QVERIFY(download.download(_server.url(QStringLiteral("/files/"))));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY(result.errorMsg.isEmpty());
    QVERIFY(QFileInfo(result.localFile).fileName().startsWith(QStringLiteral("DownloadedFile")));
    QCOMPARE(readAll(result.localFile), QByteArray("index"));
}

void ZvtFileDownloadTest::notFound()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    const QString url = _server.url(QStringLiteral("/files/missing.json"));
    QVERIFY(download.download(url));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.remoteFile, url);
    QCOMPARE(result.localFile, QString());
    QCOMPARE(result.errorMsg, QStringLiteral("Error: File Not Found"));
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);
}

void ZvtFileDownloadTest::statusOutsideSuccess()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QVERIFY(download.download(_server.url(QStringLiteral("/files/choices.bin"))));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.localFile, QString());
    QVERIFY(!result.errorMsg.isEmpty());
    QVERIFY(!QFile::exists(QDir(sharedTempDirPath()).filePath(QStringLiteral("choices.bin"))));
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);
}

void ZvtFileDownloadTest::redirectFollowed()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    const QString url = _server.url(QStringLiteral("/files/moved.json"));
    QVERIFY(download.download(url));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(result.remoteFile, url);
    QCOMPARE(readAll(result.localFile), QByteArray("{\"rev\": 3}"));
}

void ZvtFileDownloadTest::localFileCopied()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("local copy.txt"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("local bytes");
    file.close();

    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QVERIFY(download.download(source));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(result.remoteFile, source);
    QCOMPARE(QFileInfo(result.localFile).absolutePath(), QFileInfo(sharedTempDirPath()).absoluteFilePath());
    QCOMPARE(readAll(result.localFile), QByteArray("local bytes"));
    QVERIFY(QFile::exists(source));

    QVERIFY(download.download(dir.filePath(QStringLiteral("missing.txt"))));
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.localFile, QString());
    QVERIFY(!result.errorMsg.isEmpty());
}

void ZvtFileDownloadTest::capitalSchemeIsLocalPath()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    const QString url = _server.url(QStringLiteral("/files/data.json")).replace(QStringLiteral("http:"), QStringLiteral("HTTP:"));
    const int before = _server.requestCount("/files/data.json");
    QVERIFY(download.download(url));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY(!result.errorMsg.isEmpty());
    QCOMPARE(_server.requestCount("/files/data.json"), before);
}

void ZvtFileDownloadTest::refusedInputs()
{
    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, "downloadFile empty");
    QVERIFY(!download.download(QString()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Remote URL is invalid")));
    QVERIFY(!download.download(QStringLiteral("http://exa mple.com:99999/x")));
    QVERIFY(!download.isDownloading());
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);
}

void ZvtFileDownloadTest::busyDownloaderRefuses()
{
    TestHttpServer::Route slow;
    slow.body = "slow body";
    slow.hold = true;
    _server.setRoute("/files/slow.bin", slow);

    ZvtFileDownload download;
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    const QString slowUrl = _server.url(QStringLiteral("/files/slow.bin"));
    QVERIFY(download.download(slowUrl));
    QTRY_COMPARE(_server.heldCount(), 1);

    // The second download is refused, and the first still reports its own name.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("download already in progress")));
    QVERIFY(!download.download(_server.url(QStringLiteral("/files/data.json"))));
    _server.release();
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.remoteFile, slowUrl);
    QVERIFY(result.errorMsg.isEmpty());
    QCOMPARE(readAll(result.localFile), QByteArray("slow body"));
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);

    // Free again afterwards.
    QVERIFY(download.download(_server.url(QStringLiteral("/files/data.json"))));
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY(result.errorMsg.isEmpty());
}

void ZvtFileDownloadTest::sizeLimit_data()
{
    QTest::addColumn<qint64>("bodySize");
    QTest::addColumn<bool>("announceLength");
    QTest::addColumn<qint64>("maxBytes"); // 0: the default
    QTest::addColumn<bool>("saved");
    constexpr qint64 defaultMax = ZvtFileDownload::defaultMaxDownloadBytes;
    QTest::newRow("announced over the default") << defaultMax + 1 << true << qint64(0) << false;
    QTest::newRow("unannounced over the default") << defaultMax + 1024 * 1024 << false << qint64(0) << false;
    QTest::newRow("announced over a lower limit") << qint64(2000) << true << qint64(1000) << false;
    QTest::newRow("unannounced over a lower limit") << qint64(2000) << false << qint64(1000) << false;
    QTest::newRow("at a lower limit") << qint64(1000) << true << qint64(1000) << true;
    QTest::newRow("raised above the default") << defaultMax + 1024 * 1024 << false << defaultMax * 2 << true;
}

void ZvtFileDownloadTest::sizeLimit()
{
    QFETCH(qint64, bodySize);
    QFETCH(bool, announceLength);
    QFETCH(qint64, maxBytes);
    QFETCH(bool, saved);

    const QByteArray path = "/big/" + QByteArray(QTest::currentDataTag()).replace(' ', '-') + ".bin";
    TestHttpServer::Route route;
    route.generatedSize = bodySize;
    route.announceLength = announceLength;
    _server.setRoute(path, route);

    ZvtFileDownload download;
    if (maxBytes > 0) {
        download.setMaxDownloadBytes(maxBytes);
    }
    const qint64 limit = (maxBytes > 0) ? maxBytes : ZvtFileDownload::defaultMaxDownloadBytes;
    QCOMPARE(download.maxDownloadBytes(), limit);
    const QStringList before = QDir(sharedTempDirPath()).entryList(QDir::Files);

    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QVERIFY(download.download(_server.url(QString::fromLatin1(path))));
    if (!saved) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is larger than %1 bytes; dropped").arg(limit)));
    }
    Result result;
    QVERIFY(spy.wait(ZvtTest::scaledMs(60000)));
    QVERIFY(waitForResult(download, spy, result));
    if (saved) {
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(QFileInfo(result.localFile).size(), bodySize);
        QVERIFY(QFile::remove(result.localFile));
    } else {
        QCOMPARE(result.errorMsg, QStringLiteral("The download is larger than the limit of %1 bytes").arg(limit));
        QCOMPARE(result.localFile, QString());
        // Nothing of it is left in the temporary directory.
        QCOMPARE(QDir(sharedTempDirPath()).entryList(QDir::Files), before);
    }
    QVERIFY(!download.isDownloading());
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);
}

void ZvtFileDownloadTest::localFileOverLimit()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("hundred.bin"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100, 'a'));
    file.close();

    ZvtFileDownload download;
    download.setMaxDownloadBytes(10);
    QSignalSpy spy(&download, &ZvtFileDownload::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is larger than 10 bytes; dropped")));
    QVERIFY(download.download(source));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.errorMsg, QStringLiteral("The download is larger than the limit of 10 bytes"));
    QCOMPARE(result.localFile, QString());
    QVERIFY(!QFile::exists(QDir(sharedTempDirPath()).filePath(QStringLiteral("hundred.bin"))));
    QVERIFY(QFile::exists(source));
}

void ZvtFileDownloadTest::backdateCacheEntry(const QString &url, int seconds)
{
    QNetworkDiskCache cache;
    cache.setCacheDirectory(_cacheDir.path());
    QNetworkCacheMetaData metaData = cache.metaData(QUrl(url));
    QVERIFY(metaData.isValid());
    QNetworkCacheMetaData::AttributesMap attributes = metaData.attributes();
    QVERIFY(attributes.contains(QNetworkRequest::User));
    attributes[QNetworkRequest::User] = QDateTime::currentDateTime().addSecs(-seconds);
    metaData.setAttributes(attributes);
    cache.updateMetaData(metaData);
}

// Serves body at path, fresh for a day by its headers; returns its URL.
QString ZvtFileDownloadTest::serveCacheable(const QByteArray &path, const QByteArray &body)
{
    TestHttpServer::Route route;
    route.body = body;
    route.headers = {{"Cache-Control", "max-age=86400"}};
    _server.setRoute(path, route);
    return _server.url(QString::fromLatin1(path));
}

void ZvtFileDownloadTest::cachedWithinAgeMakesNoRequest()
{
    TestHttpServer::Route route;
    route.body = "cached content v1";
    route.headers = {{"Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"}};
    _server.setRoute("/cache/fresh.json", route);
    const QString url = _server.url(QStringLiteral("/cache/fresh.json"));

    ZvtCachedFileDownload download(_cacheDir.path());
    QSignalSpy spy(&download, &ZvtCachedFileDownload::downloadComplete);
    Result result;
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(readAll(result.localFile), QByteArray("cached content v1"));
    QCOMPARE(_server.requestCount("/cache/fresh.json"), 1);

    // The server changes, but within the hour the cached copy is served without a request.
    route.body = "cached content v2";
    _server.setRoute("/cache/fresh.json", route);
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(readAll(result.localFile), QByteArray("cached content v1"));
    QCOMPARE(_server.requestCount("/cache/fresh.json"), 1);

    // A new downloader on the same cache directory finds it too.
    ZvtCachedFileDownload other(_cacheDir.path());
    QSignalSpy otherSpy(&other, &ZvtCachedFileDownload::downloadComplete);
    QVERIFY(other.download(url, 3600));
    QVERIFY(waitForResult(other, otherSpy, result));
    QCOMPARE(readAll(result.localFile), QByteArray("cached content v1"));
    QCOMPARE(_server.requestCount("/cache/fresh.json"), 1);
}

void ZvtFileDownloadTest::staleEntryFetchedAgain()
{
    TestHttpServer::Route route;
    route.body = "stale v1";
    _server.setRoute("/cache/stale.json", route);
    const QString url = _server.url(QStringLiteral("/cache/stale.json"));

    ZvtCachedFileDownload download(_cacheDir.path());
    QSignalSpy spy(&download, &ZvtCachedFileDownload::downloadComplete);
    Result result;
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(_server.requestCount("/cache/stale.json"), 1);

    // More than an hour later the file is fetched again and the stamp renewed.
    backdateCacheEntry(url, 2 * 3600);
    route.body = "stale v2";
    _server.setRoute("/cache/stale.json", route);
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(readAll(result.localFile), QByteArray("stale v2"));
    QCOMPARE(_server.requestCount("/cache/stale.json"), 2);

    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(readAll(result.localFile), QByteArray("stale v2"));
    QCOMPARE(_server.requestCount("/cache/stale.json"), 2);
}

void ZvtFileDownloadTest::failedRefreshRetriesWithCache()
{
    const QString url = serveCacheable("/cache/flaky.json", "keep me");

    ZvtCachedFileDownload download(_cacheDir.path());
    QSignalSpy spy(&download, &ZvtCachedFileDownload::downloadComplete);
    Result result;
    QVERIFY(download.download(url, 60));
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(_server.requestCount("/cache/flaky.json"), 1);

    // The refresh fails on the server; the retry with default cache handling serves the cached copy.
    backdateCacheEntry(url, 3600);
    TestHttpServer::Route broken;
    broken.status = 500;
    broken.reason = "Internal Server Error";
    broken.body = "broken";
    _server.setRoute("/cache/flaky.json", broken);
    QVERIFY(download.download(url, 60));
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(readAll(result.localFile), QByteArray("keep me"));
    QCOMPARE(_server.requestCount("/cache/flaky.json"), 2);
    QTest::qWait(0);
    QCOMPARE(spy.count(), 0);
}

void ZvtFileDownloadTest::damagedCachedCopyRefused()
{
    const QString url = serveCacheable("/cache/damaged.json", "whole");
    ZvtCachedFileDownload download(_cacheDir.path());
    QSignalSpy spy(&download, &ZvtCachedFileDownload::downloadComplete);
    Result result;
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(readAll(result.localFile), QByteArray("whole"));

    // The stored body no longer has the length its stored headers announce.
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(_cacheDir.path());
        const QNetworkCacheMetaData metaData = cache.metaData(QUrl(url));
        QVERIFY(metaData.isValid());
        QIODevice *device = cache.prepare(metaData);
        QVERIFY(device);
        device->write("error bodywhole");
        cache.insert(device);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has 15 bytes instead of 5$")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has 15 bytes instead of 5$")));
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.errorMsg, QStringLiteral("Error during download. The cached copy is damaged."));
    QVERIFY(result.localFile.isEmpty());
    QCOMPARE(_server.requestCount("/cache/damaged.json"), 1);
}

void ZvtFileDownloadTest::busyCachedDownloaderRefuses()
{
    TestHttpServer::Route slow;
    slow.body = "slow cached";
    slow.hold = true;
    _server.setRoute("/cache/slow.bin", slow);

    ZvtCachedFileDownload download(_cacheDir.path());
    QSignalSpy spy(&download, &ZvtCachedFileDownload::downloadComplete);
    const QString slowUrl = _server.url(QStringLiteral("/cache/slow.bin"));
    QVERIFY(download.download(slowUrl, 3600));
    QTRY_COMPARE(_server.heldCount(), 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("download already in progress")));
    QVERIFY(!download.download(_server.url(QStringLiteral("/cache/other.json")), 3600));
    _server.release();
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.remoteFile, slowUrl);
    QCOMPARE(readAll(result.localFile), QByteArray("slow cached"));
}

void ZvtFileDownloadTest::cachedOverLimitIsNotCached()
{
    TestHttpServer::Route route;
    route.body = QByteArray(2000, 'c');
    route.headers = {{"Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"}, {"Cache-Control", "max-age=86400"}};
    _server.setRoute("/cache/large.bin", route);
    const QString url = _server.url(QStringLiteral("/cache/large.bin"));

    ZvtCachedFileDownload download(_cacheDir.path());
    download.setMaxDownloadBytes(1000);
    QCOMPARE(download.maxDownloadBytes(), qint64(1000));
    QSignalSpy spy(&download, &ZvtCachedFileDownload::downloadComplete);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is larger than 1000 bytes; dropped")));
    QVERIFY(download.download(url, 3600));
    Result result;
    QVERIFY(waitForResult(download, spy, result));
    QCOMPARE(result.errorMsg, QStringLiteral("The download is larger than the limit of 1000 bytes"));
    QCOMPARE(result.localFile, QString());
    QCOMPARE(_server.requestCount("/cache/large.bin"), 1);

    // Nothing of the dropped reply was kept: with the default limit the file comes from the server, whole.
    download.setMaxDownloadBytes(0);
    QCOMPARE(download.maxDownloadBytes(), ZvtFileDownload::defaultMaxDownloadBytes);
    QVERIFY(download.download(url, 3600));
    QVERIFY(waitForResult(download, spy, result));
    QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
    QCOMPARE(readAll(result.localFile), route.body);
    QCOMPARE(_server.requestCount("/cache/large.bin"), 2);
}

QTEST_GUILESS_MAIN(ZvtFileDownloadTest)
#include "ZvtFileDownloadTest.moc"
