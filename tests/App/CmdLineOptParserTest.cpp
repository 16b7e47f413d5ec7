/*
 * Checks parseCommandLineOptions() on hand-built argument arrays, without an application object.
 * Each row of parse_data() goes through parse(), which leaves the arguments in place and compares
 * the found flags and the value. removeParsed() uses the other mode, in which matched arguments
 * are taken out and the rest move up.
 */
#include "CmdLineOptParser.h"

#include <QtTest/QtTest>

class CmdLineOptParserTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void removeParsed();
};

void CmdLineOptParserTest::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("systemIdFound");
    QTest::addColumn<QString>("systemId");
    QTest::addColumn<bool>("bootTestFound");

    QTest::newRow("none") << QStringList{} << false << QString() << false;
    QTest::newRow("value") << QStringList{"--system-id:200"} << true << "200" << false;
    QTest::newRow("case") << QStringList{"--SYSTEM-ID:200"} << true << "200" << false;
    // Found but without a value: a bare option and one with nothing after the colon give the same
    // result.
    QTest::newRow("bare") << QStringList{"--system-id"} << true << QString() << false;
    QTest::newRow("empty value") << QStringList{"--system-id:"} << true << QString() << false;
    QTest::newRow("later wins") << QStringList{"--system-id:1", "--system-id:2"} << true << "2" << false;
    QTest::newRow("flag") << QStringList{"x.tlog", "--Simple-Boot-Test"} << false << QString() << true;
    QTest::newRow("flag takes no value") << QStringList{"--simple-boot-test:yes"} << false << QString() << true;
    QTest::newRow("prefix only") << QStringList{"--system-idx", "--simple"} << false << QString() << false;
    QTest::newRow("program path ignored") << QStringList{} << false << QString() << false;
}

void CmdLineOptParserTest::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, systemIdFound);
    QFETCH(QString, systemId);
    QFETCH(bool, bootTestFound);

    QList<QByteArray> storage{"--system-id:99"}; // program path: never matched
    for (const QString &a : args) storage << a.toUtf8();
    QList<char *> argv;
    // argv points into the byte arrays of storage, so storage has to outlive the call and stay
    // unchanged.
    for (QByteArray &a : storage) argv << a.data();
    int argc = argv.size();

    // Both start as true, so rows that expect false show that the parser itself clears the flags.
    bool idFound = true, bootFound = true;
    QString idValue;
    CommandLineOption options[] = {{"--system-id", &idFound, &idValue}, {"--simple-boot-test", &bootFound, nullptr}};
    parseCommandLineOptions(argc, argv.data(), options, 2, false);

    QCOMPARE(argc, storage.size());
    QCOMPARE(idFound, systemIdFound);
    QCOMPARE(idValue, systemId);
    QCOMPARE(bootFound, bootTestFound);
}

void CmdLineOptParserTest::removeParsed()
{
    QByteArray a0("prog"), a1("--fake-mobile"), a2("keep"), a3("--log-output"), a4("--fake-mobile"), a5("last");
    char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data()};
    int argc = 6;
    bool fake = false, logOut = false;
    CommandLineOption options[] = {{"--fake-mobile", &fake, nullptr}, {"--log-output", &logOut, nullptr}};
    parseCommandLineOptions(argc, argv, options, 2, true);
    QVERIFY(fake);
    QVERIFY(logOut);
    // Of six arguments, those at 1, 3 and 4 are removed, the repeated flag included. That leaves
    // three: "prog", "keep" and "last".
    QCOMPARE(argc, 3);
    QCOMPARE(QByteArray(argv[1]), QByteArray("keep"));
    QCOMPARE(QByteArray(argv[2]), QByteArray("last"));
}

QTEST_APPLESS_MAIN(CmdLineOptParserTest)
#include "CmdLineOptParserTest.moc"
