/*
 * Checks the link settings pages by using them: controls are clicked, typed into or set, and then
 * both the configuration behind the page and what the page shows are compared. A case makes a
 * configuration, hands it to _config, and has _load build the QML page which that configuration
 * names. The other helpers search the tree under the loaded page by objectName, so they need _load
 * to have run. Engine, window, page and configuration are renewed around each case and data row,
 * so nothing carries over between them.
 */
#include "BluetoothConfiguration.h"
#include "LinkConfiguration.h"
#include "LogReplayConfiguration.h"
#include "SerialConfiguration.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "ZvtApplication.h"

#include <QtBluetooth/QBluetoothDeviceInfo>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

// The link settings pages loaded from the resources, each editing a real configuration.
class LinkSettingsPagesTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function, and once per row for those with a _data table.
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the test of the same name; that test then runs
    // once per row and reads it with QFETCH.
    void pageTexts_data();
    void pageTexts();
    void switches_data();
    void switches();
    void nameField_data();
    void nameField();
    void tcpSaveSettings_data();
    void tcpSaveSettings();
    void tcpLocalButton();
    void udpPortField_data();
    void udpPortField();
    void udpServerAddresses();
    void udpUnresolvableHostShown();
    void udpAutoConnectKeepsPort();
    void serialPorts_data();
    void serialPorts();
    void serialPortListChanges();
    void serialLineSettings();
    void serialUnknownValuesLogged_data();
    void serialUnknownValuesLogged();
    void bluetoothDeviceChoice();
    void bluetoothErrorShown();
    void logReplayFile();

private:
    /// Loads the page named by the configuration's settingsURL into a shown window.
    QQuickItem *_load(LinkConfiguration *config, const QVariantMap &extra = {});
    // Gives the first object with this name, hidden ones included, or null. The tree is walked
    // afresh on each call, so rows added or removed since the last call are taken into account.
    QObject *_find(const QString &objectName) const;
    // Collects texts and placeholders whether or not they are visible, so options behind the More
    // button are listed without opening it.
    QStringList _texts() const;
    // Clicks the centre of the named item. A failed check inside returns from this helper only:
    // the case is marked as failed, but its next line still runs.
    void _click(const QString &objectName);
    void _waitForFrame();
    // The keys go to the window, which passes them to the item with focus, so click the field
    // first. Characters must be Latin-1, since toLatin1 gives 0 for others.
    void _type(const QString &text);
    /// A stand-in for the link manager's serial lists, made in QML so that the page sees the same kind of object.
    QObject *_portSource(const QStringList &ports, const QStringList &strings);

    // The engine must outlive the objects made from it, here the page and the port source.
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickWindow> _window;
    std::unique_ptr<QQuickItem> _page;
    // Owns the configuration. Cases that need the concrete type keep a raw pointer beside it,
    // which is good until cleanup().
    std::unique_ptr<LinkConfiguration> _config;
    // Set only by _portSource; it stays null in cases that load a page without a port list of
    // their own.
    std::unique_ptr<QObject> _ports;
};

void LinkSettingsPagesTest::init()
{
    _engine = std::make_unique<QQmlEngine>();
    _window = std::make_unique<QQuickWindow>();
    // _load gives the page this width, and clicks are sent in this window's coordinates.
    _window->resize(640, 640);
}

// The order matters. The page goes first because it refers to the port source and the
// configuration, then the window it was shown in, then the engine. The configuration goes last,
// when no QML object is left to read it.
void LinkSettingsPagesTest::cleanup()
{
    _page.reset();
    _ports.reset();
    _window.reset();
    _engine.reset();
    _config.reset();
}

// Returns null when the component has errors, its root is not an item, the window is not exposed
// in time, or QML warned on the way; callers check this with QVERIFY. In the last two cases _page
// already holds the item, and cleanup() deletes it.
QQuickItem *LinkSettingsPagesTest::_load(LinkConfiguration *config, const QVariantMap &extra)
{
    // settingsURL() gives just the part below this resource directory, so the configuration itself
    // decides which page is tested.
    const QUrl url(QStringLiteral("qrc:/qml/Zavolta/Comms/") + config->settingsURL());
    // The spy is in place before the page is created, so warnings from creation, from bindings and
    // from the first frame all count.
    QSignalSpy warnings(_engine.get(), &QQmlEngine::warnings);
    QQmlComponent component(_engine.get(), url);
    if (component.isError()) {
        qWarning() << component.errors();
        return nullptr;
    }
    QVariantMap properties = extra;
    // Inserted after the extra properties, so an entry of the same name in them is replaced by the
    // configuration.
    properties.insert(QStringLiteral("subEditConfig"), QVariant::fromValue<QObject *>(config));
    // Initial properties are set before the page's bindings are first evaluated and before its
    // completion handlers run. Setting them after creation would let those run without a
    // configuration.
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Covers both outcomes: a root that is not an item is deleted here, and deleting null does
        // nothing.
        delete object;
        return nullptr;
    }
    _page.reset(item);
    // This sets the visual parent only. Ownership stays with _page, which is why cleanup() resets
    // the page before the window.
    item->setParentItem(_window->contentItem());
    // Only the width is imposed; the height is left to the page.
    item->setWidth(_window->width());
    _window->show();
    if (!QTest::qWaitForWindowExposed(_window.get())) {
        return nullptr;
    }
    // Bindings and layouts that settle with the first frame may still warn, so the spy is read
    // after it.
    _waitForFrame();
    if (!warnings.isEmpty()) {
        qWarning() << "QML warnings:" << warnings;
        return nullptr;
    }
    return item;
}

