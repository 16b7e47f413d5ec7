// The ArduPilot setup page "SD Card" in the station's window, against the simulated ArduPilot vehicle whose card
// is a folder of the test: the tree lists the card, the table's selection reads in the status bar, files go down
// to a local folder and up to the current directory, a deletion batch stops at its first failure, and a script
// upload after a failed listing of the script folder first creates the folders.
#include "AutoConnectSettings.h"
#include "AutoPilotPlugin.h"
#include "FTPController.h"
#include "FileSystemModel.h"
#include "FileSystemTableModel.h"
#include "LinkManager.h"
#include "ParameterManager.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "SDCardComponent.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

namespace {

// Opcodes of the MAVLink file transfer protocol, compared by _requests() with the opcode byte of
// each recorded request. The bare 3 used further down is the one for listing a directory.
constexpr int kOpenFileRO = 4;
constexpr int kCreateFile = 6;
constexpr int kRemoveFile = 8;
constexpr int kCreateDirectory = 9;

} // namespace

// The cases build on each other and run in the order declared. They share one page, one card and
// the state left behind: the first opens the page, "up.txt" from the upload is needed by the
// deletion and the rename, batch mode stays on after the download, and "hello.lua" is uploaded by
// one case and removed by the next.
class SDCardPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void pageListsTheCard();
    void selectionInStatusBar();
    void downloadBatch();
    void uploadToCurrentDirectory();
    void deleteBatchStopsAtFailure();
    void scriptUploadCreatesFolders();
    void scriptDownloadAndDelete();
    void newFolderAndRename();

public slots:
    // A public slot, because Qt Test runs the private slots as test cases. It has to be a slot
    // since the connection is made by name with SLOT(). It copies the text at the moment of the
    // signal, so that a status soon overwritten is still on record.
    void _recordStatus() { _statuses.append(sender()->property("statusText").toString()); }

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    // Searched anew on each call, as the page does not exist until the setup view has loaded it;
    // until then this is null.
    QQuickItem *_page() const { return find<QQuickItem>(_window(), QStringLiteral("sdCardSetup")); }
    FileSystemTableModel *_table() const;
    QString _text(const QString &name) const;
    bool _clickCell(int row, int column = 0);
    /// Accepts the page's dialog of that name: a question with OK, a file dialog with the file or folder given.
    bool _accept(const QString &dialog, const QString &path = {});
    void _write(const QString &path, const QByteArray &bytes);
    /// The page's question about replacing files: its text, answered with the button given.
    QString _answerReplace(const QString &button);
    /// The FTP requests of that opcode from record index from on: the path of each.
    QStringList _requests(int opcode, int from);
    // Gives the record index from which _requests() should count for the step that follows.
    int _mark();

    // Served by the simulated vehicle as its card, so a case can check the outcome on the local
    // disk without going through the page.
    QTemporaryDir _card;
    // Stands for the operator's computer: the target of downloads and the source of uploads. Files
    // stay in it from one case to the next, which is what makes the second download meet existing
    // names.
    QTemporaryDir _local;
    // Created in initTestCase() and handed to closeSimVehicle() at the end. It is still null if
    // the start-up fails before that point.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Filled from scriptUploadCreatesFolders() on and not cleared between cases, so the script
    // case after it reads its own messages from the same list.
    QStringList _statuses;
};

