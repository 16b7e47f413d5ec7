// The FTP controller of the QML pages against the simulated vehicle's FTP server on a temporary tree: listing,
// download, upload and the directory operations, one at a time, only its own operations followed (every
// completion passed on), local names kept inside the chosen folder, and a vehicle that goes away.
#include "FTPController.h"
#include "FTPManager.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Qt Test runs init() before and cleanup() after each test function, so every one gets a freshly
// written tree and a newly connected vehicle. The tests build their own controller on the stack
// and hand it no vehicle.
class FTPControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listAndDownload();
    void oneOperationAtATime();
    void otherOperationsNotReported();
    void listingFailures();
    void localNameStaysInFolder();
    void changeTheTree();
    void archivesNotSupported();
    void vehicleGone();

private:
    bool _start();
    void _write(const QString &relative, const QByteArray &data);
    // Maps a path below the FTP root to the real file, so tests can check on disk what "/a.txt" on
    // the vehicle has become.
    QString _vehicle(const QString &relative) const { return _root.path() + QStringLiteral("/vehicle/") + relative; }

    // One directory object lives for all tests, so its path stays the same and cleanup() has to
    // empty it by hand.
    QTemporaryDir _root;
    // Only the path is set by init(); the folder itself is not created there.
    QString _localDir;
    // Null until _start() creates the vehicle; cleanup() closes it only when it is set, as
    // vehicleGone() closes it within the test.
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void FTPControllerTest::init()
{
    QVERIFY(QDir().mkpath(_root.path() + QStringLiteral("/vehicle")));
    _localDir = _root.path() + QStringLiteral("/local");
    _write(QStringLiteral("a.txt"), "hello");
    _write(QStringLiteral("logs/big.bin"), QByteArray(200000, 'x'));
    // Large enough that the transfer is still running when a test checks for a busy controller,
    // cancels it or takes the vehicle away.
    _write(QStringLiteral("logs/huge.bin"), QByteArray(8 * 1024 * 1024, 'y'));
    QVERIFY(_start());
}

void FTPControllerTest::cleanup()
{
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    // The next _start() waits for vehicle 1, and a vehicle left over from this test would satisfy
    // that wait at once. The tree is removed only after the vehicle that serves it has gone.
    QVERIFY(VehicleTest::waitForNoVehicles());
    QVERIFY(QDir(_root.path()).removeRecursively());
    QVERIFY(QDir().mkpath(_root.path()));
}

// Reports failure through its result, because QVERIFY returns without a value and cannot be used
// in a function returning bool. The caller wraps the call in QVERIFY instead.
bool FTPControllerTest::_start()
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(
        *_sim, QStringList{"--rate", "0", "--ftp-root", _root.path() + QStringLiteral("/vehicle")});
    if (!_config) {
        return false;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!vehicle) {
        return false;
    }
    ParameterManager *params = vehicle->parameterManager();
    // Waits until the parameters are loaded and an active vehicle is set, since the tests use
    // activeVehicle() without a null check and create controllers that get no vehicle from them.
    return QTest::qWaitFor([params] { return params->parametersReady(); }, 60000) &&
           QTest::qWaitFor([] { return MultiVehicleManager::instance()->activeVehicle() != nullptr; }, 10000);
}

// A failing QVERIFY here records the failure but returns only from this helper, so init() goes on
// to its next line.
void FTPControllerTest::_write(const QString &relative, const QByteArray &data)
{
    const QString path = _vehicle(relative);
    // Opening a file does not create its folders, and "logs/big.bin" needs one.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), qint64(data.size()));
}