// Walks depth first and appends each object once. An item is often both a QObject child and a
// visual child of the same parent, so without the seen set it would be listed twice, and a cycle
// would not end.
static void collect(QObject *object, QSet<QObject *> &seen, QList<QObject *> &out)
{
    if (!object || seen.contains(object)) {
        return;
    }
    seen.insert(object);
    out.append(object);
    for (QObject *child : object->children()) {
        collect(child, seen, out);
    }
    // Visual children are followed as well, because an item's visual parent need not be its
    // QObject parent; delegates made by a Repeater are one example.
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems()) {
            collect(child, seen, out);
        }
    }
    // A pop-up keeps its content outside the page's item tree.
    if (object->inherits("QQuickPopup")) {
        // The content is reached even while the pop-up is closed. If the property holds no object,
        // the null check at the top ends this branch.
        collect(object->property("contentItem").value<QObject *>(), seen, out);
    }
}

static QList<QObject *> allObjects(QObject *root)
{
    QSet<QObject *> seen;
    QList<QObject *> out;
    collect(root, seen, out);
    return out;
}

QObject *LinkSettingsPagesTest::_find(const QString &objectName) const
{
    for (QObject *object : allObjects(_page.get())) {
        if (object->objectName() == objectName) {
            return object;
        }
    }
    return nullptr;
}

QStringList LinkSettingsPagesTest::_texts() const
{
    QStringList texts;
    for (QObject *object : allObjects(_page.get())) {
        for (const char *name : {"text", "placeholderText"}) {
            const QVariant value = object->property(name);
            // An object without the property gives an invalid QVariant, and some types use the
            // name for a value that is not a string; both are left out here.
            if (value.metaType() == QMetaType::fromType<QString>() && !value.toString().isEmpty()) {
                texts.append(value.toString());
            }
        }
    }
    return texts;
}

void LinkSettingsPagesTest::_waitForFrame()
{
    // Grabbing polishes the layouts and renders one frame before it returns.
    QVERIFY(!_window->grabWindow().isNull());
}

void LinkSettingsPagesTest::_type(const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(_window.get(), c.toLatin1());
    }
}

void LinkSettingsPagesTest::_click(const QString &objectName)
{
    auto *item = qobject_cast<QQuickItem *>(_find(objectName));
    QVERIFY2(item, qPrintable(objectName));
    // The wait covers items that appear a little later, such as options just unfolded or a
    // pop-up's content. An item without a size has no centre that could be clicked.
    QTRY_VERIFY2(item->isVisible() && item->width() > 0 && item->height() > 0, qPrintable(objectName));
    // Layouts are brought up to date before the position is read; otherwise the click could land
    // where the item was before it moved.
    _waitForFrame();
    // Scene coordinates are the window's coordinates, so the mapped point can be handed to
    // mouseClick as it is, also for content inside a pop-up.
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(_window.get(), Qt::LeftButton, Qt::NoModifier, centre);
    _waitForFrame();
}

// Gives the page fixed ports, so the result does not depend on the devices of the machine running
// the test. Needs the engine from init(), and is called before _load so that the object can be
// passed as linkManager.
QObject *LinkSettingsPagesTest::_portSource(const QStringList &ports, const QStringList &strings)
{
    QQmlComponent component(_engine.get());
    // The component is compiled from this text at once, so it can be instantiated on the next
    // statement. The two signals are declared explicitly, and a case has to send them itself, as
    // serialPortListChanges does.
    component.setData("import QtQml\n"
                      "QtObject {\n"
                      "    property var serialPorts: []\n"
                      "    property var serialPortStrings: []\n"
                      "    property var serialBaudRates: []\n"
                      "    signal commPortsChanged()\n"
                      "    signal commPortStringsChanged()\n"
                      "}\n",
                      QUrl());
    QObject *source = component.createWithInitialProperties(
        {{"serialPorts", ports}, {"serialPortStrings", strings}, {"serialBaudRates", SerialConfiguration::supportedBaudRates()}});
    // The returned pointer is borrowed. A second call within the same case would delete the first
    // source, which a loaded page may still use.
    _ports.reset(source);
    return source;
}

// ---------------------------------------------------------------------------------------------------------------

