// The screen metrics singleton and its controller as the station's start-up registers them, and the palette's
// theme taken from the settings file at start.
#include "AppSettings.h"
#include "Fact.h"
#include "ScreenToolsController.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"

#include <QtCore/QProcess>
#include <QtGui/QCursor>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Runs in two roles. As a test runner it starts one application on a prepared settings file and
// checks the QML metrics against values worked out from font size, pixel height and density. Given
// the option below, the same binary acts as a child that prints its metrics as two lines, which
// fakeMobile() parses. The settings are shared by the whole process, whereas each Metrics builds
// its own engine, so a test stores a setting first and then creates a Metrics to see how start-up
// treats it.
constexpr const char *kChildOption = "--screen-child";

// One engine with the singleton created in it.
struct Metrics
{
    // Declared before root so that it is destroyed after it: the QML object must not outlive its
    // engine.
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::unique_ptr<QObject> root;
    // Not owned here, and null when the component could not be created. Callers check it before
    // reading a metric and report errors instead.
    QObject *tools = nullptr;
    QString errors;

    Metrics()
    {
        engine->addImportPath(QStringLiteral("qrc:/qml"));
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\n"
                          "import Zavolta.ScreenTools 1.0\n"
                          "Item { property var tools: ScreenTools }\n",
                          QUrl(QStringLiteral("qrc:/test/Test.qml")));
        root.reset(component.create());
        errors = component.errorString();
        tools = root ? root->property("tools").value<QObject *>() : nullptr;
    }
    // Needs a non-null tools. An unknown property name yields an invalid variant and so reads as 0
    // rather than failing.
    double operator[](const char *name) const { return tools->property(name).toDouble(); }
};

Fact *fontSizeFact()
{
    return SettingsManager::instance()->appSettings()->appFontPointSize();
}

// Prints exactly two lines on success: the first is compared as a whole string, the second is
// split at spaces into key=value pairs. A value with a space in it or an extra line on stdout
// would break fakeMobile(). Failures go to stderr with exit code 1.
int runChild(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    SettingsTest::resetSettingsFile({{QStringLiteral("indoorPalette"), 0}});
    app.init();
    Metrics metrics;
    if (!metrics.tools) {
        std::fprintf(stderr, "%s\n", qPrintable(metrics.errors));
        return 1;
    }
    std::fprintf(stdout, "screen=%gx%g mobile=%d fake=%d controller=%d,%d theme=%d\n", metrics["screenWidth"],
                 metrics["screenHeight"], metrics.tools->property("isMobile").toBool(),
                 metrics.tools->property("isFakeMobile").toBool(), ScreenToolsController::isMobile(),
                 ScreenToolsController::fakeMobile(), int(ZvtPalette::globalTheme()));
    std::fprintf(stdout, "point=%g stored=%d density=%g h=%g w=%g button=%gx%g checkbox=%g\n", metrics["defaultFontPointSize"],
                 fontSizeFact()->rawValue().toInt(), metrics["realPixelDensity"], metrics["defaultFontPixelHeight"],
                 metrics["defaultFontPixelWidth"], metrics["implicitButtonWidth"], metrics["implicitButtonHeight"],
                 metrics["checkBoxIndicatorSize"]);
    return 0;
}

} // namespace

// Qt Test runs the slots in the order declared here, within one process. A font size stored by one
// test is still there for the next, so tests that depend on it store their own.
class ScreenToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void themeFromSettingsFile();
    void controllerReportsThisPlatform();
    void controllersInQml();
    void fontSizeSetting_data();
    void fontSizeSetting();
    void fontSizeChangeRecomputes();
    void checkBoxIndicatorIsOdd();
    void mrvSizesIgnoreBaseSize_data();
    void mrvSizesIgnoreBaseSize();
    void koreanFontFamily();
    void fakeMobile();
};

void ScreenToolsTest::themeFromSettingsFile()
{
    // The file held indoorPalette 1 when the settings were created.
    QCOMPARE(SettingsManager::instance()->appSettings()->indoorPalette()->rawValue().toInt(), 1);
    QCOMPARE(ZvtPalette::globalTheme(), ZvtPalette::Dark);
}

