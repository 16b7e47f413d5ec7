/*
 * Tests QmlObjectListModel both directly and through a QML engine: resets, roles, edits, dirty
 * tracking and the lifetime of listed objects. init() builds a new model and engine for each test
 * and shows the model to scripts as listModel; cleanup() takes them down again. Tests that need a
 * view call createView(), whose log records what QML heard, while QSignalSpy counts the same
 * signals in C++. run() evaluates scripts in that context, and collectGarbage() uses it to make
 * the engine destroy what it owns. The data-driven tests choose their step by a string from the
 * data row.
 */
#include "QmlObjectListModel.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExpression>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

// A list entry with its own dirty flag, as most entries have.
class DirtyChild : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
public:
    bool dirty() const { return _dirty; }
    // Emits even when the value stays the same. The "child true" rows rely on this: the child is
    // already quietly true, and setting it to true again must still send a signal to the model.
    void setDirty(bool dirty)
    {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
    /// Changes the flag without telling anyone.
    void markQuietly(bool dirty) { _dirty = dirty; }
signals:
    void dirtyChanged(bool dirty);
private:
    bool _dirty = false;
};

// Hands scripts a new object that nobody owns; the engine takes it over.
class ObjectMaker : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE QObject *make()
    {
        _made = new QObject;
        return _made;
    }
    // Becomes null when the object dies, so a test can watch the collection happen without keeping
    // the object alive.
    QPointer<QObject> _made;
};

// Qt Test runs the private slots in declaration order as tests, except initTestCase(), init(),
// cleanup() and the _data slots, which it calls around them.
class QmlObjectListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nestedResetSeenOnceByViews();
    void unmatchedEndIsIgnored();
    void destroyedWhileResetting();
    void rolesInViews();
    void outOfRangeReads();
    void setData();
    void appendSignalOrder();
    void insertListAtIndex();
    void removeAtHandsObjectBack();
    void clearAndDeleteContents();
    void swapObjectList();
    void dirtyRules_data();
    void dirtyRules();
    void heldObjectsSurviveGarbageCollection_data();
    void heldObjectsSurviveGarbageCollection();

private:
    QObject *createView();
    // Needs a view: _view is dereferenced unchecked, so createView() must have succeeded first.
    QStringList viewLog() const { return _view->property("log").toStringList(); }
    void collectGarbage();
    QVariant run(const QString &script);

    // Rebuilt for each test: init() fills the engine and the model, and _view stays null until
    // createView() is called.
    std::unique_ptr<QQmlEngine> _engine;
    std::unique_ptr<QmlObjectListModel> _model;
    std::unique_ptr<QObject> _view;
};

void QmlObjectListModelTest::initTestCase()
{
    // The rule names only the debug level, so warnings still come through; several tests expect
    // them with ignoreMessage().
    QLoggingCategory::setFilterRules(QStringLiteral("QmlObjectListModelLog.debug=false"));
}

void QmlObjectListModelTest::init()
{
    // The model comes first because the context property takes its address. The context does not
    // own it.
    _model = std::make_unique<QmlObjectListModel>();
    _engine = std::make_unique<QQmlEngine>();
    _engine->rootContext()->setContextProperty(QStringLiteral("listModel"), _model.get());
}

void QmlObjectListModelTest::cleanup()
{
    // The view goes before the engine that created it, and the engine before the model it points
    // to, so no binding runs against a dead model. Resetting an empty pointer does nothing, so a
    // test may have released the engine or the model itself.
    _view.reset();
    _engine.reset();
    _model.reset();
}