void LinkSettingsPagesTest::pageTexts_data()
{
    // The enum values are stored as int because QFETCH must name the column's exact type.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("tcp") << int(LinkConfiguration::TypeTcp)
                         << QStringList{"Server Address", "local", "Port", "Name", "Automatically Connect", "More",
                                        "High Latency"};
    QTest::newRow("udp") << int(LinkConfiguration::TypeUdp)
                         << QStringList{"Port", "Name", "Automatically Connect",
                                        "Note: For best perfomance, please disable AutoConnect to UDP devices on the Auto Connect page.",
                                        "More", "Server Addresses (optional)", "Example: 127.0.0.1:14550", "Add Server",
                                        "High Latency"};
    QTest::newRow("serial") << int(LinkConfiguration::TypeSerial)
                            << QStringList{"Serial Port", "Baud Rate", "Name", "Automatically Connect", "More",
                                           "Enable Flow Control", "Parity", "None", "Data Bits", "Stop Bits",
                                           "High Latency"};
    QTest::newRow("bluetooth") << int(LinkConfiguration::TypeBluetooth)
                               << QStringList{"Device", "Scan", "Address", "Name", "Automatically Connect", "More",
                                              "High Latency", "Please click to select"};
    QTest::newRow("logreplay") << int(LinkConfiguration::TypeLogReplay) << QStringList{"Log File", "Browse"};
}

void LinkSettingsPagesTest::pageTexts()
{
    QFETCH(int, type);
    QFETCH(QStringList, texts);

    _config.reset(LinkConfiguration::makeConfiguration(type, QStringLiteral("page")));
    QVERIFY(_config);
    QVERIFY(_load(_config.get()));
    const QStringList shown = _texts();
    for (const QString &text : texts) {
        // A whole entry must match, so "Port" is not satisfied by "Serial Port". Further texts on
        // the page do not fail the row.
        QVERIFY2(shown.contains(text), qPrintable(text + " missing from " + shown.join(" | ")));
    }
}

void LinkSettingsPagesTest::switches_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("behindMore");
    // The expected values are QVariants because the properties differ in kind: autoConnect and
    // highLatency are true or false, while flowControl is 1 or 0.
    QTest::addColumn<QVariant>("onValue");
    QTest::addColumn<QVariant>("offValue");

    const struct { const char *tag; int type; } kinds[] = {
        {"tcp", LinkConfiguration::TypeTcp},
        {"udp", LinkConfiguration::TypeUdp},
        {"serial", LinkConfiguration::TypeSerial},
        {"bluetooth", LinkConfiguration::TypeBluetooth},
    };
    // Gives two rows for each of the four kinds, named for example "tcp autoConnect"; with the
    // flow control row below there are nine.
    for (const auto &kind : kinds) {
        QTest::addRow("%s autoConnect", kind.tag) << kind.type << "autoConnectSwitch" << QByteArray("autoConnect")
                                                  << false << QVariant(true) << QVariant(false);
        QTest::addRow("%s highLatency", kind.tag) << kind.type << "highLatencySwitch" << QByteArray("highLatency")
                                                  << true << QVariant(true) << QVariant(false);
    }
    QTest::newRow("serial flowControl") << int(LinkConfiguration::TypeSerial) << "flowControlSwitch"
                                        << QByteArray("flowControl") << true << QVariant(1) << QVariant(0);
}

void LinkSettingsPagesTest::switches()
{
    QFETCH(int, type);
    QFETCH(QString, switchName);
    QFETCH(QByteArray, property);
    QFETCH(bool, behindMore);
    QFETCH(QVariant, onValue);
    QFETCH(QVariant, offValue);

    _config.reset(LinkConfiguration::makeConfiguration(type, QStringLiteral("switch")));
    QVERIFY(_load(_config.get()));
    QObject *toggle = _find(switchName);
    QVERIFY(toggle);
    if (behindMore) {
        // isVisible() also takes the parents into account, so a switch inside a folded section
        // counts as hidden although _find returns it.
        QVERIFY(!qobject_cast<QQuickItem *>(toggle)->isVisible());
        _click(QStringLiteral("moreButton"));
    }

    QCOMPARE(toggle->property("checked").toBool(), false);
    _click(switchName);
    // The property is read by name through the meta-object, which lets one test body serve all the
    // configuration classes.
    QCOMPARE(_config->property(property), onValue);
    _click(switchName);
    QCOMPARE(_config->property(property), offValue);

    // A change made elsewhere shows on the switch.
    QVERIFY(_config->setProperty(property, onValue));
    QTRY_COMPARE(toggle->property("checked").toBool(), true);
}

void LinkSettingsPagesTest::nameField_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("tcp") << int(LinkConfiguration::TypeTcp);
    QTest::newRow("udp") << int(LinkConfiguration::TypeUdp);
    QTest::newRow("serial") << int(LinkConfiguration::TypeSerial);
    QTest::newRow("bluetooth") << int(LinkConfiguration::TypeBluetooth);
}

