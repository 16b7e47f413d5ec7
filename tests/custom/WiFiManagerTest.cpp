/*
 * Connects and disconnects through WiFiManager on a message bus started for the purpose, and
 * checks the XML of the WLAN profile by parsing it back. initTestCase puts the address of the
 * private bus into the environment before the tests first ask for the system bus. The slots then
 * depend on their order: withoutNetworkManager needs the bus without a network service,
 * connectFollowAndDisconnect starts the mock, and the accepted rows of refusedNames connect
 * through the mock it leaves running. cleanupTestCase ends both processes.
 */
#include "NMWiFiConnector.h"
#include "SettingsTestSupport.h"
#include "WiFiManager.h"
#include "WiFiProfile.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusInterface>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusServiceWatcher>
#include <QtDBus/QDBusVariant>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");

// The elements of a profile document in order, with their texts.
QList<QPair<QString, QString>> profileElements(const QString &document, QString *error)
{
    QList<QPair<QString, QString>> elements;
    QXmlStreamReader reader(document);
    // The names of the elements that are open now; joined, they give the full path of each new
    // element, such as "WLANProfile/SSIDConfig/SSID/hex".
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path << reader.name().toString();
            elements.append({path.join('/'), QString()});
        } else if (reader.isCharacters() && !elements.isEmpty()) {
            // Text goes to the element started last, which is right as long as no text follows a
            // child's end tag. It is appended because the reader may deliver one text in several
            // pieces.
            elements.last().second += reader.text().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    // The reader is also at its end after a syntax error, so the loop stops on a malformed
    // document and the cause is read here.
    if (reader.hasError()) {
        *error = reader.errorString();
    }
    return elements;
}

} // namespace

// The Wi-Fi manager over NetworkManager's D-Bus API, against python3-dbusmock's NetworkManager template on a
// private bus of the test's own; and the WLAN profile document.
class WiFiManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void profileDocument_data();
    void profileDocument();
    // Must stay before connectFollowAndDisconnect, which leaves the mock running; QtTest runs the
    // slots as declared.
    void withoutNetworkManager();
    void connectFollowAndDisconnect();
    void refusedNames_data();
    void refusedNames();

private:
    bool startMock();
    // Gives the mock's own control interface, by which the tests add devices and change
    // properties, not the interface of NetworkManager itself. A new object is made for each call.
    QDBusInterface mock() const
    {
        return QDBusInterface(kService, kManagerPath, QStringLiteral("org.freedesktop.DBus.Mock"), QDBusConnection::systemBus());
    }

    QProcess _bus;
    QProcess _mock;
    // Holds the mock's call log and is removed with the test object.
    QTemporaryDir _dir;
    // The D-Bus path that the mock returned for wlan0, set by startMock().
    QString _device;
};

void WiFiManagerTest::initTestCase()
{
    QVERIFY(_dir.isValid());
    // A bus of this test in place of the system bus: nothing of the machine is asked.
    _bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(_bus.waitForStarted());
    // The daemon writes its address to standard output as one line, so a complete line also shows
    // that it is up.
    QVERIFY(QTest::qWaitFor([this] { return _bus.canReadLine(); }, ZvtTest::scaledMs(10000)));
    const QByteArray address = _bus.readLine().trimmed();
    QVERIFY(!address.isEmpty());
    // Qt opens the system bus at the first use and keeps that connection, so the variable must be
    // set before the first call of systemBus().
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    QVERIFY(QDBusConnection::systemBus().isConnected());
}

void WiFiManagerTest::cleanupTestCase()
{
    // The mock goes first, being a client of the bus. A process that ignores the request to end
    // for five scaled seconds is killed.
    for (QProcess *process : {&_mock, &_bus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(ZvtTest::scaledMs(5000))) {
                process->kill();
                process->waitForFinished();
            }
        }
    }
}

