// The SD-card explorer's tree model over real MAVLink FTP: the simulated ArduPilot vehicle serves a folder of the
// test as its card (entries a real folder cannot hold are added to its listings), an FTPController lists it, and
// item-model testers watch the tree and the table of the current directory throughout.
#include "FTPController.h"
#include "FileSystemModel.h"
#include "FileSystemNode.h"
#include "FileSystemTableModel.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtMessageLog.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The ListDirectory opcode of MAVLink FTP, as it stands in byte 3 of a request's payload;
// _requests() compares against it.
constexpr int kListOpcode = 3;
// The logging category the message logs listen to. The tests that expect a message in it fail if
// the model logs under another name.
const QString kModelLog = QStringLiteral("gcs.plugins.SDCardExplorer.filesystemmodel");

// The names in the node's own child order, which the tests compare as well. A null node gives an
// empty list, so a lookup that found nothing shows up as a failed comparison and not as a crash.
QStringList childNames(const FileSystemNode *node)
{
    QStringList names;
    for (int i = 0; node && i < node->childCount(); ++i) {
        names << node->child(i)->fileName();
    }
    return names;
}

} // namespace

// One simulated vehicle and one connection serve the whole run, while the card's content, the
// controller, the model and the testers are made anew for each test and each data row.
class SDCardTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rootListing();
    void relistingChangesSizesOnly();
    void unlistedDirectoryIgnored();
    void listedNames_data();
    void listedNames();
    void directoryRowsHoldDirectoriesOnly();
    void completionListsTheParent_data();
    void completionListsTheParent();
    void deletionFollowsCurrentDirectory();
    void renameInCurrentDirectory();
    void failedOperationsLeaveTree();
    void selectedNames();

private:
    /// Lists the directory and waits for the listing's end; its error text, or "not started".
    QString _list(const QString &path);
    /// Lists "/" and each directory on the way to path.
    void _listDown(const QString &path);
    // isDir tells what the last part of the path is; the parts before it are looked up as
    // directories. Null when a part is not in the tree.
    FileSystemNode *_node(const QString &path, bool isDir = true) const;
    // Finds directories only, since files have no row in the tree; use _node() for files.
    QModelIndex _index(const QString &path) const;
    void _write(const QString &path, int size);
    void _mkdir(const QString &path);
    // Keys are directory paths, values the raw entries to add to that directory's listing: a type
    // letter, the name and, for a file, a tab and the size.
    bool _setExtras(const QJsonObject &extras);
    /// The paths of the FTP requests with this opcode the vehicle received from record index from on.
    QStringList _requests(int opcode, int from);

    // The simulator is given this path once, at its start, so init() empties and recreates the
    // same folder and never switches to another one.
    QTemporaryDir _card;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // Declared before the model and the testers, so that it is destroyed after them, the same
    // order cleanup() follows.
    std::unique_ptr<FTPController> _ftp;
    std::unique_ptr<FileSystemModel> _model;
    std::unique_ptr<QAbstractItemModelTester> _treeTester;
    std::unique_ptr<QAbstractItemModelTester> _tableTester;
};

// A failed check here makes Qt Test skip the test functions, so none of them has to ask whether
// the vehicle is there.
void SDCardTreeTest::initTestCase()
{
    QVERIFY(_card.isValid());
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "0", "--autopilot", "ardupilot", "--ftp-root", _card.path()});
    QVERIFY(_config);
    _vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(_vehicle);
    QVERIFY(QTest::qWaitFor([this]() { return _vehicle->isInitialConnectComplete(); }, ZvtTest::scaledMs(60000)));
}

