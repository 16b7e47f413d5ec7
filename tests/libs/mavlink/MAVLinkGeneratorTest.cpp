// The header generator: its output depends on the definitions only (same bytes every run, files left
// untouched when nothing changed), bad definitions stop it with a message naming the fault, and the
// configuration refuses to go on without the definitions.

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include "ZvtTestSupport.h"

namespace {

// An unset variable reads as an empty string, which initTestCase() takes as the sign of a start
// outside ctest.
QString env(const char *name) { return qEnvironmentVariable(name); }

// What one child process left behind: its exit code and everything it printed.
struct Run
{
    // -1 stands for no usable exit code: the program did not start, ran out of time or crashed.
    // Tests that expect 0 or 1 fail on it. configureNeedsDefinitions() accepts any code but 0, so
    // there the text checks tell a refusal from a timeout.
    int exitCode = -1;
    QByteArray output;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 120000)
{
    QProcess process;
    // Standard error joins standard output, so a message is found whichever of the two the program
    // writes it to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run result;
    // timeoutMs covers only the time after the start, which has its own limit of ten seconds. On
    // failure the process is killed and waited for briefly, so that what it printed until then can
    // go into the result.
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        result.output = "did not finish: " + process.readAll();
        return result;
    }
    result.output = process.readAll();
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The dialect is the name of an XML file in the definitions directory without its suffix: "main"
// stands for main.xml. The headers land in a subdirectory of output with the dialect's name, such
// as all/.
Run generate(const QString &definitions, const QString &dialect, const QString &output)
{
    return run(env("ZVT_PYTHON"), {env("ZVT_MAVLINK_GENERATOR"), QStringLiteral("--definitions"), definitions,
                                   QStringLiteral("--dialect"), dialect, QStringLiteral("--output"), output});
}

// Keys are paths relative to dir, so trees in different places compare equal when their contents
// do. A file that cannot be opened is left out and shows up as a missing key.
QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) files.insert(QDir(dir).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

// A failing QVERIFY returns from this helper only; the test is marked as failed, but the caller
// goes on. The file is closed on return, so the generator started afterwards reads it complete.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Wraps body in a minimal definitions file. Includes have a parameter of their own because they go
// before the version element.
QByteArray definition(const QByteArray &body, const QByteArray &includes = {})
{
    return "<?xml version=\"1.0\"?>\n<mavlink>" + includes + "<version>3</version>" + body + "</mavlink>\n";
}

// The default field makes the message valid, so a row has to spell out only the part that is
// wrong.
QByteArray message(int id, const char *name, const QByteArray &fields = "<field type=\"uint8_t\" name=\"a\">a</field>")
{
    return "<message id=\"" + QByteArray::number(id) + "\" name=\"" + name + "\"><description>x</description>" + fields + "</message>";
}

} // namespace

class MAVLinkGeneratorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void outputIsDeterministic();
    void unchangedOutputIsNotRewritten();
    void badDefinitions_data();
    void badDefinitions();
    void configureNeedsDefinitions();
};

// A failure here makes Qt Test skip every test function, so none of them runs with empty program
// paths.
void MAVLinkGeneratorTest::initTestCase()
{
    QVERIFY2(!env("ZVT_PYTHON").isEmpty() && !env("ZVT_MAVLINK_GENERATOR").isEmpty(), "run through ctest");
}

void MAVLinkGeneratorTest::outputIsDeterministic()
{
    // Two directories with different paths: an output path that leaks into a header makes the two
    // results differ.
    QTemporaryDir a, b;
    QCOMPARE(generate(ZvtTest::mavlinkDefinitionsDir(), QStringLiteral("all"), a.path()).exitCode, 0);
    QCOMPARE(generate(ZvtTest::mavlinkDefinitionsDir(), QStringLiteral("all"), b.path()).exitCode, 0);
    const auto first = filesBelow(a.path());
    // The whole list is compared, so an extra file fails as well as a missing one. QMap sorts its
    // keys, and '.' sorts before '_', which puts mavlink.h first.
    QCOMPARE(first.keys(), QStringList({QStringLiteral("all/mavlink.h"), QStringLiteral("all/mavlink_enums.h"),
                                        QStringLiteral("all/mavlink_messages.h"), QStringLiteral("all/mavlink_msg_info.h")}));
    QVERIFY(first == filesBelow(b.path()));
    // The build's own headers are the same bytes, wherever the build directory lies.
    QMap<QString, QByteArray> built = filesBelow(env("ZVT_MAVLINK_GENERATED"));
    QVERIFY(first == built);
    for (const QByteArray &text : first) {
        // The slash keeps a home such as /home/al from matching /home/alice. With "/" as the home
        // the search text would be "//", which any line comment contains, so the check is passed
        // over then.
        QVERIFY(!text.contains(QDir::homePath().toUtf8() + '/') || QDir::homePath() == QLatin1String("/"));
        QVERIFY(!text.contains(ZvtTest::mavlinkDefinitionsDir().toUtf8()));
    }
}

