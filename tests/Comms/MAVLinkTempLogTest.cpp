// Temporary telemetry logs left in the shared temporary folder: only this user's own logs, made by this station,
// are saved at the start or discarded on request, and only when no running process holds them.
#include "AppSettings.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/file.h>
#include <unistd.h>

namespace {

// Passed to chown as both user and group. It must differ from the id the tests run under, or the
// files given away would still count as the process's own.
constexpr uid_t kOtherUser = 65534;

enum class Owner { Self, Other };

// A log file with the given permissions and contents.
bool writeLog(const QString &path, QFileDevice::Permissions permissions, const QByteArray &contents = QByteArray(20, 'r'))
{
    QFile file(path);
    // NewOnly makes the open fail when the file already exists, so a log left by an earlier case
    // shows up as a failed setup instead of being reused with its old owner or mode.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
        return false;
    }
    // Empty contents pass as well, since 0 bytes written equals a size of 0.
    const bool written = file.write(contents) == contents.size();
    file.close();
    // Set again: the creation mode passed through the umask.
    return written && file.setPermissions(permissions);
}

// The permissions of a Unix mode such as 0644.
QFileDevice::Permissions permissionsOf(int mode)
{
    // Indexed by bit number, lowest bit first. Qt's flags have other values than Unix mode bits,
    // so a mode can't simply be cast. Example: 0620 has bits 4, 7 and 8 set, which gives
    // WriteGroup, WriteOwner and ReadOwner.
    static constexpr QFileDevice::Permission bits[] = {
        QFileDevice::ExeOther, QFileDevice::WriteOther, QFileDevice::ReadOther,
        QFileDevice::ExeGroup, QFileDevice::WriteGroup, QFileDevice::ReadGroup,
        QFileDevice::ExeOwner, QFileDevice::WriteOwner, QFileDevice::ReadOwner,
    };
    QFileDevice::Permissions permissions;
    for (int bit = 0; bit < 9; ++bit) {
        if (mode & (1 << bit)) {
            permissions |= bits[bit];
        }
    }
    return permissions;
}

} // namespace

// Lets Owner travel through the test table as a QVariant. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Owner)

class MAVLinkTempLogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void orphanedLogs_data();
    void orphanedLogs();
    void discardTakesOnlyOwnLogs();
    void heldLogLeftAlone();

private:
    QStringList _savedLogs() const;
    QString _tempPath(const QString &name) const { return QDir(QDir::tempPath()).absoluteFilePath(name); }
};

void MAVLinkTempLogTest::init()
{
    SettingsManager::instance()->mavlinkSettings()->telemetrySave()->setRawValue(true);
    const QString tempPath = QDir::tempPath();
    // Wipes the whole temporary folder. This is tolerable only because main points TMPDIR at a
    // private one before any test runs.
    QDir(tempPath).removeRecursively();
    QVERIFY(QDir().mkpath(tempPath));
    const QString telemetry = SettingsManager::instance()->appSettings()->telemetrySavePath();
    // An empty path would make QDir mean the working directory, and the next line would delete its
    // contents. A failed QVERIFY returns first.
    QVERIFY(!telemetry.isEmpty());
    QDir(telemetry).removeRecursively();
    QVERIFY(QDir().mkpath(telemetry));
}

QStringList MAVLinkTempLogTest::_savedLogs() const
{
    return QDir(SettingsManager::instance()->appSettings()->telemetrySavePath()).entryList({QStringLiteral("*.tlog")}, QDir::Files);
}

void MAVLinkTempLogTest::orphanedLogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<bool>("empty");
    // Whether checkForLostLogFiles should remove the file from the temporary folder. An empty log
    // is removed without being saved, so taken alone does not mean a saved copy.
    QTest::addColumn<bool>("taken");

    // The accepted case: FlightData with six digits, mode 0600, own user. The refusal rows down to
    // "another user's log" each change one of these.
    QTest::newRow("own log") << "FlightData123456.mavlink" << 0600 << Owner::Self << false << true;
    QTest::newRow("own empty log is removed") << "FlightData000001.mavlink" << 0600 << Owner::Self << true << true;
    QTest::newRow("readable by others") << "FlightData123456.mavlink" << 0644 << Owner::Self << false << false;
    QTest::newRow("writable by the group") << "FlightData123456.mavlink" << 0620 << Owner::Self << false << false;
    QTest::newRow("another name") << "Flight123456.mavlink" << 0600 << Owner::Self << false << false;
    QTest::newRow("five digits") << "FlightData12345.mavlink" << 0600 << Owner::Self << false << false;
    QTest::newRow("letters for digits") << "FlightDataabcdef.mavlink" << 0600 << Owner::Self << false << false;
    QTest::newRow("another user's log") << "FlightData123456.mavlink" << 0600 << Owner::Other << false << false;
    QTest::newRow("another user's empty log") << "FlightData000002.mavlink" << 0600 << Owner::Other << true << false;
}