// Starts the mock and fills it with one device and two access points. Returns false at the first
// step that fails, with the D-Bus error as a warning if there is one.
bool WiFiManagerTest::startMock()
{
    // Watching starts before the process does, so the registration of the name cannot be missed.
    // That registration is the sign that the mock can be called.
    QDBusServiceWatcher watcher(kService, QDBusConnection::systemBus(), QDBusServiceWatcher::WatchForRegistration);
    QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"));
    _mock.setProcessEnvironment(env);
    _mock.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's python3, which has the mock, whatever python3 is first on PATH.
    _mock.start(QStringLiteral("/usr/bin/python3"),
                {"-m", "dbusmock", "--system", "--template", "networkmanager", "-l", _dir.filePath("calls.log")});
    if (!_mock.waitForStarted() || !registered.wait(ZvtTest::scaledMs(15000))) {
        return false;
    }
    const QDBusReply<QString> device = mock().call(QStringLiteral("AddWiFiDevice"), QStringLiteral("wlan0"),
                                                   QStringLiteral("wlan0"), 30);
    if (!device.isValid()) {
        qWarning() << device.error();
        return false;
    }
    _device = device.value();
    int index = 0;
    // The second name has 32 bytes, the longest one accepted; refusedNames connects to it.
    for (const QString &ssid : {QStringLiteral("Field-AP"), QString(32, QLatin1Char('S'))}) {
        // D-Bus calls are typed: the u suffixes and uchar send unsigned integers and a byte, where
        // a plain int would go out as a signed integer.
        const QDBusMessage ap = mock().call(QStringLiteral("AddAccessPoint"), _device,
                                            QStringLiteral("ap%1").arg(index++), ssid,
                                            QStringLiteral("00:11:22:33:44:5%1").arg(index), 2u, 2437u, 54000u,
                                            QVariant::fromValue(uchar(80)), 0u);
        if (ap.type() == QDBusMessage::ErrorMessage) {
            qWarning() << ap.errorMessage();
            return false;
        }
    }
    return true;
}

void WiFiManagerTest::profileDocument_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "Field-AP" << "secret123";
    QTest::newRow("ampersand and angle") << "R&D <lab>" << "pa&ss<word>";
    QTest::newRow("quotes") << "it's \"ours\"" << "a'b\"c";
    // Here the hex element differs in length from the name: four characters of three UTF-8 bytes
    // each give 24 hex digits, beginning e888aa for 航.
    QTest::newRow("UTF-8") << QStringLiteral("航点网络") << QStringLiteral("密码&<>");
    // If the document were filled by chained arg() calls, a %1 or %2 inside the name could be
    // replaced by the next value.
    QTest::newRow("percent signs") << "%1 %2" << "%3";
}

