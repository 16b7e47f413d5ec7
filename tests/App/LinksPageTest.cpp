// The settings view's link page in the real window: links are added, edited and deleted with the mouse and
// the keyboard, and what is accepted is in the settings file as the link manager stores it; a refused edit,
// a cancelled edit and a cancelled delete leave the file as it was.
#include "LinkConfiguration.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QUdpSocket>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// Drives one shared window and one settings file through a chain of dependent cases, which Qt Test
// runs in the order the slots are declared. initTestCase opens the page with no saved link;
// addLink leaves "Bench" for the refused rows and for editLink, which renames it to "Bench 2" for
// cancelledEditKeepsLink and deleteLink. The UDP and log replay cases after them leave no saved
// link behind. Cases click and type by object name, then compare the link manager's list (_listed)
// with the settings file (_stored). Moving a slot can break the names and counts later ones
// expect.
class LinksPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void addLink();
    void refusedEditStoresNothing_data();
    void refusedEditStoresNothing();
    void editLink();
    void cancelledEditKeepsLink();
    void deleteLink();
    void udpPortRefused();
    void logReplayBrowse();
    void udpLinkKeepsTypedPort();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// The stored value of a link field ("name", "port", ...) of the n-th saved link.
    static QVariant _stored(int link, const QString &key);
    // A negative index makes _stored read a key directly under the root. With no count stored the
    // QVariant is invalid and toInt() gives 0, so an untouched file counts as no links.
    static int _storedCount() { return _stored(-1, QStringLiteral("count")).toInt(); }
    LinkConfiguration *_listed(const QString &name) const;
    /// The listed links that are saved (not the dynamic ones the link manager makes itself).
    static int _savedLinks();
    /// Opens the editor for a new link of this type ("UDP", "TCP", ...) through the type list.
    void _startAdd(const QString &type);
    QQuickItem *_editorField(const QString &name) const;
};

QVariant LinksPageTest::_stored(int link, const QString &key)
{
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    const QString root = QString::fromLatin1(LinkConfiguration::settingsRoot);
    // Link -1 with "count" reads "<root>/count"; link 0 with "port" reads "<root>/Link0/port". A
    // missing key yields an invalid QVariant, which deleteLink uses to tell a removed entry from
    // an empty one.
    return file.value(link < 0 ? root + QLatin1Char('/') + key : QStringLiteral("%1/Link%2/%3").arg(root).arg(link).arg(key));
}

// Returns the first entry whose name matches exactly, or nullptr. The pointer is the listed object
// itself, not a copy, so it is of no use once the link is deleted; look it up again after a step
// that changes the list.
LinkConfiguration *LinksPageTest::_listed(const QString &name) const
{
    QmlObjectListModel *configs = LinkManager::instance()->linkConfigurationsModel();
    for (int i = 0; i < configs->count(); ++i) {
        auto *config = qobject_cast<LinkConfiguration *>(configs->get(i));
        if (config && config->name() == name) {
            return config;
        }
    }
    return nullptr;
}

int LinksPageTest::_savedLinks()
{
    int count = 0;
    QmlObjectListModel *configs = LinkManager::instance()->linkConfigurationsModel();
    for (int i = 0; i < configs->count(); ++i) {
        auto *config = qobject_cast<LinkConfiguration *>(configs->get(i));
        // Adds 1 for a saved link and 0 for a dynamic one or an entry that is no
        // LinkConfiguration. Counting the dynamic ones too would make the result differ from the
        // count in the file.
        count += int(config && !config->isDynamic());
    }
    return count;
}

// Looks only below the visible settings loader, so an item of the same name elsewhere in the
// window is not typed into by mistake. Gives nullptr while the loader or the field is not shown
// yet, which is why callers poll it with QTRY_VERIFY after opening an editor.
QQuickItem *LinksPageTest::_editorField(const QString &name) const
{
    QQuickItem *loader = findVisible(_window(), QStringLiteral("linkSettingsLoader"));
    if (!loader) {
        return nullptr;
    }
    for (QQuickItem *item : items(_window(), name)) {
        if (item->isVisible() && loader->isAncestorOf(item)) {
            return item;
        }
    }
    return nullptr;
}

