/*
 * Loads the camera panel and the grid panel in turn, each bound to a fresh calculator, and drives
 * them without a window. Input is imitated by setting a control's property and invoking its
 * signal; the result is then read from the calculator. Changes made on the calculator are checked
 * the other way, by the text, visibility and enabled state of the controls. init() builds the
 * objects from the plan up to the QML engine, load() adds the panel, and cleanup() takes them down
 * in reverse.
 */
#include "CameraCalc.h"
#include "CameraCalcTestSupport.h"
#include "PlanItemTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QtTest>

#include <memory>

// The calculator's two editor panels loaded from the resources: what they show for each camera kind and what
// their controls write back.
class CameraCalcPanelsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cameraPanel();
    void gridPanel();

private:
    /// The panel with the calculator set, or nullptr with the component's errors failed.
    QQuickItem *load(const QString &file);
    // Searches the whole tree below the panel by objectName. The result is null before load() or
    // for an unknown name, so the names used here have to match those in the QML.
    QQuickItem *child(const char *objectName) const;

    // Declared in order of dependence: the calculator uses the plan's controller, and the panel
    // uses the calculator and the engine. Destruction in reverse order keeps what a binding reads
    // alive until the panel is gone.
    std::unique_ptr<CameraCatalogueHooks> _hooks;
    std::unique_ptr<TestPlan> _plan;
    std::unique_ptr<CameraCalc> _calc;
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QQuickItem> _panel;
};

