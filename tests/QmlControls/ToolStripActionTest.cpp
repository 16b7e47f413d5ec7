/*
 * Creates ToolStripAction objects in C++ and in QML and checks what they start with, store and
 * signal. The two types are registered once, before the test slots run, and the QML list case
 * depends on that. The write cases go through Qt's property system by name, so covering one more
 * property takes one more row. The last case builds a ToolStripActionList from QML text and then
 * edits its model from C++.
 */
#include "ToolStripAction.h"
#include "ToolStripActionList.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlListReference>
#include <QtTest/QtTest>

// Tool strip actions as value holders, and a list of them declared in QML.
class ToolStripActionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newAction();
    void writes_data();
    void writes();
    void dropPanelAlwaysSignals();
    void listDeclaredInQml();
};

void ToolStripActionTest::initTestCase()
{
    // QTest calls initTestCase before the test slots, so both names are known to QML by the time
    // listDeclaredInQml compiles its import of Zavolta.Controls 1.0.
    qmlRegisterType<ToolStripAction>("Zavolta.Controls", 1, 0, "ToolStripAction");
    qmlRegisterType<ToolStripActionList>("Zavolta.Controls", 1, 0, "ToolStripActionList");
}

void ToolStripActionTest::newAction()
{
    ToolStripAction action;
    QVERIFY(action.enabled());
    QVERIFY(action.visible());
    QVERIFY(!action.checkable());
    QVERIFY(!action.checked());
    QVERIFY(!action.showAlternateIcon());
    QVERIFY(!action.biColorIcon());
    QVERIFY(!action.fullColorIcon());
    QVERIFY(!action.nonExclusive());
    QCOMPARE(action.toolStripIndex(), -1);
    QVERIFY(action.text().isEmpty());
    QVERIFY(action.iconSource().isEmpty());
    QVERIFY(action.alternateIconSource().isEmpty());
    QVERIFY(!action.dropPanelComponent());
}

// Each row names a property and a value other than the starting one that newAction checks, such as
// 3 for toolStripIndex, which starts at -1. A row holding the starting value would fail, since
// writing it sends no signal.
void ToolStripActionTest::writes_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("enabled") << QByteArray("enabled") << QVariant(false);
    QTest::newRow("visible") << QByteArray("visible") << QVariant(false);
    QTest::newRow("checkable") << QByteArray("checkable") << QVariant(true);
    QTest::newRow("checked") << QByteArray("checked") << QVariant(true);
    QTest::newRow("showAlternateIcon") << QByteArray("showAlternateIcon") << QVariant(true);
    QTest::newRow("biColorIcon") << QByteArray("biColorIcon") << QVariant(true);
    QTest::newRow("fullColorIcon") << QByteArray("fullColorIcon") << QVariant(true);
    QTest::newRow("nonExclusive") << QByteArray("nonExclusive") << QVariant(true);
    QTest::newRow("toolStripIndex") << QByteArray("toolStripIndex") << QVariant(3);
    QTest::newRow("text") << QByteArray("text") << QVariant(QStringLiteral("Takeoff"));
    QTest::newRow("iconSource") << QByteArray("iconSource") << QVariant(QStringLiteral("/res/takeoff.svg"));
    QTest::newRow("alternateIconSource") << QByteArray("alternateIconSource") << QVariant(QStringLiteral("/res/land.svg"));
}

void ToolStripActionTest::writes()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    ToolStripAction action;
    // The notify signal is looked up from the property's name, so one body serves all rows. For a
    // name the class does not declare, the index is -1 and setProperty returns false, so the first
    // check below fails.
    const QMetaProperty meta = action.metaObject()->property(action.metaObject()->indexOfProperty(property));
    QSignalSpy spy(&action, meta.notifySignal());

    // A new value is stored and signalled with that value; the same value again changes nothing.
    QVERIFY(action.setProperty(property, value));
    QCOMPARE(action.property(property), value);
    QCOMPARE(spy.count(), 1);
    // The signal must carry the new value as its first argument.
    QCOMPARE(spy.at(0).at(0), value);
    QVERIFY(action.setProperty(property, value));
    QCOMPARE(spy.count(), 1);
}

// Unlike the properties in writes(), the drop panel is signalled on each set: two sets of the same
// component give 2 signals, and clearing it with null gives the third. A guard against equal
// values in the setter would break the first count.
void ToolStripActionTest::dropPanelAlwaysSignals()
{
    ToolStripAction action;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    QSignalSpy spy(&action, &ToolStripAction::dropPanelComponentChanged);
    action.setDropPanelComponent(&component);
    action.setDropPanelComponent(&component);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(action.dropPanelComponent(), &component);
    action.setDropPanelComponent(nullptr);
    QCOMPARE(spy.count(), 3);
    QVERIFY(!action.dropPanelComponent());
}

void ToolStripActionTest::listDeclaredInQml()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\n"
                      "import Zavolta.Controls 1.0\n"
                      "ToolStripActionList {\n"
                      "    model: [\n"
                      "        ToolStripAction { text: \"Takeoff\" },\n"
                      "        ToolStripAction { text: \"Land\"; enabled: false },\n"
                      "        ToolStripAction { text: \"RTL\"; dropPanelComponent: Component { QtObject {} } }\n"
                      "    ]\n"
                      "    property int count: model.length\n"
                      "    property string second: model[1].text\n"
                      "}\n",
                      QUrl());
    // create() returns null when the text does not compile or names an unregistered type, so root
    // is checked first and the component's error text is shown. Declared after the engine, root is
    // deleted before it.
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("count").toInt(), 3);
    QCOMPARE(root->property("second").toString(), QStringLiteral("Land"));

    // The same list seen from C++, where entries come back as QObject pointers and the casts below
    // confirm their type.
    QQmlListReference model(root.data(), "model");
    QCOMPARE(model.count(), 3);
    const QStringList expected{QStringLiteral("Takeoff"), QStringLiteral("Land"), QStringLiteral("RTL")};
    for (int i = 0; i < 3; i++) {
        auto *action = qobject_cast<ToolStripAction *>(model.at(i));
        QVERIFY(action);
        QCOMPARE(action->text(), expected.at(i));
    }
    QVERIFY(!qobject_cast<ToolStripAction *>(model.at(1))->enabled());
    QVERIFY(qobject_cast<ToolStripAction *>(model.at(2))->dropPanelComponent());

    // The list acts on its own entries: remove-last, replace and clear; the actions stay QML's.
    ToolStripAction extra;
    // extra lives on the stack and goes out of scope before root, so the list must neither delete
    // it nor still hold it by then. The clear() below drops the pointer in time.
    QVERIFY(model.removeLast());
    QCOMPARE(model.count(), 2);
    QVERIFY(model.replace(0, &extra));
    QCOMPARE(model.at(0), &extra);
    QVERIFY(model.clear());
    QCOMPARE(model.count(), 0);
}

// This macro supplies main with an application object and runs the slots. The .moc file is
// included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ToolStripActionTest)
#include "ToolStripActionTest.moc"