void MAVLinkTempLogTest::orphanedLogs()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(Owner, owner);
    QFETCH(bool, empty);
    QFETCH(bool, taken);

    const QString path = _tempPath(name);
    QVERIFY(writeLog(path, permissionsOf(mode), empty ? QByteArray() : QByteArray(20, 'r')));
    // The chown runs only for Owner::Other rows, and QSKIP ends just the current row. The
    // superuser could read such a file anyway, so a refusal has to come from looking at the owner
    // and not from a failed open.
    if (owner == Owner::Other && ::chown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) != 0) {
        QSKIP("Only the superuser can give a file to another user");
    }

    MAVLinkProtocol::instance()->checkForLostLogFiles();
    QCOMPARE(QFileInfo::exists(path), !taken);
    QCOMPARE(_savedLogs().count(), taken && !empty ? 1 : 0);
}

void MAVLinkTempLogTest::discardTakesOnlyOwnLogs()
{
    const QString own = _tempPath(QStringLiteral("FlightData111111.mavlink"));
    const QString others = _tempPath(QStringLiteral("FlightData222222.mavlink"));
    const QString foreignName = _tempPath(QStringLiteral("notes.mavlink"));
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(writeLog(own, ownerOnly));
    QVERIFY(writeLog(others, ownerOnly));
    QVERIFY(writeLog(foreignName, ownerOnly));
    // Without the privilege to chown, the file stays the user's own and should be discarded like
    // the first. The check after the discard therefore expects it to exist exactly when otherUser
    // is true.
    const bool otherUser = ::chown(QFile::encodeName(others).constData(), kOtherUser, kOtherUser) == 0;

    // A link to a log elsewhere is not a log of this folder: neither it nor what it names is touched.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("FlightData333333.mavlink"));
    QVERIFY(writeLog(target, ownerOnly));
    // The name fits the pattern of a real log, so only being a link sets it apart.
    const QString link = _tempPath(QStringLiteral("FlightData444444.mavlink"));
    QVERIFY(QFile::link(target, link));

    MAVLinkProtocol::instance()->deleteTempLogFiles();
    QVERIFY(!QFileInfo::exists(own));
    QCOMPARE(QFileInfo::exists(others), otherUser);
    QVERIFY(QFileInfo::exists(foreignName));
    // exists() follows a link and would answer for the target, so the link itself is checked with
    // isSymLink().
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target));

    MAVLinkProtocol::instance()->checkForLostLogFiles();
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(_savedLogs().count(), 0);
}

void MAVLinkTempLogTest::heldLogLeftAlone()
{
    // Another station's log, locked while it writes it (here by flock(1) standing for that station): neither
    // adopted nor discarded; once that process has ended, adopted.
    const QString path = _tempPath(QStringLiteral("FlightData555555.mavlink"));
    QVERIFY(writeLog(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QProcess holder;
    // With --no-fork, flock turns into the sleep command instead of starting a child, so the
    // process QProcess knows is the one holding the lock, and killing it frees the file.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path, QStringLiteral("sleep"), QStringLiteral("600")});
    QVERIFY(holder.waitForStarted());
    const auto cleanup = qScopeGuard([&holder]() {
        holder.kill();
        holder.waitForFinished();
    });
    // Tries the lock through a descriptor of its own without blocking. If it gets the lock,
    // closing probe on return gives it up again, so asking does not itself hold the log.
    const auto lockedElsewhere = [&path]() {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            return false;
        }
        const bool free = ::flock(probe.handle(), LOCK_EX | LOCK_NB) == 0;
        return !free;
    };
    // A started process has not necessarily taken its lock yet, so this polls until it has.
    QTRY_VERIFY(lockedElsewhere());

    MAVLinkProtocol::instance()->checkForLostLogFiles();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(_savedLogs().count(), 0);
    MAVLinkProtocol::instance()->deleteTempLogFiles();
    QVERIFY(QFileInfo::exists(path));

    holder.kill();
    QVERIFY(holder.waitForFinished());
    QTRY_VERIFY(!lockedElsewhere());
    MAVLinkProtocol::instance()->checkForLostLogFiles();
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(_savedLogs().count(), 1);
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // A private temporary folder stands for the shared one.
    QTemporaryDir tempDir;
    // Set before the application and settings exist, so that nothing picks up the real folder. The
    // extra /tmp level lets init() delete and recreate the folder while tempDir's own directory
    // stays.
    qputenv("TMPDIR", (tempDir.path() + QStringLiteral("/tmp")).toLocal8Bit());
    QDir().mkpath(tempDir.path() + QStringLiteral("/tmp"));
    ZvtTestApplication app(argc, argv);
    SettingsManager::instance()->init();
    MAVLinkTempLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MAVLinkTempLogTest.moc"