void SDCardPageTest::initTestCase()
{
    QVERIFY(startStation(QSize(1600, 1050)));
    // Switched off before the links are removed, so that no new UDP link is opened behind them.
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    // The simulated vehicle is awaited by its id 1 below, so no earlier vehicle may be left to
    // answer for it.
    QVERIFY(VehicleTest::waitForNoVehicles());
    QVERIFY(QDir().mkpath(_card.filePath(QStringLiteral("APM"))));
    QVERIFY(QDir().mkpath(_card.filePath(QStringLiteral("logs"))));
    // The two sizes are chosen for the status bar: 1024 + 512 = 1536 bytes, shown as "1.50 KB".
    // The fill letters tell the files apart after a download.
    _write(QStringLiteral("/params.parm"), QByteArray(1024, 'p'));
    _write(QStringLiteral("/small.bin"), QByteArray(512, 's'));
    _write(QStringLiteral("/logs/00000001.BIN"), QByteArray(100, 'l'));
    _sim = new ZvtSimVehicle;
    // The parameters drive the scripting part of the page: SCR_ENABLE=1 turns its switch on, and
    // SCR_DIR_DISABLE=2 has only its second bit set, so the second box alone is ticked.
    _config = VehicleTest::connectSimVehicle(*_sim, {"--autopilot", "ardupilot", "--ftp-root", _card.path(), "--param",
                                                     "SCR_ENABLE=1:INT8", "--param", "SCR_DIR_DISABLE=2:INT16"});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    // The scripting controls checked later depend on these parameters, so the cases wait for the
    // full set.
    QTRY_VERIFY_WITH_TIMEOUT(_vehicle->parameterManager()->parametersReady(), ZvtTest::scaledMs(15000));
    // The edition reads its settings from the card when the vehicle arrives; the page's operations come after.
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(_vehicle);
    QVERIFY(settings);
    // The settings are read over the same file transfer as the page uses; starting before they are
    // loaded would mix their requests with those the cases count.
    QTRY_VERIFY_WITH_TIMEOUT(settings->isLoaded() && !settings->loading(), ZvtTest::scaledMs(30000));
    // A missing settings document is created on the first connection; the listings below show the test's files.
    const QString document = _card.filePath(QStringLiteral(".telkaro-mrv.cfg"));
    // Waiting for the end of the saving matters as much as the file itself: removed too early, the
    // document could be written again and the card would show five entries instead of four.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(document) && !settings->saving(), ZvtTest::scaledMs(10000));
    QVERIFY(QFile::remove(document));
    (void)dismissMessages(_window());
}

void SDCardPageTest::cleanupTestCase()
{
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim, 1));
}