void CameraCalcPanelsTest::initTestCase()
{
    // The style has to be chosen before QML that uses Qt Quick Controls is loaded; a later call
    // has no effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

// Runs before each test function. The warning pattern lasts for one function, so it is set here
// and not in initTestCase().
void CameraCalcPanelsTest::init()
{
    // A binding or type error of a panel fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qml/")));
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    // Removes the group under which the calculator is created below, so values stored by an
    // earlier test cannot replace the defaults.
    settings->remove(QStringLiteral("PanelsTest"));
    settings->sync();
    _hooks = std::make_unique<CameraCatalogueHooks>();
    _plan = std::make_unique<TestPlan>();
    _calc = std::make_unique<CameraCalc>(_plan->controller.get(), QStringLiteral("PanelsTest"));
    _engine = std::make_unique<QQmlEngine>();
}

void CameraCalcPanelsTest::cleanup()
{
    // The panel goes first, while the objects its bindings read still exist.
    _panel.reset();
    _engine.reset();
    _calc.reset();
    _plan.reset();
    _hooks.reset();
}

QQuickItem *CameraCalcPanelsTest::load(const QString &file)
{
    QQmlComponent component(_engine.get(), QUrl(QStringLiteral("qrc:/qml/Zavolta/Controls/") + file));
    // Passing the calculator as an initial property sets it before the bindings are first
    // evaluated, so they do not run against a null calculator and raise warnings.
    QObject *object = component.createWithInitialProperties({{"cameraCalc", QVariant::fromValue<QObject *>(_calc.get())}});
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // The test owns the created object, and a second load() replaces the first panel. If the root
    // is no QQuickItem, the cast gives null and so does load().
    _panel.reset(qobject_cast<QQuickItem *>(object));
    return _panel.get();
}

QQuickItem *CameraCalcPanelsTest::child(const char *objectName) const
{
    return _panel ? _panel->findChild<QQuickItem *>(QString::fromLatin1(objectName)) : nullptr;
}

void CameraCalcPanelsTest::cameraPanel()
{
    QVERIFY(load(QStringLiteral("CameraCalcCamera.qml")));
    QQuickItem *brand = child("brandCombo");
    QQuickItem *model = child("modelCombo");
    QVERIFY(brand && model);
    QCOMPARE(brand->property("count").toInt(), 12);
    QCOMPARE(brand->property("currentText").toString(), CameraCalc::xlatManualCameraName());
    // isVisible() gives the effective state, so it is also false when a parent is hidden.
    QVERIFY(!model->isVisible());
    QVERIFY(!child("cameraSpecs")->isVisible());

    // Choosing a brand in the box chooses its first camera; the model box follows.
    const int sony = brand->property("count").toInt() - 4;
    // Changing a box's index from code does not emit activated, so the signal is invoked with the
    // index a user would pick: 12 - 4 = 8 for this brand.
    QVERIFY(QMetaObject::invokeMethod(brand, "activated", Q_ARG(int, sony)));
    QCOMPARE(_calc->cameraBrand(), QStringLiteral("Sony"));
    QCOMPARE(_calc->cameraName()->rawValue().toString(), QStringLiteral("Sony a6000 16mm"));
    QVERIFY(model->isVisible());
    QCOMPARE(model->property("count").toInt(), 14);
    // The model box leaves out the brand that the camera's full name starts with.
    QCOMPARE(model->property("currentText").toString(), QStringLiteral("a6000 16mm"));
    QVERIFY(child("cameraSpecs")->isVisible());
    // The values of a listed camera are shown with two decimals but cannot be edited; a custom
    // camera unlocks them below.
    QVERIFY(!child("sensorWidthField")->isEnabled());
    QCOMPARE(child("sensorWidthField")->property("text").toString(), QStringLiteral("23.50"));

    QVERIFY(QMetaObject::invokeMethod(model, "activated", Q_ARG(int, 4)));
    QCOMPARE(_calc->cameraName()->rawValue().toString(), QStringLiteral("Sony a7R II Zeiss 21mm f/2.8"));
    // A fixed orientation hides the orientation buttons.
    QVERIFY(!child("orientation")->isVisible());

    // A brand set from outside reselects the box.
    _calc->setCameraBrand(CameraCalc::xlatCustomCameraName());
    QCOMPARE(brand->property("currentText").toString(), CameraCalc::xlatCustomCameraName());
    QVERIFY(!model->isVisible());
    QVERIFY(child("orientation")->isVisible());
    QQuickItem *sensorWidth = child("sensorWidthField");
    QVERIFY(sensorWidth->isEnabled());
    // Setting the text does not emit editingFinished, and that signal is what makes the field
    // write its value to the calculator.
    sensorWidth->setProperty("text", QStringLiteral("12.5"));
    QVERIFY(QMetaObject::invokeMethod(sensorWidth, "editingFinished"));
    QCOMPARE(_calc->sensorWidth()->rawValue().toDouble(), 12.5);

    // Invoking clicked does not toggle the button by itself, so the checked state below has to
    // come from the calculator's value.
    QVERIFY(QMetaObject::invokeMethod(child("portraitButton"), "clicked"));
    QCOMPARE(_calc->landscape()->rawValue().toBool(), false);
    QVERIFY(child("portraitButton")->property("checked").toBool());
    QVERIFY(QMetaObject::invokeMethod(child("landscapeButton"), "clicked"));
    QCOMPARE(_calc->landscape()->rawValue().toBool(), true);

    QVERIFY(QMetaObject::invokeMethod(brand, "activated", Q_ARG(int, 0)));
    QVERIFY(_calc->isManualCamera());
    QVERIFY(!child("cameraSpecs")->isVisible());
}

void CameraCalcPanelsTest::gridPanel()
{
    QVERIFY(load(QStringLiteral("CameraCalcGrid.qml")));
    // The label is a property of the panel and comes back as the text of the distance button.
    _panel->setProperty("distanceToSurfaceLabel", QStringLiteral("Altitude"));
    QVERIFY(child("manualGrid")->isVisible());
    QVERIFY(!child("cameraGrid")->isVisible());
    QQuickItem *frontal = child("manualFrontalField");
    frontal->setProperty("text", QStringLiteral("9.5"));
    QVERIFY(QMetaObject::invokeMethod(frontal, "editingFinished"));
    QCOMPARE(_calc->adjustedFootprintFrontal()->rawValue().toDouble(), 9.5);

    _calc->setCameraBrand(CameraCalc::xlatCustomCameraName());
    QVERIFY(!child("manualGrid")->isVisible());
    QVERIFY(child("cameraGrid")->isVisible());
    QCOMPARE(child("distanceButton")->property("text").toString(), QStringLiteral("Altitude"));
    QVERIFY(child("distanceButton")->property("checked").toBool());
    QVERIFY(child("distanceField")->isEnabled());
    QVERIFY(!child("densityField")->isEnabled());

    // Distance and density depend on each other, so one is entered and the other computed; the
    // button chosen decides which field is enabled.
    QVERIFY(QMetaObject::invokeMethod(child("densityButton"), "clicked"));
    QCOMPARE(_calc->valueSetIsDistance()->rawValue().toBool(), false);
    QVERIFY(!child("distanceField")->isEnabled());
    QQuickItem *density = child("densityField");
    QVERIFY(density->isEnabled());
    density->setProperty("text", QStringLiteral("1.2"));
    QVERIFY(QMetaObject::invokeMethod(density, "editingFinished"));
    // Entering a density recomputes the distance, about 35.008 for 1.2. The field rounds it to
    // 35.01, while the calculator keeps the finer value.
    QVERIFY(std::abs(_calc->distanceToSurface()->rawValue().toDouble() - 35.008) < 0.005);
    QCOMPARE(child("distanceField")->property("text").toString(), QStringLiteral("35.01"));

    // A value the fact refuses is not stored.
    QQuickItem *overlap = child("frontalOverlapField");
    overlap->setProperty("text", QStringLiteral("95"));
    QVERIFY(QMetaObject::invokeMethod(overlap, "editingFinished"));
    // 95 is refused and the earlier 70 stays; the refusal does not keep the next entry, 80, from
    // being stored.
    QCOMPARE(_calc->frontalOverlap()->rawValue().toDouble(), 70.0);
    overlap->setProperty("text", QStringLiteral("80"));
    QVERIFY(QMetaObject::invokeMethod(overlap, "editingFinished"));
    QCOMPARE(_calc->frontalOverlap()->rawValue().toDouble(), 80.0);

    QVERIFY(QMetaObject::invokeMethod(child("distanceButton"), "clicked"));
    QCOMPARE(_calc->valueSetIsDistance()->rawValue().toBool(), true);
}

ZVT_VEHICLE_TEST_MAIN(CameraCalcPanelsTest)
#include "CameraCalcPanelsTest.moc"