// Returns void because the QVERIFY macros leave the function they stand in with a plain return. On
// success the editor is open, but its fields may still be on their way, so callers wait for the
// first one they need.
void LinksPageTest::_startAdd(const QString &type)
{
    QQuickItem *combo = findVisible(_window(), QStringLiteral("newLinkType"));
    QVERIFY(click(_window(), combo));
    // The pop-up's rows are item delegates named by nothing but their text.
    QQuickItem *row = nullptr;
    // Polled, since the rows exist only once the pop-up has opened. The lambda also hands the
    // match out through row, which the click below needs; the text must equal the type exactly.
    QTRY_VERIFY([&]() {
        for (QQuickItem *item : items(_window(), QString())) {
            if (item->inherits("QQuickItemDelegate") && item->isVisible() && item->property("text").toString() == type) {
                row = item;
                return true;
            }
        }
        return false;
    }());
    QVERIFY(click(_window(), row));
    // The choice has to have arrived in the combo before the add button is clicked, or the editor
    // could open for the type selected before.
    QTRY_COMPARE(combo->property("currentText").toString(), type);
    QTest::qWait(300);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("addLinkButton"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("linkEditor")));
}

void LinksPageTest::initTestCase()
{
    QVERIFY(startStation());
    QTest::qWait(500);
    QVERIFY(click(_window(), find(_window(), QStringLiteral("viewButton_settings"))));
    QTRY_COMPARE(_window()->property("currentView").toString(), QStringLiteral("settings"));
    QQuickItem *page = nullptr;
    // Once laid out below the toolbar (a freshly shown view is placed on the next polish).
    const qreal toolbarHeight = find(_window(), QStringLiteral("mainToolBar"))->height();
    // The inner parentheses matter: without them "=" would take the result of the whole "&&"
    // expression instead of the item. Clicking before the page has its final position could hit
    // the toolbar instead.
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("settingsPage_Comm Links")))
                && page->mapToScene(QPointF(0, 0)).y() >= toolbarHeight);
    QVERIFY(click(_window(), page));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("addLinkButton")));
    // Later cases read Link0 and expect exact counts such as 1, so a file that already holds links
    // has to stop the run here.
    QCOMPARE(_storedCount(), 0);
}

// Runs after each case and after each data row, so the three refused edits are checked one by one.
// A non-empty result fails the case that left something open, rather than letting it disturb the
// next one.
void LinksPageTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void LinksPageTest::addLink()
{
    _startAdd(QStringLiteral("TCP"));
    QQuickItem *host = nullptr;
    QTRY_VERIFY((host = _editorField(QStringLiteral("hostField"))));
    QVERIFY(typeInto(_window(), host, QStringLiteral("127.0.0.1")));
    QVERIFY(typeInto(_window(), _editorField(QStringLiteral("portField")), QStringLiteral("5761")));
    QVERIFY(typeInto(_window(), _editorField(QStringLiteral("nameField")), QStringLiteral("Bench")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorOk"))));
    // The row's buttons carry the link's name in their object names, so "editLink_Bench" appearing
    // shows that the list has taken the new link. The file is read only after that.
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("editLink_Bench")));

    auto *config = qobject_cast<TCPConfiguration *>(_listed(QStringLiteral("Bench")));
    QVERIFY(config);
    QCOMPARE(config->host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(int(config->port()), 5761);
    QCOMPARE(_storedCount(), 1);
    QCOMPARE(_stored(0, QStringLiteral("name")).toString(), QStringLiteral("Bench"));
    // The file holds the type as the enum's number, so renumbering the enum would change what
    // links already saved mean.
    QCOMPARE(_stored(0, QStringLiteral("type")).toInt(), int(LinkConfiguration::TypeTcp));
    QCOMPARE(_stored(0, QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(_stored(0, QStringLiteral("port")).toInt(), 5761);
    QVERIFY(_window()->grabWindow().save(QStringLiteral("LinksPageTest-list.png")));
}

// Each row gives a field, the text typed into it and a fragment expected in the error message.
// Fields not named keep what the new editor put there, so the typed one has to cause the refusal.
// "name taken" depends on the "Bench" link that addLink saved.
void LinksPageTest::refusedEditStoresNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("port out of range") << QStringLiteral("portField") << QStringLiteral("0") << QStringLiteral("Invalid port");
    QTest::newRow("empty name") << QStringLiteral("nameField") << QString() << QStringLiteral("needs a name");
    QTest::newRow("name taken") << QStringLiteral("nameField") << QStringLiteral("Bench") << QStringLiteral("exists already");
}

void LinksPageTest::refusedEditStoresNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, error);
    _startAdd(QStringLiteral("TCP"));
    QQuickItem *edit = nullptr;
    QTRY_VERIFY((edit = _editorField(field)));
    QVERIFY(typeInto(_window(), edit, text));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorOk"))));
    QQuickItem *shown = nullptr;
    // Polled because the message appears some time after the click. The error is matched by
    // contains(), so the rows hold just the telling part of the sentence.
    QTRY_VERIFY((shown = findVisible(_window(), QStringLiteral("linkEditorError"))));
    QVERIFY2(shown->property("text").toString().contains(error), qPrintable(shown->property("text").toString()));
    QVERIFY(findVisible(_window(), QStringLiteral("linkEditor")));
    // A refused link that was stored anyway would make this 2; one written over the first entry
    // would keep it at 1 but change the name checked next.
    QCOMPARE(_storedCount(), 1);
    QCOMPARE(_stored(0, QStringLiteral("name")).toString(), QStringLiteral("Bench"));

    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorCancel"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("addLinkButton")));
    // The file alone would not show a half-made link left in the list after Cancel, so the list is
    // counted as well.
    QCOMPARE(_savedLinks(), 1);
    QCOMPARE(_storedCount(), 1);
}