void SDCardPageTest::cleanup()
{
    // Runs after each case. A dialog left open would take the clicks of the next case, so the case
    // that left it is the one to fail, with its name in the message.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

FileSystemTableModel *SDCardPageTest::_table() const
{
    QQuickItem *page = _page();
    // The model is found below the page by its object name. The result is null while the page or
    // the model is missing.
    auto *model = page ? page->findChild<FileSystemModel *>(QStringLiteral("fileSystemModel")) : nullptr;
    return model ? model->tableModel() : nullptr;
}

QString SDCardPageTest::_text(const QString &name) const
{
    QQuickItem *item = find<QQuickItem>(_page(), name);
    // A missing item gives a text with its name in it, so that a failed comparison tells which
    // item was absent and does not look like an empty label.
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Returns true only once the row's selection has really changed, so the next click cannot overtake
// it. The page must be open, because the table is used without a null check. It works in both
// directions: a click on a selected row in batch mode waits for the deselection.
bool SDCardPageTest::_clickCell(int row, int column)
{
    // A click flips the row's selection.
    FileSystemTableModel *table = _table();
    // The selection belongs to the whole row, so column 0 is read whichever column is clicked.
    const auto selected = [table, row]() { return table->data(table->index(row, 0), FileSystemTableModel::kIsSelectedRole).toBool(); };
    const bool before = selected();
    // The table lays its cells out again a frame after each change of the model.
    if (!waitForFrame(_window()) || !waitForFrame(_window())) {
        return false;
    }
    QQuickItem *cell = nullptr;
    // The cell is looked up again on each try and kept once visible, since an item found before
    // the new layout may no longer be the one on screen.
    if (!QTest::qWaitFor([&]() { return (cell = findVisible(_window(), QStringLiteral("sdCell_%1_%2").arg(row).arg(column))); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    return click(_window(), cell)
           && QTest::qWaitFor([&]() { return selected() != before; }, ZvtTest::scaledMs(5000));
}

// An empty path stands for a popup, so a file dialog needs a path that is not empty. The dialog is
// looked up below the page; if it is not there, the result is false and the calling case fails.
bool SDCardPageTest::_accept(const QString &dialog, const QString &path)
{
    QObject *object = _page()->findChild<QObject *>(dialog);
    if (!object) {
        return false;
    }
    // A popup is accepted only when it reports itself as opened, so that the accept does not
    // arrive during its opening.
    if (path.isEmpty()) {
        // A popup of the page: pressed OK.
        return QTest::qWaitFor([object]() { return object->property("opened").toBool(); }, ZvtTest::scaledMs(5000))
               && QMetaObject::invokeMethod(object, "accept");
    }
    // A file or folder dialog: the choice made in it.
    return chooseFile(_window(), object, path);
}

// Problems come back as a text in angle brackets. The caller compares the result with the expected
// question, so a failure shows directly whether the question was missing, had no text or could not
// be answered.
QString SDCardPageTest::_answerReplace(const QString &button)
{
    if (!QTest::qWaitFor([this]() { return shownPopup(_window(), QStringLiteral("sdReplaceDialog")) != nullptr; }, ZvtTest::scaledMs(5000))) {
        return QStringLiteral("<not asked>");
    }
    (void)shootSizesAndPalettes(_window(), QStringLiteral("sd-replace"));
    // The text is read before the answer is given, because the dialog closes with it.
    QQuickItem *label = find<QQuickItem>(_window(), QStringLiteral("sdReplaceText"));
    const QString text = label ? label->property("text").toString() : QStringLiteral("<no text>");
    return answerDialog(_window(), QStringLiteral("sdReplaceDialog"), button) ? text : QStringLiteral("<not answered>");
}

void SDCardPageTest::_write(const QString &path, const QByteArray &bytes)
{
    // The path begins with a slash and is simply appended to the card's folder: "/logs/x" becomes
    // "<card>/logs/x". The folder has to exist already.
    QFile file(_card.path() + path);
    // In a helper, a failed QVERIFY leaves only the helper. The case is marked as failed, but its
    // caller goes on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Syncing first lets requests already on their way be recorded before the count is taken.
// Otherwise a late one would be counted for the step after the mark.
int SDCardPageTest::_mark()
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    return _sim->receivedCount();
}

// Repeated requests are all kept and in order, so an exact comparison also proves that nothing was
// sent twice. The sync makes an empty list meaningful: what had been sent before this call has
// been recorded.
QStringList SDCardPageTest::_requests(int opcode, int from)
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QStringList paths;
    const QList<ZvtSimVehicle::Message> &all = _sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all.at(i).name != QLatin1String("FILE_TRANSFER_PROTOCOL")) {
            continue;
        }
        // The record holds the payload as a JSON array of numbers, which is turned back into bytes
        // here.
        QByteArray payload;
        for (const QJsonValue &value : all.at(i).fields.value(QStringLiteral("payload")).toArray()) {
            payload.append(char(value.toInt()));
        }
        // The header takes 12 bytes: byte 3 is the opcode, byte 4 the length of the data, and the
        // data starts at byte 12. For "/up.txt" byte 4 is 7, so bytes 12 to 18 are taken. The
        // quint8 conversion keeps a length above 127 from turning negative.
        if (payload.size() >= 12 && quint8(payload[3]) == opcode) {
            paths << QString::fromUtf8(payload.mid(12, quint8(payload[4])));
        }
    }
    return paths;
}

void SDCardPageTest::pageListsTheCard()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("viewButton_setup"))));
    QQuickItem *button = nullptr;
    // The assignment is part of the condition, so each try searches again and the pointer is set
    // when the wait succeeds.
    QTRY_VERIFY_WITH_TIMEOUT((button = findVisible(_window(), QStringLiteral("setupButton_SD Card"))) != nullptr,
                             ZvtTest::scaledMs(5000));
    // The button carries its component as model data, which gives access to the object the page is
    // really built from.
    auto *component = qobject_cast<SDCardComponent *>(button->property("modelData").value<QObject *>());
    QVERIFY(component);
    QCOMPARE(component->description(), QStringLiteral("Provides access to onboard SDCard management."));
    QCOMPARE(component->iconResource(), QStringLiteral("/InstrumentValueIcons/folder-outline.svg"));
    QCOMPARE(component->setupSource(), QUrl(QStringLiteral("qrc:/Plugins/SDCardExplorer/qml/SDCardComponent.qml")));
    // No summary and no required setup: the component counts as complete from the start, and the
    // page is closed to an armed or flying vehicle.
    QVERIFY(component->summaryQmlSource().isEmpty());
    QVERIFY(!component->requiresSetup() && component->setupComplete());
    QVERIFY(!component->allowSetupWhileArmed() && !component->allowSetupWhileFlying());
    QCOMPARE(component->KnownVehicleComponent(), AutoPilotPlugin::UnknownVehicleComponent);

    // Taken before the click, so that the very first listing sent by the page falls into the range
    // checked below.
    const int mark = _mark();
    QVERIFY(click(_window(), button));
    QTRY_VERIFY_WITH_TIMEOUT(_page() != nullptr, ZvtTest::scaledMs(5000));
    // The script folder does not exist yet: its listing fails and is marked.
    QTRY_VERIFY_WITH_TIMEOUT(_page()->property("scriptListFailed").toBool(), ZvtTest::scaledMs(10000));
    // A second later the tree lists "/" and the table shows it.
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("sdItemCount")), QStringLiteral("4 Items"), ZvtTest::scaledMs(10000));
    // The order matters: the script folder is asked for first, and its failure is what
    // scriptUploadCreatesFolders() later starts from. The four items are APM, logs, params.parm
    // and small.bin.
    QCOMPARE(_requests(3, mark).first(), QStringLiteral("/APM/scripts/"));
    QVERIFY(_requests(3, mark).contains(QStringLiteral("/")));
    QCOMPARE(_table()->filePath(), QStringLiteral("/"));
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("fileSystemRow_/APM")), ZvtTest::scaledMs(5000));

    // The scripting parameters: the switch and one box per location, the second ticked (value 2).
    QVERIFY(find<QQuickItem>(_page(), QStringLiteral("luaEnableSwitch"))->property("checked").toBool());
    QVERIFY(!findVisible(_window(), QStringLiteral("luaNotSupported")));
    QCOMPARE(_text(QStringLiteral("luaDirDisable_0")), QStringLiteral("ROMFS"));
    // The value 2 is binary 10: bit 0 is clear for the first location and bit 1 is set for the
    // second.
    QVERIFY(!find<QQuickItem>(_page(), QStringLiteral("luaDirDisable_0"))->property("checked").toBool());
    QVERIFY(find<QQuickItem>(_page(), QStringLiteral("luaDirDisable_1"))->property("checked").toBool());

    // A click on a directory makes it current and lists it.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileSystemRow_/logs"))));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("sdItemCount")), QStringLiteral("1 Items"), ZvtTest::scaledMs(10000));
    QCOMPARE(_table()->filePath(), QStringLiteral("/logs"));
    QTRY_VERIFY(_table()->data(_table()->index(0, 0)).toString() == QStringLiteral("00000001.BIN"));
    // Back to "/", because the cases that follow count rows in that directory.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("fileSystemRow_/"))));
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("sdItemCount")), QStringLiteral("4 Items"), ZvtTest::scaledMs(10000));
    // Waits for the controller to be idle, so that the next case does not start an operation while
    // a listing is still running.
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
}

