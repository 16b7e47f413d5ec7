// The QML types the start-up registers, as QML code sees them.
#include "SettingsTestSupport.h"
#include "ZavoltaQmlGlobal.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <memory>

namespace {

// What one attempt to build a QML object gave: the root object, owned here and null when creation
// failed, and the error text to show in that case. The object has to go before the engine it was
// made in, so each test declares its engine first and the result after it; locals are destroyed in
// reverse order.
struct Created
{
    std::unique_ptr<QObject> object;
    QString errors;
};

// Compiles the QML text from memory and creates its root object at once. Nothing is loaded from
// the URL: it is the base for relative names and the file name in error messages. The component is
// gone on return, so the caller gets the object itself and a copy of the errors.
Created create(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
    Created result;
    result.object.reset(component.create());
    // Read after create(), so that errors met while creating the object are included along with
    // those of compiling, such as an unknown import.
    result.errors = component.errorString();
    return result;
}

} // namespace

class ZvtQmlRegistrationTest : public QObject
{
    Q_OBJECT

private slots:
    void uncreatableTypes_data();
    void uncreatableTypes();
    void creatableTypes_data();
    void creatableTypes();
    void globalSingleton();
    void singletonPerEngine();
    void singletonsOfTheApplication();
    void categoriesRegisteredBeforeMain();

public:
    // Filled by main() before the tests run. It is a plain public member and not a slot, so Qt
    // Test does not take it for a test.
    QStringList categoriesAtMain;
};

void ZvtQmlRegistrationTest::uncreatableTypes_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::newRow("QmlObjectListModel") << QByteArray("import Zavolta 1.0\nQmlObjectListModel {}\n");
    QTest::newRow("SettingsManager") << QByteArray("import Zavolta.SettingsManager 1.0\nSettingsManager {}\n");
    QTest::newRow("ZvtCorePlugin") << QByteArray("import Zavolta 1.0\nZvtCorePlugin {}\n");
    QTest::newRow("ZvtPositionManager") << QByteArray("import Zavolta.ZvtPositionManager 1.0\nZvtPositionManager {}\n");
    QTest::newRow("MAVLinkChart") << QByteArray("import Zavolta 1.0\nMAVLinkChart {}\n");
}

// Each row gets an engine of its own, so no import or type loaded for one row can help the next.
void ZvtQmlRegistrationTest::uncreatableTypes()
{
    QFETCH(QByteArray, qml);
    QQmlEngine engine;
    const Created created = create(engine, qml);
    QVERIFY(!created.object);
    // A null object alone would prove little, since a misspelt type or a missing module gives one
    // too. The reason text shows that the type was found and refused.
    QVERIFY2(created.errors.contains(QLatin1String("Reference only")), qPrintable(created.errors));
}

void ZvtQmlRegistrationTest::creatableTypes_data()
{
    QTest::addColumn<QByteArray>("qml");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("ZvtPalette") << QByteArray("import Zavolta.Palette 1.0\nZvtPalette {}\n") << QByteArray("ZvtPalette");
    QTest::newRow("ScreenToolsController") << QByteArray("import Zavolta.Controllers 1.0\nScreenToolsController {}\n")
                                           << QByteArray("ScreenToolsController");
    QTest::newRow("ZvtFileDialogController") << QByteArray("import Zavolta.Controllers 1.0\nZvtFileDialogController {}\n")
                                             << QByteArray("ZvtFileDialogController");
    QTest::newRow("ToolStripAction") << QByteArray("import Zavolta.Controls 1.0\nToolStripAction {}\n") << QByteArray("ToolStripAction");
    QTest::newRow("ToolStripActionList") << QByteArray("import Zavolta.Controls 1.0\nToolStripActionList {}\n")
                                         << QByteArray("ToolStripActionList");
}

void ZvtQmlRegistrationTest::creatableTypes()
{
    QFETCH(QByteArray, qml);
    QFETCH(QByteArray, className);
    QQmlEngine engine;
    const Created created = create(engine, qml);
    QVERIFY2(created.object, qPrintable(created.errors));
    // Compares C++ class names up the meta-object chain, not the QML name, so an object of a
    // derived class passes as well.
    QVERIFY(created.object->inherits(className.constData()));
}

