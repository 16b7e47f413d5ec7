// Settings scopes against the station's settings file: while writes are held, the GUI thread's scopes write nothing
// to the file until the hold ends, nested scopes keep their own groups, and a scope of another thread (or one
// without a hold) writes when it ends.
#include "ZvtAppServices.h"
#include "ZvtSettingsScope.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

namespace {

// The file as it is on disk, not as this process holds it.
QByteArray onDisk()
{
    // An absent or unreadable file gives an empty array, so a search for text in it is simply
    // false.
    QFile file(ZvtAppServices::settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ZvtSettingsScopeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void heldUntilReleased();
    void nestedScopesKeepTheirGroups();
    void otherThreadWritesAtItsEnd();
    void withoutHoldWritesAtTheEnd();
};

void ZvtSettingsScopeTest::init()
{
    // init() runs before each case, so a case starts with no file on disk. The cases also use
    // different group names, which keeps their checks apart.
    QFile::remove(ZvtAppServices::settingsFilePath());
}

void ZvtSettingsScopeTest::cleanup()
{
    // A failed check returns from the test function at once, and otherThreadWritesAtItsEnd() does
    // not release its hold itself. QtTest still runs cleanup(), so the hold cannot carry over into
    // withoutHoldWritesAtTheEnd().
    ZvtSettingsScope::releaseWrites();
}

void ZvtSettingsScopeTest::heldUntilReleased()
{
    ZvtSettingsScope::holdWrites();
    {
        const ZvtSettingsScope settings(QStringLiteral("First"));
        settings->setValue(QStringLiteral("a"), 1);
    }
    {
        const ZvtSettingsScope settings;
        // The last scope's group was left.
        QCOMPARE(settings->group(), QString());
        settings->setValue(QStringLiteral("Second/b"), QStringLiteral("two"));
        // A value set under the hold must be readable by later scopes of the thread, before it has
        // to be on disk.
        QCOMPARE(settings->value(QStringLiteral("First/a")).toInt(), 1);
    }
    QVERIFY2(!onDisk().contains("two"), onDisk().constData());
    ZvtSettingsScope::releaseWrites();
    const QByteArray file = onDisk();
    // Two separate searches leave the order of the sections free, while each one pins the key
    // directly under its header.
    QVERIFY2(file.contains("[First]\na=1") && file.contains("[Second]\nb=two"), file.constData());
}

void ZvtSettingsScopeTest::nestedScopesKeepTheirGroups()
{
    ZvtSettingsScope::holdWrites();
    {
        const ZvtSettingsScope outer(QStringLiteral("Outer"));
        outer->setValue(QStringLiteral("before"), 1);
        {
            const ZvtSettingsScope inner(QStringLiteral("Inner"));
            // QSettings::beginGroup() appends to the current group, so a scope that merely began
            // its group would report Outer/Inner here.
            QCOMPARE(inner->group(), QStringLiteral("Inner"));
            inner->setValue(QStringLiteral("value"), 2);
        }
        QCOMPARE(outer->group(), QStringLiteral("Outer"));
        outer->setValue(QStringLiteral("after"), 3);
    }
    ZvtSettingsScope::releaseWrites();
    QSettings file(ZvtAppServices::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Outer/before")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("Outer/after")).toInt(), 3);
    QCOMPARE(file.value(QStringLiteral("Inner/value")).toInt(), 2);
    QVERIFY(!file.contains(QStringLiteral("Outer/Inner/value")));
}

void ZvtSettingsScopeTest::otherThreadWritesAtItsEnd()
{
    ZvtSettingsScope::holdWrites();
    // The scope ends as the lambda returns, so its write must be finished once wait() succeeds,
    // with the main thread's hold still in place.
    QThread *thread = QThread::create([] {
        const ZvtSettingsScope settings(QStringLiteral("Worker"));
        settings->setValue(QStringLiteral("done"), true);
    });
    thread->start();
    QVERIFY(thread->wait(30000));
    // Deleting a QThread that is still running aborts the program, so this comes after the checked
    // wait().
    delete thread;
    QVERIFY2(onDisk().contains("[Worker]\ndone=true"), onDisk().constData());
}

void ZvtSettingsScopeTest::withoutHoldWritesAtTheEnd()
{
    {
        const ZvtSettingsScope settings(QStringLiteral("Plain"));
        settings->setValue(QStringLiteral("x"), 5);
    }
    QVERIFY2(onDisk().contains("[Plain]\nx=5"), onDisk().constData());
}

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    // Set before the test asks for any path, so data locations that Qt derives from this variable
    // fall in the temporary directory, which is removed when main() ends.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication app(argc, argv);
    ZvtSettingsScopeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtSettingsScopeTest.moc"