void SDCardTreeTest::init()
{
    // Removes the folder itself along with its content, hence the mkpath() that follows.
    QDir(_card.path()).removeRecursively();
    QVERIFY(QDir().mkpath(_card.path()));
    // Drops what the previous test set in the simulator. selectedNames(), for one, addresses table
    // rows by number and would miss its files if an extra entry were left over from listedNames().
    QVERIFY(_sim->command(QStringLiteral("ftp-reset {}")));
    _ftp = std::make_unique<FTPController>();
    // Nothing hands the vehicle to the controller, which finds it by itself; this makes sure it is
    // the simulated one.
    QCOMPARE(_ftp->vehicle(), _vehicle);
    _model = std::make_unique<FileSystemModel>();
    // Both testers are attached before the controller is set, so they see the model from its empty
    // state on. In QtTest mode a broken item-model rule fails the running test.
    _treeTester = std::make_unique<QAbstractItemModelTester>(_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    _tableTester = std::make_unique<QAbstractItemModelTester>(_model->tableModel(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy controllerChanged(_model.get(), &FileSystemModel::ftpControllerChanged);
    _model->setFtpController(_ftp.get());
    // Setting the same controller again must not announce a change: two calls, one signal.
    _model->setFtpController(_ftp.get());
    QCOMPARE(controllerChanged.size(), 1);
}

void SDCardTreeTest::cleanup()
{
    // The testers go before the models they watch, and the table model is reached through _model.
    // The model goes before the controller it is attached to.
    _treeTester.reset();
    _tableTester.reset();
    _model.reset();
    _ftp.reset();
}

void SDCardTreeTest::cleanupTestCase()
{
    // The pointer is not owned here and must not be used once the connection is closed.
    _vehicle = nullptr;
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
}

// An empty result means success. The other outcomes are told apart by text: "not started" when the
// model turns the call down, "no answer" after the timeout, otherwise the error the controller
// reported.
QString SDCardTreeTest::_list(const QString &path)
{
    // Created before the listing starts, so that the completion signal cannot be missed.
    QSignalSpy done(_ftp.get(), &FTPController::listDirectoryComplete);
    if (!_model->listDirectory(path)) {
        return QStringLiteral("not started");
    }
    if (!done.wait(ZvtTest::scaledMs(10000))) {
        return QStringLiteral("no answer");
    }
    return done.at(0).at(1).toString();
}

// For "/APM/scripts" it lists "/", "/APM/" and "/APM/scripts/". The order matters: a listing is
// dropped when its directory has no node yet, and that node comes from the parent's listing. A
// failed comparison returns from this helper only; the calling test is marked failed but runs on.
void SDCardTreeTest::_listDown(const QString &path)
{
    QString at = QStringLiteral("/");
    QCOMPARE(_list(at), QString());
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += part + QLatin1Char('/');
        QCOMPARE(_list(at), QString());
    }
}

// Starts at the model's top row, which stands for "/", so "/" has no parts and returns that node.
// For "/APM/a.bin" with isDir false, APM is looked up as a directory and a.bin as a file.
FileSystemNode *SDCardTreeTest::_node(const QString &path, bool isDir) const
{
    FileSystemNode *node = _model->nodeFromIndex(_model->index(0, 0));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; node && i < parts.size(); ++i) {
        node = node->findChild(parts.at(i), i + 1 < parts.size() || isDir);
    }
    return node;
}

QModelIndex SDCardTreeTest::_index(const QString &path) const
{
    QModelIndex index = _model->index(0, 0);
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // The parent is kept apart because index is reset and then reassigned while its rows are
        // searched. Without the reset, a missing name would return the parent's index as if it had
        // been found.
        const QModelIndex parent = index;
        index = QModelIndex();
        for (int row = 0; row < _model->rowCount(parent); ++row) {
            if (_model->index(row, 0, parent).data(FileSystemModel::FileNameRole).toString() == part) {
                index = _model->index(row, 0, parent);
            }
        }
    }
    return index;
}

// The path is the vehicle's view, starting with "/", and is appended to the card's folder. An
// existing file is cut to zero first, so a second call sets a new size. The data reaches the disk
// when file is destroyed on return, before a listing can ask for the size.
void SDCardTreeTest::_write(const QString &path, int size)
{
    QFile file(_card.path() + path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(QByteArray(size, 'x')), qint64(size));
}

// Creates missing parents too: "/APM/LOGS" makes both directories.
void SDCardTreeTest::_mkdir(const QString &path)
{
    QVERIFY(QDir().mkpath(_card.path() + path));
}