void SDCardPageTest::selectionInStatusBar()
{
    // Rows: APM, logs, params.parm (1024), small.bin (512).
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdBatchMode"))));
    // In batch mode each click adds its row to the selection, so rows 2 and 3 together give 1024 +
    // 512 bytes.
    QVERIFY(_clickCell(2));
    QVERIFY(_clickCell(3));
    QTRY_COMPARE(_text(QStringLiteral("sdSelectedCount")), QStringLiteral("Selected 2 items"));
    QVERIFY(findVisible(_window(), QStringLiteral("sdSelectedSize")));
    QCOMPARE(_text(QStringLiteral("sdSelectedSize")), QStringLiteral("1.50 KB"));
    // With a directory the size is not shown.
    QVERIFY(_clickCell(1));
    QTRY_COMPARE(_text(QStringLiteral("sdSelectedCount")), QStringLiteral("Selected 3 items"));
    // The item is hidden, not emptied, so the search for a visible one has to come back with
    // nothing.
    QVERIFY(!findVisible(_window(), QStringLiteral("sdSelectedSize")));
    QVERIFY(_clickCell(1));
    // The second click on "logs" took it out again, which leaves the two files selected for the
    // step without batch mode.
    QTRY_COMPARE(_table()->selectedCount(), 2);
    // Outside batch mode a click selects that row alone.
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdBatchMode"))));
    // Row 0 is not selected yet, so the click selects it and drops rows 2 and 3. The count of one
    // also checks the singular "item".
    QVERIFY(_clickCell(0));
    QTRY_COMPARE(_text(QStringLiteral("sdSelectedCount")), QStringLiteral("Selected 1 item"));
    QCOMPARE(_table()->selectedFileName(), QStringLiteral("APM"));
}