void FTPControllerTest::listAndDownload()
{
    FTPController controller;
    QSignalSpy listed(&controller, &FTPController::listDirectoryComplete);
    QSignalSpy entriesChanged(&controller, &FTPController::directoryEntriesChanged);
    QVERIFY(controller.listDirectory(QStringLiteral("/"), 300)); // component 300 means 1
    QVERIFY(controller.busy());
    QVERIFY(controller.listInProgress());
    QVERIFY(listed.wait(10000));
    QCOMPARE(listed.first().at(0).toString(), QStringLiteral("/"));
    // The second argument of the completion is the error text; empty means success.
    QVERIFY(listed.first().at(1).toString().isEmpty());
    // An entry is a type letter and the name, for files followed by a tab and the size: "hello"
    // has 5 bytes, hence "Fa.txt\t5". Folders carry no size.
    QVERIFY(controller.directoryEntries().contains(QStringLiteral("Fa.txt\t5")));
    QVERIFY(controller.directoryEntries().contains(QStringLiteral("Dlogs")));
    QVERIFY(!controller.busy());

    // A new listing starts empty and fills again.
    const int changes = int(entriesChanged.size());
    QVERIFY(controller.listDirectory(QStringLiteral("/"), 0));
    // Checked before the event loop runs again, so the old entries must be gone by the time
    // listDirectory() returns.
    QVERIFY(controller.directoryEntries().isEmpty());
    QVERIFY(listed.wait(10000));
    // One change for the clearing and one for the new entries, however many entries arrive.
    QCOMPARE(int(entriesChanged.size()), changes + 2);

    QSignalSpy downloaded(&controller, &FTPController::downloadComplete);
    QSignalSpy progress(&controller, &FTPController::progressChanged);
    // The target folder new/dir does not exist yet; the download has to create it.
    QVERIFY(controller.downloadFile(QStringLiteral("/logs/big.bin"), _localDir + QStringLiteral("/new/dir")));
    QVERIFY(controller.downloadInProgress());
    QVERIFY(downloaded.wait(30000));
    QVERIFY(downloaded.first().at(1).toString().isEmpty());
    QCOMPARE(controller.lastDownloadFile(), QDir(_localDir).absoluteFilePath(QStringLiteral("new/dir/big.bin")));
    QCOMPARE(QFileInfo(controller.lastDownloadFile()).size(), qint64(200000));
    // At least one step up during the transfer and the return to 0 at its end, which the next line
    // checks.
    QVERIFY(progress.size() >= 2);
    QCOMPARE(controller.progress(), 0.0f);
    QVERIFY(!controller.busy());
}

void FTPControllerTest::oneOperationAtATime()
{
    FTPController controller;
    QSignalSpy listed(&controller, &FTPController::listDirectoryComplete);
    QSignalSpy deleted(&controller, &FTPController::deleteComplete);
    QSignalSpy downloaded(&controller, &FTPController::downloadComplete);
    QVERIFY(controller.downloadFile(QStringLiteral("/logs/huge.bin"), _localDir));

    // The download above was only just started and no event has been processed since, so it still
    // occupies the controller.
    QVERIFY(!controller.listDirectory(QStringLiteral("/")));
    QCOMPARE(controller.errorString(), QStringLiteral("Another FTP operation is in progress"));
    QVERIFY(listed.isEmpty());
    QVERIFY(!controller.deleteFile(QStringLiteral("/a.txt")));
    // Refusals differ by operation: a refused listing gives no completion, while a refused delete
    // emits one before the call returns, with an empty path and the error. That is why no wait is
    // needed here.
    QCOMPARE(deleted.size(), 1);
    QVERIFY(deleted.first().at(0).toString().isEmpty());
    QCOMPARE(deleted.first().at(1).toString(), QStringLiteral("Another FTP operation is in progress"));
    QVERIFY(QFile::exists(_vehicle(QStringLiteral("a.txt"))));

    // Cancelled once under way: the client's own completion ends the operation.
    QTRY_VERIFY_WITH_TIMEOUT(controller.progress() > 0.0f, 10000);
    // The cancel does not complete the download by itself at this point; the completion with its
    // error text arrives later through the event loop.
    controller.cancelActiveOperation();
    QVERIFY(downloaded.wait(10000));
    QVERIFY(!downloaded.first().at(1).toString().isEmpty());
    QVERIFY(!controller.busy());
    QVERIFY(controller.lastDownloadFile().isEmpty());
}

