/*
 * Checks how link configurations are written to and read from the settings file, and how TCP and
 * UDP configurations take, refuse and copy their values. Save and load tests go through the
 * LinkManager singleton, whose list outlives a test, so whatever they append or load they also
 * remove again. Tests of a single configuration work on local objects and need no manager. The
 * settings file is reset before every test and data row, and main() redirects the home directory
 * before anything else runs. Host names are resolved through the event loop, so tests of names
 * wait while address tests check at once.
 */
#include "LinkManager.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "UDPLink.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

// Saved links in the settings file, the configurations' copy rules and the kinds' host handling.
class LinkConfigurationTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { SettingsTest::resetSettingsFile(); }

    void saveWritesDenseEntriesInOrder();
    void loadSkipsBadEntries_data();
    void loadSkipsBadEntries();
    void loadWithoutCountLoadsNothing();
    void factoryRejectsUnknownKinds();
    void editCopyKeepsOnlyTheCopiedFields();
    void copyFromIdenticalValuesIsSilent();
    void setLinkTwiceSignalsOnce();
    void tcpHost_data();
    void tcpHost();
    void tcpLoadKeepsValuesOfMissingKeys();
    void udpAddHost_data();
    void udpAddHost();
    void udpHostNameResolvesInBackground();
    void udpUnresolvableNameIsRefused();
    void udpLoadSkipsIncompleteTargets();
    void udpAutoConnectTakesSettings();

private:
    static QList<SharedLinkConfigurationPtr> loadNew();
};

// The manager's list may already hold entries, and loading appends to it. Taking the size first
// and returning the tail gives just the new ones: with 2 before and 5 after, entries 2 to 4. The
// caller has to remove them from the manager.
QList<SharedLinkConfigurationPtr> LinkConfigurationTest::loadNew()
{
    LinkManager *manager = LinkManager::instance();
    const qsizetype before = manager->linkConfigurations().size();
    manager->loadLinkConfigurationList();
    return manager->linkConfigurations().mid(before);
}

void LinkConfigurationTest::saveWritesDenseEntriesInOrder()
{
    LinkManager *manager = LinkManager::instance();
    auto *a = new UDPConfiguration(QStringLiteral("A"));
    a->setLocalPort(14551);
    a->addHost(QStringLiteral("10.0.0.5:14555"));
    a->setHighLatency(true);
    auto *b = new TCPConfiguration(QStringLiteral("B"));
    // A dynamic configuration is not written, so C has to move up to Link1 and the count is 2, not
    // 3.
    b->setDynamic(true);
    auto *c = new TCPConfiguration(QStringLiteral("C"));
    c->setHost(QStringLiteral("192.168.1.7"));
    c->setPort(5761);
    c->setAutoConnect(true);
    c->setLastCntId(42);
    const SharedLinkConfigurationPtr sa = manager->_appendConfiguration(a);
    const SharedLinkConfigurationPtr sb = manager->_appendConfiguration(b);
    const SharedLinkConfigurationPtr sc = manager->_appendConfiguration(c);

    manager->saveLinkConfigurationList();
    const QVariantMap contents = SettingsTest::settingsFileContents();
    const QVariantMap expected{
        {"LinkConfigurations/count", 2},
        {"LinkConfigurations/Link0/name", "A"}, {"LinkConfigurations/Link0/type", 1},
        {"LinkConfigurations/Link0/auto", false}, {"LinkConfigurations/Link0/high_latency", true},
        {"LinkConfigurations/Link0/lastCntId", -1}, {"LinkConfigurations/Link0/port", 14551},
        {"LinkConfigurations/Link0/hostCount", 1}, {"LinkConfigurations/Link0/host0", "10.0.0.5"},
        {"LinkConfigurations/Link0/port0", 14555},
        {"LinkConfigurations/Link1/name", "C"}, {"LinkConfigurations/Link1/type", 2},
        {"LinkConfigurations/Link1/auto", true}, {"LinkConfigurations/Link1/high_latency", false},
        {"LinkConfigurations/Link1/lastCntId", 42}, {"LinkConfigurations/Link1/host", "192.168.1.7"},
        {"LinkConfigurations/Link1/port", 5761},
    };
    // Other settings in the file do not matter, so just the keys of this group are collected. Both
    // maps are sorted by key, so the lists match exactly when no key is lacking or left over, such
    // as a stray Link2.
    QStringList linkKeys;
    for (const QString &key : contents.keys()) {
        if (key.startsWith(QStringLiteral("LinkConfigurations/"))) {
            linkKeys << key;
        }
    }
    QCOMPARE(linkKeys, expected.keys());
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        // Compared as text, because a number or bool may come back from the file as a string.
        QCOMPARE(contents.value(it.key()).toString(), it.value().toString());
    }

    // The originals go first, so that what is loaded below comes from the file alone. Removing a
    // configuration saves the list again, which is why the file is then filled from expected.
    for (const auto &config : {sa, sb, sc}) {
        manager->removeConfiguration(config.get());
    }
    SettingsTest::resetSettingsFile(expected);
    const QList<SharedLinkConfigurationPtr> loaded = loadNew();
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.at(0)->name(), QStringLiteral("A"));
    QCOMPARE(loaded.at(0)->type(), LinkConfiguration::TypeUdp);
    QVERIFY(loaded.at(0)->isHighLatency());
    QCOMPARE(qobject_cast<UDPConfiguration *>(loaded.at(0).get())->hostList(), QStringList{"10.0.0.5:14555"});
    QCOMPARE(loaded.at(1)->name(), QStringLiteral("C"));
    QVERIFY(loaded.at(1)->isAutoConnect());
    QCOMPARE(loaded.at(1)->lastCntId(), 42);
    QCOMPARE(qobject_cast<TCPConfiguration *>(loaded.at(1).get())->host(), QStringLiteral("192.168.1.7"));
    QCOMPARE(qobject_cast<TCPConfiguration *>(loaded.at(1).get())->port(), quint16(5761));
    for (const auto &config : loaded) {
        QVERIFY(!config->isDynamic());
        QVERIFY(!config->link());
        manager->removeConfiguration(config.get());
    }
}

