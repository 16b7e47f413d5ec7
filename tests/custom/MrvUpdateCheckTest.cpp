/*
 * Drives the real About plugin and the VideoForwarder singleton against loopback servers and
 * compares what they report through properties, signals and stored settings. An update case routes
 * a version file on the shared _server, stores the URL with setVersionUrl, builds the plugin with
 * startAbout and then turns the event loop in waitForCheck until the reply has finished. That
 * order matters: the settings must be in place before the plugin starts, and the wait must begin
 * before the delayed request ends. Server, settings and forwarder outlive a single case, so cases
 * clear or restore what they depend on. The program can also run as its own child process, which
 * prints the forwarder's stored state to stand for a restart.
 */
#include "About.h"
#include "ScopedTimerScale.h"
#include "SettingsTestSupport.h"
#include "VideoForwarder.h"
#include "VideoForwarderConstants.h"
#include "ZvtAppServices.h"
#include "ZvtLocalServices.h"
#include "ZvtRefusingPort.h"
#include "ZvtServiceUrls.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QSettings>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The caller owns the object. QSettings writes pending changes when it is destroyed, so keeping it
// short-lived gets a value stored before the plugin or a child process reads it.
std::unique_ptr<QSettings> settings()
{
    return std::unique_ptr<QSettings>(ZvtAppServices::createSettings());
}

// Also forgets the skipped version, so that one case cannot silence the next:
// skippedVersionHidesAutomaticNotice stores v2.1.1, and newCheckReplacesRunningOne then expects
// notices for that same v2.1.1.
void setVersionUrl(const QString &url)
{
    const auto s = settings();
    s->setValue(QStringLiteral("About/versionUrl"), url);
    s->remove(QStringLiteral("About/skipVersion"));
}

} // namespace

// A stand-in for the fly view's layer: records the drawers opened on it.
class FakeFlyViewLayer : public QObject
{
    Q_OBJECT

public:
    // One entry per call, holding the four arguments in the order of the parameters, so a test can
    // compare a whole call at once.
    QList<QVariantList> opened;
    // The plugin does not know this class and can reach the method only by name through the
    // meta-object system. The name and the QVariant parameters, which are those of a QML function,
    // must therefore stay as they are.
    Q_INVOKABLE void openScreenFullDrawer(const QVariant &source, const QVariant &component, const QVariant &properties,
                                          const QVariant &interactive)
    {
        opened.append({source, component, properties, interactive});
    }
};

// Catches the URLs handed to the desktop's mail handler.
class MailCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this slot by the name given as a string in feedbackMail; renaming it
    // compiles but breaks the delivery.
    void open(const QUrl &url) { urls.append(url); }
};

// The update check against a local HTTP server (channel file, comparison, skipped version, failures and bad
// version files; the outside host asked through the host override of the tests), the feedback mail, and the video forwarder's connection test and decoder setting.
class MrvUpdateCheckTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration, and calls a slot ending in _data first
    // to fill the rows of its namesake.
    void initTestCase();
    void productValues();
    void compareVersions_data();
    void compareVersions();
    void normalizeVersion_data();
    void normalizeVersion();
    void channelFile_data();
    void channelFile();
    void checkAgainstServer_data();
    void checkAgainstServer();
    void skippedVersionHidesAutomaticNotice();
    void newCheckReplacesRunningOne();
    void stoppedServerChangesNothing();
    void outsideHostThroughOverride();
    void feedbackMail();
    void forwarderConnectionTest_data();
    void forwarderConnectionTest();
    void forwarderConnectsToListener();
    void forwarderDecoderSurvivesRestart();

private:
    /// Runs the start-up of a new About against the server with this station version and waits until its first
    /// (automatic) check has finished.
    std::unique_ptr<About> startAbout(const QString &appVersion, FakeFlyViewLayer *layer = nullptr);
    // False when the plugin has no network manager or no reply finishes in time.
    static bool waitForCheck(About &about);

    // One listener serves all cases; its routes and recorded requests stay until a case clears
    // them.
    ZvtTestHttpServer _server;
};

void MrvUpdateCheckTest::initTestCase()
{
    QVERIFY(_server.listen());
}

