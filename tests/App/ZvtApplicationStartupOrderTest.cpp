// The steps of the start-up run in their fixed order: each is seen through what it leaves behind (the objects it
// makes, the lines it logs, the signals it causes), recorded in the order they appear during one normal boot.
#include "LinkManager.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/qqml.h>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QtTest>

namespace {

// One start-up trace, in the order things were seen.
class StartupRecorder : public QObject
{
    Q_OBJECT

public:
    // The message handler is a plain function with no object of its own, so it reaches the
    // recorder through this pointer. While it is null, before initTestCase() sets it and after
    // cleanupTestCase() clears it, log lines are passed on without being recorded.
    static StartupRecorder *instance;

    void watch(QObject *object) { object->installEventFilter(this); }
    // Order matters here. States reached since the last sighting are probed first, so that they
    // land ahead of this step; pending children are then named while they still exist; the step
    // itself goes last. Callers are log lines and signals, where the managers may be read.
    void mark(const QString &step)
    {
        _probe(true);
        _resolveChildren();
        _entries.append({step, nullptr, nullptr});
    }
    /// The trace, with each step once, at its first sighting.
    QStringList trace()
    {
        _resolveChildren();
        QStringList steps;
        for (const Entry &entry : std::as_const(_entries)) {
            // Several entries can share a step: a second child of the settings manager, for
            // instance, also reads as "settings groups". The first one fixes the position. Entries
            // that could not be named are left out.
            if (!entry.step.isEmpty() && !steps.contains(entry.step)) {
                steps << entry.step;
            }
        }
        return steps;
    }