// Typing alone is enough to change the name; no saveSettings call is involved, unlike the host and
// port of the TCP page.
void LinkSettingsPagesTest::nameField()
{
    QFETCH(int, type);

    _config.reset(LinkConfiguration::makeConfiguration(type, QStringLiteral("old")));
    QVERIFY(_load(_config.get()));
    QObject *field = _find(QStringLiteral("nameField"));
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("old"));

    _click(QStringLiteral("nameField"));
    // The click puts the cursor somewhere in the text. End moves it behind the last letter, so
    // that "old" plus "er" gives "older".
    QTest::keyClick(_window.get(), Qt::Key_End);
    _type(QStringLiteral("er"));
    QCOMPARE(_config->name(), QStringLiteral("older"));
}

void LinkSettingsPagesTest::tcpSaveSettings_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("expectedHost");
    QTest::addColumn<int>("expectedPort");

    QTest::newRow("ipv4") << "192.168.1.5" << "5761" << true << "192.168.1.5" << 5761;
    QTest::newRow("ipv6") << "::1" << "14550" << true << "::1" << 14550;
    // Covers two rules at once: blanks around either text are removed, and 65535 is the highest
    // port that is accepted.
    QTest::newRow("spaces trimmed") << " 10.0.0.7 " << " 65535 " << true << "10.0.0.7" << 65535;
    QTest::newRow("port zero") << "10.0.0.7" << "0" << false << "10.1.1.1" << 5760;
    QTest::newRow("port too big") << "10.0.0.7" << "70000" << false << "10.1.1.1" << 5760;
    QTest::newRow("port not a number") << "10.0.0.7" << "57x0" << false << "10.1.1.1" << 5760;
    QTest::newRow("port empty") << "10.0.0.7" << "" << false << "10.1.1.1" << 5760;
    QTest::newRow("bad host") << "bad host!" << "5761" << false << "10.1.1.1" << 5760;
}

void LinkSettingsPagesTest::tcpSaveSettings()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, saved);
    QFETCH(QString, expectedHost);
    QFETCH(int, expectedPort);

    auto *tcp = new TCPConfiguration(QStringLiteral("tcp"));
    _config.reset(tcp);
    QVERIFY(tcp->setHost(QStringLiteral("10.1.1.1")));
    QVERIFY(_load(tcp));
    QCOMPARE(_find("hostField")->property("text").toString(), QStringLiteral("10.1.1.1"));
    // No port was set here, so the field shows the default. The saved rows use other ports, which
    // makes a write visible.
    QCOMPARE(_find("portField")->property("text").toString(), QStringLiteral("5760"));

    // Created after loading, so only changes caused by the edits below are counted.
    QSignalSpy hostChanges(tcp, &TCPConfiguration::hostChanged);
    QSignalSpy portChanges(tcp, &TCPConfiguration::portChanged);
    _find("hostField")->setProperty("text", host);
    _find("portField")->setProperty("text", port);
    // Nothing reaches the configuration before the page is saved.
    QCOMPARE(hostChanges.count(), 0);
    QCOMPARE(portChanges.count(), 0);

    if (!TCPConfiguration::isValidHostText(host.trimmed())) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid host:")));
    }
    // A QML function without declared types returns a QVariant, and the return argument must have
    // that type for the call to be matched. invokeMethod's own result only says whether the call
    // was made; the page's answer is in this variable.
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(_page.get(), "saveSettings", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toBool(), saved);
    QCOMPARE(tcp->host(), expectedHost);
    QCOMPARE(int(tcp->port()), expectedPort);
    QCOMPARE(_page->property("errorText").toString().isEmpty(), saved);
    QCOMPARE(_find("errorLabel")->property("visible").toBool(), !saved);
}

void LinkSettingsPagesTest::tcpLocalButton()
{
    auto *tcp = new TCPConfiguration(QStringLiteral("tcp"));
    _config.reset(tcp);
    QVERIFY(_load(tcp));
    _click(QStringLiteral("localButton"));
    QCOMPARE(_find("hostField")->property("text").toString(), QStringLiteral("127.0.0.1"));
    // The button fills the field only. As with typed text, the configuration is unchanged until
    // the page is saved.
    QVERIFY(tcp->host().isEmpty());

    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(_page.get(), "saveSettings", Q_RETURN_ARG(QVariant, result)));
    QVERIFY(result.toBool());
    QCOMPARE(tcp->host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(tcp->port(), TCPConfiguration::defaultPort);
}

// Unlike the TCP page, this one accepts port 0. Refused rows expect 14550, the port set before
// loading.
void LinkSettingsPagesTest::udpPortField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedPort");
    /// Refused: not written, the reason shown under the field, and the page's save refused with it.
    QTest::addColumn<bool>("refused");

    QTest::newRow("port") << "14551" << 14551 << false;
    QTest::newRow("zero lets the system choose") << "0" << 0 << false;
    QTest::newRow("highest") << "65535" << 65535 << false;
    // One past the 16-bit range. Cut down to 16 bits it would become 0, which is a valid choice
    // here, so the row shows that the text is checked before it is narrowed.
    QTest::newRow("too big is refused") << "65536" << 14550 << true;
    QTest::newRow("letters are refused") << "14x" << 14550 << true;
    QTest::newRow("empty is refused") << "" << 14550 << true;
    QTest::newRow("negative is refused") << "-1" << 14550 << true;
}

