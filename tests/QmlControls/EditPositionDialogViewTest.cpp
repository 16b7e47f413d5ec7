/*
 * Loads a QML scene with one EditPositionDialog into a QQuickView and drives it through its
 * properties and signals, finding inner items by objectName. The controller type is registered
 * before the scene is created, so that QML can resolve it. The steps of the one test build on each
 * other: open, count the coordinate systems, read the forms, then edit and move.
 */
#include "EditPositionDialogController.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtPositioning/QGeoCoordinate>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQml/qqml.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QtTest>

namespace {

// The objectName is what findChild() looks for in the created tree. The altitude of 12 is given so
// that the test can see it survive the move.
const QByteArray kDialogQml = R"(
import QtQuick
import QtPositioning
import "qrc:/qml/Zavolta/Controls"
Item {
    width: 600; height: 600
    EditPositionDialog {
        objectName: "dialog"
        coordinate: QtPositioning.coordinate(-33.9, 18.4, 12)
    }
}
)";

} // namespace

// The "Edit Position" dialog in a real window: its forms show the controller's facts and "Move" moves the
// coordinate from the chosen form.
class EditPositionDialogViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formsAndMove();
};

void EditPositionDialogViewTest::initTestCase()
{
    qmlRegisterType<EditPositionDialogController>("Zavolta.Controllers", 1, 0, "EditPositionDialogController");
}

void EditPositionDialogViewTest::formsAndMove()
{
    QQuickView view;
    view.resize(600, 600);
    QQmlComponent component(view.engine());
    // The QML comes from memory; the URL serves as the base for relative names and as the file
    // name in error messages.
    component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/EditPositionDialogTest.qml")));
    QObject *root = component.create();
    QVERIFY2(root, qPrintable(component.errorString()));
    view.setContent(QUrl(), &component, root);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QObject *dialog = root->findChild<QObject *>(QStringLiteral("dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("Edit Position"));
    QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
    QTRY_VERIFY(dialog->property("opened").toBool());

    auto *systems = dialog->findChild<QObject *>(QStringLiteral("coordinateSystem"));
    QVERIFY(systems);
    // Three systems at first. The vehicle entry needs both flags: vehicleAvailable makes it four,
    // and clearing showSetPositionFromVehicle takes it back to three although a vehicle is still
    // available.
    QCOMPARE(systems->property("count").toInt(), 3);
    dialog->setProperty("vehicleAvailable", true);
    QCOMPARE(systems->property("count").toInt(), 4);
    dialog->setProperty("showSetPositionFromVehicle", false);
    QCOMPARE(systems->property("count").toInt(), 3);

    // The controller's values fill the forms.
    QCOMPARE(dialog->findChild<QObject *>(QStringLiteral("zone"))->property("text").toString(), QStringLiteral("34"));
    // The zone above follows from the longitude: (18.4 + 180) / 6 = 33.07, rounded down and plus
    // one gives 34. Latitude is shown with seven decimals.
    QCOMPARE(dialog->findChild<QObject *>(QStringLiteral("latitude"))->property("text").toString(),
             QStringLiteral("-33.9000000"));
    QVERIFY(!dialog->findChild<QObject *>(QStringLiteral("mgrs"))->property("text").toString().isEmpty());

    // Move from the geographic form: the altitude stays, the dialog closes.
    dialog->findChild<QObject *>(QStringLiteral("latitude"))->setProperty("text", QStringLiteral("-34.25"));
    // Emits the button's signal directly, so no mouse event or item position is involved.
    QVERIFY(QMetaObject::invokeMethod(dialog->findChild<QObject *>(QStringLiteral("moveGeographic")), "clicked"));
    QTRY_VERIFY(!dialog->property("opened").toBool());
    const auto moved = dialog->property("coordinate").value<QGeoCoordinate>();
    QCOMPARE(moved.latitude(), -34.25);
    QCOMPARE(moved.longitude(), 18.4);
    QCOMPARE(moved.altitude(), 12.0);
}

ZVT_VEHICLE_TEST_MAIN(EditPositionDialogViewTest)
#include "EditPositionDialogViewTest.moc"
