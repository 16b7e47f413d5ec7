/*
 * Fills a GeoTagImageModel through addImage(), setStatus(), setCoordinate() and clear(), then
 * reads it back as a view would, through indexes, role numbers and signals. Each test builds its
 * own model, so none depends on another's rows. The signal counts are running totals, so the order
 * of the calls within a test matters.
 */
#include "GeoTagImageModel.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// The geotagging image list: rows, roles and the signals the page follows.
class GeoTagImageModelTest : public QObject
{
    Q_OBJECT

private slots:
    void rolesAndRows();
    void signals_();
    void outOfRange();
};

void GeoTagImageModelTest::rolesAndRows()
{
    GeoTagImageModel model;
    // Attached while the model is still empty, so the tester also follows the row insertions and
    // data changes below and fails the test on a broken model contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QHash<int, QByteArray> roles = model.roleNames();
    // The roles are pinned as plain numbers: 257 is Qt::UserRole + 1.
    QCOMPARE(roles, (QHash<int, QByteArray>{{257, "fileName"}, {258, "filePath"}, {259, "status"}, {260, "statusString"},
                                            {261, "errorMessage"}, {262, "coordinate"}}));
    model.addImage(QStringLiteral("/data/flight/IMG_0001.JPG"));
    model.addImage(QStringLiteral("/data/flight/sub/b.jpeg"));
    QCOMPARE(model.count(), 2);
    const QModelIndex first = model.index(0);
    QCOMPARE(first.data(257).toString(), QStringLiteral("IMG_0001.JPG"));
    QCOMPARE(first.data(258).toString(), QStringLiteral("/data/flight/IMG_0001.JPG"));
    QCOMPARE(first.data(259).toInt(), int(GeoTagImageModel::Pending));
    QCOMPARE(first.data(260).toString(), QStringLiteral("Pending"));
    QVERIFY(!first.data(262).value<QGeoCoordinate>().isValid());
    QVERIFY(!first.data(263).isValid());
    // The list is flat: a row used as a parent still counts all rows.
    QCOMPARE(model.rowCount(first), 2);

    const QStringList texts = {"Pending", "Processing", "Tagged", "Skipped", "Failed", ""};
    for (int status = 0; status < texts.size(); status++) {
        // Rows 0 to 4 of the list are the named statuses; the last pass sends 7, which has no
        // name, and expects an empty text.
        model.setStatus(1, GeoTagImageModel::Status(status == 5 ? 7 : status), QString());
        QCOMPARE(model.index(1).data(260).toString(), texts[status]);
    }
    model.setCoordinate(0, QGeoCoordinate(1, 2, 3));
    QCOMPARE(first.data(262).value<QGeoCoordinate>(), QGeoCoordinate(1, 2, 3));
}

void GeoTagImageModelTest::signals_()
{
    GeoTagImageModel model;
    QSignalSpy count(&model, &GeoTagImageModel::countChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.clear();
    QCOMPARE(count.size(), 0);
    QCOMPARE(reset.size(), 0);
    model.addImage(QStringLiteral("a.jpg"));
    QCOMPARE(count.size(), 1);

    // A new image is already Pending without an error text, so nothing changes and no signal may
    // come.
    model.setStatus(0, GeoTagImageModel::Pending, QString());
    QCOMPARE(changed.size(), 0);
    model.setStatus(0, GeoTagImageModel::Skipped, QStringLiteral("No matching trigger"));
    // The status stays Skipped, but the new error text alone counts as a change.
    model.setStatus(0, GeoTagImageModel::Skipped, QStringLiteral("Could not read EXIF timestamp"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(2).value<QList<int>>(), (QList<int>{259, 260, 261}));
    model.setCoordinate(0, QGeoCoordinate(5, 6));
    // Repeating the same coordinate is silent: two status changes plus one move make 3.
    model.setCoordinate(0, QGeoCoordinate(5, 6));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.last().at(2).value<QList<int>>(), (QList<int>{262}));

    model.clear();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(count.size(), 2);
    QCOMPARE(model.count(), 0);
}

void GeoTagImageModelTest::outOfRange()
{
    GeoTagImageModel model;
    model.addImage(QStringLiteral("a.jpg"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The only valid row is 0, so -1 and 1 test both edges.
    for (int row : {-1, 1}) {
        model.setStatus(row, GeoTagImageModel::Failed, QStringLiteral("x"));
        model.setCoordinate(row, QGeoCoordinate(1, 1));
    }
    QCOMPARE(changed.size(), 0);
    QVERIFY(!model.data(QModelIndex(), 257).isValid());
    QVERIFY(!model.data(model.index(1), 257).isValid());
}

QTEST_GUILESS_MAIN(GeoTagImageModelTest)
#include "GeoTagImageModelTest.moc"