void LinkSettingsPagesTest::udpPortField()
{
    QFETCH(QString, text);
    QFETCH(int, expectedPort);
    QFETCH(bool, refused);

    auto *udp = new UDPConfiguration(QStringLiteral("udp"));
    _config.reset(udp);
    // Set before loading, so the field starts from a known valid port that a refused text has to
    // leave in place.
    udp->setLocalPort(14550);
    QVERIFY(_load(udp));
    QObject *field = _find(QStringLiteral("portField"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("14550"));
    QObject *shown = _find(QStringLiteral("portErrorLabel"));
    QVERIFY(shown);
    QVERIFY(!shown->property("visible").toBool());

    field->setProperty("text", text);
    // The port is written as soon as the text changes, before any save; saveSettings below only
    // reports whether the current text is acceptable.
    QCOMPARE(int(udp->localPort()), expectedPort);
    const QString reason = QStringLiteral("Invalid port: \"%1\". A port is a whole number from 0 to 65535.").arg(text);
    QCOMPARE(shown->property("visible").toBool(), refused);
    if (refused) {
        QCOMPARE(shown->property("text").toString(), reason);
    }
    QVariant result;
    QVERIFY(QMetaObject::invokeMethod(_page.get(), "saveSettings", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.toBool(), !refused);
    QCOMPARE(_page->property("errorText").toString(), refused ? reason : QString());
    // Saving must not alter the port either: after "65536" it is still 14550.
    QCOMPARE(int(udp->localPort()), expectedPort);

    // A valid port after a bad one is written again, and the reason goes.
    field->setProperty("text", QStringLiteral("14600"));
    QCOMPARE(int(udp->localPort()), 14600);
    QVERIFY(!shown->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(_page.get(), "saveSettings", Q_RETURN_ARG(QVariant, result)));
    QVERIFY(result.toBool());
}

void LinkSettingsPagesTest::udpServerAddresses()
{
    auto *udp = new UDPConfiguration(QStringLiteral("udp"));
    _config.reset(udp);
    udp->setLocalPort(14550);
    QVERIFY(_load(udp));
    _click(QStringLiteral("moreButton"));

    QObject *field = _find(QStringLiteral("hostField"));
    QObject *add = _find(QStringLiteral("addServerButton"));
    QVERIFY(field && add);
    // The button is off while the field is empty, both at the start and again once an address has
    // been taken and the field cleared.
    QVERIFY(!add->property("enabled").toBool());

    field->setProperty("text", QStringLiteral("127.0.0.1:14555"));
    QVERIFY(add->property("enabled").toBool());
    _click(QStringLiteral("addServerButton"));
    // Numeric addresses need no name lookup, so the list can be compared right after the click.
    // The case with a host name below has to wait.
    QCOMPARE(udp->hostList(), QStringList{QStringLiteral("127.0.0.1:14555")});
    QCOMPARE(field->property("text").toString(), QString());
    QVERIFY(!add->property("enabled").toBool());

    field->setProperty("text", QStringLiteral("10.0.0.2:5000"));
    _click(QStringLiteral("addServerButton"));
    QCOMPARE(udp->hostList(), (QStringList{QStringLiteral("127.0.0.1:14555"), QStringLiteral("10.0.0.2:5000")}));
    // The remove buttons carry the address in their names. They belong to rows that the page
    // builds from the list, so the test allows them time to appear and to go.
    QTRY_VERIFY(_find(QStringLiteral("removeButton_10.0.0.2:5000")));

    // Removing the older of the two entries shows that the button acts on its own address and not
    // on the last one added.
    _click(QStringLiteral("removeButton_127.0.0.1:14555"));
    QCOMPARE(udp->hostList(), QStringList{QStringLiteral("10.0.0.2:5000")});
    QTRY_VERIFY(!_find(QStringLiteral("removeButton_127.0.0.1:14555")));
    QVERIFY(_texts().contains(QStringLiteral("10.0.0.2:5000")));
}

void LinkSettingsPagesTest::udpUnresolvableHostShown()
{
    auto *udp = new UDPConfiguration(QStringLiteral("udp"));
    _config.reset(udp);
    QVERIFY(_load(udp));
    _click(QStringLiteral("moreButton"));
    QObject *label = _find(QStringLiteral("hostErrorLabel"));
    QVERIFY(label);
    QVERIFY(!label->property("visible").toBool());

    // Announced before the click, because the warning is logged while the lookup runs. The name
    // used below ends in .invalid, a domain reserved so that it does not resolve.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not resolve host:")));
    _find(QStringLiteral("hostField"))->setProperty("text", QStringLiteral("zvt-test.invalid:14550"));
    _click(QStringLiteral("addServerButton"));
    // The answer comes from the system's resolver, which may take several seconds to give up,
    // hence the long limit.
    QTRY_COMPARE_WITH_TIMEOUT(label->property("text").toString(),
                              QStringLiteral("Could not resolve host: zvt-test.invalid"), 20000);
    QVERIFY(label->property("visible").toBool());
    QVERIFY(udp->hostList().isEmpty());
    // The refused text is back in the field, to be corrected.
    QCOMPARE(_find(QStringLiteral("hostField"))->property("text").toString(), QStringLiteral("zvt-test.invalid:14550"));

    // A host that is taken clears it.
    _find(QStringLiteral("hostField"))->setProperty("text", QStringLiteral("10.0.0.2:5000"));
    _click(QStringLiteral("addServerButton"));
    QCOMPARE(udp->hostList(), QStringList{QStringLiteral("10.0.0.2:5000")});
    QTRY_VERIFY(!label->property("visible").toBool());
}

void LinkSettingsPagesTest::udpAutoConnectKeepsPort()
{
    auto *udp = new UDPConfiguration(QStringLiteral("udp"));
    _config.reset(udp);
    QVERIFY(_load(udp));
    // A new configuration has port 0, and the field shows it as a number instead of staying empty.
    QCOMPARE(_find("portField")->property("text").toString(), QStringLiteral("0"));

    // The switch goes through the configuration's own setter, and the port in the field stays, both ways.
    _find("portField")->setProperty("text", QStringLiteral("14600"));
    QCOMPARE(int(udp->localPort()), 14600);
    _click(QStringLiteral("autoConnectSwitch"));
    QVERIFY(udp->isAutoConnect());
    QCOMPARE(int(udp->localPort()), 14600);
    QCOMPARE(_find("portField")->property("text").toString(), QStringLiteral("14600"));
    _click(QStringLiteral("autoConnectSwitch"));
    QVERIFY(!udp->isAutoConnect());
    QCOMPARE(int(udp->localPort()), 14600);
    QCOMPARE(_find("portField")->property("text").toString(), QStringLiteral("14600"));
}

void LinkSettingsPagesTest::serialPorts_data()
{
    QTest::addColumn<QStringList>("ports");
    QTest::addColumn<QString>("configPort");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("currentIndex");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("portAfterLoad");

    const QStringList ports{"/dev/zvtS0", "/dev/zvtUSB0"};
    const QStringList strings{"zvtS0", "zvtUSB0 - Board"};
    QTest::newRow("new takes the first") << ports << "" << strings << 0 << true << "/dev/zvtS0";
    QTest::newRow("listed port selected") << ports << "/dev/zvtUSB0" << strings << 1 << true << "/dev/zvtUSB0";
    // With two ports listed, an unlisted one becomes a third entry at index 2, labelled with its
    // own path because it has no description.
    QTest::newRow("absent port appended") << ports << "/dev/zvtACM9" << (strings + QStringList{"/dev/zvtACM9"}) << 2
                                          << true << "/dev/zvtACM9";
    // The placeholder entry is display only: the box is disabled and the stored port survives, so
    // the setting is not lost while the device is unplugged.
    QTest::newRow("no ports") << QStringList() << "/dev/zvtACM9" << QStringList{"None Available"} << 0 << false
                              << "/dev/zvtACM9";
}

void LinkSettingsPagesTest::serialPorts()
{
    QFETCH(QStringList, ports);
    QFETCH(QString, configPort);
    QFETCH(QStringList, entries);
    QFETCH(int, currentIndex);
    QFETCH(bool, enabled);
    QFETCH(QString, portAfterLoad);

    auto *serial = new SerialConfiguration(QStringLiteral("serial"));
    _config.reset(serial);
    serial->setPortName(configPort);
    QStringList strings{"zvtS0", "zvtUSB0 - Board"};
    // Keeps one label per port; the row without ports gets an empty list.
    strings = strings.mid(0, ports.size());
    QObject *source = _portSource(ports, strings);
    QVERIFY(_load(serial, {{"linkManager", QVariant::fromValue(source)}}));

    QObject *combo = _find(QStringLiteral("portCombo"));
    QCOMPARE(combo->property("model").toStringList(), entries);
    QCOMPARE(combo->property("currentIndex").toInt(), currentIndex);
    QCOMPARE(combo->property("enabled").toBool(), enabled);
    QCOMPARE(serial->portName(), portAfterLoad);

    // Only the row without ports is disabled, and ports.at(1) would be out of range there.
    if (enabled) {
        // Choosing an entry writes the port at the same index; the appended entry writes its own text.
        QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
        QCOMPARE(serial->portName(), ports.at(1));
        // The last entry is index 2 in the row with the appended port, beyond the two listed ones,
        // so its text "/dev/zvtACM9" is stored. In the other rows it is index 1, the last listed
        // port.
        QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, entries.size() - 1)));
        QCOMPARE(serial->portName(), entries.size() > ports.size() ? entries.last() : ports.last());
    }
}