void MrvUpdateCheckTest::productValues()
{
    QCOMPARE(About::firstCheckDelayMs, 2000);
    // Splitting at the slashes gives "https:", an empty part and the host as fields 0 to 2, so
    // field 3 onwards is the path without its leading slash.
    QCOMPARE(QString::fromLatin1(About::defaultVersionUrl).section('/', 3),
             QStringLiteral("files/software/mrv/mrv-last-beta.txt"));
    QVERIFY(QString::fromLatin1(About::defaultVersionUrl).startsWith(QLatin1String("https://")));
    About about;
    QCOMPARE(about.pluginName(), QStringLiteral("About"));
    QCOMPARE(about.displayName(), QStringLiteral("关于地面站信息的插件"));
    QCOMPARE(about.gitCommitHashCode().size(), 7);
    // A plugin that has not checked yet counts as up to date.
    QVERIFY(about.isLast());
    QCOMPARE(VideoForwarder::connectTimeoutMs, 3000);
}

void MrvUpdateCheckTest::compareVersions_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("remote");
    QTest::addColumn<int>("sign");
    QTest::newRow("equal") << "2.1.0" << "v2.1.0" << 0;
    QTest::newRow("beta older than release") << "2.1.0-beta3" << "2.1.0" << -1;
    QTest::newRow("release newer than beta") << "2.1.0" << "2.1.0-beta9" << 1;
    // A tag without a number ranks as number 0, so beta equals beta0 and is older than beta1.
    QTest::newRow("empty tag number is 0") << "2.1.0-beta" << "2.1.0-beta0" << 0;
    QTest::newRow("tags as text") << "1.0.0-alpha1" << "1.0.0-beta1" << -1;
    // The tags compare by character code: "B" (66) comes before "a" (97), which makes Beta1 older
    // than alpha1.
    QTest::newRow("upper case first") << "1.0.0-Beta1" << "1.0.0-alpha1" << -1;
    // As text "10" would sort before "9"; as integers 10 is the greater.
    QTest::newRow("numbers as integers") << "1.10.0" << "1.9.9" << 1;
    QTest::newRow("patch") << "2.1.0" << "v2.1.1" << -1;
    QTest::newRow("tag numbers") << "1.2.3-rc10" << "1.2.3-rc9" << 1;
}

void MrvUpdateCheckTest::compareVersions()
{
    QFETCH(QString, current);
    QFETCH(QString, remote);
    QFETCH(int, sign);
    const int result = About::compareVersions(current, remote);
    // Reduces the result to -1, 0 or 1, since only its sign is promised: 7 gives 1 - 0 = 1, and -3
    // gives 0 - 1 = -1.
    QCOMPARE((result > 0) - (result < 0), sign);
}

void MrvUpdateCheckTest::normalizeVersion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("plain") << "1.2.3" << "v1.2.3";
    QTest::newRow("with v") << "v1.2.3" << "v1.2.3";
    QTest::newRow("tag") << "1.2.3-beta4" << "v1.2.3-beta4";
    QTest::newRow("tag without number") << "1.2.3-rc" << "v1.2.3-rc";
    QTest::newRow("trailing text") << "1.2.3 (build 7)" << "v1.2.3";
    // An empty string is the answer for text that holds no version; three numbers are required, so
    // "1.2" is turned down as well.
    QTest::newRow("garbage") << "<html>" << "";
    QTest::newRow("two numbers") << "1.2" << "";
}

void MrvUpdateCheckTest::normalizeVersion()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(About::normalizeVersion(text), normalized);
}

void MrvUpdateCheckTest::channelFile_data()
{
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("file");
    // The tag of the running version picks the channel, not the file the URL names: a beta3
    // station given the release URL still asks for the beta file.
    QTest::newRow("beta") << "2.1.0-beta3" << "http://h/x/mrv-last-release.txt" << "http://h/x/mrv-last-beta.txt";
    QTest::newRow("rc") << "2.1.0-rc1" << "http://h/x/mrv-last-beta.txt" << "http://h/x/mrv-last-rc.txt";
    QTest::newRow("release") << "2.1.0" << "http://h/x/mrv-last-rc.txt" << "http://h/x/mrv-last-release.txt";
    // No base is found in a URL of another form, so nothing precedes the channel's file name.
    QTest::newRow("other suffix: bare name") << "2.1.0" << "http://h/x/version.json" << "release.txt";
}

void MrvUpdateCheckTest::channelFile()
{
    QFETCH(QString, appVersion);
    QFETCH(QString, url);
    QFETCH(QString, file);
    QCOMPARE(About::versionFileBase(url) + About::channelFile(appVersion), file);
}