void SDCardPageTest::downloadBatch()
{
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdBatchMode"))));
    QTRY_VERIFY(_page()->property("multiSelect").toBool());
    // The previous case left APM selected. Without this the directory would be part of the batch.
    _table()->selectedAll(false);
    QVERIFY(_clickCell(2));
    QVERIFY(_clickCell(3));
    QCOMPARE(_table()->selectedCount(), 2);
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdDownload"))));
    QVERIFY(_accept(QStringLiteral("sdDownloadFolderDialog"), _local.path()));
    const QString first = _local.filePath(QStringLiteral("params.parm"));
    const QString second = _local.filePath(QStringLiteral("small.bin"));
    // A local file may exist before all its bytes have arrived, so the wait also asks for an idle
    // controller before the contents are compared.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first) && QFile::exists(second)
                                 && !_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy(),
                             ZvtTest::scaledMs(20000));
    // The fallback text keeps a file that cannot be opened apart from one that is empty.
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unread>");
    };
    QCOMPARE(read(first), QByteArray(1024, 'p'));
    QCOMPARE(read(second), QByteArray(512, 's'));

    // Into the same folder again: the files there are replaced only when the operator says so.
    QFile local(first);
    // The local copy gets other contents, so it can be seen whether the file was replaced. It is
    // closed next, so that the five bytes are on disk before the page looks at the folder.
    QVERIFY(local.open(QIODevice::WriteOnly | QIODevice::Truncate) && local.write("local") == 5);
    local.close();
    // One question covers the whole batch and names the files in row order.
    const QString question = QStringLiteral("These already exist in %1: \"params.parm\", \"small.bin\". Do you want to replace them?").arg(_local.path());
    int mark = _mark();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdDownload"))));
    QVERIFY(_accept(QStringLiteral("sdDownloadFolderDialog"), _local.path()));
    QCOMPARE(_answerReplace(QStringLiteral("Cancel")), question);
    // Cancelling drops the whole batch, not only the files that exist: no file is opened on the
    // card and the local text is untouched.
    QVERIFY(_page()->property("batch").toList().isEmpty());
    QCOMPARE(_requests(kOpenFileRO, mark), QStringList());
    QCOMPARE(read(first), QByteArray("local"));
    // A new mark, so that only the requests of the second attempt are compared.
    mark = _mark();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdDownload"))));
    QVERIFY(_accept(QStringLiteral("sdDownloadFolderDialog"), _local.path()));
    QCOMPARE(_answerReplace(QStringLiteral("Replace")), question);
    // Three conditions together: the contents are back, each file was opened once and in row
    // order, and the controller has finished.
    QTRY_VERIFY_WITH_TIMEOUT(read(first) == QByteArray(1024, 'p')
                                 && _requests(kOpenFileRO, mark) == (QStringList{"/params.parm", "/small.bin"})
                                 && !_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy(),
                             ZvtTest::scaledMs(20000));
    // Leaves the table without a selection; batch mode stays on for the later cases.
    _table()->selectedAll(false);
}