// A view of the model: an instantiator with one delegate per entry, and a log of what the model announced.
QObject *QmlObjectListModelTest::createView()
{
    QQmlComponent component(_engine.get());
    // The delegates read the roles by name, so renaming a role in the model breaks entry and
    // entryText here. The log is filled in the order in which the signals arrive.
    component.setData(R"(
        import QtQml
        import QtQml.Models
        QtObject {
            property var log: []
            property Connections watcher: Connections {
                target: listModel
                function onModelAboutToBeReset() { log.push("about to reset") }
                function onModelReset() { log.push("reset") }
                function onCountChanged(count) { log.push("count " + count) }
            }
            property Instantiator entries: Instantiator {
                model: listModel
                delegate: QtObject {
                    property QtObject entry: model.object
                    property string entryText: model.text
                }
            }
        })", QUrl());
    // create() hands the root object to the caller, so _view owns it and the returned pointer is
    // only borrowed. A mistake in the QML text shows up as null, which callers catch with QVERIFY.
    _view.reset(component.create());
    if (!_view) {
        qWarning() << component.errors();
    }
    return _view.get();
}

// Runs script in the engine's root context, where the model and the maker are visible.
QVariant QmlObjectListModelTest::run(const QString &script)
{
    QQmlExpression expression(_engine->rootContext(), nullptr, script);
    // On a script error the result is invalid, so a caller's toBool() gives false and its
    // toString() an empty string. The warning then tells why.
    const QVariant result = expression.evaluate();
    if (expression.hasError()) {
        qWarning() << expression.error();
    }
    return result;
}

