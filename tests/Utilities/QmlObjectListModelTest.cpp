#include "QmlObjectListModel.h"

#include <QtQml/QJSEngine>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// A child with its own dirty flag, as list entries usually have.
class DirtyChild : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
public:
    bool dirty() const { return _dirty; }
    void setDirty(bool d) { _dirty = d; emit dirtyChanged(d); }
signals:
    void dirtyChanged(bool dirty);
private:
    bool _dirty = false;
};

class QmlObjectListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void nestedReset();
    void unbalancedEnd();
    void outOfRangeReads();
    void appendSignals();
    void insertListAtIndex();
    void removeAtDisconnects();
    void childDirtyPropagates();
    void setDirtyFalseClearsChildren();
    void clearKeepsObjectsAndConnections();
    void clearAndDeleteContents();
    void swapObjectList();
    void cppOwnershipSurvivesGarbageCollection();
};

void QmlObjectListModelTest::nestedReset()
{
    QmlObjectListModel model;
    QObject a;
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy count(&model, &QmlObjectListModel::countChanged);
    model.beginResetModel();
    model.beginResetModel();
    model.beginResetModel();
    model.endResetModel();
    model.endResetModel();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(aboutToReset.count(), 1);
    model.endResetModel();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(count.count(), 1);
}

void QmlObjectListModelTest::unbalancedEnd()
{
    QmlObjectListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QTest::ignoreMessage(QtWarningMsg, "QmlObjectListModel::endResetModel called without prior beginResetModel");
    model.endResetModel();
    QCOMPARE(reset.count(), 0);
    // The count stayed at 0: a new pair still resets once.
    model.beginResetModel();
    model.endResetModel();
    QCOMPARE(reset.count(), 1);

    auto *destroyed = new QmlObjectListModel;
    destroyed->beginResetModel();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unbalanced nesting.*_resetModelNestingCount: 1")));
    delete destroyed;
}

void QmlObjectListModelTest::outOfRangeReads()
{
    QmlObjectListModel model;
    QObject a;
    a.setObjectName(QStringLiteral("alpha"));
    model.append(&a);
    QCOMPARE(model.get(-1), nullptr);
    QCOMPARE(model.get(1), nullptr);
    QCOMPARE(model[0], &a);
    QCOMPARE(model.data(model.index(0), QmlObjectListModel::TextRole).toString(), QStringLiteral("alpha"));
    QCOMPARE(model.data(model.index(0), QmlObjectListModel::ObjectRole).value<QObject *>(), &a);
    QVERIFY(!model.data(model.index(0), Qt::UserRole + 2).isValid());
    QVERIFY(!model.setData(model.index(0), QVariant::fromValue<QObject *>(&a), QmlObjectListModel::TextRole));
    QCOMPARE(model.roleNames().value(Qt::UserRole), QByteArray("object"));
    QCOMPARE(model.roleNames().value(Qt::UserRole + 1), QByteArray("text"));

    QObject b;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(0), QVariant::fromValue<QObject *>(&b), QmlObjectListModel::ObjectRole));
    QCOMPARE(model.get(0), &b);
    QCOMPARE(changed.count(), 1);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid index - index:count 5 1")));
    QCOMPARE(model.removeAt(5), nullptr);
    QCOMPARE(model.count(), 1);
}

void QmlObjectListModelTest::appendSignals()
{
    QmlObjectListModel model;
    QObject a, b;
    QList<QString> order;
    connect(&model, &QmlObjectListModel::countChanged, this, [&](int c) { order << QStringLiteral("count %1").arg(c); });
    connect(&model, &QmlObjectListModel::dirtyChanged, this, [&](bool d) { order << QStringLiteral("dirty %1").arg(d); });
    model.append(&a);
    model.append(&b);
    QCOMPARE(order, (QList<QString>{"count 1", "dirty 1", "count 2"}));
}

void QmlObjectListModelTest::insertListAtIndex()
{
    QmlObjectListModel model;
    QObject a, b, x, y, z;
    model.append(&a);
    model.append(&b);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.insert(1, QList<QObject *>{&x, &y, &z});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 3);
    QCOMPARE(model.objectList(), (QList<QObject *>{&a, &x, &y, &z, &b}));
}

void QmlObjectListModelTest::removeAtDisconnects()
{
    QmlObjectListModel model;
    DirtyChild child;
    model.append(&child);
    model.setDirty(false);
    QCOMPARE(model.removeAt(0), &child);
    QVERIFY(model.dirty());
    model.setDirty(false);
    QSignalSpy dirty(&model, &QmlObjectListModel::dirtyChanged);
    child.setDirty(true);
    QCOMPARE(dirty.count(), 0);
    QVERIFY(!model.dirty());
}

void QmlObjectListModelTest::childDirtyPropagates()
{
    QmlObjectListModel model;
    DirtyChild child;
    model.append(&child);
    QVERIFY(model.dirty());
    QSignalSpy dirty(&model, &QmlObjectListModel::dirtyChanged);
    child.setDirty(false); // a clean child never cleans the model
    QCOMPARE(dirty.count(), 1);
    QCOMPARE(dirty.first().first().toBool(), true);
    QVERIFY(model.dirty());
}

void QmlObjectListModelTest::setDirtyFalseClearsChildren()
{
    QmlObjectListModel model;
    DirtyChild child;
    QObject plain;
    model.append(&child);
    model.append(&plain);
    child.setDirty(true);
    model.setDirty(false);
    QVERIFY(!child.dirty());
    QVERIFY(!plain.property("dirty").isValid());

    QSignalSpy dirty(&model, &QmlObjectListModel::dirtyChanged);
    model.setDirty(false);
    QCOMPARE(dirty.count(), 0);
}

void QmlObjectListModelTest::clearKeepsObjectsAndConnections()
{
    QmlObjectListModel model;
    DirtyChild child;
    model.append(&child);
    model.clear();
    QCOMPARE(model.count(), 0);
    model.setDirty(false);
    child.setDirty(true);
    QVERIFY(model.dirty());
}

void QmlObjectListModelTest::clearAndDeleteContents()
{
    QmlObjectListModel model;
    QPointer<QObject> a = new QObject;
    model.append(a.data());
    model.clearAndDeleteContents();
    QCOMPARE(model.count(), 0);
    QVERIFY(a);
    QTRY_VERIFY(!a);
}

void QmlObjectListModelTest::swapObjectList()
{
    QmlObjectListModel model;
    QObject a, b;
    model.append(&a);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QList<QObject *> old = model.swapObjectList({&b});
    QCOMPARE(old, QList<QObject *>{&a});
    QCOMPARE(model.get(0), &b);
    QCOMPARE(reset.count(), 1);
}

void QmlObjectListModelTest::cppOwnershipSurvivesGarbageCollection()
{
    QJSEngine engine;
    QmlObjectListModel model;
    QPointer<QObject> object = new QObject;
    model.append(object.data());
    engine.globalObject().setProperty(QStringLiteral("model"), engine.newQObject(&model));
    QQmlEngine::setObjectOwnership(&model, QQmlEngine::CppOwnership);
    engine.evaluate(QStringLiteral("var o = model.get(0); o = null;"));
    engine.collectGarbage();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(object);
    delete object.data();
}

QTEST_GUILESS_MAIN(QmlObjectListModelTest)
#include "QmlObjectListModelTest.moc"
