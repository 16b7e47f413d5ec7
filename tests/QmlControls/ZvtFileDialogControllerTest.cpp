/*
 * Runs ZvtFileDialogController against real files and checks the paths, lists and file contents
 * that result. The cases that touch the disk each make their own QTemporaryDir, which is deleted
 * with its contents when the slot returns, so they do not depend on one another or on their order.
 * Two static helpers fill and read back files without going through the controller. The name and
 * URL cases are tables of plain values that need no files on disk.
 */
#include "ZvtFileDialogController.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// The file dialog's controller on real files in a temporary folder.
class ZvtFileDialogControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void fullyQualifiedFilename_data();
    void fullyQualifiedFilename();
    void getFiles();
    void getFolders();
    void copyFile_data();
    void copyFile();
    void failedCopyKeepsDestination();
    void fileSizeExistsDelete();
    void urlToLocalFile_data();
    void urlToLocalFile();

private:
    static void write(const QString &path, const QByteArray &data);
    static QByteArray read(const QString &path);
};

// The file is closed when it goes out of scope, so the bytes are written before the caller hands
// the path to the controller. A failed check returns from this helper alone: the test is marked as
// failed, but the calling slot runs on.
void ZvtFileDialogControllerTest::write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
}

// A file that cannot be opened reads the same as an empty one, so callers compare with content
// that is not empty.
QByteArray ZvtFileDialogControllerTest::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The expected path is the folder, a slash and the name, plus an extension taken from the filters
// when the name does not end in one of theirs. String literals streamed into a row are stored as
// QString, which matches these columns.
void ZvtFileDialogControllerTest::fullyQualifiedFilename_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("expected");
    const QStringList planJson{QStringLiteral("*.plan"), QStringLiteral("*.json")};
    // With two usable filters the first one wins: mission becomes mission.plan, not mission.json.
    QTest::newRow("no extension") << "mission" << planJson << "/data/mission.plan";
    QTest::newRow("second filter's extension") << "mission.json" << planJson << "/data/mission.json";
    QTest::newRow("first filter's extension") << "mission.plan" << planJson << "/data/mission.plan";
    // The comparison is case-sensitive, so PLAN does not count as plan and the extension is added
    // after it.
    QTest::newRow("other letter case") << "mission.PLAN" << planJson << "/data/mission.PLAN.plan";
    QTest::newRow("letters without dot") << "myplan" << planJson << "/data/myplan";
    QTest::newRow("no filters") << "mission" << QStringList() << "/data/mission";
    // A star gives no usable extension, so the search moves on to the second filter and tlog is
    // added.
    QTest::newRow("star skipped") << "log" << QStringList{QStringLiteral("*.*"), QStringLiteral("*.tlog")} << "/data/log.tlog";
    QTest::newRow("unsupported filter") << "log" << QStringList{QStringLiteral("log?"), QStringLiteral("*.txt")} << "/data/log.txt";
    QTest::newRow("no extension at all") << "log" << QStringList{QStringLiteral("*")} << "/data/log.";
}

void ZvtFileDialogControllerTest::fullyQualifiedFilename()
{
    QFETCH(QString, filename);
    QFETCH(QStringList, filters);
    QFETCH(QString, expected);
    ZvtFileDialogController controller;
    QCOMPARE(controller.fullyQualifiedFilename(QStringLiteral("/data"), filename, filters), expected);
}

void ZvtFileDialogControllerTest::getFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Created out of order, so the expected list also shows that the result is sorted by name.
    // notes.txt matches neither filter.
    for (const char *name : {"b.plan", "a.plan", "c.json", "notes.txt"}) {
        write(dir.filePath(QLatin1String(name)), "x");
    }
    // The name matches the first filter, yet a folder must not show up among the files.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.plan")));
    ZvtFileDialogController controller;
    QCOMPARE(controller.getFiles(dir.path(), {QStringLiteral("*.plan"), QStringLiteral("*.json")}),
             (QStringList{"a.plan", "b.plan", "c.json"}));
    // A missing folder gives an empty list, the same as a folder without matches.
    QCOMPARE(controller.getFiles(dir.filePath(QStringLiteral("missing")), {QStringLiteral("*.plan")}), QStringList());
}

void ZvtFileDialogControllerTest::getFolders()
{
    // Folders whose names a URL would misread are listed as they are; files and hidden folders are not.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // In a URL, # starts the fragment, ? starts the query and %25 decodes to a percent sign. If a
    // path were parsed as URL text on the way, field #2 would be cut short and 100%25 would turn
    // into 100%.
    for (const char *name : {"field #2", "100%25", "b", "q?x", ".hidden"}) {
        QVERIFY(QDir(dir.path()).mkdir(QString::fromUtf8(name)));
    }
    write(dir.filePath(QStringLiteral("a.plan")), "x");
    ZvtFileDialogController controller;
    QCOMPARE(controller.getFolders(dir.path()), (QStringList{"100%25", "b", "field #2", "q?x"}));
    // Listing inside the folder shows that a path containing # can also be opened: it is empty at
    // first, then holds the one file written next.
    QCOMPARE(controller.getFiles(dir.filePath(QStringLiteral("field #2")), {QStringLiteral("*")}), QStringList());
    write(dir.filePath(QStringLiteral("field #2/n.plan")), "x");
    QCOMPARE(controller.getFiles(dir.filePath(QStringLiteral("field #2")), {QStringLiteral("*.plan")}), QStringList{"n.plan"});
    QCOMPARE(controller.getFolders(dir.filePath(QStringLiteral("missing"))), QStringList());
    // A folder is one; a file or a missing path is none.
    QVERIFY(controller.folderExists(dir.filePath(QStringLiteral("field #2"))));
    QVERIFY(!controller.folderExists(dir.filePath(QStringLiteral("a.plan"))));
    QVERIFY(!controller.folderExists(dir.filePath(QStringLiteral("missing"))));
    // QDir takes an empty path as the current directory, which exists, so an empty string is
    // checked separately.
    QVERIFY(!controller.folderExists(QString()));
}