void LinkConfigurationTest::loadSkipsBadEntries_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("loaded");

    const QVariantMap good{{"name", "Good"}, {"type", 2}};
    // Builds a row from the good entry: the keys in removed go first, then changes overwrite or
    // add. Changing the type to 5 keeps the name Good.
    auto with = [&](const QVariantMap &changes, const QStringList &removed = {}) {
        QVariantMap entry = good;
        for (const QString &key : removed) {
            entry.remove(key);
        }
        entry.insert(changes);
        return entry;
    };
    QTest::newRow("type 5") << with({{"type", 5}}) << "an invalid type:" << false;
    QTest::newRow("type 7") << with({{"type", 7}}) << "an invalid type:" << false;
    // Type -1 is passed over without a warning, unlike 5 and 7.
    QTest::newRow("type -1") << with({{"type", -1}}) << QString() << false;
    QTest::newRow("no type") << with({}, {"type"}) << "has no type." << false;
    // A missing or empty name costs a warning but not the entry, whereas an entry without a usable
    // type is dropped.
    QTest::newRow("no name") << with({}, {"name"}) << "has no name." << true;
    QTest::newRow("empty name") << with({{"name", ""}}) << "has an empty name." << true;
    QTest::newRow("good") << good << QString() << true;
}

void LinkConfigurationTest::loadSkipsBadEntries()
{
    QFETCH(QVariantMap, entry);
    QFETCH(QString, warning);
    QFETCH(bool, loaded);

    // The bad entry sits between two good ones: the rest still load.
    QVariantMap file{{"LinkConfigurations/count", 3},
                     {"LinkConfigurations/Link0/name", "First"}, {"LinkConfigurations/Link0/type", 1},
                     {"LinkConfigurations/Link2/name", "Last"}, {"LinkConfigurations/Link2/type", 2}};
    for (auto it = entry.constBegin(); it != entry.constEnd(); ++it) {
        file.insert(QStringLiteral("LinkConfigurations/Link1/") + it.key(), it.value());
    }
    SettingsTest::resetSettingsFile(file);

    if (!warning.isEmpty()) {
        // An expected message is consumed before failOnWarning looks at it, so the row's one
        // warning passes and a further one about a link configuration fails the test. The text is
        // escaped because its full stops would match any character.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Link Configuration")));
    const QList<SharedLinkConfigurationPtr> configs = loadNew();

    QStringList names;
    for (const auto &config : configs) {
        names << config->name();
    }
    QStringList expectedNames{"First"};
    if (loaded) {
        // For the row without a name the lookup gives an empty string, which is also the name of
        // the loaded configuration.
        expectedNames << entry.value(QStringLiteral("name")).toString();
    }
    expectedNames << "Last";
    QCOMPARE(names, expectedNames);
    // Missing "auto" and "lastCntId" keys read as false and -1.
    for (const auto &config : configs) {
        QVERIFY(!config->isAutoConnect());
        QCOMPARE(config->lastCntId(), -1);
        LinkManager::instance()->removeConfiguration(config.get());
    }
}

void LinkConfigurationTest::loadWithoutCountLoadsNothing()
{
    // A complete entry without a count: the count decides how many entries are read, and its
    // absence is a normal state that causes no warning.
    SettingsTest::resetSettingsFile({{"LinkConfigurations/Link0/name", "A"}, {"LinkConfigurations/Link0/type", 1}});
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(loadNew().isEmpty());
}

void LinkConfigurationTest::factoryRejectsUnknownKinds()
{
    // For a number that names no kind the factory returns null instead of some default kind, so
    // callers have to check the result.
    for (int type : {-1, 5, 7}) {
        QVERIFY(!LinkConfiguration::makeConfiguration(type, QStringLiteral("x")));
    }
    QScopedPointer<LinkConfiguration> udp(LinkConfiguration::makeConfiguration(LinkConfiguration::TypeUdp, "u"));
    QCOMPARE(udp->type(), LinkConfiguration::TypeUdp);
    QVERIFY(!LinkConfiguration::duplicateConfiguration(nullptr));
}

void LinkConfigurationTest::editCopyKeepsOnlyTheCopiedFields()
{
    TCPConfiguration source(QStringLiteral("Src"));
    source.setHost(QStringLiteral("10.1.2.3"));
    source.setPort(6000);
    source.setEditing(true);
    source.setForwarding(true);
    source.setSimulation(true);
    source.setTryAutoConnectFrequency(60000);
    source.setLastTryAutoConnectTimestamp(1234);
    source.setLastCntId(7);
    source.setHighLatency(true);

    QScopedPointer<LinkConfiguration> copy(LinkConfiguration::duplicateConfiguration(&source));
    auto *tcpCopy = qobject_cast<TCPConfiguration *>(copy.get());
    QVERIFY(tcpCopy);
    QCOMPARE(tcpCopy->host(), QStringLiteral("10.1.2.3"));
    QCOMPARE(tcpCopy->port(), quint16(6000));
    QVERIFY(copy->isEditing());
    QVERIFY(copy->isHighLatency());
    QCOMPARE(copy->lastCntId(), 7);
    // These fields stay behind: the copy starts with their defaults, such as a retry interval of
    // 1000 in place of 60000 and no last attempt. A newly added field needs a decision which of
    // the two groups it belongs to.
    QVERIFY(!copy->isForwarding());
    QVERIFY(!copy->isSimulation());
    QCOMPARE(copy->tryAutoConnectFrequency(), 1000);
    QCOMPARE(copy->lastTryAutoConnectTimestamp(), quint64(0));
}

void LinkConfigurationTest::copyFromIdenticalValuesIsSilent()
{
    UDPConfiguration a(QStringLiteral("Same"));
    a.setLocalPort(15000);
    UDPConfiguration b(QStringLiteral("Same"));
    b.setLocalPort(15000);

    // The signals are taken from the meta object, base classes included, so a signal added later
    // is covered without a change here. hostListChanged is left out, so this test allows it to
    // fire even when the lists are equal.
    QList<QSignalSpy *> spies;
    const QMetaObject *meta = a.metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() != "destroyed"
            && method.name() != "objectNameChanged" && method.name() != "hostListChanged") {
            spies << new QSignalSpy(&a, method);
        }
    }
    a.copyFrom(&b);
    for (QSignalSpy *spy : spies) {
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
    }
    qDeleteAll(spies);
}