void MAVLinkGeneratorTest::unchangedOutputIsNotRewritten()
{
    QTemporaryDir dir;
    QCOMPARE(generate(ZvtTest::mavlinkDefinitionsDir(), QStringLiteral("all"), dir.path()).exitCode, 0);
    const QString header = dir.path() + QStringLiteral("/all/mavlink_messages.h");
    // A full day back, so a rewritten file cannot pass for an untouched one through coarse file
    // times.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        QFile file(header);
        // setFileTime() needs an open file, and ReadWrite, unlike WriteOnly, does not truncate it.
        // The block closes the file before the generator runs again.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QCOMPARE(generate(ZvtTest::mavlinkDefinitionsDir(), QStringLiteral("all"), dir.path()).exitCode, 0);
    // Compared in whole seconds, because a file system may store times less finely than QDateTime
    // does.
    QCOMPARE(QFileInfo(header).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

void MAVLinkGeneratorTest::badDefinitions_data()
{
    // main and other become main.xml and other.xml, with no other.xml when other is empty. error
    // is a part of the expected message.
    QTest::addColumn<QByteArray>("main");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<QByteArray>("error");

    const QByteArray include = "<include>other.xml</include>";
    // The two messages with id 5 sit in different files, so the check has to reach across
    // includes.
    QTest::newRow("duplicate id") << definition("<messages>" + message(5, "A") + "</messages>", include)
                                  << definition("<messages>" + message(5, "B") + "</messages>") << QByteArray("message id 5");
    // The ids differ, so only the name can be at fault.
    QTest::newRow("duplicate name") << definition("<messages>" + message(5, "A") + message(6, "A") + "</messages>")
                                    << QByteArray() << QByteArray("message A defined");
    QTest::newRow("unknown type") << definition("<messages>" + message(5, "A", "<field type=\"uint24_t\" name=\"x\">x</field>") + "</messages>")
                                  << QByteArray() << QByteArray("unknown type uint24_t");
    // 32 values of 8 bytes make 256, one byte more than a payload can hold.
    QTest::newRow("payload too long") << definition("<messages>" + message(5, "A", "<field type=\"uint64_t[32]\" name=\"x\">x</field>") + "</messages>")
                                      << QByteArray() << QByteArray("exceeds 255");
    QTest::newRow("missing include") << definition("<messages>" + message(5, "A") + "</messages>", "<include>nowhere.xml</include>")
                                     << QByteArray() << QByteArray("nowhere.xml: file not found");
    QTest::newRow("include cycle") << definition("<messages>" + message(5, "A") + "</messages>", include)
                                   << definition("<messages/>", "<include>main.xml</include>") << QByteArray("include cycle");
    QTest::newRow("enum value conflict")
        << definition("<enums><enum name=\"E\"><entry value=\"1\" name=\"E_A\"/></enum></enums>", include)
        << definition("<enums><enum name=\"E\"><entry value=\"2\" name=\"E_A\"/></enum></enums>") << QByteArray("E_A redefined");
    // Both entries have the value 1: sharing the name is enough for an error.
    QTest::newRow("entry in two enums")
        << definition("<enums><enum name=\"E\"><entry value=\"1\" name=\"X_A\"/></enum><enum name=\"F\"><entry value=\"1\" name=\"X_A\"/></enum></enums>")
        << QByteArray() << QByteArray("X_A is in E and F");
    QTest::newRow("field named like a C keyword") << definition("<messages>" + message(5, "A", "<field type=\"uint8_t\" name=\"class\">x</field>") + "</messages>")
                                                  << QByteArray() << QByteArray("field class collides");
    // Only the file name at the start of the message is expected, so the wording of the XML error
    // does not matter.
    QTest::newRow("broken XML") << QByteArray("<mavlink><messages>") << QByteArray() << QByteArray("main.xml:");
}

void MAVLinkGeneratorTest::badDefinitions()
{
    QFETCH(QByteArray, main);
    QFETCH(QByteArray, other);
    QFETCH(QByteArray, error);
    QTemporaryDir defs, out;
    writeFile(defs.path() + QStringLiteral("/main.xml"), main);
    if (!other.isEmpty()) writeFile(defs.path() + QStringLiteral("/other.xml"), other);
    const Run result = generate(defs.path(), QStringLiteral("main"), out.path());
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.output.contains(error), result.output.constData());
    // Python also exits with 1 on an uncaught exception, so the exit code alone would let a crash
    // pass as a proper error message.
    QVERIFY(!result.output.contains("Traceback"));
    // A refused definition leaves no file behind, not even the headers that could have been
    // written before the fault was found.
    QVERIFY(filesBelow(out.path()).isEmpty());
}

void MAVLinkGeneratorTest::configureNeedsDefinitions()
{
    QTemporaryDir build;
    // The definitions path lies inside the new, empty build directory, so it cannot exist on any
    // machine.
    const Run result = run(env("ZVT_CMAKE"), {QStringLiteral("-S"), env("ZVT_SOURCE_DIR"), QStringLiteral("-B"), build.path(),
                                              QStringLiteral("-DZVT_BUILD_TESTS=OFF"),
                                              QStringLiteral("-DZVT_MAVLINK_DEFINITIONS=%1/absent").arg(build.path())},
                           240000);
    // CMake wraps long messages: compare with the white space folded.
    const QByteArray text = result.output.simplified();
    QVERIFY2(result.exitCode != 0, text.constData());
    QVERIFY2(text.contains("ZVT_MAVLINK_DEFINITIONS"), text.constData());
    QVERIFY2(text.contains("MAVLink message definitions not found"), text.constData());
}

QTEST_GUILESS_MAIN(MAVLinkGeneratorTest)
#include "MAVLinkGeneratorTest.moc"