void LinkSettingsPagesTest::serialPortListChanges()
{
    auto *serial = new SerialConfiguration(QStringLiteral("serial"));
    _config.reset(serial);
    QObject *source = _portSource({}, {});
    QVERIFY(_load(serial, {{"linkManager", QVariant::fromValue(source)}}));
    QObject *combo = _find(QStringLiteral("portCombo"));
    QVERIFY(!combo->property("enabled").toBool());

    // Both lists are replaced before the signal is sent, so a handler that reads them together
    // finds a label for every port.
    source->setProperty("serialPorts", QStringList{"/dev/zvtUSB3"});
    source->setProperty("serialPortStrings", QStringList{"zvtUSB3"});
    QVERIFY(QMetaObject::invokeMethod(source, "commPortStringsChanged"));
    QCOMPARE(combo->property("model").toStringList(), QStringList{"zvtUSB3"});
    QVERIFY(combo->property("enabled").toBool());
    // The configuration had no port, so the first one to appear is taken, the same rule as when
    // the page loads.
    QCOMPARE(serial->portName(), QStringLiteral("/dev/zvtUSB3"));
}

void LinkSettingsPagesTest::serialLineSettings()
{
    auto *serial = new SerialConfiguration(QStringLiteral("serial"));
    _config.reset(serial);
    serial->setBaud(115200);
    serial->setParity(2);
    serial->setDataBits(7);
    serial->setStopBits(2);
    QObject *source = _portSource({"/dev/zvtS0"}, {"zvtS0"});
    QVERIFY(_load(serial, {{"linkManager", QVariant::fromValue(source)}}));

    QObject *baud = _find(QStringLiteral("baudCombo"));
    QObject *parity = _find(QStringLiteral("parityCombo"));
    QObject *dataBits = _find(QStringLiteral("dataBitsCombo"));
    QObject *stopBits = _find(QStringLiteral("stopBitsCombo"));
    QCOMPARE(baud->property("currentText").toString(), QStringLiteral("115200"));
    QCOMPARE(parity->property("currentText").toString(), QStringLiteral("Even"));
    QCOMPARE(dataBits->property("currentText").toString(), QStringLiteral("7"));
    QCOMPARE(stopBits->property("currentText").toString(), QStringLiteral("2"));

    // Looked up by value, so the test does not depend on the position of the rate in the list;
    // indexOf gives -1 if it is missing.
    const int fastest = SerialConfiguration::supportedBaudRates().indexOf(QStringLiteral("921600"));
    QVERIFY(fastest >= 0);
    QVERIFY(QMetaObject::invokeMethod(baud, "activated", Q_ARG(int, fastest)));
    QCOMPARE(serial->baud(), 921600);

    // For parity the index is not the stored value: the entries 0, 1 and 2 stand for 0, 2 and 3,
    // as QSerialPort numbers none, even and odd. Data bits are the index plus 5 and stop bits the
    // index plus 1. The order is chosen so that each step changes the value: parity goes from 2 to
    // 0, 3 and 2, so a choice without effect is noticed.
    const struct { QObject *combo; int index; const char *property; int value; } choices[] = {
        {parity, 0, "parity", 0}, {parity, 2, "parity", 3}, {parity, 1, "parity", 2},
        {dataBits, 0, "dataBits", 5}, {dataBits, 3, "dataBits", 8},
        {stopBits, 0, "stopBits", 1}, {stopBits, 1, "stopBits", 2},
    };
    for (const auto &choice : choices) {
        QVERIFY(QMetaObject::invokeMethod(choice.combo, "activated", Q_ARG(int, choice.index)));
        QCOMPARE(serial->property(choice.property).toInt(), choice.value);
    }
}