void LinkConfigurationTest::setLinkTwiceSignalsOnce()
{
    SharedLinkConfigurationPtr config(new UDPConfiguration(QStringLiteral("L")));
    SharedLinkInterfacePtr link(new UDPLink(config));
    QSignalSpy spy(config.get(), &LinkConfiguration::linkChanged);
    config->setLink(link);
    // Setting the same link again is silent, while clearing it counts as a change, hence 1 and
    // then 2 signals.
    config->setLink(link);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(config->link(), link.get());
    config->setLink(nullptr);
    QCOMPARE(spy.size(), 2);
    QVERIFY(!config->link());
}

void LinkConfigurationTest::tcpHost_data()
{
    // text goes in; stored is the host afterwards, taken the return value and error the message
    // kept. For a refused text, stored is the earlier host that the test sets first.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("error");

    QTest::newRow("IPv4") << "192.168.0.10" << "192.168.0.10" << true << "";
    QTest::newRow("IPv6") << "::1" << "::1" << true << "";
    QTest::newRow("name") << "vehicle.local" << "vehicle.local" << true << "";
    QTest::newRow("blanks trimmed") << " 10.0.0.1 " << "10.0.0.1" << true << "";
    // An empty text is taken as valid, which lets a host be cleared.
    QTest::newRow("empty") << "" << "" << true << "";
    QTest::newRow("not a host") << "bad host!" << "10.9.9.9" << false << "Invalid host: bad host!";
    QTest::newRow("underscore") << "my_vehicle" << "10.9.9.9" << false << "Invalid host: my_vehicle";
}