// Returns with the first check still pending, so that callers can attach their signal spies before
// they call waitForCheck. The application version is process-wide and stays set until the next
// call.
std::unique_ptr<About> MrvUpdateCheckTest::startAbout(const QString &appVersion, FakeFlyViewLayer *layer)
{
    QCoreApplication::setApplicationVersion(appVersion);
    auto about = std::make_unique<About>();
    {
        // The automatic check's first delay, taken when it starts.
        const ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
        about->onAppInitialized();
    }
    if (layer) {
        // Handed over before the event loop turns again, so the layer is known by the time the
        // delayed check reports.
        about->onDisplayCheckVersion(layer);
    }
    return about;
}

// Waits for the next finished reply of the plugin's own network manager. A reply that finished
// before the call is not seen, and the wait then runs into its time-out. Failed replies emit the
// signal too, which the cases with an unreachable host rely on.
bool MrvUpdateCheckTest::waitForCheck(About &about)
{
    auto *manager = about.findChild<QNetworkAccessManager *>();
    if (!manager) {
        return false;
    }
    QSignalSpy finished(manager, &QNetworkAccessManager::finished);
    // The comma expression lets events still queued after the reply run, then yields true, so the
    // result is that of the wait alone.
    return finished.wait(ZvtTest::scaledMs(10000)) && (QCoreApplication::processEvents(), true);
}

void MrvUpdateCheckTest::checkAgainstServer_data()
{
    QTest::addColumn<QString>("appVersion");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("isLast");
    QTest::addColumn<QString>("lastVersion");
    QTest::newRow("newer release") << "2.1.0" << QByteArray("/files/mrv-last-release.txt") << QByteArray("v2.1.1\n")
                                   << false << "v2.1.1";
    // Only the first line counts, with its spaces trimmed; the v9.0.0 below it must not be
    // offered.
    QTest::newRow("same, with spaces and a second line")
        << "2.1.0" << QByteArray("/files/mrv-last-release.txt") << QByteArray("  v2.1.0  \nv9.0.0\n") << true
        << "v2.1.0";
    // When the server's version is older, lastVersion reports the station's own one in normalized
    // form, here v2.1.0-rc2 and not v2.0.9.
    QTest::newRow("older") << "2.1.0-rc2" << QByteArray("/files/mrv-last-rc.txt") << QByteArray("2.0.9") << true
                           << "v2.1.0-rc2";
    QTest::newRow("beta channel") << "2.1.0-beta3" << QByteArray("/files/mrv-last-beta.txt")
                                  << QByteArray("2.1.0-beta4\r\n") << false << "v2.1.0-beta4";
    QTest::newRow("garbage counts as up to date") << "2.1.0" << QByteArray("/files/mrv-last-release.txt")
                                                  << QByteArray("<html><body>404</body></html>") << true << "v2.1.0";
    // The length is given because the data starts with a zero byte; without it QByteArray would
    // stop there and the body would be empty.
    QTest::newRow("binary noise") << "2.1.0" << QByteArray("/files/mrv-last-release.txt")
                                  << QByteArray("\x00\xff\xfe\x01v", 5) << true << "v2.1.0";
    // An endless line is read only up to its cap.
    QTest::newRow("endless line") << "2.1.0" << QByteArray("/files/mrv-last-release.txt")
                                  << QByteArray("v3.0.0") + QByteArray(4 * 1024 * 1024, 'x') << false << "v3.0.0";
}

void MrvUpdateCheckTest::checkAgainstServer()
{
    QFETCH(QString, appVersion);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, body);
    QFETCH(bool, isLast);
    QFETCH(QString, lastVersion);

    _server.clearRoutes();
    _server.clearRequests();
    _server.setRoute(file, body);
    // The stored URL names the beta file in every row, so the release and rc rows pass only if the
    // plugin swaps in its own channel's file.
    setVersionUrl(_server.base() + QStringLiteral("/files/mrv-last-beta.txt"));
    FakeFlyViewLayer layer;
    const auto about = startAbout(appVersion, &layer);
    QCOMPARE(about->versionFileUrl(), _server.base() + QString::fromLatin1(file));
    // Start-up only arms the delay. A request already sent here could finish before waitForCheck
    // listens for it.
    QVERIFY(_server.requests().isEmpty());
    QVERIFY(waitForCheck(*about));
    QCOMPARE(_server.requests().size(), 1);
    QCOMPARE(_server.requests().at(0).path, file);
    QCOMPARE(about->isLast(), isLast);
    QCOMPARE(about->lastVersion(), lastVersion);
    // The automatic check opens the notice on the fly view's layer, never the About page's pop-up.
    QCOMPARE(about->newVersionDownloadVisible(), false);
    // Being up to date opens nothing; a newer version opens the notice exactly once.
    QCOMPARE(layer.opened.size(), isLast ? 0 : 1);
    if (!isLast) {
        QCOMPARE(layer.opened.at(0),
                 (QVariantList{QStringLiteral("qrc:/Plugins/About/qml/CheckVersion.qml"), QVariant(), QVariant(), false}));
    }
}