// A download another part of the station started: its completion comes out of the controller too, but the
// controller's own state stays as it was.
void FTPControllerTest::otherOperationsNotReported()
{
    // The controller has to exist before the manager's download starts, or it would miss the
    // completion that it should pass on.
    FTPController controller;
    QSignalSpy downloaded(&controller, &FTPController::downloadComplete);
    QSignalSpy busy(&controller, &FTPController::busyChanged);
    FTPManager *ftp = MultiVehicleManager::instance()->activeVehicle()->ftpManager();
    QSignalSpy managerDone(ftp, &FTPManager::downloadComplete);
    // Goes straight to the client and bypasses the controller. The file lands in _root itself,
    // which cleanup() empties.
    QVERIFY(ftp->download(1, QStringLiteral("/a.txt"), _root.path()));
    QVERIFY(managerDone.wait(10000));
    QCOMPARE(downloaded.count(), 1);
    // Compares the whole argument lists, so path and error must come through unchanged.
    QCOMPARE(downloaded.first(), managerDone.first());
    QVERIFY(busy.isEmpty());
    QVERIFY(controller.lastDownloadFile().isEmpty());
    QVERIFY(controller.errorString().isEmpty());
}

void FTPControllerTest::listingFailures()
{
    FTPController controller;
    QSignalSpy listed(&controller, &FTPController::listDirectoryComplete);
    QVERIFY(controller.listDirectory(QStringLiteral("/")));
    QVERIFY(listed.wait(10000));
    // Makes sure there are entries to lose, otherwise the emptiness checked after the failed
    // listing would prove nothing.
    QVERIFY(!controller.directoryEntries().isEmpty());

    // Fails on the vehicle: the path stays, the entries go.
    QVERIFY(controller.listDirectory(QStringLiteral("/nope")));
    QVERIFY(listed.wait(10000));
    QVERIFY(!controller.errorString().isEmpty());
    QCOMPARE(controller.currentPath(), QStringLiteral("/nope"));
    QVERIFY(controller.directoryEntries().isEmpty());

    // Cannot start: the old path comes back, no completion.
    listed.clear();
    QVERIFY(!controller.listDirectory(QStringLiteral("ftp://elsewhere/")));
    QCOMPARE(controller.errorString(), QStringLiteral("Failed to list ftp://elsewhere/"));
    QCOMPARE(controller.currentPath(), QStringLiteral("/nope"));
    QVERIFY(!controller.busy());
    // Gives a completion that is queued or late the time to show up; checking the spy at once
    // could miss it.
    QTest::qWait(200);
    QVERIFY(listed.isEmpty());
}

