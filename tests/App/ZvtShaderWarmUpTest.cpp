// The shader warm-up in a real window's driver: what it draws off-screen leaves the shaders a window of the same
// scene needs in the GL driver's shader cache, and it ends and lets go of everything on each path.
#include "ZvtShaderWarmUp.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickView>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

const QUrl kScene(QStringLiteral("qrc:/qml/Zavolta/MainWindow/ShaderWarmUp.qml"));

// The driver's cache writes its entries from a queue of its own; a process's have all been written once it ended.
int cacheEntries(const QString &dir)
{
    int entries = 0;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries++;
    }
    return entries;
}

// Child modes: draw the warm-up (finished within the deadline) or show the scene in a window (one frame swapped).
int runChild(const QString &mode)
{
    if (mode == QLatin1String("warm")) {
        ZvtShaderWarmUp warmUp;
        QSignalSpy finished(&warmUp, &ZvtShaderWarmUp::finished);
        warmUp.start(kScene);
        if (!warmUp.draw(ZvtShaderWarmUp::WaitForDriver) || !finished.wait(ZvtTest::scaledMs(30000))) {
            return 2;
        }
        return 0;
    }
    QQuickView view;
    view.setSource(kScene);
    bool swapped = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&swapped] { swapped = true; }, Qt::QueuedConnection);
    view.show();
    return QTest::qWaitFor([&swapped] { return swapped; }, ZvtTest::scaledMs(30000)) ? 0 : 3;
}

} // namespace

class ZvtShaderWarmUpTest : public QObject
{
    Q_OBJECT

private slots:
    void windowFindsItsShaders();
    void endsOnEveryPath_data();
    void endsOnEveryPath();

private:
    static int _runChild(const QString &mode, const QString &cache);
};

int ZvtShaderWarmUpTest::_runChild(const QString &mode, const QString &cache)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MESA_SHADER_CACHE_DIR"), cache);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    if (!child.waitForFinished(ZvtTest::scaledMs(60000))) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void ZvtShaderWarmUpTest::windowFindsItsShaders()
{
    QTemporaryDir cache;
    QVERIFY(cache.isValid());
    QCOMPARE(_runChild(QStringLiteral("warm"), cache.path()), 0);
    const int warmed = cacheEntries(cache.path());
    if (warmed == 0) {
        QSKIP("The GL driver keeps no shader cache in MESA_SHADER_CACHE_DIR");
    }
    // A window of the same scene finds nearly all of its shaders compiled: the warm-up's target has the window's
    // format (a texture's differs, and a window then compiles again about a third of what it draws, 8 of 27 here).
    // Its later frames set some state that one frame does not, a couple of shaders more.
    QCOMPARE(_runChild(QStringLiteral("window"), cache.path()), 0);
    const int compiledByWindow = cacheEntries(cache.path()) - warmed;
    QVERIFY2(compiledByWindow * 4 < warmed,
             qPrintable(QStringLiteral("warm-up %1, window %2 more").arg(warmed).arg(compiledByWindow)));
}

void ZvtShaderWarmUpTest::endsOnEveryPath_data()
{
    QTest::addColumn<QUrl>("scene");
    QTest::addColumn<bool>("draw");
    QTest::addColumn<bool>("releaseEarly");
    QTest::addColumn<bool>("waitForEnd");
    // The driver loaded by loadDriver() before the scene (the start-up's way), or the scene never made.
    QTest::addColumn<bool>("loadFirst");
    QTest::addColumn<bool>("started");

    QTest::newRow("drawn, released after") << kScene << true << false << true << false << true;
    QTest::newRow("released while drawing") << kScene << true << true << true << false << true;
    QTest::newRow("destroyed while drawing") << kScene << true << false << false << false << true;
    QTest::newRow("released undrawn") << kScene << false << true << false << false << true;
    QTest::newRow("destroyed undrawn") << kScene << false << false << false << false << true;
    QTest::newRow("scene missing") << QUrl(QStringLiteral("qrc:/no/such/scene.qml")) << true << false << true << false
                                   << true;
    QTest::newRow("driver loaded first, drawn") << kScene << true << false << true << true << true;
    QTest::newRow("driver loaded, released unstarted") << kScene << false << true << false << true << false;
    QTest::newRow("driver loaded, destroyed unstarted") << kScene << false << false << false << true << false;
}

void ZvtShaderWarmUpTest::endsOnEveryPath()
{
    QFETCH(QUrl, scene);
    QFETCH(bool, draw);
    QFETCH(bool, releaseEarly);
    QFETCH(bool, waitForEnd);
    QFETCH(bool, loadFirst);
    QFETCH(bool, started);

    const qsizetype windowsBefore = QGuiApplication::allWindows().size();
    auto *warmUp = new ZvtShaderWarmUp();
    QSignalSpy finished(warmUp, &ZvtShaderWarmUp::finished);
    if (scene != kScene) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Shader warm-up scene:")));
    }
    if (loadFirst) {
        QVERIFY(warmUp->loadDriver());
        // Once: a second call finds the thread it started.
        QVERIFY(warmUp->loadDriver());
    }
    if (started) {
        warmUp->start(scene);
    }
    QVERIFY(!warmUp->isFinished());
    if (draw) {
        QVERIFY(warmUp->draw(ZvtShaderWarmUp::WaitForDriver));
        // Once only.
        QVERIFY(!warmUp->draw(ZvtShaderWarmUp::WaitForDriver));
    }
    if (releaseEarly) {
        warmUp->release();
    }
    if (waitForEnd) {
        QVERIFY(finished.wait(ZvtTest::scaledMs(30000)));
        QVERIFY(warmUp->isFinished());
        if (!releaseEarly) {
            warmUp->release();
        }
        // Its windows (the scene's and the one that sizes its frame) went with the release.
        QCOMPARE(QGuiApplication::allWindows().size(), windowsBefore);
    }
    delete warmUp;
    // Its thread and windows went with it: nothing is left running that would end the process unclean.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(QGuiApplication::allWindows().size(), windowsBefore);
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    const QStringList arguments = app.arguments();
    const qsizetype child = arguments.indexOf(QStringLiteral("--child"));
    if (child > 0 && child + 1 < arguments.size()) {
        return runChild(arguments.at(child + 1));
    }
    ZvtShaderWarmUpTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ZvtShaderWarmUpTest.moc"