void QmlObjectListModelTest::collectGarbage()
{
    // The engine destroys collected QObjects through deleteLater(), so the deferred deletions are
    // flushed here instead of waiting for an event loop.
    run(QStringLiteral("gc()"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QmlObjectListModelTest::nestedResetSeenOnceByViews()
{
    QVERIFY(createView());
    QObject a, b;
    QSignalSpy aboutToReset(_model.get(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(_model.get(), &QAbstractItemModel::modelReset);

    // The depth runs 1, 2, 3 and back to 1. Only the first begin is announced, and as no end has
    // reached 0 yet, modelReset has not been sent.
    _model->beginResetModel();
    _model->beginResetModel();
    _model->append(&a);
    _model->beginResetModel();
    _model->append(&b);
    _model->endResetModel();
    _model->endResetModel();
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 0);

    // The appends inside the reset are announced too, but the views hear of the reset only once.
    const QStringList beforeLastEnd = viewLog();
    _model->endResetModel();
    QCOMPARE(aboutToReset.count(), 1);
    QCOMPARE(reset.count(), 1);
    // Cutting the log at its earlier length leaves just what the last end caused: first the reset,
    // then the count.
    QCOMPARE(viewLog().mid(beforeLastEnd.size()), (QStringList{"reset", "count 2"}));
    QCOMPARE(viewLog().count(QStringLiteral("about to reset")), 1);
    QCOMPARE(viewLog().first(), QStringLiteral("about to reset"));
    // After the reset the instantiator holds one delegate for each of the two objects appended
    // while it was running.
    QCOMPARE(_view->property("entries").value<QObject *>()->property("count").toInt(), 2);
}

void QmlObjectListModelTest::unmatchedEndIsIgnored()
{
    QVERIFY(createView());
    QSignalSpy reset(_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy count(_model.get(), &QmlObjectListModel::countChanged);
    // The message has to be announced before the call that logs it. ignoreMessage() also fails the
    // test if the warning does not come, so this line is a check as well.
    QTest::ignoreMessage(QtWarningMsg, "QmlObjectListModel::endResetModel called without prior beginResetModel");
    _model->endResetModel();
    QCOMPARE(reset.count(), 0);
    QCOMPARE(count.count(), 0);
    QCOMPARE(viewLog(), QStringList());

    // The nesting stayed at 0: one pair resets once, and a stray end cannot end a reset early.
    _model->beginResetModel();
    _model->endResetModel();
    QCOMPARE(reset.count(), 1);
    // Depth 2: the first end brings it to 1 and adds no reset, the second brings it to 0 and
    // raises the total from 1 to 2.
    _model->beginResetModel();
    _model->beginResetModel();
    _model->endResetModel();
    QCOMPARE(reset.count(), 1);
    _model->endResetModel();
    QCOMPARE(reset.count(), 2);
}

void QmlObjectListModelTest::destroyedWhileResetting()
{
    _model->beginResetModel();
    // The space after the 1 keeps a count such as 10 from matching.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^QmlObjectListModel destroyed with unbalanced nesting of "
                                                           "begin/endResetModel calls - _resetModelNestingCount: 1 ")));
    // The engine is released while the model is still alive, as in cleanup(). The model's
    // destructor then finds one begin without its end and warns.
    _engine.reset();
    _model.reset();
}

void QmlObjectListModelTest::rolesInViews()
{
    // The numbers are pinned along with the names, since other tests pass 256 and 257 straight to
    // data() and setData().
    QCOMPARE(_model->roleNames(), (QHash<int, QByteArray>{{256, "object"}, {257, "text"}}));

    QObject a, b;
    a.setObjectName(QStringLiteral("alpha"));
    b.setObjectName(QStringLiteral("beta"));
    _model->append(&a);
    _model->append(&b);
    // The view is created on a model that is already filled, so the delegates come from its first
    // population and not from later row insertions.
    QVERIFY(createView());
    QObject *entries = _view->property("entries").value<QObject *>();
    QCOMPARE(entries->property("count").toInt(), 2);
    QObject *second = nullptr;
    // objectAt is called by name because the C++ class behind Instantiator is not part of Qt's
    // public API.
    QMetaObject::invokeMethod(entries, "objectAt", Q_RETURN_ARG(QObject *, second), Q_ARG(int, 1));
    QVERIFY(second);
    // The text role shows the object's name, so the delegate of row 1 holds both &b and "beta".
    QCOMPARE(second->property("entry").value<QObject *>(), &b);
    QCOMPARE(second->property("entryText").toString(), QStringLiteral("beta"));

    // JavaScript joins text and number, "alpha" + 2, so one comparison covers both get() and
    // count.
    QCOMPARE(run(QStringLiteral("listModel.get(0).objectName + listModel.count")).toString(), QStringLiteral("alpha2"));
    // The strict comparison needs a real null; undefined would fail. The valid rows are 0 and 1,
    // so -1 and the count, 2, lie just outside on either side.
    QVERIFY(run(QStringLiteral("listModel.get(-1) === null && listModel.get(listModel.count) === null")).toBool());
}

void QmlObjectListModelTest::outOfRangeReads()
{
    QObject a;
    a.setObjectName(QStringLiteral("alpha"));
    _model->append(&a);
    // With one entry the only valid row is 0, so -1 and 1 are the nearest misses.
    QCOMPARE(_model->get(-1), nullptr);
    QCOMPARE(_model->get(1), nullptr);
    QCOMPARE((*_model)[0], &a);
    QCOMPARE((*_model)[1], nullptr);
    QCOMPARE(_model->data(_model->index(0), 256).value<QObject *>(), &a);
    QCOMPARE(_model->data(_model->index(0), 257).toString(), QStringLiteral("alpha"));
    // Three ways to ask for nothing: a role past the known two, a row past the end, and an index
    // without a row. Each gives an invalid QVariant.
    QVERIFY(!_model->data(_model->index(0), 258).isValid());
    QVERIFY(!_model->data(_model->index(1), 256).isValid());
    QVERIFY(!_model->data(QModelIndex(), 256).isValid());
}

void QmlObjectListModelTest::setData()
{
    QObject a, b;
    _model->append(&a);
    // append() made the model dirty. The flag is cleared here so that the later check can show
    // that setData() does not raise it.
    _model->setDirty(false);
    QSignalSpy changed(_model.get(), &QAbstractItemModel::dataChanged);
    const QVariant value = QVariant::fromValue<QObject *>(&b);
    // Role 257, the text, cannot be written, and row 1 does not exist. Both calls are refused
    // without a dataChanged signal.
    QVERIFY(!_model->setData(_model->index(0), value, 257));
    QVERIFY(!_model->setData(_model->index(1), value, 256));
    QCOMPARE(changed.count(), 0);

    QVERIFY(_model->setData(_model->index(0), value, 256));
    QCOMPARE(_model->get(0), &b);
    QCOMPARE(changed.count(), 1);
    // An empty role list in dataChanged means that all roles may have changed, which fits a new
    // object: its text changes with it.
    QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>());
    QVERIFY(!_model->dirty());

    // 42 holds no QObject pointer, so the write succeeds but stores null. The text of a null entry
    // is an empty string.
    QVERIFY(_model->setData(_model->index(0), QVariant(42), 256));
    QCOMPARE(_model->get(0), nullptr);
    QCOMPARE(_model->data(_model->index(0), 257).toString(), QString());
}

void QmlObjectListModelTest::appendSignalOrder()
{
    QObject a, b;
    QStringList order;
    // Both lambdas write to one list, which shows the order across the two signals; two separate
    // spies could not.
    connect(_model.get(), &QmlObjectListModel::countChanged, this, [&](int c) { order << QStringLiteral("count %1").arg(c); });
    connect(_model.get(), &QmlObjectListModel::dirtyChanged, this, [&](bool d) { order << QStringLiteral("dirty %1").arg(d); });
    _model->append(&a);
    _model->append(&b);
    // The second append announces only its count, because the model is already dirty by then.
    QCOMPARE(order, (QStringList{"count 1", "dirty 1", "count 2"}));
}

void QmlObjectListModelTest::insertListAtIndex()
{
    QObject a, b, x, y, z;
    _model->append(&a);
    _model->append(&b);
    QSignalSpy inserted(_model.get(), &QAbstractItemModel::rowsInserted);
    _model->insert(1, QList<QObject *>{&x, &y, &z});
    QCOMPARE(inserted.count(), 1);
    // Arguments 1 and 2 are the first and last new row: three objects placed at row 1 take rows 1
    // to 3, in a single announcement.
    QCOMPARE(inserted.first().at(1).toInt(), 1);
    QCOMPARE(inserted.first().at(2).toInt(), 3);
    QCOMPARE(_model->objectList(), (QList<QObject *>{&a, &x, &y, &z, &b}));

    // An empty list announces nothing.
    _model->insert(2, QList<QObject *>{});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(_model->count(), 5);
}

void QmlObjectListModelTest::removeAtHandsObjectBack()
{
    QPointer<QObject> a = new QObject;
    _model->append(a.data());
    QSignalSpy removed(_model.get(), &QAbstractItemModel::rowsRemoved);
    QCOMPARE(_model->removeAt(0), a.data());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(_model->count(), 0);
    // Had the model called deleteLater() on the object, it would die here. It has to survive, and
    // the caller is then the one to delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(a);
    delete a.data();

    // The numbers in the message are the index asked for, 5, and the count, 0.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid index - index:count 5 0")));
    QCOMPARE(_model->removeAt(5), nullptr);
}

void QmlObjectListModelTest::clearAndDeleteContents()
{
    QPointer<QObject> a = new QObject;
    QObject kept;
    _model->append(a.data());
    _model->clearAndDeleteContents();
    QCOMPARE(_model->count(), 0);
    // The list is empty at once, but the object is still alive: its deletion is deferred, so code
    // further up the stack can finish using it.
    QVERIFY(a);
    // QTRY_VERIFY keeps processing events until the deferred deletion has happened.
    QTRY_VERIFY(!a);

    _model->append(&kept);
    // Destroying the model must leave its entries alone. kept lives on the stack, so a deletion by
    // the model would be an error; flushing the deferred deletions brings one to light.
    _model.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(kept.objectName(), QString());
}

void QmlObjectListModelTest::swapObjectList()
{
    QObject a, b;
    _model->append(&a);
    _model->setDirty(false);
    QSignalSpy reset(_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy count(_model.get(), &QmlObjectListModel::countChanged);
    // a is in both the old and the new list. The exchange shows as one reset and one count of 2,
    // and the old list comes back to the caller.
    const QList<QObject *> old = _model->swapObjectList({&b, &a});
    QCOMPARE(old, QList<QObject *>{&a});
    QCOMPARE(_model->objectList(), (QList<QObject *>{&b, &a}));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(count.count(), 1);
    QCOMPARE(count.first().first().toInt(), 2);
    QVERIFY(!_model->dirty());
}

// Each row names an optional step to run before the starting flag is set, the flag, the action,
// the dirtyChanged values the action must send in order, and the final flags of model and child.
void QmlObjectListModelTest::dirtyRules_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("startDirty");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<bool>>("announced");
    QTest::addColumn<bool>("endDirty");
    QTest::addColumn<bool>("childDirty");

    using B = QList<bool>;
    // The child's own flag is quietly true before the action.
    QTest::newRow("append to clean") << "" << false << "append" << B{true} << true << true;
    QTest::newRow("append to dirty") << "" << true << "append" << B{} << true << true;
    QTest::newRow("insert list into clean") << "" << false << "insert list" << B{true} << true << true;
    QTest::newRow("removeAt on clean") << "" << false << "removeAt" << B{true} << true << true;
    QTest::newRow("clear keeps the flag") << "" << false << "clear" << B{} << false << true;
    QTest::newRow("swap keeps the flag") << "" << false << "swap" << B{} << false << true;
    QTest::newRow("setData keeps the flag") << "" << false << "setData" << B{} << false << true;
    QTest::newRow("child dirty, clean model") << "" << false << "child true" << B{true} << true << true;
    // A child's signal makes the model repeat its own flag. A child's false therefore yields false
    // on a clean model but true on a dirty one, as one clean child does not make the whole list
    // clean.
    QTest::newRow("child clean, clean model") << "" << false << "child false" << B{false} << false << false;
    QTest::newRow("child clean, dirty model") << "" << true << "child false" << B{true} << true << false;
    QTest::newRow("child dirty, dirty model") << "" << true << "child true" << B{true} << true << true;
    // The cleaned child tells the model, which answers with its own (clean) flag before its final signal.
    QTest::newRow("setDirty false on dirty") << "" << true << "setDirty false" << B{false, false} << false << false;
    // Setting the flag that the model already has is silent and does not reach the child, whose
    // quiet true survives.
    QTest::newRow("setDirty false on clean") << "" << false << "setDirty false" << B{} << false << true;
    QTest::newRow("setDirty true on clean") << "" << false << "setDirty true" << B{true} << true << true;
    QTest::newRow("setDirty true on dirty") << "" << true << "setDirty true" << B{} << true << true;
    QTest::newRow("removed child no longer reaches") << "removeAt" << false << "child true" << B{} << false << true;
    // Removal cuts the connection to the child, but clearing and swapping leave it in place, so
    // the old child can still make the model dirty.
    QTest::newRow("cleared child still reaches") << "clear" << false << "child true" << B{true} << true << true;
    QTest::newRow("swapped-out child still reaches") << "swap" << false << "child true" << B{true} << true << true;
    QTest::newRow("swapped-in child is not heard") << "swap" << false << "new child true" << B{} << false << true;
    QTest::newRow("child put in by setData is not heard") << "setData" << false << "new child true" << B{} << false << true;
}

void QmlObjectListModelTest::dirtyRules()
{
    QFETCH(QString, before);
    QFETCH(bool, startDirty);
    QFETCH(QString, action);
    QFETCH(QList<bool>, announced);
    QFETCH(bool, endDirty);
    QFETCH(bool, childDirty);

    DirtyChild child;
    DirtyChild newChild;
    QObject plain, other;
    // child is row 0 and plain row 1. The actions depend on this: removeAt(0) and setData() on row
    // 0 both hit child.
    _model->append(&child);
    _model->append(&plain);

    // The last branch catches a misspelt action name; QFAIL returns from the lambda only, not from
    // the test.
    const auto act = [&](const QString &what) {
        if (what == QLatin1String("append")) _model->append(&other);
        else if (what == QLatin1String("insert list")) _model->insert(1, QList<QObject *>{&other});
        else if (what == QLatin1String("removeAt")) _model->removeAt(0);
        else if (what == QLatin1String("clear")) _model->clear();
        else if (what == QLatin1String("swap")) _model->swapObjectList({&newChild, &plain});
        else if (what == QLatin1String("setData")) _model->setData(_model->index(0), QVariant::fromValue<QObject *>(&newChild), 256);
        else if (what == QLatin1String("child true")) child.setDirty(true);
        else if (what == QLatin1String("child false")) child.setDirty(false);
        else if (what == QLatin1String("new child true")) newChild.setDirty(true);
        else if (what == QLatin1String("setDirty false")) _model->setDirty(false);
        else if (what == QLatin1String("setDirty true")) _model->setDirty(true);
        else QFAIL(qPrintable(what));
    };
    if (!before.isEmpty()) {
        act(before);
    }
    // First true, so that a following false is a real change whatever the earlier step left
    // behind. With startDirty true the second call changes nothing.
    _model->setDirty(true);
    _model->setDirty(startDirty);
    // This has to follow setDirty(false), which also cleans the listed child, and it sends no
    // signal that could make the model dirty again.
    child.markQuietly(true);
    newChild.markQuietly(true);

    // Created only now, so that signals from the preparation are not counted.
    QSignalSpy dirty(_model.get(), &QmlObjectListModel::dirtyChanged);
    act(action);
    QList<bool> emitted;
    for (const QList<QVariant> &arguments : dirty) {
        emitted.append(arguments.first().toBool());
    }
    QCOMPARE(emitted, announced);
    QCOMPARE(_model->dirty(), endDirty);
    QCOMPARE(child.dirty(), childDirty);
    // plain has no dirty property at all, so every row also shows that the model copes with such
    // entries.
    QVERIFY(!plain.property("dirty").isValid());
}

void QmlObjectListModelTest::heldObjectsSurviveGarbageCollection_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("append") << "append";
    QTest::newRow("insert") << "insert";
    QTest::newRow("insert list") << "insert list";
    QTest::newRow("swapObjectList") << "swap";
    QTest::newRow("setData") << "setData";
    // Here the engine already owns the object when the model receives it; in the other rows a
    // script first meets the object after it was added.
    QTest::newRow("handed to a script before being added") << "made by script";
}