void ScreenToolsTest::controllerReportsThisPlatform()
{
    ScreenToolsController controller;
    QCOMPARE(controller.property("isLinux").toBool(), true);
    QCOMPARE(controller.property("isWindows").toBool(), false);
    QCOMPARE(controller.property("isMacOS").toBool(), false);
    QCOMPARE(controller.property("isAndroid").toBool(), false);
    QCOMPARE(controller.property("isiOS").toBool(), false);
    QCOMPARE(controller.property("isMobile").toBool(), false);
    QCOMPARE(controller.property("fakeMobile").toBool(), false);
    QCOMPARE(controller.property("isDebug").toBool(), false);
    QCOMPARE(controller.property("isSerialAvailable").toBool(), true);
    QCOMPARE(controller.property("iOSDevice").toString(), QString());
    QCOMPARE(controller.property("normalFontFamily").toString(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QCOMPARE(controller.property("fixedFontFamily").toString(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    // The expected descent is measured with the family the controller itself reports, so the check
    // holds whatever fonts the machine has.
    const QFont font(controller.normalFontFamily(), 12);
    QCOMPARE(controller.defaultFontDescent(12), QFontMetricsF(font).descent());
    // Guards against a descent that ignores its point size argument.
    QVERIFY(controller.defaultFontDescent(24) > controller.defaultFontDescent(8));
}

// ScreenToolsController is reachable in two ways: as a creatable type through the Controllers
// alias and as a singleton under its plain name. The alias keeps the two apart in one document.
void ScreenToolsTest::controllersInQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "import Zavolta.Controllers 1.0 as Controllers\n"
                      "import Zavolta.ScreenToolsController 1.0\n"
                      "QtObject {\n"
                      "    property var own: Controllers.ScreenToolsController {}\n"
                      "    property var dialog: Controllers.ZvtFileDialogController {}\n"
                      "    property bool linux: ScreenToolsController.isLinux\n"
                      "    property int x: ScreenToolsController.mouseX()\n"
                      "    property string joined: dialog.fullyQualifiedFilename(\"/d\", \"a\", [\"*.plan\"])\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/test/Test.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(object->property("own").value<QObject *>()->inherits("ScreenToolsController"));
    QCOMPARE(object->property("linux").toBool(), true);
    // The binding read the cursor when the object was created, so the pointer must stay still
    // until this line.
    QCOMPARE(object->property("x").toInt(), QCursor::pos().x());
    // The extension comes from the "*.plan" filter: "/d" and "a" give "/d/a.plan".
    QCOMPARE(object->property("joined").toString(), QStringLiteral("/d/a.plan"));
}

void ScreenToolsTest::fontSizeSetting_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("replaced"); // by the platform size, written back
    QTest::newRow("default 0") << 0 << true;
    QTest::newRow("above the maximum") << 60 << true;
    QTest::newRow("minimum") << 6 << false;
    QTest::newRow("maximum") << 48 << false;
    QTest::newRow("inside") << 13 << false;
}

// Sizes from 6 to 48 are kept, both ends included. Others give way to the platform size, which
// also overwrites the setting: a stored 60 is gone from the fact once the singleton exists.
void ScreenToolsTest::fontSizeSetting()
{
    QFETCH(int, stored);
    QFETCH(bool, replaced);
    fontSizeFact()->setRawValue(stored);
    const Metrics metrics;
    QVERIFY2(metrics.tools, qPrintable(metrics.errors));
    const double platform = QGuiApplication::font().pointSizeF();
    QCOMPARE(metrics["platformFontPointSize"], platform);
    const double expected = replaced ? platform : stored;
    QCOMPARE(metrics["defaultFontPointSize"], expected);
    QCOMPARE(fontSizeFact()->rawValue().toDouble(), expected);
}

void ScreenToolsTest::fontSizeChangeRecomputes()
{
    fontSizeFact()->setRawValue(10);
    const Metrics metrics;
    QVERIFY2(metrics.tools, qPrintable(metrics.errors));
    const double heightAt10 = metrics["defaultFontPixelHeight"];

    // Changed while the singleton is alive, so the new values can only come from it following the
    // setting, not from a fresh start.
    fontSizeFact()->setRawValue(14);
    QCOMPARE(metrics["defaultFontPointSize"], 14.0);
    const double h = metrics["defaultFontPixelHeight"];
    const double w = metrics["defaultFontPixelWidth"];
    QVERIFY2(h > heightAt10, qPrintable(QStringLiteral("%1 %2").arg(h).arg(heightAt10)));
    QCOMPARE(std::fmod(h, 2.0), 0.0);
    QCOMPARE(std::fmod(w, 2.0), 0.0);
    QVERIFY(w > 0);
    const QFontMetricsF fontMetrics(QFont(metrics.tools->property("normalFontFamily").toString(), 14));
    // The height is a whole even number while the font's own height may be fractional, so they can
    // lie almost 2 apart: 20.1 raised to 22 is off by 1.9. The tolerance leaves room for that.
    QVERIFY2(qAbs(h - fontMetrics.height()) <= 2.5, qPrintable(QStringLiteral("%1 %2").arg(h).arg(fontMetrics.height())));

    // Expected values are built from the h and w just read, so the table checks the ratios and not
    // one font's sizes. With h = 22 and w = 8, the button is 40 by 35 (35.2 rounded), the small
    // margin is 5 and the check box indicator is 2 * 11 + 1 = 23.
    const struct { const char *name; double value; } expected[] = {
        {"smallFontPointSize", 14 * 0.75}, {"mediumFontPointSize", 14 * 1.25}, {"largeFontPointSize", 14 * 1.5},
        {"largeFontPixelHeight", h * 1.5}, {"smallFontPixelWidth", w * 0.75}, {"defaultDialogControlSpacing", h / 2},
        {"toolbarHeight", h * 3}, {"titlebarHeight", w * 3}, {"smallmrvmargins", w / 1.6}, {"mediummrvmargins", w / 0.8},
        {"largemrvmargins", w / 0.4}, {"smallmrvradius", w / 1.6}, {"mediummrvradius", w / 0.8},
        {"implicitButtonWidth", std::round(w * 5)}, {"implicitButtonHeight", std::round(h * 1.6)},
        {"implicitCheckBoxHeight", std::round(h)}, {"implicitTextFieldWidth", w * 13}, {"comboBoxPadding", w},
        {"implicitSliderHeight", h}, {"buttonBorderRadius", w / 2},
        {"checkBoxIndicatorSize", 2 * std::floor(h / 2) + 1},
        {"defaultFontDescent", ScreenToolsController().defaultFontDescent(14)},
        {"minTouchPixels", std::round(5 * metrics["realPixelDensity"])},
    };
    for (const auto &entry : expected) {
        // A relative comparison, since ratios such as w / 1.6 may differ in the last bits
        // depending on how they are computed.
        QVERIFY2(qFuzzyCompare(metrics[entry.name], entry.value),
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(QLatin1String(entry.name)).arg(metrics[entry.name]).arg(entry.value)));
    }
}

void ScreenToolsTest::checkBoxIndicatorIsOdd()
{
    const Metrics metrics;
    QVERIFY2(metrics.tools, qPrintable(metrics.errors));
    // Written directly because heights derived from the font are even, and the odd case needs
    // testing too. 16 gives 2 * 8 + 1 = 17, while 15 gives 2 * 7 + 1 = 15.
    metrics.tools->setProperty("defaultFontPixelHeight", 16);
    QCOMPARE(metrics["checkBoxIndicatorSize"], 17.0);
    QCOMPARE(metrics["radioButtonIndicatorSize"], 17.0);
    metrics.tools->setProperty("defaultFontPixelHeight", 15);
    QCOMPARE(metrics["checkBoxIndicatorSize"], 15.0);
}

void ScreenToolsTest::mrvSizesIgnoreBaseSize_data()
{
    QTest::addColumn<int>("base");
    QTest::newRow("6") << 6;
    QTest::newRow("10") << 10;
    QTest::newRow("48") << 48;
}

void ScreenToolsTest::mrvSizesIgnoreBaseSize()
{
    QFETCH(int, base);
    fontSizeFact()->setRawValue(base);
    const Metrics metrics;
    QVERIFY2(metrics.tools, qPrintable(metrics.errors));
    // Shows that the base size really took effect; without this, the fixed sizes below would prove
    // nothing.
    QCOMPARE(metrics["defaultFontPointSize"], double(base));
    QCOMPARE(metrics["mrvsmallFontPointSize"], 10.0);
    QCOMPARE(metrics["mrvmediumFontPointSize"], 15.0);
    QCOMPARE(metrics["mrvlargeFontPointSize"], 20.0);
    QCOMPARE(metrics["mrvmorelargeFontPointSize"], 28.0);
}

// The same controller object is asked before, during and after the change, so its family has to
// follow the language setting and not stay as it was at construction.
void ScreenToolsTest::koreanFontFamily()
{
    Fact *language = SettingsManager::instance()->appSettings()->qLocaleLanguage();
    ScreenToolsController controller;
    const QString before = controller.normalFontFamily();
    language->setRawValue(142);
    QCOMPARE(controller.normalFontFamily(), QStringLiteral("NanumGothic"));
    {
        // The inner scope destroys this engine before the language is switched back.
        const Metrics metrics;
        QVERIFY2(metrics.tools, qPrintable(metrics.errors));
        QCOMPARE(metrics.tools->property("normalFontFamily").toString(), QStringLiteral("NanumGothic"));
    }
    // The setting is shared, so it is put back for the tests that follow.
    language->setRawValue(0);
    QCOMPARE(controller.normalFontFamily(), before);
}

// Needs a process of its own: the option is given on the command line at start, and the other
// tests here rely on the desktop values.
void ScreenToolsTest::fakeMobile()
{
    QProcess child;
    QProcessEnvironment environment = SettingsTest::childEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildOption), QStringLiteral("--fake-mobile")});
    // Waits up to two minutes; also false if the child could not be started.
    QVERIFY(child.waitForFinished(120000));
    // Trimming drops the final newline, which would otherwise add an empty third entry and fail
    // the count below.
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    QVERIFY2(child.exitCode() == 0 && lines.size() == 2, qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
    // indoorPalette 0 in the settings file gives the light theme.
    QCOMPARE(lines.at(0), QStringLiteral("screen=731x411 mobile=1 fake=1 controller=1,1 theme=0"));

    QVariantMap values;
    for (const QString &pair : lines.at(1).split(QLatin1Char(' '))) {
        // Cuts at the equals sign: "button=80x40" becomes key "button" with value "80x40", which
        // is split again at the x further down.
        values.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    }
    const double density = values.value(QStringLiteral("density")).toDouble();
    // A density of 7 gives 731 / 7 = 104.4, below 120, so 11 points; a density of 5 gives 146.2,
    // so 8.
    const double expectedPoint = (731 / density) < 120 ? 11 : 8;
    QCOMPARE(values.value(QStringLiteral("point")).toDouble(), expectedPoint);
    // The chosen size must also have been written back to the setting, as on the desktop.
    QCOMPARE(values.value(QStringLiteral("stored")).toDouble(), expectedPoint);
    const double h = values.value(QStringLiteral("h")).toDouble();
    const double w = values.value(QStringLiteral("w")).toDouble();
    const QStringList button = values.value(QStringLiteral("button")).toString().split(QLatin1Char('x'));
    // Mobile factors are larger than those in fontSizeChangeRecomputes(): 7 and 2 here against 5
    // and 1.6. The indicator starts from 1.5 times the height, so h = 20 gives 2 * 15 + 1 = 31
    // instead of 21.
    QCOMPARE(button.at(0).toDouble(), std::round(w * 7.0));
    QCOMPARE(button.at(1).toDouble(), std::round(h * 2.0));
    QCOMPARE(values.value(QStringLiteral("checkbox")).toDouble(), 2 * std::floor(h * 1.5 / 2) + 1);
}

int main(int argc, char *argv[])
{
    // Decided before anything else is set up, because runChild() creates its own application
    // object. The option must be the first argument.
    if (argc > 1 && qstrcmp(argv[1], kChildOption) == 0) {
        return runChild(argc, argv);
    }
    SettingsTest::useTemporaryHome();
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    // The application object starts the tests on an empty settings file; the settings read it at init.
    SettingsTest::resetSettingsFile({{QStringLiteral("indoorPalette"), 1}});
    app.init();
    ScreenToolsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScreenToolsTest.moc"
#include "ZvtTestSupport.h"