bool SDCardTreeTest::_setExtras(const QJsonObject &extras)
{
    // The compact form keeps the command on one line, for example ftp-extra {"/":["Dzone"]}.
    return _sim->command(QStringLiteral("ftp-extra ") + QString::fromUtf8(QJsonDocument(extras).toJson(QJsonDocument::Compact)));
}

// Waits for the simulator to catch up, then decodes the FTP messages in its record. The caller
// takes from out of receivedCount() before the action it examines, so earlier requests stay out of
// the result.
QStringList SDCardTreeTest::_requests(int opcode, int from)
{
    (void)VehicleTest::syncToSimVehicle(*_sim, _vehicle);
    QStringList paths;
    const QList<ZvtSimVehicle::Message> &all = _sim->received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all.at(i).name != QLatin1String("FILE_TRANSFER_PROTOCOL")) {
            continue;
        }
        // The record holds the payload as an array of numbers, turned back into bytes here. Byte 3
        // is the opcode, byte 4 the length of the data, bytes 8 to 11 the offset, and the data
        // starts at byte 12.
        QByteArray payload;
        for (const QJsonValue &value : all.at(i).fields.value(QStringLiteral("payload")).toArray()) {
            payload.append(char(value.toInt()));
        }
        // A listing asks once per page of entries; each listing counts once (offset 0).
        if (payload.size() >= 12 && quint8(payload[3]) == opcode && payload.mid(8, 4) == QByteArray(4, '\0')) {
            // The length byte cuts off the padding behind the path: 5 for "/APM/". The cast keeps
            // lengths above 127 from turning negative where char is signed.
            paths << QString::fromUtf8(payload.mid(12, quint8(payload[4])));
        }
    }
    return paths;
}