void LinksPageTest::editLink()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("editLink_Bench"))));
    QQuickItem *port = nullptr;
    QTRY_VERIFY((port = _editorField(QStringLiteral("portField"))));
    // The editor has to open with the stored values, not with the defaults of a new link.
    QCOMPARE(port->property("text").toString(), QStringLiteral("5761"));
    // A listed link keeps its type: no type choice in its editor.
    QVERIFY(!findVisible(_window(), QStringLiteral("editorLinkType")));
    QVERIFY(typeInto(_window(), port, QStringLiteral("5762")));
    QVERIFY(typeInto(_window(), _editorField(QStringLiteral("nameField")), QStringLiteral("Bench 2")));
    // Nothing reaches the listed link or the file before OK.
    QCOMPARE(_stored(0, QStringLiteral("port")).toInt(), 5761);
    QVERIFY(_listed(QStringLiteral("Bench")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorOk"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("editLink_Bench 2")));

    // Still 1: renaming has to rewrite Link0 in place. Saving the edit as a further link would
    // give 2 and leave "Bench" beside "Bench 2".
    QCOMPARE(_storedCount(), 1);
    QCOMPARE(_stored(0, QStringLiteral("name")).toString(), QStringLiteral("Bench 2"));
    QCOMPARE(_stored(0, QStringLiteral("port")).toInt(), 5762);
    auto *config = qobject_cast<TCPConfiguration *>(_listed(QStringLiteral("Bench 2")));
    QVERIFY(config);
    QCOMPARE(int(config->port()), 5762);
    // OK has to end the editing state too, not just copy the values; cancelledEditKeepsLink checks
    // the same for Cancel.
    QVERIFY(!config->isEditing());
}

void LinksPageTest::cancelledEditKeepsLink()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("editLink_Bench 2"))));
    QQuickItem *port = nullptr;
    QTRY_VERIFY((port = _editorField(QStringLiteral("portField"))));
    // 6000 is a valid port, so nothing but Cancel keeps it out; a refused value would prove
    // nothing here.
    QVERIFY(typeInto(_window(), port, QStringLiteral("6000")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorCancel"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("editLink_Bench 2")));
    auto *config = qobject_cast<TCPConfiguration *>(_listed(QStringLiteral("Bench 2")));
    QVERIFY(config);
    QCOMPARE(int(config->port()), 5762);
    QVERIFY(!config->isEditing());
    QCOMPARE(_stored(0, QStringLiteral("port")).toInt(), 5762);
}

void LinksPageTest::deleteLink()
{
    // Asked first; "Cancel" keeps the link.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("deleteLink_Bench 2"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("deleteLinkNo")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("deleteLinkNo"))));
    // Waits until the question is gone, so that the second click on the delete button is not
    // caught by it.
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("deleteLinkNo")));
    QVERIFY(_listed(QStringLiteral("Bench 2")));
    QCOMPARE(_storedCount(), 1);

    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("deleteLink_Bench 2"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("deleteLinkYes")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("deleteLinkYes"))));
    QTRY_VERIFY(!_listed(QStringLiteral("Bench 2")));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("editLink_Bench 2")));
    QCOMPARE(_storedCount(), 0);
    // The count alone is not enough: with count 0 a stale Link0 group could remain in the file,
    // and its name would still be readable here.
    QVERIFY(!_stored(0, QStringLiteral("name")).isValid());
}