    QPointer<QObject> settingsManager;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded is sent at once, from inside the child's QObject constructor when a parent is
        // passed there. The child's class then still reads as plain QObject, so the entry keeps
        // its place with an empty step and is named later. The thread check keeps the unlocked
        // lists to one thread.
        if (event->type() == QEvent::ChildAdded && QThread::currentThread() == thread()) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // A new child may come from the constructor of an object not complete yet: no managers are read.
            _probe(false);
            _entries.append({QString(), watched, child});
            // The application's own children are watched for the objects they make in turn.
            if (watched == QCoreApplication::instance()) {
                _appChildren.append(child);
                child->installEventFilter(this);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private slots:
    // A slot rather than a lambda: the root object's signal is connected by name, and that string
    // form of connect() needs a named slot.
    void _shownMessagesChanged() { mark(QStringLiteral("settings reset message")); }

private:
    struct Entry
    {
        QString step;
        // Guarded pointers, since an object may be deleted between its ChildAdded event and the
        // next reading. It then reads as null and the entry stays unnamed.
        QPointer<QObject> parent;
        QPointer<QObject> child;
    };

    // New children are read at the next point where nothing is being built (a line, a signal), before any can
    // go again; one that means no step yet is read again later.
    void _resolveChildren()
    {
        // The name is written into the existing entry, so a child named late still counts from the
        // moment it was added. If the engine is added and a log line follows, mark() names the
        // engine and it stands before that line in the trace.
        for (Entry &entry : _entries) {
            if (entry.step.isEmpty()) {
                entry.step = _childStep(entry);
            }
        }
    }

    // What a new child means.
    QString _childStep(const Entry &entry) const
    {
        if (!entry.parent || !entry.child) {
            return QString();
        }
        const QByteArray parentClass = entry.parent->metaObject()->className();
        const QByteArray childClass = entry.child->metaObject()->className();
        if (entry.parent == settingsManager) {
            return QStringLiteral("settings groups");
        }
        if (entry.parent == QCoreApplication::instance() && childClass == "VideoManager") {
            return QStringLiteral("video manager");
        }
        if (parentClass == "MultiVehicleManager" && childClass == "Vehicle") {
            return QStringLiteral("offline vehicle");
        }
        if (entry.parent == QCoreApplication::instance() && qobject_cast<QQmlApplicationEngine *>(entry.child)) {
            return QStringLiteral("QML engine");
        }
        if (qobject_cast<QQmlApplicationEngine *>(entry.parent) && qobject_cast<QQmlComponent *>(entry.child)) {
            return QStringLiteral("main window load");
        }
        return QString();
    }

    // Searches the children recorded so far, so looking for the manager cannot bring it into
    // being. Null means that no live one has been added since the recording began.
    LinkManager *_linkManager() const
    {
        for (const QPointer<QObject> &child : _appChildren) {
            if (auto *manager = qobject_cast<LinkManager *>(child.data())) {
                return manager;
            }
        }
        return nullptr;
    }

    // States a step leaves that no object creation or log line shows; looked at whenever anything is seen.
    // readManagers: whether the application's managers may be read now (they are complete).
    void _probe(bool readManagers)
    {
        // Appends a state once, at the first look that finds it reached. Its place is therefore
        // just ahead of the line, signal or new child that caused the look, not the exact moment
        // the state changed.
        const auto once = [this](const QString &step, bool reached) {
            if (reached && !_probed.contains(step)) {
                _probed << step;
                _entries.append({step, nullptr, nullptr});
            }
        };
        once(QStringLiteral("QML types"), qmlTypeId("Zavolta", 1, 0, "LinkManager") >= 0);
        once(QStringLiteral("controls style"), QQuickStyle::name() == QLatin1String("Basic"));

        // While a child is being added this stays null, which leaves the timer, saved-link and
        // image provider checks to the next mark().
        LinkManager *linkManager = readManagers ? _linkManager() : nullptr;
        bool autoConnectRunning = false;
        if (linkManager) {
            for (const QTimer *timer : linkManager->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly)) {
                // A running timer with the auto-connect interval, as scaled for the tests, is the
                // sign that the manager was initialised. An idle timer or one with a different
                // interval does not count.
                autoConnectRunning |= timer->isActive() && timer->interval() == ZvtTimerScale::ms(LinkManager::autoConnectIntervalMsecs);
            }
        }
        once(QStringLiteral("link manager init"), autoConnectRunning);

        ZvtApplication *app = readManagers ? zvtApp() : nullptr;
        once(QStringLiteral("image provider"), app && app->qmlEngine() && app->zvtImageProvider());

        if (QObject *root = app ? app->engineRootObject() : nullptr; root && !_rootWatched) {
            _rootWatched = true;
            (void)connect(root, SIGNAL(shownMessagesChanged()), this, SLOT(_shownMessagesChanged()));
        }
        // The "saved links" entry doubles as the guard for the connections below. Without it each
        // later look would connect the lambda to the same configurations again.
        if (linkManager && !linkManager->linkConfigurations().isEmpty() && !_probed.contains(QStringLiteral("saved links"))) {
            once(QStringLiteral("saved links"), true);
            for (const SharedLinkConfigurationPtr &config : linkManager->linkConfigurations()) {
                (void)connect(config.get(), &LinkConfiguration::linkChanged, this,
                              [this]() { mark(QStringLiteral("saved link opened")); });
            }
        }
    }

    // Positions in this list are the order of the trace. It has no lock: the event filter and the
    // message handler both check the thread before they add to it.
    QList<Entry> _entries;
    QList<QPointer<QObject>> _appChildren;
    QStringList _probed;
    bool _rootWatched = false;
};

StartupRecorder *StartupRecorder::instance = nullptr;
QtMessageHandler s_previousHandler = nullptr;

// Lines of the start-up steps that say what they did.
const QList<QPair<QString, QString>> kLoggedSteps = {
    {QStringLiteral("Single-instance file server listening:"), QStringLiteral("open-file server")},
    {QStringLiteral("Could not load /fonts/opensans font"), QStringLiteral("fonts")},
    {QStringLiteral("Follow-me reports set up"), QStringLiteral("follow-me")},
    {QStringLiteral("Choosing the position source"), QStringLiteral("position manager")},
    {QStringLiteral("Main window ready"), QStringLiteral("main window")},
    {QStringLiteral("Video manager bound to the main window"), QStringLiteral("video manager init")},
    {QStringLiteral("Orphaned log file count"), QStringLiteral("lost telemetry logs")},
    {QStringLiteral("Starting the joystick back end"), QStringLiteral("joystick manager")},
};

// Qt calls the handler on whichever thread logs, so lines from threads other than the recorder's
// are forwarded but not recorded. A line is matched by how it begins, which lets a count or a name
// follow, and it is recorded before it is passed on.
void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (StartupRecorder::instance && QThread::currentThread() == StartupRecorder::instance->thread()) {
        for (const auto &[start, step] : kLoggedSteps) {
            if (message.startsWith(start)) {
                StartupRecorder::instance->mark(step);
            }
        }
    }
    if (s_previousHandler) {
        s_previousHandler(type, context, message);
    }
}

} // namespace

class ZvtApplicationStartupOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void stepsInOrder();
    void qmlTypesInOrder();

private:
    StartupRecorder _recorder;
    QTcpServer _vehicle;
    // Copied the moment init() returns, so that a step which needs the event loop can be told from
    // those made inside init().
    QStringList _traceAtInit;
};

void ZvtApplicationStartupOrderTest::initTestCase()
{
    ZvtApplication *app = zvtApp();
    QVERIFY(app);
    QVERIFY(app->settingsUpgraded());
    // Starting points for two probed states. If the style or the type were there already, _probe()
    // would report them at its first look and their order would prove nothing.
    QVERIFY(QQuickStyle::name() != QLatin1String("Basic"));
    QCOMPARE(qmlTypeId("Zavolta", 1, 0, "LinkManager"), -1);

    // A saved auto-connect link to a server of the test: the boot opens it.
    QVERIFY(_vehicle.listen(QHostAddress::LocalHost));
    {
        // The scoped object writes its values to the file when the block ends, ahead of the boot
        // below.
        QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
        settings->setValue(QStringLiteral("LinkConfigurations/count"), 1);
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/name"), QStringLiteral("saved tcp"));
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/type"), 2);
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/auto"), true);
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/host"), QStringLiteral("127.0.0.1"));
        // listen() was called without a port, so the system chose a free one and the saved link
        // has to be given that number.
        settings->setValue(QStringLiteral("LinkConfigurations/Link0/port"), int(_vehicle.serverPort()));
    }

    StartupRecorder::instance = &_recorder;
    _recorder.settingsManager = SettingsManager::instance();
    _recorder.watch(_recorder.settingsManager);
    _recorder.watch(app);
    // Children made by the constructor sent their ChildAdded events before this point. They get
    // the filter here so that objects they make during the boot are still seen.
    for (QObject *child : app->children()) {
        _recorder.watch(child);
    }
    (void)connect(app, &QGuiApplication::fontDatabaseChanged, &_recorder, [this]() { _recorder.mark(QStringLiteral("fonts")); });
    (void)connect(app, &ZvtApplication::appInitialized, &_recorder, [this]() { _recorder.mark(QStringLiteral("initialized")); });
    (void)connect(app, &ZvtApplication::openLogFileRequested, &_recorder,
                  [this]() { _recorder.mark(QStringLiteral("log replay requested")); });
    s_previousHandler = qInstallMessageHandler(recordingHandler);

    app->init();
    _traceAtInit = _recorder.trace();

    // The log on the command line is replayed once the event loop runs.
    QTRY_VERIFY_WITH_TIMEOUT(_recorder.trace().contains(QStringLiteral("log replay requested")), 10000);
}

void ZvtApplicationStartupOrderTest::cleanupTestCase()
{
    qInstallMessageHandler(s_previousHandler);
    StartupRecorder::instance = nullptr;
}

void ZvtApplicationStartupOrderTest::stepsInOrder()
{
    const QStringList expected{
        QStringLiteral("settings groups"),
        QStringLiteral("open-file server"),
        QStringLiteral("QML types"),
        QStringLiteral("fonts"),
        QStringLiteral("video manager"),
        QStringLiteral("controls style"),
        QStringLiteral("offline vehicle"),
        QStringLiteral("QML engine"),
        QStringLiteral("main window load"),
        QStringLiteral("follow-me"),
        QStringLiteral("position manager"),
        QStringLiteral("link manager init"),
        QStringLiteral("main window"),
        QStringLiteral("video manager init"),
        QStringLiteral("image provider"),
        QStringLiteral("lost telemetry logs"),
        QStringLiteral("saved links"),
        QStringLiteral("joystick manager"),
        QStringLiteral("settings reset message"),
        QStringLiteral("saved link opened"),
        QStringLiteral("initialized"),
    };
    QCOMPARE(_traceAtInit, expected);
    // Running the event loop afterwards may add the replay request and no other new step. Repeats
    // of earlier steps do not show, since trace() lists a step once.
    QCOMPARE(_recorder.trace(), expected + QStringList{QStringLiteral("log replay requested")});
}

