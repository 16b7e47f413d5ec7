#include "ZvtTestApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

ZVT_LOGGING_CATEGORY(TestAlphaLog, "zvt.test.alpha")
ZVT_LOGGING_CATEGORY(TestAlphaVerboseLog, "zvt.test.alpha:verbose")
ZVT_LOGGING_CATEGORY(TestClassLog, "TestClassLog")
ZVT_LOGGING_CATEGORY(TestVideoAllLog, "VideoAllLog")

namespace {

const QString kDefaults = QStringLiteral("*Log.debug=false\nzvt.*.debug=false\n");
const QString kTail = QStringLiteral("zvt.videomanager.videoreceiver.gstreamer.api.debug=true\nqt.qml.connections=false");
const QString kVideoLines = QStringLiteral(
    "zvt.videomanager.videomanager.debug=true\n"
    "zvt.videomanager.subtitlewriter.debug=true\n"
    "zvt.videomanager.videoreceiver.gstreamer.debug=true\n"
    "zvt.videomanager.videoreceiver.gstreamer.gstvideoreceiver.debug=true\n"
    "zvt.videomanager.videoreceiver.qtmultimedia.qtmultimediareceiver.debug=true\n"
    "zvt.videomanager.videoreceiver.qtmultimedia.uvcreceiver.debug=true\n");

} // namespace

class ZvtLoggingCategoryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase() { QLoggingCategory::setFilterRules(QString()); }

    void registeredCategoriesSorted();
    void rules_data();
    void rules();
    void switchesPersistInSettingsGroup();
    void switchTakesEffectOnlyWhenRebuilt();
    void fullSwitchesOnLogCategories();
    void verboseNeedsItsOwnName();
    void switchedOnCategories_data();
    void switchedOnCategories();

private:
    ZvtLoggingCategoryRegister *_register = ZvtLoggingCategoryRegister::instance();
};

void ZvtLoggingCategoryTest::init()
{
    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(QStringLiteral("LoggingFilters"));
}

void ZvtLoggingCategoryTest::registeredCategoriesSorted()
{
    const QStringList categories = _register->registeredCategories();
    for (const char *name : {"zvt.test.alpha", "zvt.test.alpha:verbose", "TestClassLog", "VideoAllLog",
                             "zvt.utilities.zvtloggingcategory"}) {
        QVERIFY2(categories.contains(QString::fromLatin1(name)), name);
    }
    QStringList sorted = categories;
    sorted.sort(Qt::CaseSensitive);
    QCOMPARE(categories, sorted);
}

void ZvtLoggingCategoryTest::rules_data()
{
    QTest::addColumn<QStringList>("switchedOn");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("rules");

    QTest::newRow("nothing") << QStringList() << QString() << kDefaults + kTail;
    QTest::newRow("one switch") << QStringList{QStringLiteral("zvt.test.alpha")} << QString()
                                << kDefaults + QStringLiteral("zvt.test.alpha.debug=true\n") + kTail;
    QTest::newRow("unregistered switch is ignored") << QStringList{QStringLiteral("zvt.nobody")} << QString()
                                                    << kDefaults + kTail;
    QTest::newRow("full and an item")
        << QStringList{QStringLiteral("TestClassLog")} << QStringLiteral("full,zvt.comms.linkmanager")
        << kDefaults + QStringLiteral("TestClassLog.debug=true\n*Log.debug=true\nfull.debug=true\n"
                                      "zvt.comms.linkmanager.debug=true\n") + kTail;
    QTest::newRow("full later has no meaning")
        << QStringList() << QStringLiteral("zvt.a,full")
        << kDefaults + QStringLiteral("zvt.a.debug=true\nfull.debug=true\n") + kTail;
    QTest::newRow("VideoAllLog option") << QStringList() << QStringLiteral("VideoAllLog")
                                        << kDefaults + QStringLiteral("VideoAllLog.debug=true\n") + kVideoLines + kTail;
    QTest::newRow("full,VideoAllLog adds no video lines")
        << QStringList() << QStringLiteral("full,VideoAllLog")
        << kDefaults + QStringLiteral("*Log.debug=true\nfull.debug=true\nVideoAllLog.debug=true\n") + kTail;
    QTest::newRow("VideoAllLog switch")
        << QStringList{QStringLiteral("VideoAllLog")} << QString()
        << kDefaults + QStringLiteral("VideoAllLog.debug=true\n") + kVideoLines + kTail;
    QTest::newRow("empty items kept") << QStringList() << QStringLiteral("a,,b")
                                      << kDefaults + QStringLiteral("a.debug=true\n.debug=true\nb.debug=true\n") + kTail;
}

void ZvtLoggingCategoryTest::rules()
{
    QFETCH(QStringList, switchedOn);
    QFETCH(QString, options);
    for (const QString &category : switchedOn) {
        _register->setCategoryLoggingOn(category, true);
    }
    _register->registeredCategories(); // fixes the order of the per-category lines
    QTEST(_register->buildFilterRules(options), "rules");
}

