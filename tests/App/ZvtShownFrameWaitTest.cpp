// When a window shows what its items hold: the frame that does is the first synchronised after the wait is armed,
// which need not be the next one swapped (the render thread may be drawing one synchronised before).
#include "ZvtShownFrameWait.h"
#include "ZvtTestSupport.h"

#include <QtCore/QSemaphore>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickView>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

class ZvtShownFrameWaitTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void frameUnderWayAtArmDoesNotCount();
    void idleWindowShownOnceByItsNextFrame();
    void goneWhileFrameUnderWay();

private:
    /// Holds the render thread in the next frame after its sync, until resumeFrame().
    void holdNextFrame();
    void resumeFrame() { _resume.release(); }

    std::unique_ptr<QQuickView> _view;
    QSemaphore _held;
    QSemaphore _resume;
    std::atomic_bool _hold {false};
    std::atomic_int _synchronised {0};
    std::atomic_int _swapped {0};
    /// The number of the last frame swapped, counted as they are synchronised.
    std::atomic_int _swappedFrame {0};
};

void ZvtShownFrameWaitTest::init()
{
    _view = std::make_unique<QQuickView>();
    _view->setResizeMode(QQuickView::SizeRootObjectToView);
    _view->resize(200, 120);
    QQmlComponent component(_view->engine());
    component.setData("import QtQuick\nRectangle { color: \"steelblue\" }", QUrl());
    _view->setContent(QUrl(), &component, component.create());
    _synchronised = 0;
    _swapped = 0;
    _swappedFrame = 0;
    // The render thread's own count of its frames: the GUI thread waits while one is synchronised.
    connect(_view.get(), &QQuickWindow::afterSynchronizing, this, [this] { _synchronised++; }, Qt::DirectConnection);
    connect(_view.get(), &QQuickWindow::beforeRendering, this, [this] {
        if (_hold.exchange(false)) {
            _held.release();
            // Bounded, should a case end without resuming it.
            (void)_resume.tryAcquire(1, ZvtTest::scaledMs(20000));
        }
    }, Qt::DirectConnection);
    connect(_view.get(), &QQuickWindow::frameSwapped, this, [this] {
        _swappedFrame = int(_synchronised);
        _swapped++;
    }, Qt::DirectConnection);
    _view->show();
    QVERIFY(QTest::qWaitForWindowExposed(_view.get()));
    QVERIFY(QTest::qWaitFor([this] { return _swapped > 0; }, ZvtTest::scaledMs(10000)));
}

void ZvtShownFrameWaitTest::cleanup()
{
    _hold = false;
    _resume.release();
    _view.reset();
    _held.acquire(_held.available());
    _resume.acquire(_resume.available());
}

void ZvtShownFrameWaitTest::holdNextFrame()
{
    _hold = true;
    _view->update();
    QVERIFY(QTest::qWaitFor([this] { return _held.tryAcquire(); }, ZvtTest::scaledMs(10000)));
}

void ZvtShownFrameWaitTest::frameUnderWayAtArmDoesNotCount()
{
    ZvtShownFrameWait wait(_view.get());
    int frameWhenShown = -1;
    connect(&wait, &ZvtShownFrameWait::shown, this, [this, &frameWhenShown] { frameWhenShown = _swappedFrame; });
    QSignalSpy shown(&wait, &ZvtShownFrameWait::shown);
    holdNextFrame();
    QVERIFY(!QTest::currentTestFailed());
    // The held frame was synchronised before the wait was armed; its swap follows the arming.
    const int heldFrame = _synchronised;
    wait.arm();
    resumeFrame();
    QVERIFY(shown.wait(ZvtTest::scaledMs(10000)));
    // Not before a frame synchronised after the held one was swapped.
    QVERIFY2(frameWhenShown > heldFrame,
             qPrintable(QStringLiteral("frame %1 held, %2 swapped").arg(heldFrame).arg(frameWhenShown)));
}

void ZvtShownFrameWaitTest::idleWindowShownOnceByItsNextFrame()
{
    ZvtShownFrameWait wait(_view.get());
    QSignalSpy shown(&wait, &ZvtShownFrameWait::shown);
    const int before = _swapped;
    // Arming asks for the frame itself; arming again changes nothing.
    wait.arm();
    wait.arm();
    QVERIFY(shown.wait(ZvtTest::scaledMs(10000)));
    QVERIFY(_swapped > before);
    for (int frame = 0; frame < 2; frame++) {
        const int swapped = _swapped;
        _view->update();
        QVERIFY(QTest::qWaitFor([this, swapped] { return _swapped > swapped; }, ZvtTest::scaledMs(10000)));
    }
    QCoreApplication::processEvents();
    QCOMPARE(shown.count(), 1);
}

void ZvtShownFrameWaitTest::goneWhileFrameUnderWay()
{
    // The wait goes while the render thread is in a frame synchronised after the arming; that frame's swap must
    // not reach it.
    auto wait = std::make_unique<ZvtShownFrameWait>(_view.get());
    wait->arm();
    holdNextFrame();
    QVERIFY(!QTest::currentTestFailed());
    const int swapped = _swapped;
    wait.reset();
    resumeFrame();
    QVERIFY(QTest::qWaitFor([this, swapped] { return _swapped > swapped; }, ZvtTest::scaledMs(10000)));
    QCoreApplication::processEvents();
    // A wait for a window that is gone: nothing happens.
    _view.reset();
    ZvtShownFrameWait orphan(nullptr);
    orphan.arm();
    QCoreApplication::processEvents();
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    ZvtShownFrameWaitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtShownFrameWaitTest.moc"
