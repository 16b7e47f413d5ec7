/*
 * Asks ZvtImageProvider for images by id and checks which picture comes back and what size is
 * reported. An id has the form vehicle/index: the vehicle number picks a stored image, and an id
 * that is malformed or has no image gives the placeholder. The provider is called directly at
 * first, and in the last case through a QML engine and image URLs. Test images are 64 x 32 and the
 * placeholder is 320 x 240, so the size alone tells them apart.
 */
#include "ZvtImageProvider.h"

#include <QtGui/QPainter>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

// The image provider with a vehicle image stored under vehicle id 1: what each id gives, the placeholder's
// pixels and a QML image that loads through the provider.
class ZvtImageProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void placeholderIsDrawn();
    void requestImage_data();
    void requestImage();
    void laterImageReplacesEarlier();
    void loadsInQml();

private:
    static QImage vehicleImage(QColor color);
};

QImage ZvtImageProviderTest::vehicleImage(QColor color)
{
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

void ZvtImageProviderTest::placeholderIsDrawn()
{
    ZvtImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage(QStringLiteral("0/0"), &size, QSize());
    QCOMPARE(size, QSize(320, 240));
    QCOMPARE(image.size(), QSize(320, 240));
    QCOMPARE(image.format(), QImage::Format_RGBA8888);

    // Black and opaque everywhere except the white text, which sits in the middle of the image.
    QRect text;
    // Grey is accepted because the edges of the text may be smoothed, but a tint is not. Pixels
    // brighter than 200 are joined into one bounding box, which starts out empty.
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const QColor pixel = image.pixelColor(x, y);
            QCOMPARE(pixel.alpha(), 255);
            QCOMPARE(pixel.red(), pixel.green());
            QCOMPARE(pixel.green(), pixel.blue());
            if (pixel.red() > 200) {
                text = text.united(QRect(x, y, 1, 1));
            }
        }
    }
    // Ranges rather than exact figures, because the font can differ between machines.
    QVERIFY2(text.width() > 40 && text.height() >= 10 && text.height() <= 30,
             qPrintable(QStringLiteral("%1x%2").arg(text.width()).arg(text.height())));
    // The middle of 320 x 240 is 160,120, give or take a few pixels for the shape of the letters.
    QVERIFY2(qAbs(text.center().x() - 160) <= 4 && qAbs(text.center().y() - 120) <= 6,
             qPrintable(QStringLiteral("%1,%2").arg(text.center().x()).arg(text.center().y())));
    // The loop above lets grey through, so two opposite corners are checked for true black.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(image.pixelColor(319, 239), QColor(Qt::black));
    QCOMPARE(provider.placeholder(), image);
}

void ZvtImageProviderTest::requestImage_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("vehicleOne"); // false: the placeholder
    QTest::addColumn<QSize>("size");      // what size holds afterwards; it starts at 1 x 1

    const QSize untouched(1, 1);
    QTest::newRow("vehicle 1") << "1/5" << true << QSize(64, 32);
    // 4294967296 is 2 to the power 32, so an index too large for 32 bits must still be accepted.
    QTest::newRow("vehicle 1, large index") << "1/4294967296" << true << QSize(64, 32);
    // Vehicle numbers wrap at 256: 257 - 256 = 1.
    QTest::newRow("vehicle 257 is vehicle 1") << "257/0" << true << QSize(64, 32);
    QTest::newRow("empty parts dropped") << "/1//5/" << true << QSize(64, 32);
    // Vehicle 0, and 256 which wraps to it, report the placeholder's size. The other ids that fall
    // back to the placeholder leave the caller's size alone.
    QTest::newRow("vehicle 0") << "0/3" << false << QSize(320, 240);
    QTest::newRow("vehicle 256 is vehicle 0") << "256/3" << false << QSize(320, 240);
    QTest::newRow("vehicle without image") << "2/1" << false << untouched;
    QTest::newRow("non-numeric index") << "1/abc" << false << untouched;
    QTest::newRow("non-numeric vehicle") << "one/1" << false << untouched;
    QTest::newRow("negative vehicle") << "-1/1" << false << untouched;
    // Many number parsers read +1 as 1. Here the sign makes the id invalid, although vehicle 1 has
    // an image.
    QTest::newRow("signed index") << "1/+1" << false << untouched;
    QTest::newRow("three parts") << "1/2/3" << false << untouched;
    QTest::newRow("number without slash") << "7" << false << untouched;
    QTest::newRow("empty") << "" << false << untouched;
}

void ZvtImageProviderTest::requestImage()
{
    QFETCH(QString, id);
    QFETCH(bool, vehicleOne);
    QFETCH(QSize, size);

    ZvtImageProvider provider;
    const QImage stored = vehicleImage(Qt::red);
    provider.setImage(1, stored);

    // No image here is 1 x 1, so this start value shows whether requestImage wrote a size at all.
    QSize reported(1, 1);
    // The requested size is ignored: nothing is scaled.
    const QImage image = provider.requestImage(id, &reported, QSize(16, 16));
    QCOMPARE(image, vehicleOne ? stored : provider.placeholder());
    QCOMPARE(reported, size);
    // A null size pointer is allowed, and asking again for the same id gives the same image.
    QCOMPARE(provider.requestImage(id, nullptr, QSize()), image);
}

void ZvtImageProviderTest::laterImageReplacesEarlier()
{
    ZvtImageProvider provider;
    provider.setImage(7, vehicleImage(Qt::red));
    provider.setImage(263, vehicleImage(Qt::blue)); // 263 % 256 == 7
    QCOMPARE(provider.requestImage(QStringLiteral("7/1"), nullptr, QSize()), vehicleImage(Qt::blue));
    // Vehicle 0 can be given an image like any other, and it then takes the placeholder's place
    // for that id.
    provider.setImage(0, vehicleImage(Qt::green));
    QCOMPARE(provider.requestImage(QStringLiteral("0/1"), nullptr, QSize()), vehicleImage(Qt::green));
}

void ZvtImageProviderTest::loadsInQml()
{
    QQmlEngine engine;
    auto *provider = new ZvtImageProvider();
    provider->setImage(1, vehicleImage(Qt::red));
    // The engine takes ownership of the provider, so it is made with new and not deleted here. It
    // has to be added before the QML is created, because the image URLs look it up by this name.
    engine.addImageProvider(QStringLiteral("ZvtImages"), provider);

    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "    property alias flow: flow\n"
                      "    property alias waiting: waiting\n"
                      "    Image { id: flow; source: \"image://ZvtImages/1/1\" }\n"
                      "    Image { id: waiting; source: \"image://ZvtImages/9/1\" }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *flow = root->property("flow").value<QObject *>();
    auto *waiting = root->property("waiting").value<QObject *>();
    // Loading may finish after create() returns, so QTRY_COMPARE keeps events running until the
    // status matches or the time is up.
    QTRY_COMPARE(flow->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(flow->property("implicitWidth").toReal(), 64.0);
    // Nothing is stored for vehicle 9, yet the item ends up ready and not in error, because it
    // receives the 320 wide placeholder.
    QTRY_COMPARE(waiting->property("status").toInt(), 1);
    QCOMPARE(waiting->property("implicitWidth").toReal(), 320.0);
}

// Images and text need the GUI application that QTEST_MAIN provides, not the guiless form.
QTEST_MAIN(ZvtImageProviderTest)
#include "ZvtImageProviderTest.moc"