void QmlObjectListModelTest::heldObjectsSurviveGarbageCollection()
{
    QFETCH(QString, how);

    // Proof that the engine collects what it owns: an object made for a script dies in gc().
    ObjectMaker maker;
    _engine->rootContext()->setContextProperty(QStringLiteral("maker"), &maker);
    // The script compares the object and drops it, so no reference is left to keep it from being
    // collected.
    QVERIFY(run(QStringLiteral("maker.make() !== null")).toBool());
    QVERIFY(maker._made);
    collectGarbage();
    QTRY_VERIFY(!maker._made);

    QObject placeholder;
    QPointer<QObject> held;
    if (how == QLatin1String("made by script")) {
        QVERIFY(run(QStringLiteral("maker.make() !== null")).toBool());
        held = maker._made;
    } else {
        held = new QObject;
    }
    held->setObjectName(QStringLiteral("held"));
    if (how == QLatin1String("append") || how == QLatin1String("made by script")) {
        _model->append(held.data());
    } else if (how == QLatin1String("insert")) {
        _model->insert(0, held.data());
    } else if (how == QLatin1String("insert list")) {
        _model->insert(0, QList<QObject *>{held.data()});
    } else if (how == QLatin1String("swap")) {
        _model->swapObjectList({held.data()});
    } else {
        // setData() can only replace an existing row, so the placeholder provides one.
        _model->append(&placeholder);
        QVERIFY(_model->setData(_model->index(0), QVariant::fromValue<QObject *>(held.data()), 256));
    }
    // A parentless object returned to a script normally passes to the engine. This read through
    // get() therefore puts held at risk, unless the model has claimed it for C++.
    QCOMPARE(run(QStringLiteral("listModel.get(0).objectName")).toString(),
             QStringLiteral("held"));
    // The second pass catches an object that was still referenced during the first.
    collectGarbage();
    collectGarbage();
    QVERIFY(held);
    // Neither the model nor the engine owns it, so the test deletes it.
    delete held.data();
}

// The test needs no window, so a QCoreApplication is enough. The moc file is included because the
// Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(QmlObjectListModelTest)
#include "QmlObjectListModelTest.moc"