void SDCardPageTest::uploadToCurrentDirectory()
{
    const QString local = _local.filePath(QStringLiteral("up.txt"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("uploaded\n"), qint64(9));
    file.close();
    const int mark = _mark();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdUpload"))));
    QVERIFY(_accept(QStringLiteral("sdUploadFileDialog"), local));
    // The count goes from 4 to 5 without a click in the tree, so the page has listed the directory
    // again after the upload.
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("sdItemCount")), QStringLiteral("5 Items"), ZvtTest::scaledMs(20000));
    QCOMPARE(_requests(kCreateFile, mark), QStringList{"/up.txt"});
    QFile card(_card.filePath(QStringLiteral("up.txt")));
    QVERIFY(card.open(QIODevice::ReadOnly));
    QCOMPARE(card.readAll(), QByteArray("uploaded\n"));
    // Closed here because the lambda below opens the same QFile object again.
    card.close();

    // The same name again: the card's file is replaced only when the operator says so.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write("second\n"), qint64(7));
    file.close();
    const QString question = QStringLiteral("\"up.txt\" already exists in /. Do you want to replace it?");
    // Cancel has to come first: the card then still holds the first contents, which shows that
    // nothing was written. After Replace the old contents are gone.
    for (const QString &answer : {QStringLiteral("Cancel"), QStringLiteral("Replace")}) {
        QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
        const int again = _mark();
        QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdUpload"))));
        QVERIFY(_accept(QStringLiteral("sdUploadFileDialog"), local));
        QCOMPARE(_answerReplace(answer), question);
        const QByteArray expected = answer == QLatin1String("Cancel") ? QByteArray("uploaded\n") : QByteArray("second\n");
        // Opens the file anew on each try, so that a replaced file is read and not the one behind
        // an older handle.
        const auto onCard = [&card]() {
            card.close();
            return card.open(QIODevice::ReadOnly) ? card.readAll() : QByteArray("<unread>");
        };
        // After Cancel this holds at once, since nothing is to change. The proof for that round is
        // the comparison of the requests below, which syncs with the vehicle first.
        QTRY_VERIFY2_WITH_TIMEOUT(onCard() == expected && !_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy(),
                                  qPrintable(answer + QLatin1Char(' ') + QString::fromUtf8(onCard())), ZvtTest::scaledMs(20000));
        card.close();
        QCOMPARE(_requests(kCreateFile, again), answer == QLatin1String("Cancel") ? QStringList() : QStringList{"/up.txt"});
    }
    // Still five: the upload replaced "up.txt" and did not add an entry.
    QTRY_COMPARE_WITH_TIMEOUT(_text(QStringLiteral("sdItemCount")), QStringLiteral("5 Items"), ZvtTest::scaledMs(10000));
}

void SDCardPageTest::deleteBatchStopsAtFailure()
{
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    // Makes the simulated vehicle refuse removals, so the first file of the batch already fails.
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"remove":"nak=9"}})")));
    _table()->selectedAll(false);
    // Rows: APM, logs, params.parm, small.bin, up.txt; batch mode is on.
    QVERIFY(_clickCell(2));
    QVERIFY(_clickCell(3));
    QVERIFY(_clickCell(4));
    QTRY_COMPARE(_table()->selectedCount(), 3);
    const int mark = _mark();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdDelete"))));
    QVERIFY(_accept(QStringLiteral("sdDeleteDialog")));
    // Only waits for the first request. The same list is compared again once the controller is
    // idle, and that later check shows that no second removal followed.
    QTRY_VERIFY_WITH_TIMEOUT(_requests(kRemoveFile, mark).size() == 1, ZvtTest::scaledMs(10000));
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    // The two files still waiting are dropped from the batch after the failure and are not tried
    // on their own.
    QVERIFY(_page()->property("batch").toList().isEmpty());
    QCOMPARE(_requests(kRemoveFile, mark), QStringList{"/params.parm"});
    QVERIFY(QFile::exists(_card.filePath(QStringLiteral("params.parm"))));
    QVERIFY(QFile::exists(_card.filePath(QStringLiteral("small.bin"))));
    QVERIFY(QFile::exists(_card.filePath(QStringLiteral("up.txt"))));
    QCOMPARE(_table()->rowCount(), 5);
    // Takes the fault away again; the deletion of the script in a later case depends on it.
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
}