// Parses the document back instead of comparing text, so any correct escaping passes, while a
// missing, extra or misplaced element fails.
void WiFiManagerTest::profileDocument()
{
    QFETCH(QString, ssid);
    QFETCH(QString, password);
    const QString document = Mrv::WiFiProfile::build(ssid, password);
    QVERIFY(document.startsWith(QLatin1String("<?xml version=\"1.0\"?><WLANProfile")));
    QVERIFY(!document.contains(QLatin1Char('\n')));
    QString error;
    const auto elements = profileElements(document, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<QPair<QString, QString>> expected{
        {"WLANProfile", ""},
        {"WLANProfile/name", ssid},
        {"WLANProfile/SSIDConfig", ""},
        {"WLANProfile/SSIDConfig/SSID", ""},
        {"WLANProfile/SSIDConfig/SSID/hex", QString::fromLatin1(ssid.toUtf8().toHex())},
        {"WLANProfile/SSIDConfig/SSID/name", ssid},
        {"WLANProfile/connectionType", "ESS"},
        {"WLANProfile/connectionMode", "manual"},
        {"WLANProfile/MSM", ""},
        {"WLANProfile/MSM/security", ""},
        {"WLANProfile/MSM/security/authEncryption", ""},
        {"WLANProfile/MSM/security/authEncryption/authentication", "WPA2PSK"},
        {"WLANProfile/MSM/security/authEncryption/encryption", "AES"},
        {"WLANProfile/MSM/security/authEncryption/useOneX", "false"},
        {"WLANProfile/MSM/security/sharedKey", ""},
        {"WLANProfile/MSM/security/sharedKey/keyType", "passPhrase"},
        {"WLANProfile/MSM/security/sharedKey/protected", "false"},
        {"WLANProfile/MSM/security/sharedKey/keyMaterial", password},
    };
    QCOMPARE(elements, expected);
}

// The bus itself runs, so the failure comes from the absent service name and not from a lost
// connection.
void WiFiManagerTest::withoutNetworkManager()
{
    WiFiManager manager;
    QCOMPARE(manager.pluginName(), QStringLiteral("WiFiManager"));
    QSignalSpy failed(&manager, &WiFiManager::currentSSIDChanged);
    QVERIFY(!manager.connectToWiFi(QStringLiteral("Field-AP"), QStringLiteral("secret123")));
    QVERIFY(manager.connector());
    QCOMPARE(manager.connector()->lastError(), QStringLiteral("NetworkManager is not running"));
    QVERIFY(!manager.disconnectWifi());
    QCOMPARE(manager.getCurrentSSID(), QString());
    // The spy watches the SSID and not a failure signal: the SSID was empty before and stays so,
    // hence no change.
    QCOMPARE(failed.count(), 0);
}

void WiFiManagerTest::connectFollowAndDisconnect()
{
    QVERIFY(startMock());
    WiFiManager manager;
    QSignalSpy ssidSpy(&manager, &WiFiManager::currentSSIDChanged);
    QCOMPARE(manager.getCurrentSSID(), QString());
    WiFiConnectorInterface *connector = manager.connector();
    QSignalSpy success(connector, &WiFiConnectorInterface::connectionSuccess);
    QSignalSpy failed(connector, &WiFiConnectorInterface::connectionFailed);

    QVERIFY2(manager.connectToWiFi(QStringLiteral("Field-AP"), QStringLiteral("pa&ss<word>")),
             qPrintable(connector->lastError()));
    // Read without a wait, so the success signal must be sent before connectToWiFi() returns.
    QCOMPARE(success.count(), 1);
    QCOMPARE(failed.count(), 0);
    // The notice of the new SSID may come before or after the call returns; wait() sees later
    // signals alone, so the count is looked at first.
    QVERIFY(ssidSpy.count() > 0 || ssidSpy.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(manager.getCurrentSSID(), QStringLiteral("Field-AP"));

    // The request: a WPA2-PSK connection for the SSID, with the passphrase in its settings only.
    QFile log(_dir.filePath("calls.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray calls = log.readAll();
    const int request = int(calls.indexOf("AddAndActivateConnection"));
    QVERIFY(request >= 0);
    // Cuts out the rest of the log line from the method name on. The passphrase stands there with
    // its & and < as given, since D-Bus carries it as a plain string and not as XML.
    const QByteArray line = calls.mid(request, calls.indexOf('\n', request) - request);
    QVERIFY2(line.contains("wpa-psk") && line.contains("Field-AP") && line.contains("pa&ss<word>")
                 && line.contains("/org/freedesktop/NetworkManager/Devices/wlan0"),
             line.constData());

    // Asked once: a change that brings no notification is not seen.
    QVERIFY(mock().call(QStringLiteral("SetProperty"), _device, QStringLiteral("org.freedesktop.NetworkManager.Device"),
                        QStringLiteral("State"), QVariant::fromValue(QDBusVariant(40u))).type()
            != QDBusMessage::ErrorMessage);
    // The state was changed in the mock behind the manager's back, and the name still comes from
    // what the manager remembers.
    QCOMPARE(manager.getCurrentSSID(), QStringLiteral("Field-AP"));
    const int changes = int(ssidSpy.count());

    QVERIFY2(manager.disconnectWifi(), qPrintable(connector->lastError()));
    QVERIFY(ssidSpy.count() > changes || ssidSpy.wait(ZvtTest::scaledMs(5000)));
    QCOMPARE(manager.getCurrentSSID(), QString());
    // Nothing left to end: still a success.
    QVERIFY(manager.disconnectWifi());
}

void WiFiManagerTest::refusedNames_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("error");
    QTest::newRow("32 bytes") << QString(32, QLatin1Char('S')) << "x" << true << "";
    QTest::newRow("33 bytes") << QString(33, QLatin1Char('S')) << "x" << false << "SSID too long (max 32 characters)";
    // The limit counts UTF-8 bytes, although the message speaks of characters: 11 characters of
    // three bytes each make 33.
    QTest::newRow("11 characters, 33 bytes") << QString(11, QChar(0x822A)) << "x" << false
                                             << "SSID too long (max 32 characters)";
    QTest::newRow("empty") << "" << "x" << false << "SSID cannot be empty";
    // Quotes, a semicolon and a line feed in the passphrase are no ground for refusal; in these
    // rows the name alone decides.
    QTest::newRow("odd passphrase") << QString(32, QLatin1Char('S')) << "\"; rm -rf / #'&<>\n" << true << "";
}

void WiFiManagerTest::refusedNames()
{
    QFETCH(QString, ssid);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(QString, error);
    WiFiManager manager;
    (void)manager.getCurrentSSID();
    WiFiConnectorInterface *connector = manager.connector();
    QSignalSpy failed(connector, &WiFiConnectorInterface::connectionFailed);
    QCOMPARE(manager.connectToWiFi(ssid, password), accepted);
    QCOMPARE(connector->lastError(), error);
    // A refusal is reported once, before the call returns, with the same text as lastError().
    QCOMPARE(failed.count(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(failed.at(0).at(0).toString(), error);
    }
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that its construction already sees the temporary
    // home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    WiFiManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WiFiManagerTest.moc"