void ZvtApplicationStartupOrderTest::qmlTypesInOrder()
{
    // One type of each registration, in the order the start-up makes them.
    const QList<QPair<const char *, const char *>> types = {
        {"Zavolta", "LinkManager"},
        {"Zavolta.FactSystem", "Fact"},
        {"Zavolta.FactSystem", "FactPanelController"},
        {"Zavolta.Vehicle", "ParameterManager"},
        {"Zavolta", "QmlObjectListModel"},
        {"Zavolta.MultiVehicleManager", "MultiVehicleManager"},
        {"Zavolta.ZvtPositionManager", "ZvtPositionManager"},
        {"Zavolta.SettingsManager", "SettingsManager"},
        {"Zavolta.VideoManager", "VideoManager"},
        {"Zavolta", "ZvtCorePlugin"},
        {"Zavolta.JoystickManager", "JoystickManager"},
        {"Zavolta.Controllers", "LogDownloadController"},
        {"Zavolta.ShapeFileHelper", "ShapeFileHelper"},
        {"MAVLink", "MAVLink"},
    };
    // Ids are taken to grow with each registration. An unregistered type gives -1, which is not
    // greater than this start value or a later id, so a missing type fails the same check as one
    // out of order.
    int previous = -1;
    for (const auto &[uri, name] : types) {
        const int id = qmlTypeId(uri, 1, 0, name);
        QVERIFY2(id > previous, qPrintable(QStringLiteral("%1 %2: %3 after %4")
                                               .arg(QLatin1String(uri), QLatin1String(name))
                                               .arg(id)
                                               .arg(previous)));
        previous = id;
    }
}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    ZvtTest::useHome(home.path());
    // Settings of an older format: the boot tells the user they were reset.
    {
        // The end of the block destroys the object, and with that writes the file, before the
        // application is made further down and reads the version.
        QSettings old(home.path() + QStringLiteral("/data/Telkaro/Morvane/Morvane.ini"), QSettings::IniFormat);
        old.setValue(QStringLiteral("SettingsVersion"), 8);
    }
    const QString logPath = home.path() + QStringLiteral("/replay.tlog");
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly)) {
        return 2;
    }
    log.close();

    // The station sees the log and the logging switches; the test runner sees only its own arguments.
    QList<QByteArray> stationArgs{QByteArray(argv[0]),
                                  QByteArrayLiteral("--logging:zvt.zvtapplication,zvt.followme,zvt.positionmanager.positionmanager,"
                                                    "zvt.videomanager.videomanager,zvt.comms.mavlinkprotocol,"
                                                    "zvt.joystick.joystickmanager"),
                                  QFile::encodeName(logPath)};
    QList<char *> stationArgv;
    // By reference, because the pointers lead into the byte arrays themselves; a copy made by the
    // loop would leave them dangling. For the same reason stationArgs is not changed after this
    // and outlives the application.
    for (QByteArray &arg : stationArgs) {
        stationArgv << arg.data();
    }
    stationArgv << nullptr;
    int stationArgc = int(stationArgs.size());

    // With false the settings file has the plain name written above. ZvtApplicationTest passes
    // true and expects a name that ends in _unittest.
    ZvtApplication app(stationArgc, stationArgv.data(), false);
    app.setQuitOnLastWindowClosed(false);
    ZvtTest::useUdpAutoConnect(ZvtApplication::settingsFilePath(), ZvtTest::UdpAutoConnect::Off);
    const ZvtLocalServices services;
    ZvtApplicationStartupOrderTest test;
    const int result = QTest::qExec(&test, argc, argv);
    // The result is kept first, so that the shut-down runs while the test object and the services
    // are still alive and the exit code remains that of the tests.
    app.shutdown();
    return result;
}

#include "ZvtApplicationStartupOrderTest.moc"