void ZvtLoggingCategoryTest::switchesPersistInSettingsGroup()
{
    QVERIFY(!_register->categoryLoggingOn(QStringLiteral("zvt.never.stored")));
    _register->setCategoryLoggingOn(QStringLiteral("zvt.test.alpha"), true);
    QVERIFY(_register->categoryLoggingOn(QStringLiteral("zvt.test.alpha")));

    QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
    QCOMPARE(settings->value(QStringLiteral("LoggingFilters/zvt.test.alpha")).toBool(), true);

    _register->setCategoryLoggingOn(QStringLiteral("zvt.test.alpha"), false);
    QVERIFY(!_register->categoryLoggingOn(QStringLiteral("zvt.test.alpha")));
}

void ZvtLoggingCategoryTest::switchTakesEffectOnlyWhenRebuilt()
{
    _register->setFilterRulesFromSettings(QString());
    QVERIFY(!TestAlphaLog().isDebugEnabled());

    _register->setCategoryLoggingOn(QStringLiteral("zvt.test.alpha"), true);
    QVERIFY(!TestAlphaLog().isDebugEnabled());

    _register->setFilterRulesFromSettings(QString());
    QVERIFY(TestAlphaLog().isDebugEnabled());
    QVERIFY(TestAlphaLog().isWarningEnabled());
}

void ZvtLoggingCategoryTest::fullSwitchesOnLogCategories()
{
    _register->setFilterRulesFromSettings(QStringLiteral("full"));
    QVERIFY(TestClassLog().isDebugEnabled());
    QVERIFY(TestVideoAllLog().isDebugEnabled());
    QVERIFY(!TestAlphaLog().isDebugEnabled());

    _register->setFilterRulesFromSettings(QString());
    QVERIFY(!TestClassLog().isDebugEnabled());
    QVERIFY(TestClassLog().isInfoEnabled());

    _register->setFilterRulesFromSettings(QStringLiteral("zvt.test.alpha"));
    QVERIFY(TestAlphaLog().isDebugEnabled());
    QVERIFY(!TestClassLog().isDebugEnabled());
}

void ZvtLoggingCategoryTest::verboseNeedsItsOwnName()
{
    _register->setFilterRulesFromSettings(QStringLiteral("zvt.test.alpha"));
    QVERIFY(TestAlphaLog().isDebugEnabled());
    QVERIFY(!TestAlphaVerboseLog().isDebugEnabled());

    _register->setFilterRulesFromSettings(QStringLiteral("zvt.test.alpha:verbose"));
    QVERIFY(TestAlphaVerboseLog().isDebugEnabled());
}

void ZvtLoggingCategoryTest::switchedOnCategories_data()
{
    QTest::addColumn<QStringList>("settingsOn");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("on");
    QTest::addColumn<QStringList>("off");

    QTest::newRow("default full switches nothing on by name")
        << QStringList() << QStringLiteral("full") << QStringList()
        << QStringList{QStringLiteral("TestClassLog"), QStringLiteral("full"), QStringLiteral("zvt.test.alpha")};
    QTest::newRow("settings and items")
        << QStringList{QStringLiteral("TestClassLog")} << QStringLiteral("full,zvt.test.alpha")
        << QStringList{QStringLiteral("TestClassLog"), QStringLiteral("zvt.test.alpha")}
        << QStringList{QStringLiteral("full"), QStringLiteral("zvt.test.alpha:verbose")};
    QTest::newRow("video group")
        << QStringList() << QStringLiteral("VideoAllLog")
        << QStringList{QStringLiteral("VideoAllLog"), QStringLiteral("zvt.videomanager.videomanager")}
        << QStringList{QStringLiteral("zvt.videomanager.videoreceiver.gstreamer.api")};
}

void ZvtLoggingCategoryTest::switchedOnCategories()
{
    QFETCH(QStringList, settingsOn);
    QFETCH(QString, options);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    for (const QString &category : settingsOn) {
        _register->setCategoryLoggingOn(category, true);
    }
    _register->setFilterRulesFromSettings(options);
    for (const QString &category : on) {
        QVERIFY2(_register->isCategorySwitchedOn(category.toLatin1().constData()), qPrintable(category));
    }
    for (const QString &category : off) {
        QVERIFY2(!_register->isCategorySwitchedOn(category.toLatin1().constData()), qPrintable(category));
    }
    QVERIFY(!_register->isCategorySwitchedOn(nullptr));
}

int main(int argc, char *argv[])
{
    // A home of its own: the settings file stays inside it.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QStandardPaths::setTestModeEnabled(true);
    ZvtTestApplication app(argc, argv);
    ZvtLoggingCategoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtLoggingCategoryTest.moc"