void MrvUpdateCheckTest::skippedVersionHidesAutomaticNotice()
{
    _server.clearRoutes();
    _server.setRoute("/files/mrv-last-release.txt", QByteArray("2.1.1\n"));
    // Must come before the skip is stored below, because it removes that setting.
    setVersionUrl(_server.base() + QStringLiteral("/files/mrv-last-release.txt"));
    {
        // This plugin object only stores the skip and is gone before the next one starts, so the
        // value has to travel through the settings.
        About about;
        QSignalSpy skipSpy(&about, &About::skipThisVersionChanged);
        about.setSkipThisVersion(QStringLiteral("v2.1.1"));
        // Setting the same value again must not signal a second time.
        about.setSkipThisVersion(QStringLiteral("v2.1.1"));
        QCOMPARE(skipSpy.count(), 1);
        QCOMPARE(settings()->value(QStringLiteral("About/skipVersion")).toString(), QStringLiteral("v2.1.1"));
    }
    FakeFlyViewLayer layer;
    const auto about = startAbout(QStringLiteral("2.1.0"), &layer);
    QCOMPARE(about->skipThisVersion(), QStringLiteral("v2.1.1"));
    QSignalSpy lastSpy(about.get(), &About::lastVersionChanged);
    QVERIFY(waitForCheck(*about));
    // Skipping hides the notice only; the newer version is still found and reported.
    QCOMPARE(about->isLast(), false);
    QCOMPARE(about->lastVersion(), QStringLiteral("v2.1.1"));
    QCOMPARE(lastSpy.count(), 1);
    QVERIFY(layer.opened.isEmpty());
    // A manual check still offers it, in the About page's pop-up.
    QSignalSpy visibleSpy(about.get(), &About::newVersionDownloadVisibleChanged);
    // False marks the check as asked for by the user, which ignores the skipped version.
    about->checkIsLast(false);
    QVERIFY(waitForCheck(*about));
    QCOMPARE(about->newVersionDownloadVisible(), true);
    QCOMPARE(visibleSpy.count(), 1);
    // The second check found the same v2.1.1, so the change signal stays at its one emission from
    // the first.
    QCOMPARE(lastSpy.count(), 1);
    QVERIFY(layer.opened.isEmpty());
}

void MrvUpdateCheckTest::newCheckReplacesRunningOne()
{
    _server.clearRoutes();
    _server.clearRequests();
    _server.setRoute("/files/mrv-last-release.txt", QByteArray("2.1.1\n"));
    setVersionUrl(_server.base() + QStringLiteral("/files/mrv-last-release.txt"));
    FakeFlyViewLayer layer;
    const auto about = startAbout(QStringLiteral("2.1.0"), &layer);
    QVERIFY(waitForCheck(*about));
    // The server keeps its answers back from here on, so both of the following checks are under
    // way together.
    _server.hold();
    about->checkIsLast(false);
    // Request 1 was the start-up check. Waiting for request 2 to arrive makes sure that the next
    // call meets a running check and not one still to be sent.
    QTRY_COMPARE(_server.requests().size(), 2);
    about->checkIsLast(true);
    QTRY_COMPARE(_server.requests().size(), 3);
    _server.release();
    QVERIFY(waitForCheck(*about));
    // The automatic one that came last decides: the notice, not the About page's pop-up.
    QCOMPARE(about->newVersionDownloadVisible(), false);
    // One notice came from the start-up check and one from the check that replaced the manual one.
    QCOMPARE(layer.opened.size(), 2);
}

void MrvUpdateCheckTest::stoppedServerChangesNothing()
{
    const ZvtTest::ZvtRefusingPort closed;
    const quint16 port = closed.port();
    QVERIFY(port);
    setVersionUrl(QStringLiteral("http://127.0.0.1:%1/files/mrv-last-release.txt").arg(port));
    FakeFlyViewLayer layer;
    const auto about = startAbout(QStringLiteral("2.1.0"), &layer);
    QSignalSpy lastSpy(about.get(), &About::lastVersionChanged);
    QSignalSpy isLastSpy(about.get(), &About::isLastChanged);
    // Returns true although the connection fails, since the manager reports failed replies as
    // finished too.
    QVERIFY(waitForCheck(*about));
    QVERIFY(about->isLast());
    // No answer differs from an unreadable one: garbage sets lastVersion to the station's own
    // version, while a failed request leaves it empty and emits nothing.
    QVERIFY(about->lastVersion().isEmpty());
    QCOMPARE(lastSpy.count(), 0);
    QCOMPARE(isLastSpy.count(), 0);
    QVERIFY(layer.opened.isEmpty());
}