void LinkConfigurationTest::tcpHost()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, taken);
    QFETCH(QString, error);

    TCPConfiguration config(QStringLiteral("T"));
    QCOMPARE(config.port(), quint16(5760));
    QVERIFY(config.host().isEmpty());
    QVERIFY(config.hostError().isEmpty());
    config.setHost(QStringLiteral("10.9.9.9"));
    QSignalSpy errorChanges(&config, &TCPConfiguration::hostErrorChanged);
    if (!taken) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid host:")));
    }
    QCOMPARE(config.setHost(text), taken);
    QCOMPARE(config.host(), stored);
    // The refusal is there for the settings page to show, until a host is taken.
    QCOMPARE(config.hostError(), error);
    QCOMPARE(config.property("hostError").toString(), error);
    QCOMPARE(errorChanges.count(), error.isEmpty() ? 0 : 1);
    QVERIFY(config.setHost(QStringLiteral("10.0.0.3")));
    QVERIFY(config.hostError().isEmpty());
}

void LinkConfigurationTest::tcpLoadKeepsValuesOfMissingKeys()
{
    // The group Root exists but has neither host nor port, so loading has to leave both values as
    // they are rather than put back defaults such as port 5760.
    SettingsTest::resetSettingsFile({{"Root/other", 1}});
    TCPConfiguration config(QStringLiteral("T"));
    config.setHost(QStringLiteral("10.0.0.2"));
    config.setPort(7000);
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    config.loadSettings(*settings, QStringLiteral("Root"));
    QCOMPARE(config.host(), QStringLiteral("10.0.0.2"));
    QCOMPARE(config.port(), quint16(7000));
}

void LinkConfigurationTest::udpAddHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hostList");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("error");

    // Without a port in the text the target gets the configuration's own local port, 14600 in the
    // test.
    QTest::newRow("address, own port") << "10.0.0.5" << QStringList{"10.0.0.5:14600"} << QString() << QString();
    QTest::newRow("address and port") << "10.0.0.5:14555" << QStringList{"10.0.0.5:14555"} << QString() << QString();
    // One colon splits host and port; with more, the text is refused. That is also why the IPv6
    // literal ::1 is not taken here, while the TCP configuration accepts it.
    QTest::newRow("three parts") << "10.0.0.5:1:2" << QStringList{} << "Invalid host format:"
                                 << "Invalid host format: 10.0.0.5:1:2";
    QTest::newRow("IPv6 literal") << "::1" << QStringList{} << "Invalid host format:" << "Invalid host format: ::1";
    QTest::newRow("no host") << ":14550" << QStringList{} << "Could not resolve host:" << "Could not resolve host: ";
}

