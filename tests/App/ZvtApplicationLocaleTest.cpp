/*
 * Compares one line of text printed by a child with the values of a data row. main() chooses the
 * role by the first argument: with the child option it goes to runChild(), otherwise it runs the
 * Qt test, whose languageSetUp() starts the same executable again with a changed environment. In
 * the child, countWarnings() adds up s_localisationWarnings while the application object is
 * constructed, so the handler has to be installed first.
 */
#include "ZvtApplication.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cstdio>

// The language set-up of the application object under the system locales a station meets: each locale runs in a
// child process of this test (the system locale is read once per process), which constructs the application
// and reports the localisation warnings it logged.
namespace {

constexpr const char *kChildOption = "--locale-child";
int s_localisationWarnings = 0;

// Counts a message only if level, category and text all match. The handler replaces Qt's own
// output, so other messages are dropped. Matches go to stderr, which keeps stdout free for the
// result line.
void countWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("zvt.zvtapplication")
        && message.contains(QLatin1String("locali"))) {
        s_localisationWarnings++;
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

int runChild(int argc, char *argv[])
{
    qInstallMessageHandler(countWarnings);
    QStandardPaths::setTestModeEnabled(true);
    ZvtApplication app(argc, argv, true);
    // languageSetUp() compares this line as a whole, so its format must change in both places
    // together.
    std::fprintf(stdout, "warnings=%d locale=%s default=%s\n", s_localisationWarnings,
                 qPrintable(app.getCurrentLanguage().name()), qPrintable(QLocale().name()));
    return 0;
}

} // namespace

class ZvtApplicationLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void languageSetUp_data();
    void languageSetUp();
};

void ZvtApplicationLocaleTest::languageSetUp_data()
{
    QTest::addColumn<QString>("systemLocale");
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("defaultLocale");
    // No translation needed: nothing loaded, nothing said.
    QTest::newRow("C") << "C" << 0 << "C" << "C";
    // POSIX is another name for the C locale, and QLocale reports it as "C".
    QTest::newRow("POSIX") << "POSIX" << 0 << "C" << "C";
    QTest::newRow("British English") << "en_GB.UTF-8" << 0 << "en_GB" << "en_GB";
    QTest::newRow("Australian English") << "en_AU.UTF-8" << 0 << "en_AU" << "en_AU";
    QTest::newRow("US English") << "en_US.UTF-8" << 0 << "en_US" << "en_US";
    // A language the station has no translation for still says so: the Qt, source and JSON translations.
    QTest::newRow("Western Frisian") << "fy_NL.UTF-8" << 3 << "fy_NL" << "fy_NL";
}

void ZvtApplicationLocaleTest::languageSetUp()
{
    QFETCH(QString, systemLocale);
    QFETCH(int, warnings);
    QFETCH(QString, locale);
    QFETCH(QString, defaultLocale);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Inherited settings for single categories or for the language list could compete with the
    // row's locale, so they are removed.
    for (const QString &name : {QStringLiteral("LANGUAGE"), QStringLiteral("LC_MESSAGES"), QStringLiteral("LC_NUMERIC"),
                                QStringLiteral("LC_TIME"), QStringLiteral("LC_MEASUREMENT")}) {
        environment.remove(name);
    }
    environment.insert(QStringLiteral("LC_ALL"), systemLocale);
    environment.insert(QStringLiteral("LANG"), systemLocale);
    // Each child gets an empty home of its own, so neither the user's files nor an earlier row can
    // influence the result.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    // Lets the child run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildOption)});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, qPrintable(errors));
    // For Western Frisian this is "warnings=3 locale=fy_NL default=fy_NL". The newline the child
    // prints was trimmed above.
    QCOMPARE(output, QStringLiteral("warnings=%1 locale=%2 default=%3").arg(warnings).arg(locale, defaultLocale));
}

int main(int argc, char *argv[])
{
    // Decided before any application object exists: a process can have only one, and the child
    // constructs a ZvtApplication instead of the plain QCoreApplication.
    if (argc > 1 && qstrcmp(argv[1], kChildOption) == 0) {
        return runChild(argc, argv);
    }
    QCoreApplication app(argc, argv);
    ZvtApplicationLocaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtApplicationLocaleTest.moc"
