/*
 * Checks that QML can use the settings groups under their own types. The test table is built from
 * the manager's properties, and each row compiles a small QML object that imports the module,
 * declares a property of the group's type and binds it to the manager's group. initTestCase()
 * registers the types and initialises the shared manager once, which the rows depend on. A further
 * test makes sure that QML cannot create such a group itself.
 */
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QMetaProperty>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

// Every settings group of the manager is a type QML knows, in its module, and QML reaches each group's object
// through the manager with that type.
class SettingsQmlTypesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void groupTypeKnown_data();
    void groupTypeKnown();
    void notCreatable();
};

// Qt Test runs this once, ahead of the data function and the tests.
void SettingsQmlTypesTest::initTestCase()
{
    SettingsManager::registerQmlTypes();
    SettingsManager::instance()->init();
}

void SettingsQmlTypesTest::groupTypeKnown_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("module");
    // Taking the rows from the meta-object covers a newly added group without a change here.
    // Starting at propertyOffset() leaves out inherited properties such as objectName.
    const QMetaObject *metaObject = &SettingsManager::staticMetaObject;
    for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); i++) {
        const QMetaProperty property = metaObject->property(i);
        // A pointer property reports a type such as "LogViewerSettings*", while QML names the type
        // without the star.
        const QString type = QString::fromLatin1(property.typeName()).remove(QLatin1Char('*')).trimmed();
        if (!type.endsWith(QLatin1String("Settings"))) {
            continue;
        }
        // The log viewer's group belongs to the station's main module, the others to the settings module.
        const QString module = (type == QLatin1String("LogViewerSettings")) ? QStringLiteral("Zavolta")
                                                                              : QStringLiteral("Zavolta.SettingsManager");
        QTest::newRow(property.name()) << QString::fromLatin1(property.name()) << type << module;
    }
}

void SettingsQmlTypesTest::groupTypeKnown()
{
    QFETCH(QString, property);
    QFETCH(QString, type);
    QFETCH(QString, module);

    QQmlEngine engine;
    // The context property has to exist before create(), which evaluates the binding that uses it.
    engine.rootContext()->setContextProperty(QStringLiteral("settingsManager"), SettingsManager::instance());
    QQmlComponent component(&engine);
    // The typed property does the checking: an unknown type name keeps the component from
    // compiling, and an object of another type cannot be assigned, which leaves group null and
    // reached false.
    component.setData(QStringLiteral("import QtQml\n"
                                     "import %1 1.0\n"
                                     "QtObject {\n"
                                     "    property %2 group: settingsManager.%3\n"
                                     "    property bool reached: group !== null\n"
                                     "}\n")
                          .arg(module, type, property)
                          .toUtf8(),
                      QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(object->property("reached").toBool());
    // Comparing the pointers shows that QML received the manager's own object and not another one
    // of the same type.
    QCOMPARE(object->property("group").value<QObject *>(), SettingsManager::instance()->property(qPrintable(property)).value<QObject *>());
}

void SettingsQmlTypesTest::notCreatable()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Zavolta 1.0\nQtObject { property var made: LogViewerSettings {} }\n", QUrl());
    QScopedPointer<QObject> object(component.create());
    QVERIFY(!object);
    // A null object alone could also come from a misspelled type or module, so the message has to
    // confirm that creation was refused.
    QVERIFY2(component.errorString().contains(QStringLiteral("not creatable")), qPrintable(component.errorString()));
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    SettingsQmlTypesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SettingsQmlTypesTest.moc"