void LinkSettingsPagesTest::serialUnknownValuesLogged_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<QString>("message");

    // Each row has one value the page cannot show and an ordinary one for the other setting, so
    // the expected message can be traced to a single cause.
    QTest::newRow("baud") << 12345 << 0 << "Baud rate name not in combo box";
    QTest::newRow("parity") << 57600 << 4 << "Unknown parity";
}

void LinkSettingsPagesTest::serialUnknownValuesLogged()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(QString, message);

    auto *serial = new SerialConfiguration(QStringLiteral("serial"));
    _config.reset(serial);
    serial->setBaud(baud);
    serial->setParity(parity);
    QObject *source = _portSource({"/dev/zvtS0"}, {"zvtS0"});
    // The message is logged while the page loads, so it must be announced before that; the case
    // fails if it does not come. Escaping makes the text match literally.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(message)));
    QVERIFY(_load(serial, {{"linkManager", QVariant::fromValue(source)}}));
    // The stored value is kept, not replaced by what the page could not show.
    QCOMPARE(serial->baud(), baud);
    QCOMPARE(serial->parity(), parity);
}

void LinkSettingsPagesTest::bluetoothDeviceChoice()
{
    auto *bluetooth = new BluetoothConfiguration(QStringLiteral("bt"));
    _config.reset(bluetooth);
    QVERIFY(_load(bluetooth));
    QObject *popup = _find(QStringLiteral("scanPopup"));
    QVERIFY(popup);

    // The device is made by hand and handed to the configuration directly, so the case does not
    // need a radio in range.
    const QBluetoothDeviceInfo info(QBluetoothAddress(QStringLiteral("00:11:22:33:44:55")), QStringLiteral("Radio1"), 0);
    QVERIFY(QMetaObject::invokeMethod(bluetooth, "_deviceDiscovered", Qt::DirectConnection,
                                      Q_ARG(QBluetoothDeviceInfo, info)));
    // Opened directly and not through the Scan button, since the device is already in the list.
    QVERIFY(QMetaObject::invokeMethod(popup, "open"));
    // "opened" turns true only when the opening transition is finished, so the click below does
    // not hit a pop-up still on its way in.
    QTRY_VERIFY(popup->property("opened").toBool());

    _click(QStringLiteral("deviceButton_Radio1"));
    QCOMPARE(bluetooth->deviceName(), QStringLiteral("Radio1"));
    QCOMPARE(_find("deviceNameLabel")->property("text").toString(), QStringLiteral("Radio1"));
    QCOMPARE(_find("addressLabel")->property("text").toString(), QStringLiteral("00:11:22:33:44:55"));
    // Choosing a device closes the pop-up; a closing transition may keep it visible for a moment,
    // hence the wait.
    QTRY_VERIFY(!popup->property("visible").toBool());
}