void ZvtFileDialogControllerTest::copyFile_data()
{
    QTest::addColumn<QString>("dest"); // relative to the temporary folder
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file") << "copy.plan" << false;
    QTest::newRow("replaces existing") << "copy.plan" << true;
    QTest::newRow("missing folders created") << "new/deeper/copy.plan" << false;
}

void ZvtFileDialogControllerTest::copyFile()
{
    QFETCH(QString, dest);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.plan"));
    // 200003 bytes with a distinct tail, so a copy that is cut short or loses its last piece does
    // not compare equal.
    const QByteArray content = QByteArray(200000, 'p') + "end";
    write(source, content);
    // The copy lands either beside the source, which makes two files in that folder, or in a newly
    // created folder, which makes one. The count at the end depends on which, and it includes
    // hidden files so that a dot-named leftover would be noticed.
    const QString destPath = dir.filePath(dest);
    if (existing) {
        write(destPath, "old content that is longer than nothing");
    }
    ZvtFileDialogController controller;
    QVERIFY(controller.copyFile(source, destPath));
    QCOMPARE(read(destPath), content);
    QCOMPARE(read(source), content);
    // Nothing is left beside the copy.
    QCOMPARE(QDir(QFileInfo(destPath).absolutePath()).entryList(QDir::Files | QDir::Hidden).count(),
             QFileInfo(destPath).absolutePath() == dir.path() ? 2 : 1);
}

void ZvtFileDialogControllerTest::failedCopyKeepsDestination()
{
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("keep.plan"));
    write(dest, "precious");
    ZvtFileDialogController controller;

    // ignoreMessage has to come before the call that warns. It takes one matching message, and the
    // test fails if that message never arrives, so the warning is checked as well as silenced.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to copy file from")));
    QVERIFY(!controller.copyFile(dir.filePath(QStringLiteral("missing.plan")), dest));
    QCOMPARE(read(dest), QByteArray("precious"));

    // A folder as source cannot be read as a file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to copy file from")));
    QVERIFY(!controller.copyFile(dir.path(), dest));
    QCOMPARE(read(dest), QByteArray("precious"));
    // After two failed copies the folder holds the untouched file and nothing else, hidden files
    // included.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.plan")});

    // A folder in the destination's place is not removed.
    write(dir.filePath(QStringLiteral("source.plan")), "x");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to remove existing file:")));
    // The source is readable this time, so the refusal comes from the destination alone.
    QVERIFY(!controller.copyFile(dir.filePath(QStringLiteral("source.plan")), dir.filePath(QStringLiteral("taken"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());

    // A file where a folder must be created.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to create destination directory:")));
    QVERIFY(!controller.copyFile(dir.filePath(QStringLiteral("source.plan")), dest + QStringLiteral("/inner.plan")));
    QCOMPARE(read(dest), QByteArray("precious"));
}

void ZvtFileDialogControllerTest::fileSizeExistsDelete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("size.bin"));
    write(path, QByteArray(1234, 'x'));
    ZvtFileDialogController controller;
    QVERIFY(controller.fileExists(path));
    QCOMPARE(controller.fileSize(path), 1234);
    controller.deleteFile(path);
    QVERIFY(!controller.fileExists(path));
    // A missing file has size 0, so the size alone does not tell it from an empty file; fileExists
    // does.
    QCOMPARE(controller.fileSize(path), 0);
    controller.deleteFile(path); // already gone: nothing happens
    QCOMPARE(controller.fullFolderPathToShortMobilePath(dir.path()), dir.path());
}

void ZvtFileDialogControllerTest::urlToLocalFile_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");
    // A file URL becomes a plain path with %20 decoded to a space. An http URL has no local path
    // and comes back as its full text, query included.
    QTest::newRow("file") << QUrl(QStringLiteral("file:///home/user/My%20Plans/a.plan")) << "/home/user/My Plans/a.plan";
    QTest::newRow("http") << QUrl(QStringLiteral("http://example.com/a.plan?x=1")) << "http://example.com/a.plan?x=1";
}

void ZvtFileDialogControllerTest::urlToLocalFile()
{
    QFETCH(QUrl, url);
    QFETCH(QString, expected);
    ZvtFileDialogController controller;
    QCOMPARE(controller.urlToLocalFile(url), expected);
}

// No window is used here, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(ZvtFileDialogControllerTest)
#include "ZvtFileDialogControllerTest.moc"