void SDCardPageTest::scriptUploadCreatesFolders()
{
    // The precondition of the case: the listing made when the page opened has failed, and this
    // mark is what makes the upload create the folders first.
    QVERIFY(_page()->property("scriptListFailed").toBool());
    // The file has no extension on purpose. The page adds it, which is why the card is checked for
    // "hello.lua".
    const QString local = _local.filePath(QStringLiteral("hello"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("print('hello')\n"), qint64(15));
    file.close();
    const int mark = _mark();
    // The status line says each step; the listing that follows the upload clears it again.
    QVERIFY(connect(_page(), SIGNAL(statusTextChanged()), this, SLOT(_recordStatus())));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("luaUpload"))));
    QVERIFY(_accept(QStringLiteral("luaUploadFileDialog"), local));
    // The search goes through the recorded history, since the live text may already have been
    // cleared by the listing that follows.
    QTRY_VERIFY_WITH_TIMEOUT(_statuses.contains(QStringLiteral("Upload succeeded: /APM/scripts/hello.lua")),
                             ZvtTest::scaledMs(20000));
    // Only the second folder reports success. A success for "/APM/" would mean that the existing
    // folder had not been reported as such.
    QVERIFY(_statuses.contains(QStringLiteral("Create directory succeeded: /APM/scripts/")));
    QVERIFY(!_statuses.contains(QStringLiteral("Create directory succeeded: /APM/")));
    // "/APM/" exists already: its creation fails as "File Already Exists" and the chain goes on.
    QCOMPARE(_requests(kCreateDirectory, mark), (QStringList{"/APM/", "/APM/scripts/"}));
    // One file is created, after the folders. The folder has to be there first, as it is missing
    // from the card when the case starts.
    QCOMPARE(_requests(kCreateFile, mark), QStringList{"/APM/scripts/hello.lua"});
    QFile card(_card.filePath(QStringLiteral("APM/scripts/hello.lua")));
    QVERIFY(card.open(QIODevice::ReadOnly));
    QCOMPARE(card.readAll(), QByteArray("print('hello')\n"));
    // The tree lists the script folder after the upload: the script shows in the script list.
    QTRY_VERIFY_WITH_TIMEOUT(findVisible(_window(), QStringLiteral("luaScript_hello.lua")), ZvtTest::scaledMs(10000));
    // The listing after the upload succeeds and takes the mark back, so a later upload has no
    // reason to create folders.
    QVERIFY(!_page()->property("scriptListFailed").toBool());
    QVERIFY(_window()->property("shownMessages").toStringList().filter(QStringLiteral("Lua Upload")).isEmpty());
}

void SDCardPageTest::scriptDownloadAndDelete()
{
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("luaScript_hello.lua"))));
    QQuickItem *download = nullptr;
    // The row's own buttons are looked for only after the click on the row.
    QTRY_VERIFY((download = findVisible(_window(), QStringLiteral("luaScriptDownload_hello.lua"))) != nullptr);
    QVERIFY(click(_window(), download));
    // A fresh folder, so the first download finds no file of that name and no question comes up.
    QTemporaryDir folder;
    QVERIFY(_accept(QStringLiteral("luaDownloadFolderDialog"), folder.path()));
    const QString local = folder.filePath(QStringLiteral("hello.lua"));
    QTRY_VERIFY_WITH_TIMEOUT(_statuses.contains(QStringLiteral("Download succeeded: %1").arg(local)), ZvtTest::scaledMs(10000));
    QFile file(local);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("print('hello')\n"));
    file.close();

    // Into the same folder again: asked first; cancelled, the local file stays as it is.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("mine") == 4);
    file.close();
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    int mark = _mark();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("luaScriptDownload_hello.lua"))));
    QVERIFY(_accept(QStringLiteral("luaDownloadFolderDialog"), folder.path()));
    QCOMPARE(_answerReplace(QStringLiteral("Cancel")), QStringLiteral("\"hello.lua\" already exists in %1. Do you want to replace it?").arg(folder.path()));
    // The question comes before any transfer: after Cancel, not even the opening of the file on
    // the card has been requested.
    QCOMPARE(_requests(kOpenFileRO, mark), QStringList());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
    file.close();

    // A script of the same name uploaded: asked first; cancelled, nothing goes to the card.
    const QString source = folder.filePath(QStringLiteral("other.lua"));
    QFile other(source);
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("print('other')\n") == 15);
    other.close();
    // The upload has to meet a name that exists on the card, so the new script takes over the name
    // "hello.lua". QFile::rename() does not overwrite, which is why the old local file is removed
    // first.
    QVERIFY(QFile::remove(local) && QFile::rename(source, local));
    mark = _mark();
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("luaUpload"))));
    QVERIFY(_accept(QStringLiteral("luaUploadFileDialog"), local));
    QCOMPARE(_answerReplace(QStringLiteral("Cancel")), QStringLiteral("\"hello.lua\" already exists in /APM/scripts/. Do you want to replace it?"));
    // Without a create request the script on the card cannot have been cut short or replaced;
    // reading it below confirms this.
    QCOMPARE(_requests(kCreateFile, mark), QStringList());
    QFile card(_card.filePath(QStringLiteral("APM/scripts/hello.lua")));
    QVERIFY(card.open(QIODevice::ReadOnly));
    QCOMPARE(card.readAll(), QByteArray("print('hello')\n"));

    // The deletion is another transfer operation, so it starts only once the controller is idle.
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("luaScriptDelete_hello.lua")));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("luaScriptDelete_hello.lua"))));
    QVERIFY(_accept(QStringLiteral("luaDeleteDialog")));
    QTRY_VERIFY_WITH_TIMEOUT(_statuses.contains(QStringLiteral("Delete succeeded: /APM/scripts/hello.lua")),
                             ZvtTest::scaledMs(10000));
    QVERIFY(!QFile::exists(_card.filePath(QStringLiteral("APM/scripts/hello.lua"))));
    // The script folder is listed again: empty now, so no script is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!findVisible(_window(), QStringLiteral("luaScript_hello.lua")), ZvtTest::scaledMs(10000));
}