void LinkConfigurationTest::udpAddHost()
{
    QFETCH(QString, text);
    QFETCH(QStringList, hostList);
    QFETCH(QString, warning);
    QFETCH(QString, error);

    UDPConfiguration config(QStringLiteral("U"));
    QCOMPARE(config.localPort(), quint16(0));
    config.setLocalPort(14600);
    if (!warning.isEmpty()) {
        // Expected twice because the text is given twice: a good target must be listed once, but a
        // bad one is refused and warned about both times.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    }
    config.addHost(text);
    config.addHost(text);
    QCOMPARE(config.hostList(), hostList);
    QCOMPARE(config.targetHosts().size(), hostList.size());
    QCOMPARE(config.hostError(), error);
}

void LinkConfigurationTest::udpHostNameResolvesInBackground()
{
    UDPConfiguration config(QStringLiteral("U"));
    config.addHost(QStringLiteral("localhost:14561"));
    // The lookup finishes in the event loop, so the list is polled. It holds the resolved IPv4
    // address, not the name.
    QTRY_COMPARE(config.hostList(), QStringList{"127.0.0.1:14561"});

    // Removal by name has to find the entry that is stored under its address, and it may take
    // effect later as well, hence the second wait.
    config.removeHost(QStringLiteral("localhost:14561"));
    QTRY_VERIFY(config.hostList().isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not remove unknown host:")));
    config.removeHost(QStringLiteral("127.0.0.1:1"));
}

void LinkConfigurationTest::udpUnresolvableNameIsRefused()
{
    UDPConfiguration config(QStringLiteral("U"));
    QSignalSpy failed(&config, &UDPConfiguration::hostResolveFailed);
    QSignalSpy errorChanges(&config, &UDPConfiguration::hostErrorChanged);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not resolve host:")));
    // The .invalid domain is reserved and never resolves, so the test does not depend on which
    // names the network knows. The long wait allows for a slow resolver.
    config.addHost(QStringLiteral("no-such-host.invalid:14550"));
    QVERIFY(failed.wait(20000));
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("no-such-host.invalid"));
    QVERIFY(config.hostList().isEmpty());

    // The settings page binds to the error text; the next host given clears it.
    QCOMPARE(errorChanges.count(), 1);
    QCOMPARE(config.property("hostError").toString(), QStringLiteral("Could not resolve host: no-such-host.invalid"));
    config.addHost(QStringLiteral("10.0.0.8:14550"));
    QVERIFY(config.hostError().isEmpty());
    QCOMPARE(config.hostList(), QStringList{"10.0.0.8:14550"});
}

void LinkConfigurationTest::udpLoadSkipsIncompleteTargets()
{
    SettingsTest::resetSettingsFile({{"Root/hostCount", 2},
                                     {"Root/host0", "10.0.0.1"}, {"Root/port0", 1000},
                                     {"Root/host1", "10.0.0.2"},
                                     {"Root/host2", "10.0.0.3"}, {"Root/port2", 3000},
                                     {"Root/host4", "10.0.0.5"}, {"Root/port4", 5000}});
    UDPConfiguration config(QStringLiteral("U"));
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    config.loadSettings(*settings, QStringLiteral("Root"));
    QCOMPARE(config.hostList(), QStringList{"10.0.0.1:1000"});
    // Without "port" the auto-connect listen port applies.
    QCOMPARE(config.localPort(), quint16(14550));
}

void LinkConfigurationTest::udpAutoConnectTakesSettings()
{
    UDPConfiguration config(QStringLiteral("U"));
    // Turning auto-connect on takes the listen port from the settings; turning it off goes back to
    // 0, the value of a fresh configuration.
    config.setAutoConnect(true);
    QCOMPARE(config.localPort(), quint16(14550));
    QVERIFY(config.hostList().isEmpty());
    config.setAutoConnect(false);
    QCOMPARE(config.localPort(), quint16(0));
}

int main(int argc, char *argv[])
{
    // The order matters: the temporary home has to be in place before the application and the
    // settings manager look up any path, and the settings have to be ready before a test asks for
    // the LinkManager.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    LinkConfigurationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LinkConfigurationTest.moc"