void LinksPageTest::udpPortRefused()
{
    // A port field left empty is refused where it is typed, with the reason; OK keeps the editor open on it.
    const int stored = _storedCount();
    _startAdd(QStringLiteral("UDP"));
    QQuickItem *port = nullptr;
    QTRY_VERIFY((port = _editorField(QStringLiteral("portField"))));
    QVERIFY(typeInto(_window(), port, QString()));
    QCOMPARE(port->property("text").toString(), QString());
    // The rejected text is quoted in the message, hence the empty pair of quotes. The same
    // sentence is expected twice: beside the field before OK is pressed, and as the editor's error
    // afterwards.
    const QString reason = QStringLiteral("Invalid port: \"\". A port is a whole number from 0 to 65535.");
    QQuickItem *shown = nullptr;
    QTRY_VERIFY((shown = _editorField(QStringLiteral("portErrorLabel"))));
    QCOMPARE(shown->property("text").toString(), reason);
    // A name that is filled in and not in use leaves the port as the reason for the refusal.
    QVERIFY(typeInto(_window(), _editorField(QStringLiteral("nameField")), QStringLiteral("Bench UDP")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorOk"))));
    QTRY_VERIFY((shown = findVisible(_window(), QStringLiteral("linkEditorError"))));
    QCOMPARE(shown->property("text").toString(), reason);
    QVERIFY(findVisible(_window(), QStringLiteral("linkEditor")));
    QVERIFY(!_listed(QStringLiteral("Bench UDP")));
    QCOMPARE(_storedCount(), stored);
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("udp-port-refused")));

    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorCancel"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("addLinkButton")));
    QVERIFY(!_listed(QStringLiteral("Bench UDP")));
    QCOMPARE(_storedCount(), stored);
}