// Follows four raw entries: a directory and a file become nodes, "D." is dropped silently, and
// "Sdevice" is dropped with a message about its type, which is not a warning.
void SDCardTreeTest::rootListing()
{
    // The card's folder is empty: the listing holds just these entries, in this order.
    QVERIFY(_setExtras({{"/", QJsonArray{"DAPM", "Fparams.parm\t1024", "D.", "Sdevice"}}}));
    QSignalSpy current(_model.get(), &FileSystemModel::currentIndexChanged);
    QSignalSpy layout(_model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(_model.get(), &QAbstractItemModel::rowsInserted);
    ZvtTest::MessageLog log(kModelLog);
    QCOMPARE(_list(QStringLiteral("/")), QString());

    FileSystemNode *slash = _node(QStringLiteral("/"));
    QCOMPARE(childNames(slash), (QStringList{"APM", "params.parm"}));
    QVERIFY(slash->child(0)->isDir());
    QCOMPARE(slash->child(1)->size(), quint64(1024));
    QCOMPARE(ZvtTest::matching(log.messages(), QStringLiteral("Unknown entry type.")).size(), 1);
    QVERIFY(log.warnings().isEmpty());

    // The first listing that added nodes made "/" current; the table shows it.
    QCOMPARE(current.size(), 1);
    QCOMPARE(_model->currentIndex().row(), 0);
    QCOMPARE(_model->currentIndex().column(), 0);
    QCOMPARE(_model->nodeFromIndex(_model->currentIndex()), slash);
    QCOMPARE(_model->tableModel()->rowCount(), 2);
    QCOMPARE(_model->tableModel()->filePath(), QStringLiteral("/"));
    // Row 1 is params.parm, as directories come before files; column 1 shows the size, 1024 bytes
    // as 1.00 KB.
    QCOMPARE(_model->tableModel()->data(_model->tableModel()->index(1, 1)).toString(), QStringLiteral("1.00 KB"));
    QVERIFY(_model->currentHasChildren());
    // Two nodes were added but the layout change is announced once, for the listing as a whole.
    QCOMPARE(layout.size(), 1);
    // The tree's rows: the directory APM below "/", announced.
    QCOMPARE(inserted.size(), 1);
    // One row against two child nodes: params.parm is a node, yet it has no row in the tree.
    QCOMPARE(_model->rowCount(_model->index(0, 0)), 1);
    QCOMPARE(_index(QStringLiteral("/APM")).data(FileSystemModel::FilePathRole).toString(), QStringLiteral("/APM"));
}

// A repeated listing updates the sizes of known entries but does not remove the ones that are
// gone, and it sends no structural signals.
void SDCardTreeTest::relistingChangesSizesOnly()
{
    _mkdir(QStringLiteral("/APM"));
    _write(QStringLiteral("/params.parm"), 1024);
    _write(QStringLiteral("/old.txt"), 10);
    QCOMPARE(_list(QStringLiteral("/")), QString());
    _write(QStringLiteral("/params.parm"), 2048);
    // Deleted behind the controller's back, so no deletion is reported to the model and old.txt
    // must still have its node after the listing.
    QVERIFY(QFile::remove(_card.path() + QStringLiteral("/old.txt")));

    QSignalSpy layout(_model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy inserted(_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy tableInserted(_model->tableModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy current(_model.get(), &FileSystemModel::currentIndexChanged);
    QCOMPARE(_list(QStringLiteral("/")), QString());
    QCOMPARE(_node(QStringLiteral("/params.parm"), false)->size(), quint64(2048));
    QVERIFY(_node(QStringLiteral("/old.txt"), false));
    QCOMPARE(childNames(_node(QStringLiteral("/"))), (QStringList{"APM", "old.txt", "params.parm"}));
    QVERIFY(layout.isEmpty() && inserted.isEmpty() && tableInserted.isEmpty() && current.isEmpty());
    // Row 2, after APM and old.txt, is params.parm with its new size.
    QCOMPARE(_model->tableModel()->data(_model->tableModel()->index(2, 1)).toString(), QStringLiteral("2.00 KB"));
}

// The FTP listing itself succeeds here; it is the model that drops the result, because "/APM/LOGS"
// has no node to hold it. No nodes are made up for the directories in between.
void SDCardTreeTest::unlistedDirectoryIgnored()
{
    _mkdir(QStringLiteral("/APM/LOGS"));
    _write(QStringLiteral("/APM/LOGS/00000001.BIN"), 100);
    QSignalSpy current(_model.get(), &FileSystemModel::currentIndexChanged);
    QCOMPARE(_list(QStringLiteral("/APM/LOGS")), QString());
    QVERIFY(!_node(QStringLiteral("/"))->hasChildren());
    QVERIFY(current.isEmpty());

    // Listed from the top down, the same listing lands, with or without the trailing "/".
    _listDown(QStringLiteral("/APM"));
    QCOMPARE(_list(QStringLiteral("/APM/LOGS/")), QString());
    QCOMPARE(childNames(_node(QStringLiteral("/APM/LOGS"))), QStringList{"00000001.BIN"});
    QCOMPARE(_node(QStringLiteral("/APM/LOGS/00000001.BIN"), false)->filePath(), QStringLiteral("/APM/LOGS/00000001.BIN"));
    QCOMPARE(_index(QStringLiteral("/APM/LOGS")).parent(), _index(QStringLiteral("/APM")));
    QCOMPARE(_index(QStringLiteral("/APM")).parent(), _model->index(0, 0));
}

// entry is the raw listing entry, children the names it should add beside "real", and refused
// whether the model should log a warning about it.
void SDCardTreeTest::listedNames_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("children");
    QTest::addColumn<bool>("refused");
    // Dropped without a warning, unlike the names below that hold a separator.
    QTest::newRow("file without tab") << "Fnotab" << QStringList() << false;
    QTest::newRow("file with slash") << "Fa/b\t5" << QStringList() << true;
    QTest::newRow("file with backslash") << "Fback\\slash\t3" << QStringList() << true;
    QTest::newRow("file named dot dot") << "F..\t4" << QStringList() << true;
    QTest::newRow("file named dot") << "F.\t4" << QStringList() << true;
    QTest::newRow("file without name") << "F\t9" << QStringList() << true;
    // A directory named ".." or without a name is passed over quietly, while a file with such a
    // name is refused with a warning.
    QTest::newRow("directory dot dot") << "D.." << QStringList() << false;
    QTest::newRow("directory without name") << "D" << QStringList() << false;
    QTest::newRow("directory with slash") << "D../x" << QStringList() << true;
    QTest::newRow("directory") << "Dzone" << QStringList{"zone"} << false;
    // The entry is kept and its size becomes 0.
    QTest::newRow("size not a number") << "Fsize\tbig" << QStringList{"size"} << false;
    // The space at the start belongs to the name, and what follows the second tab is ignored,
    // leaving a size of 7.
    QTest::newRow("more fields") << "F two\t7\textra" << QStringList{" two"} << false;
}

void SDCardTreeTest::listedNames()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, children);
    QFETCH(bool, refused);
    // A proper entry in the same listing shows that a bad one does not cost its neighbours.
    _mkdir(QStringLiteral("/real"));
    QVERIFY(_setExtras({{"/", QJsonArray{entry}}}));
    ZvtTest::MessageLog log(kModelLog);
    QCOMPARE(_list(QStringLiteral("/")), QString());
    // "real" can stand first in each row: "zone" sorts after it, and the other expected names are
    // files, which follow the directories.
    QCOMPARE(childNames(_node(QStringLiteral("/"))), QStringList{"real"} + children);
    QCOMPARE(ZvtTest::matching(log.warnings(), QStringLiteral("Refused")).size(), refused ? 1 : 0);
    QCOMPARE(ZvtTest::matching(log.messages(), QStringLiteral("Unknown entry type.")).size(), 0);
    // Sizes are checked only where a file was kept: 7 for the row with more fields, 0 for the one
    // whose size is not a number.
    if (entry.startsWith(QLatin1Char('F')) && !children.isEmpty()) {
        const FileSystemNode *file = _node(QStringLiteral("/") + children.first(), false);
        QCOMPARE(file->size(), quint64(entry.endsWith(QLatin1String("extra")) ? 7 : 0));
    }
}

// The directory "A" and the file "a" lie side by side, so the test's folder must be on a
// case-sensitive file system.
void SDCardTreeTest::directoryRowsHoldDirectoriesOnly()
{
    _mkdir(QStringLiteral("/mix/b"));
    _mkdir(QStringLiteral("/mix/A"));
    _write(QStringLiteral("/mix/a"), 1);
    _write(QStringLiteral("/mix/z.bin"), 1);
    _listDown(QStringLiteral("/mix"));
    QCOMPARE(childNames(_node(QStringLiteral("/mix"))), (QStringList{"A", "b", "a", "z.bin"}));
    const QModelIndex mix = _index(QStringLiteral("/mix"));
    QCOMPARE(_model->rowCount(mix), 2);
    // Child 2 of the node is the file "a"; asking the tree for that row must give nothing.
    QVERIFY(!_model->index(2, 0, mix).isValid());
    QCOMPARE(_model->index(1, 0, mix).data().toString(), QStringLiteral("b"));
    QCOMPARE(_model->index(1, 0, mix).data(FileSystemModel::IsDirRole), QVariant(true));
}

// The expected listing is the remote path up to and including its last "/": "/APM/scripts/x.lua"
// gives "/APM/scripts/" and "/newdir" gives "/".
void SDCardTreeTest::completionListsTheParent_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<QString>("remotePath");
    QTest::addColumn<QString>("listed");
    QTest::newRow("upload") << true << "/APM/scripts/x.lua" << "/APM/scripts/";
    QTest::newRow("directory") << false << "/newdir" << "/";
}