void LinkSettingsPagesTest::bluetoothErrorShown()
{
    auto *bluetooth = new BluetoothConfiguration(QStringLiteral("bt"));
    _config.reset(bluetooth);
    QVERIFY(_load(bluetooth));
    QObject *status = _find(QStringLiteral("scanStatusLabel"));
    QCOMPARE(status->property("text").toString(), QStringLiteral("Please click to select"));

    // The test emits the signal on the configuration's behalf. Sender and page share a thread, so
    // the label can be compared on the next line.
    emit bluetooth->errorOccurred(QStringLiteral("Bluetooth is powered off"));
    QCOMPARE(status->property("text").toString(), QStringLiteral("Bluetooth is powered off"));
    QCOMPARE(status->property("color").value<QColor>(), QColor(Qt::red));
}

void LinkSettingsPagesTest::logReplayFile()
{
    auto *replay = new LogReplayConfiguration(QStringLiteral("replay"));
    _config.reset(replay);
    replay->setLogFilename(QStringLiteral("/logs/first.tlog"));
    QVERIFY(_load(replay, {{"telemetryDirectory", QStringLiteral("/home/pilot/Telemetry")}}));
    QObject *field = _find(QStringLiteral("logFileField"));
    QCOMPARE(field->property("text").toString(), QStringLiteral("/logs/first.tlog"));

    _click(QStringLiteral("logFileField"));
    // Selects the whole path, so the typed text replaces it instead of being inserted into it.
    QTest::keyClick(_window.get(), Qt::Key_A, Qt::ControlModifier);
    _type(QStringLiteral("/logs/typed.tlog"));
    QCOMPARE(replay->logFilename(), QStringLiteral("/logs/typed.tlog"));

    // The signal is declared in QML and has no C++ member to point to, so the spy needs the string
    // form with the exact argument types.
    QSignalSpy browse(_page.get(), SIGNAL(browseRequested(QString,QVariant,QString)));
    _click(QStringLiteral("browseButton"));
    // The button only asks for a file dialog, passing title, filters and start directory. The
    // choice comes back through selectLogFile, called below.
    QCOMPARE(browse.count(), 1);
    QCOMPARE(browse.at(0).at(0).toString(), QStringLiteral("Select Telemetery Log"));
    QCOMPARE(browse.at(0).at(1).toStringList(), (QStringList{"Telemetry Logs (*.tlog)", "All Files (*)"}));
    QCOMPARE(browse.at(0).at(2).toString(), QStringLiteral("/home/pilot/Telemetry"));

    // The order of the rows matters. A file URL is turned into a path with %20 decoded to a space,
    // a plain path is stored as it is, and an empty choice keeps the file stored by the row before
    // it.
    const struct { const char *chosen; const char *stored; } choices[] = {
        {"file:///logs/my%20flight.tlog", "/logs/my flight.tlog"},
        {"/logs/plain.tlog", "/logs/plain.tlog"},
        {"", "/logs/plain.tlog"},
    };
    for (const auto &choice : choices) {
        QVERIFY(QMetaObject::invokeMethod(_page.get(), "selectLogFile", Q_ARG(QVariant, QString::fromUtf8(choice.chosen))));
        QCOMPARE(replay->logFilename(), QString::fromUtf8(choice.stored));
    }
    QCOMPARE(field->property("text").toString(), QStringLiteral("/logs/plain.tlog"));
}

// The steps depend on their order. The temporary home is set before the application exists, so
// that settings are read from and written to it. The graphics API has to be chosen before the
// first window is created; the software renderer lets windows be drawn and grabbed without a GPU.
// The settings are initialised before any page is loaded.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    SettingsManager::instance()->init();
    LinkSettingsPagesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LinkSettingsPagesTest.moc"
#include "ZvtTestSupport.h"