// Reads the singleton through QML bindings and then looks at the results as properties of the
// created object. The two pointers are compared with null inside the QML, so only a bool has to be
// fetched for each. The last property passes one of the singleton's own enum values back into its
// method, which covers the enum's registration too.
void ZvtQmlRegistrationTest::globalSingleton()
{
    QQmlEngine engine;
    const Created created = create(engine, "import QtQml 2.15\nimport Zavolta 1.0\nQtObject {\n"
                                           "    property real initialZoom: Zavolta.flightMapInitialZoom\n"
                                           "    property string ext: Zavolta.telemetryFileExtension\n"
                                           "    property bool hasSettings: Zavolta.settingsManager !== null\n"
                                           "    property bool hasPalette: Zavolta.globalPalette !== null\n"
                                           "    property string mode: Zavolta.altitudeModeShortDescription(Zavolta.AltitudeModeRelative)\n"
                                           "}\n");
    QVERIFY2(created.object, qPrintable(created.errors));
    QCOMPARE(created.object->property("initialZoom").toDouble(), 17.0);
    QCOMPARE(created.object->property("ext").toString(), QStringLiteral("tlog"));
    QCOMPARE(created.object->property("hasSettings").toBool(), true);
    QCOMPARE(created.object->property("hasPalette").toBool(), true);
    QCOMPARE(created.object->property("mode").toString(), QStringLiteral("Relative To Launch"));
}

// An engine makes its own instance of a registered singleton type, so two engines must give two
// objects, while the zoom behind them is shared. Both engines stay alive to the end of the test
// because the raw pointers taken below are used until then.
void ZvtQmlRegistrationTest::singletonPerEngine()
{
    const QByteArray qml = "import QtQml 2.15\nimport Zavolta 1.0\nQtObject {\n"
                           "    property var global: Zavolta\n"
                           "    property real zoom: Zavolta.flightMapZoom\n"
                           "}\n";
    QQmlEngine first;
    QQmlEngine second;
    const Created a = create(first, qml);
    const Created b = create(second, qml);
    QVERIFY2(a.object && b.object, qPrintable(a.errors + b.errors));
    // The cast gives null if the property holds an object of another class, which the check below
    // catches before either pointer is used.
    auto *globalA = a.object->property("global").value<ZavoltaQmlGlobal *>();
    auto *globalB = b.object->property("global").value<ZavoltaQmlGlobal *>();
    QVERIFY(globalA && globalB);
    QVERIFY(globalA != globalB);
    // Both show the one process-wide flight-map view.
    globalA->setFlightMapZoom(11.5);
    // Written through A and read through B: 11.5 can only arrive here if the value is held outside
    // the two objects.
    QCOMPARE(globalB->property("flightMapZoom").toDouble(), 11.5);
}

void ZvtQmlRegistrationTest::singletonsOfTheApplication()
{
    QQmlEngine engine;
    const Created created = create(engine, "import QtQml 2.15\nimport MAVLink 1.0\nimport Zavolta.ShapeFileHelper 1.0\n"
                                           "QtObject {\n"
                                           "    property var mavlink: MAVLink\n"
                                           "    property var shapes: ShapeFileHelper\n"
                                           "}\n");
    QVERIFY2(created.object, qPrintable(created.errors));
    // The QML name and the C++ class can differ: MAVLink in QML is an object of class ZvtMAVLink.
    QVERIFY(created.object->property("mavlink").value<QObject *>()->inherits("ZvtMAVLink"));
    QVERIFY(created.object->property("shapes").value<QObject *>()->inherits("ShapeFileHelper"));
}

// Qt Test runs the slots in the order of their declaration, so in a full run this one comes last
// and also sees what the start-up and the earlier tests may have registered.
void ZvtQmlRegistrationTest::categoriesRegisteredBeforeMain()
{
    for (const char *category : {"zvt.zvtapplication", "zvt.zavoltaqmlglobal", "zvt.api.zvtcoreplugin", "zvt.comms.linkmanager"}) {
        QVERIFY2(categoriesAtMain.contains(QLatin1String(category)), category);
    }
    // The lists must match in length and order, so a single category first registered after main()
    // began fails here, even if the four names above were all there in time.
    QCOMPARE(ZvtLoggingCategoryRegister::instance()->registeredCategories(), categoriesAtMain);
}

int main(int argc, char *argv[])
{
    // Read before anything else runs: the file-scope registrations are complete when main begins.
    const QStringList categoriesAtMain = ZvtLoggingCategoryRegister::instance()->registeredCategories();
    // Has to come before the application object, so that whatever it reads or writes under the
    // home directory from its construction on lands in the temporary one.
    SettingsTest::useTemporaryHome();
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    // The tests only import modules and register nothing themselves, so the start-up has to be
    // complete before qExec().
    app.init();
    ZvtQmlRegistrationTest test;
    test.categoriesAtMain = categoriesAtMain;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtQmlRegistrationTest.moc"
#include "ZvtTestSupport.h"