void SDCardTreeTest::completionListsTheParent()
{
    QFETCH(bool, upload);
    QFETCH(QString, remotePath);
    QFETCH(QString, listed);
    _mkdir(QStringLiteral("/APM/scripts"));
    // The parent needs a node beforehand, or the listing that follows the operation would be
    // ignored.
    _listDown(QStringLiteral("/APM/scripts"));
    QTemporaryDir local;
    QFile file(local.filePath(QStringLiteral("x.lua")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("print('x')\n"), qint64(11));
    // Flushes the 11 bytes to disk before the controller reads the file for the upload.
    file.close();

    // Lets the requests of _listDown() arrive before the mark is taken; otherwise they could be
    // counted as listings caused by the operation.
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int mark = _sim->receivedCount();
    // The test does not ask for this listing: the finished upload or new directory has to trigger
    // it.
    QSignalSpy relisted(_ftp.get(), &FTPController::listDirectoryComplete);
    QVERIFY(upload ? _ftp->uploadFile(file.fileName(), remotePath) : _ftp->createDirectory(remotePath));
    QVERIFY(relisted.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(relisted.at(0).at(0).toString(), listed);
    // Exactly one listing, of the parent alone.
    QCOMPARE(_requests(kListOpcode, mark), QStringList{listed});
    const QString name = remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    QVERIFY(_node(remotePath, !upload));
    QCOMPARE(_node(remotePath, !upload)->fileName(), name);
}

void SDCardTreeTest::deletionFollowsCurrentDirectory()
{
    _mkdir(QStringLiteral("/APM"));
    _write(QStringLiteral("/APM/a.bin"), 3);
    _write(QStringLiteral("/APM/b.bin"), 3);
    _listDown(QStringLiteral("/APM"));
    _model->setCurrentIndex(_index(QStringLiteral("/APM")));
    QCOMPARE(_model->tableModel()->rowCount(), 2);
    // Selects b.bin, the second row. Once a.bin is removed b.bin moves up to row 0, and the
    // selection has to move with it.
    _model->tableModel()->setIsSelected(1, true);
    QSignalSpy removed(_model->tableModel(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy deleted(_ftp.get(), &FTPController::deleteComplete);
    QVERIFY(_ftp->deleteFile(QStringLiteral("/APM/a.bin")));
    QVERIFY(deleted.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(deleted.at(0).at(1).toString(), QString());
    QCOMPARE(childNames(_node(QStringLiteral("/APM"))), QStringList{"b.bin"});
    QCOMPARE(removed.size(), 1);
    QCOMPARE(_model->tableModel()->selectedFileName(), QStringLiteral("b.bin"));

    // The same kind of deletion while another directory is current changes nothing.
    _model->setCurrentIndex(_model->index(0, 0));
    // Empties the spy so that at(0) below is the second deletion.
    deleted.clear();
    QVERIFY(_ftp->deleteFile(QStringLiteral("/APM/b.bin")));
    QVERIFY(deleted.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(deleted.at(0).at(1).toString(), QString());
    // The node outlives the file: a deletion is applied to the tree only in the current directory.
    QCOMPARE(childNames(_node(QStringLiteral("/APM"))), QStringList{"b.bin"});
    QVERIFY(!QFile::exists(_card.path() + QStringLiteral("/APM/b.bin")));
}

void SDCardTreeTest::renameInCurrentDirectory()
{
    _mkdir(QStringLiteral("/APM/sub"));
    _write(QStringLiteral("/APM/a.bin"), 3);
    _write(QStringLiteral("/APM/sub/inner.txt"), 3);
    // Goes down into sub so that inner.txt has a node whose path can be checked after the
    // directory's rename.
    _listDown(QStringLiteral("/APM/sub"));
    _model->setCurrentIndex(_index(QStringLiteral("/APM")));
    QSignalSpy layout(_model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy renamed(_ftp.get(), &FTPController::renameComplete);
    QVERIFY(_ftp->rename(QStringLiteral("/APM/a.bin"), QStringLiteral("/APM/b.bin")));
    QVERIFY(renamed.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(renamed.at(0).at(2).toString(), QString());
    QVERIFY(!_node(QStringLiteral("/APM/a.bin"), false));
    QCOMPARE(_node(QStringLiteral("/APM/b.bin"), false)->filePath(), QStringLiteral("/APM/b.bin"));
    // A file has no row in the tree, so its rename shows as one layout change; the directory below
    // is announced with dataChanged instead.
    QCOMPARE(layout.size(), 1);

    // A renamed directory: the tree's row and the paths below it follow.
    QSignalSpy changed(_model.get(), &QAbstractItemModel::dataChanged);
    renamed.clear();
    QVERIFY(_ftp->rename(QStringLiteral("/APM/sub"), QStringLiteral("/APM/dir")));
    QVERIFY(renamed.wait(ZvtTest::scaledMs(10000)));
    QCOMPARE(_index(QStringLiteral("/APM/dir")).data().toString(), QStringLiteral("dir"));
    QCOMPARE(changed.size(), 1);
    // The new path comes without listing the directory again.
    QCOMPARE(_node(QStringLiteral("/APM/dir/inner.txt"), false)->filePath(), QStringLiteral("/APM/dir/inner.txt"));
    QVERIFY(QFile::exists(_card.path() + QStringLiteral("/APM/dir/inner.txt")));
}

void SDCardTreeTest::failedOperationsLeaveTree()
{
    _mkdir(QStringLiteral("/APM"));
    _write(QStringLiteral("/APM/a.bin"), 3);
    _listDown(QStringLiteral("/APM"));
    _model->setCurrentIndex(_index(QStringLiteral("/APM")));
    // Makes the simulator reject the three operations. The code 8 for mkdir is what the controller
    // later reports as "File Already Exists".
    QVERIFY(_sim->command(QStringLiteral(R"(ftp-reset {"faults":{"remove":"nak=9","rename":"nak=9","mkdir":"nak=8"}})")));
    QVERIFY(VehicleTest::syncToSimVehicle(*_sim, _vehicle));
    const int mark = _sim->receivedCount();
    QSignalSpy deleted(_ftp.get(), &FTPController::deleteComplete);
    QSignalSpy renamed(_ftp.get(), &FTPController::renameComplete);
    QSignalSpy created(_ftp.get(), &FTPController::createDirectoryComplete);
    // The call still returns true, since the request is sent; the failure arrives with the
    // completion signal. Its error text is the second argument here and for createDirectory, the
    // third for rename.
    QVERIFY(_ftp->deleteFile(QStringLiteral("/APM/a.bin")));
    QVERIFY(deleted.wait(ZvtTest::scaledMs(10000)));
    QVERIFY(!deleted.at(0).at(1).toString().isEmpty());
    QVERIFY(_ftp->rename(QStringLiteral("/APM/a.bin"), QStringLiteral("/APM/c.bin")));
    QVERIFY(renamed.wait(ZvtTest::scaledMs(10000)));
    QVERIFY(!renamed.at(0).at(2).toString().isEmpty());
    QVERIFY(_ftp->createDirectory(QStringLiteral("/APM/new")));
    QVERIFY(created.wait(ZvtTest::scaledMs(10000)));
    QVERIFY(created.at(0).at(1).toString().contains(QStringLiteral("File Already Exists")));
    QCOMPARE(childNames(_node(QStringLiteral("/APM"))), QStringList{"a.bin"});
    // A failed createDirectory must not list the parent, in contrast to the successful one in
    // completionListsTheParent().
    QCOMPARE(_requests(kListOpcode, mark), QStringList());
}

void SDCardTreeTest::selectedNames()
{
    _mkdir(QStringLiteral("/d"));
    _write(QStringLiteral("/f1"), 1);
    _write(QStringLiteral("/f2"), 1);
    _write(QStringLiteral("/f3"), 1);
    QCOMPARE(_list(QStringLiteral("/")), QString());
    FileSystemTableModel *table = _model->tableModel();
    // The rows are d, f1, f2 and f3, so 0, 1 and 3 select d, f1 and f3. With false as the last
    // argument the selections add up.
    table->setIsSelected(0, true, false);
    table->setIsSelected(1, true, false);
    table->setIsSelected(3, true, false);
    // The argument decides whether directories are included: false leaves out d, though it is
    // selected.
    QCOMPARE(_model->currentSelectedList(false), (QStringList{"f1", "f3"}));
    QCOMPARE(_model->currentSelectedList(true), (QStringList{"d", "f1", "f3"}));
}

ZVT_VEHICLE_TEST_MAIN(SDCardTreeTest)
#include "SDCardTreeTest.moc"