void SDCardPageTest::newFolderAndRename()
{
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    // The row numbers below hold for "/" only, so the current directory is checked first.
    QCOMPARE(_table()->filePath(), QStringLiteral("/"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdNewFolder"))));
    QQuickItem *name = nullptr;
    QTRY_VERIFY((name = findVisible(_window(), QStringLiteral("sdNewFolderName"))) != nullptr);
    // The spaces around the name are to be removed by the page: the folder on the card is "made".
    QVERIFY(name->setProperty("text", QStringLiteral("  made  ")));
    QVERIFY(_accept(QStringLiteral("sdNewFolderDialog")));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(_card.filePath(QStringLiteral("made"))).isDir(), ZvtTest::scaledMs(10000));
    // The tree lists "/" again after the creation: the table of "/" gains the folder.
    QTRY_COMPARE_WITH_TIMEOUT(_table()->data(_table()->index(2, 0)).toString(), QStringLiteral("made"), ZvtTest::scaledMs(10000));

    // Rows: APM, logs, made, params.parm, small.bin, up.txt.
    QTRY_VERIFY(!_page()->findChild<FTPController *>(QStringLiteral("sdCardFtpController"))->busy());
    // Batch mode is still on and a click would add to what is selected, while the rename is meant
    // for one entry.
    _table()->selectedAll(false);
    QVERIFY(_clickCell(5));
    QCOMPARE(_table()->selectedFileName(), QStringLiteral("up.txt"));
    QVERIFY(click(_window(), findVisible(_window(), QStringLiteral("sdRename"))));
    QQuickItem *newName = nullptr;
    QTRY_VERIFY((newName = findVisible(_window(), QStringLiteral("sdNewName"))) != nullptr);
    // The dialog starts with the present name, so the operator edits it and does not type it from
    // nothing.
    QCOMPARE(newName->property("text").toString(), QStringLiteral("up.txt"));
    QVERIFY(newName->setProperty("text", QStringLiteral("renamed.txt")));
    QVERIFY(_accept(QStringLiteral("sdRenameDialog")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(_card.filePath(QStringLiteral("renamed.txt"))), ZvtTest::scaledMs(10000));
    // The renamed entry is still the selected one, so the selection goes with the entry and not
    // with its old name.
    QTRY_COMPARE(_table()->selectedFileName(), QStringLiteral("renamed.txt"));
    QVERIFY(!QFile::exists(_card.filePath(QStringLiteral("up.txt"))));
}

ZVT_SCREEN_TEST_MAIN(SDCardPageTest)
#include "SDCardPageTest.moc"