void MrvUpdateCheckTest::outsideHostThroughOverride()
{
    // The path of the default URL with the release file in place of the beta one, because the
    // station runs as 2.1.0, which has no tag.
    const QByteArray file = "/files/software/mrv/mrv-last-release.txt";
    setVersionUrl(QString::fromLatin1(About::defaultVersionUrl));

    // The override's server answers in place of the outside host.
    {
        _server.clearRequests();
        _server.setRoute(file, QByteArray("2.1.0\n"));
        ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
        const auto about = startAbout(QStringLiteral("2.1.0"));
        // The result is kept and checked only after the override is reset: a failing QVERIFY
        // leaves the function at once and would pass the override on to later cases.
        const bool checked = waitForCheck(*about);
        ZvtServiceUrls::setHostOverride(QUrl());
        QVERIFY(checked);
        QCOMPARE(_server.count(file), 1);
    }

    // The tests' local services fail it as a host that cannot be reached: nothing changes.
    setVersionUrl(QString::fromLatin1(About::defaultVersionUrl));
    const ZvtLocalServices services;
    FakeFlyViewLayer layer;
    const auto about = startAbout(QStringLiteral("2.1.0"), &layer);
    QSignalSpy lastSpy(about.get(), &About::lastVersionChanged);
    QSignalSpy isLastSpy(about.get(), &About::isLastChanged);
    QVERIFY(waitForCheck(*about));
    // Shows that the request was made and ended at the local server, so the unchanged state below
    // is not just a check that never ran.
    QCOMPARE(services.server().count(file), 1);
    QVERIFY(about->isLast());
    QVERIFY(about->lastVersion().isEmpty());
    QCOMPARE(lastSpy.count(), 0);
    QCOMPARE(isLastSpy.count(), 0);
    QVERIFY(layer.opened.isEmpty());
}

void MrvUpdateCheckTest::feedbackMail()
{
    MailCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    About about;
    about.openDefaultMailClient();
    // Unregistered before the first comparison, because a failing one returns early and would
    // leave Qt with a pointer to a destroyed local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.at(0);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QString::fromLatin1(About::feedbackAddress));
    QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Morvane Communication and feedback"));
    // Spaces have to travel as %20; in a mailto link a plus sign is literal text and would show up
    // in the subject.
    QVERIFY(url.toString(QUrl::FullyEncoded).contains(QLatin1String("subject=Morvane%20Communication%20and%20feedback")));
}

void MrvUpdateCheckTest::forwarderConnectionTest_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "" << "URI is empty";
    // The bracket of the IPv6 address is never closed, so the URL does not parse at all.
    QTest::newRow("invalid") << "rtmp://[::1" << "Invalid URI format";
    // The third slash begins the path and leaves the host part empty.
    QTest::newRow("no host") << "rtmp:///live/key" << "Host is empty";
    // Without a scheme the word is parsed as a path, so this also ends as a missing host.
    QTest::newRow("bare word") << "nohost" << "Host is empty";
}

void MrvUpdateCheckTest::forwarderConnectionTest()
{
    QFETCH(QString, uri);
    QFETCH(QString, error);
    VideoForwarder *forwarder = VideoForwarder::instance();
    // Both forms are tried: the stored URI first, then the same one passed as an argument. They
    // must fail with the same text.
    forwarder->setUri(uri);
    QVERIFY(!forwarder->testConnection());
    QCOMPARE(forwarder->errorString(), error);
    QVERIFY(!forwarder->testConnection(uri));
    QCOMPARE(forwarder->errorString(), error);
}