void LinksPageTest::logReplayBrowse()
{
    // "Browse" opens the station's file dialog in the telemetry folder; the log chosen there fills the field.
    const QDir folder(SettingsManager::instance()->appSettings()->telemetrySavePath());
    QVERIFY(QDir().mkpath(folder.path()));
    // The space and the "#" are deliberate test input. In a URL "#" starts the fragment, so a path
    // passed on unescaped would end at "bench flight " and lose "1.tlog".
    QFile log(folder.filePath(QStringLiteral("bench flight #1.tlog")));
    QVERIFY(log.open(QIODevice::WriteOnly) && log.write(QByteArray(8, '\0')) == 8);
    // Closing flushes the buffered bytes, so the file is complete on disk before the dialog lists
    // the folder.
    log.close();
    _startAdd(QStringLiteral("Log Replay"));
    QQuickItem *browse = nullptr;
    QTRY_VERIFY((browse = _editorField(QStringLiteral("browseButton"))));
    QVERIFY(click(_window(), browse));
    QObject *dialog = nullptr;
    // Being shown is not enough: a Qt Quick pop-up reports "opened" once its enter transition has
    // finished, and before that its entries may still be moving under the mouse.
    QTRY_VERIFY((dialog = shownPopup(_window(), QStringLiteral("linkFileDialog"))) && dialog->property("opened").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Select Telemetery Log"));
    // Canonical paths make symbolic links and different spellings of the folder compare equal.
    // They are empty for a folder that does not exist, so the mkpath() above is needed for this
    // check to mean anything.
    QCOMPARE(QDir(dialog->property("folder").toString()).canonicalPath(), folder.canonicalPath());
    QQuickItem *entry = nullptr;
    QTRY_VERIFY((entry = findVisible(_window(), QStringLiteral("fileDialogEntry_bench flight #1.tlog"))));
    QVERIFY(shootSizesAndPalettes(_window(), QStringLiteral("log-replay-browse")));
    QVERIFY(click(_window(), entry));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileDialogAccept"))));
    QTRY_VERIFY(!shownPopup(_window(), QStringLiteral("linkFileDialog")));
    QTRY_COMPARE(_editorField(QStringLiteral("logFileField"))->property("text").toString(), log.fileName());
    // Cancelled on purpose: the case is about filling the field, and a saved replay link would
    // upset the exact counts of the next case.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorCancel"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("addLinkButton")));
    QVERIFY(QFile::remove(log.fileName()));
}

void LinksPageTest::udpLinkKeepsTypedPort()
{
    // A new UDP link starts at the usual port; the port typed stays through the auto-connect switch.
    _startAdd(QStringLiteral("UDP"));
    QQuickItem *port = nullptr;
    QTRY_VERIFY((port = _editorField(QStringLiteral("portField"))));
    QCOMPARE(port->property("text").toString(), QStringLiteral("14550"));
    // Kept as text because it is compared with the field, the stored value and the row's details,
    // and is built into the simulator's target address.
    const QString typed = QString::number(VehicleTest::freePort());
    QVERIFY(typeInto(_window(), port, typed));
    QQuickItem *autoConnect = _editorField(QStringLiteral("autoConnectSwitch"));
    QVERIFY(autoConnect);
    // The switch starts off, so three clicks give on, off, on. The odd number matters: the case
    // goes on to need auto-connect set when OK is pressed. The port is compared after each click,
    // since either direction could reset it.
    for (const bool on : {true, false, true}) {
        QVERIFY(click(_window(), autoConnect));
        QTRY_COMPARE(autoConnect->property("checked").toBool(), on);
        QCOMPARE(port->property("text").toString(), typed);
    }
    QQuickItem *note = _editorField(QStringLiteral("udpAutoConnectNote"));
    QVERIFY(note);
    QVERIFY(note->property("text").toString().contains(QStringLiteral("on the Auto Connect page")));
    QVERIFY(typeInto(_window(), _editorField(QStringLiteral("nameField")), QStringLiteral("Bench UDP")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("linkEditorOk"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("editLink_Bench UDP")));
    auto *config = qobject_cast<UDPConfiguration *>(_listed(QStringLiteral("Bench UDP")));
    QVERIFY(config);
    QCOMPARE(QString::number(config->localPort()), typed);
    QVERIFY(config->isAutoConnect());
    QCOMPARE(_stored(0, QStringLiteral("port")).toString(), typed);
    QCOMPARE(_stored(0, QStringLiteral("auto")).toBool(), true);

    // Saved as auto-connect, the station opens it by itself; a vehicle sending to the port comes.
    QQuickItem *row = find(_window(), QStringLiteral("linkRow_Bench UDP"));
    QVERIFY(row);
    // Nothing here clicks connect, so reaching "Connected" shows that auto-connect works. The
    // state label is searched inside this link's row, as other rows may have one of the same name.
    QTRY_VERIFY_WITH_TIMEOUT(find(row, QStringLiteral("linkState"))->property("text").toString() == QStringLiteral("Connected"),
                             ZvtTest::scaledMs(30000));
    QCOMPARE(find(row, QStringLiteral("linkDetails"))->property("text").toString(), QStringLiteral("port ") + typed);
    ZvtSimVehicle sim;
    // The simulator sends to the typed port on the local host, so it is heard through this link
    // only if the station really listens there.
    QVERIFY(sim.start({"--udp", "0", "--udp-target", QStringLiteral("127.0.0.1:") + typed, "--rate", "10"}));
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    QTRY_VERIFY_WITH_TIMEOUT(vehicles->activeVehicle(), ZvtTest::scaledMs(15000));
    // Compares object addresses, not values: the vehicle has to have come in over this very link
    // and not over another one. The cast gives both sides the same pointer type.
    QCOMPARE(vehicles->activeVehicle()->vehicleLinkManager()->primaryLink()->linkConfiguration().get(),
             static_cast<LinkConfiguration *>(config));
    QVERIFY(_window()->grabWindow().save(QStringLiteral("LinksPageTest-udp.png")));

    // Gone with its link: disconnected by hand, then deleted.
    QVERIFY(sim.stop());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("connectLink_Bench UDP"))));
    // The vehicle has to be gone before its link is deleted; the removal follows the disconnect
    // with a delay, hence the longer limit.
    QTRY_VERIFY_WITH_TIMEOUT(vehicles->vehicles()->count() == 0, ZvtTest::scaledMs(15000));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("deleteLink_Bench UDP"))));
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("deleteLinkYes")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("deleteLinkYes"))));
    QTRY_VERIFY(!_listed(QStringLiteral("Bench UDP")));
    QCOMPARE(_storedCount(), 0);
}

// The .moc include below belongs to this: the Q_OBJECT class is defined in a .cpp file, so its
// generated meta-object code, which Qt Test needs to find the slots, has to be compiled in here.
ZVT_SCREEN_TEST_MAIN(LinksPageTest)

#include "LinksPageTest.moc"