void FTPControllerTest::localNameStaysInFolder()
{
    FTPController controller;
    QSignalSpy downloaded(&controller, &FTPController::downloadComplete);
    // Names as a vehicle's listing might give them: never a way out of the chosen folder.
    for (const QString &name : {QStringLiteral("../escape.txt"), QStringLiteral("sub/escape.txt"), QStringLiteral("..")}) {
        downloaded.clear();
        QVERIFY2(!controller.downloadFile(QStringLiteral("/a.txt"), _localDir, name), qPrintable(name));
        // A refused download still reports a completion, and does so before the call returns. The
        // spy is cleared for each name, so the count is 1 every time.
        QCOMPARE(downloaded.size(), 1);
        QCOMPARE(controller.errorString(), QStringLiteral("Failed to download /a.txt"));
        QVERIFY(!controller.busy());
    }
    // "../escape.txt" taken from the local folder would end up exactly here.
    QVERIFY(!QFile::exists(_root.path() + QStringLiteral("/escape.txt")));
    QVERIFY(QDir(_localDir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void FTPControllerTest::changeTheTree()
{
    FTPController controller;
    QSignalSpy uploaded(&controller, &FTPController::uploadComplete);
    QSignalSpy created(&controller, &FTPController::createDirectoryComplete);
    QSignalSpy renamed(&controller, &FTPController::renameComplete);
    QSignalSpy deleted(&controller, &FTPController::deleteComplete);

    // A local file that does not exist is refused at once, again with a completion, and the error
    // names the local path.
    QVERIFY(!controller.uploadFile(_root.path() + QStringLiteral("/missing.lua"), QStringLiteral("/x.lua")));
    QCOMPARE(uploaded.size(), 1);
    QCOMPARE(controller.errorString(), QStringLiteral("File %1 does not exist").arg(_root.path() + "/missing.lua"));
    // Later checks read uploaded.first(), which must then be the real upload and not this refusal.
    uploaded.clear();

    QVERIFY(controller.createDirectory(QStringLiteral("/scripts")));
    QVERIFY(created.wait(10000));
    QVERIFY(created.first().at(1).toString().isEmpty());
    QVERIFY(QFileInfo(_vehicle(QStringLiteral("scripts"))).isDir());

    QFile script(_root.path() + QStringLiteral("/hello.lua"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("print('hi')");
    // Closing flushes the text to disk; an upload started before that could read an empty file.
    script.close();
    QVERIFY(controller.uploadFile(script.fileName(), QStringLiteral("/scripts/hello.lua")));
    QVERIFY(uploaded.wait(10000));
    QVERIFY(uploaded.first().at(1).toString().isEmpty());
    QVERIFY(!controller.lastUploadTarget().isEmpty());
    // print('hi') has 11 characters, written without a line end.
    QCOMPARE(QFileInfo(_vehicle(QStringLiteral("scripts/hello.lua"))).size(), qint64(11));

    QVERIFY(controller.rename(QStringLiteral("/scripts/hello.lua"), QStringLiteral("/scripts/bye.lua")));
    QVERIFY(renamed.wait(10000));
    // The rename completion carries both paths first, so its error is the third argument and not
    // the second.
    QVERIFY(renamed.first().at(2).toString().isEmpty());
    QVERIFY(QFile::exists(_vehicle(QStringLiteral("scripts/bye.lua"))));

    QVERIFY(controller.deleteFile(QStringLiteral("/scripts/bye.lua")));
    QVERIFY(deleted.wait(10000));
    QVERIFY(deleted.first().at(1).toString().isEmpty());
    QVERIFY(!QFile::exists(_vehicle(QStringLiteral("scripts/bye.lua"))));

    // A failure on the vehicle is passed through.
    deleted.clear();
    // The same file was just removed, so this delete can start but must fail on the vehicle. The
    // error then arrives with the completion and not from the call.
    QVERIFY(controller.deleteFile(QStringLiteral("/scripts/bye.lua")));
    QVERIFY(deleted.wait(10000));
    QVERIFY(!deleted.first().at(1).toString().isEmpty());
    QCOMPARE(controller.errorString(), deleted.first().at(1).toString());
}

void FTPControllerTest::archivesNotSupported()
{
    FTPController controller;
    // The archive does not exist on the vehicle either; the refusal comes before any request could
    // find that out.
    QVERIFY(!controller.extractArchive(QStringLiteral("/any.zip")));
    QCOMPARE(controller.errorString(), QStringLiteral("Not supported archive"));
    QVERIFY(!controller.browseArchive(QStringLiteral("/any.zip")));
    QVERIFY(!controller.lastDownloadIsArchive());
}

void FTPControllerTest::vehicleGone()
{
    FTPController controller;
    QSignalSpy downloaded(&controller, &FTPController::downloadComplete);
    QVERIFY(controller.downloadFile(QStringLiteral("/logs/huge.bin"), _localDir));
    // Closes the vehicle in the middle of the download, while the controller still holds an
    // operation on it.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    QVERIFY(VehicleTest::waitForNoVehicles());
    // Polls, because the controller may let go of its vehicle a little later than the vehicle list
    // becomes empty.
    QTRY_VERIFY(controller.vehicle() == nullptr);
    // Nothing to talk to any more: refused, without touching the deleted vehicle.
    controller.cancelActiveOperation();
    QVERIFY(!controller.listDirectory(QStringLiteral("/")));
}

ZVT_VEHICLE_TEST_MAIN(FTPControllerTest)
#include "FTPControllerTest.moc"