void MrvUpdateCheckTest::forwarderConnectsToListener()
{
    VideoForwarder *forwarder = VideoForwarder::instance();
    QTcpServer listener;
    // Port 0 lets the system pick a free one, which goes into the URI below.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QSignalSpy errorSpy(forwarder, &VideoForwarder::errorStringChanged);
    forwarder->setUri(QStringLiteral("rtmp://127.0.0.1:%1/live/streamkey").arg(listener.serverPort()));
    QVERIFY(forwarder->testConnection());
    // A success clears the error text that the failing cases before this one left in the shared
    // forwarder.
    QVERIFY(forwarder->errorString().isEmpty());
    // The system completes the TCP handshake before the listener accepts, so testConnection can
    // succeed first and its connection is picked up here afterwards.
    QVERIFY(listener.waitForNewConnection(ZvtTest::scaledMs(3000)));

    listener.close();
    const ZvtTest::ZvtRefusingPort refusing;
    const quint16 port = refusing.port();
    QVERIFY(port);
    QVERIFY(!forwarder->testConnection(QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port)));
    // Refused at once, not given up after the connect time-out.
    QVERIFY2(forwarder->errorString().endsWith(QStringLiteral("Connection refused")), qPrintable(forwarder->errorString()));
    QVERIFY2(forwarder->errorString().startsWith(QStringLiteral("Cannot connect to 127.0.0.1:%1 - ").arg(port)),
             qPrintable(forwarder->errorString()));
    QVERIFY(forwarder->errorString().size() > QStringLiteral("Cannot connect to 127.0.0.1:%1 - ").arg(port).size());

    // Without a port the RTMP port is tried; nothing listens there here.
    QTcpServer rtmp;
    if (rtmp.listen(QHostAddress::LocalHost, VideoForwarder::defaultRtmpPort)) {
        QVERIFY(forwarder->testConnection(QStringLiteral("rtmp://127.0.0.1/live")));
    } else {
        // The port could not be taken, for example because another program holds it, so either
        // outcome is accepted; only a success that still carries an error text fails.
        QVERIFY(!forwarder->testConnection(QStringLiteral("rtmp://127.0.0.1/live"))
                || forwarder->errorString().isEmpty());
    }
}

void MrvUpdateCheckTest::forwarderDecoderSurvivesRestart()
{
    VideoForwarder *forwarder = VideoForwarder::instance();
    QCOMPARE(forwarder->currentDecoder(), QStringLiteral("decodebin3"));
    QCOMPARE(forwarder->decoderList(), (QStringList{"decodebin3", "decodebin"}));
    QSignalSpy spy(forwarder, &VideoForwarder::currentDecoderChanged);
    forwarder->setCurrentDecoder(QStringLiteral("decodebin"));
    forwarder->setCurrentDecoder(QStringLiteral("decodebin"));
    // Two calls, one signal: the second sets the value that is already there.
    QCOMPARE(spy.count(), 1);
    // The choice is stored when it is set, not at exit; the child process below depends on that.
    QCOMPARE(settings()->value(VideoForwarderConstants::settingsGroup + QLatin1Char('/')
                               + VideoForwarderConstants::decoderKey).toString(),
             QStringLiteral("decodebin"));
    QByteArray out;
    // Runs the "decoder" scenario registered in main in a process of its own, where the forwarder
    // is built anew and can know the choice only from the settings file.
    QCOMPARE(SettingsTest::runChild(QStringLiteral("decoder"), SettingsTest::childEnvironment(), &out), 0);
    // The first word is the decoder that survived; the second says that forwarding is not enabled
    // after the restart.
    QCOMPARE(out.trimmed(), QByteArray("decodebin false"));
    // Puts back the value this case expects at its start, since the singleton and its settings
    // outlive it.
    forwarder->setCurrentDecoder(QStringLiteral("decodebin3"));
}

int main(int argc, char *argv[])
{
    // Comes before anything opens the settings, so that neither this process nor its child touches
    // the user's own files.
    SettingsTest::useTemporaryHome();
    SettingsTest::addScenario(QStringLiteral("decoder"), [](int argc, char *argv[]) {
        // A restart that keeps the settings file (the tests' application object clears it).
        QCoreApplication app(argc, argv);
        // QSettings derives its file from the application's names, so the child must carry the
        // same ones to find what the parent stored.
        SettingsTest::nameLikeTestApplication();
        VideoForwarder *forwarder = VideoForwarder::instance();
        QTextStream(stdout) << forwarder->currentDecoder() << (forwarder->forwardEnabled() ? " true" : " false")
                            << Qt::endl;
        return 0;
    });
    int exitCode = 0;
    // Has to be decided before the test application is built: a scenario creates its own
    // QCoreApplication, and a process may hold only one at a time.
    if (SettingsTest::runScenarioIfAsked(argc, argv, exitCode)) {
        return exitCode;
    }
    ZvtTestApplication app(argc, argv);
    MrvUpdateCheckTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MrvUpdateCheckTest.moc"
