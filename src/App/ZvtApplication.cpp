/*
 * Runs the application from start to exit: the constructor sets identity, settings file, logging
 * and language and begins background loading, init() registers the QML types and on a normal start
 * builds the main window and the managers, and shutdown() takes them down once the event loop has
 * ended. Views beyond the first frame are made afterwards by a chain of posted steps. Messages for
 * the user become calls of functions of the QML root object, and showAppMessage() keeps its texts
 * until that object exists. compressEvent() merges queued emissions of listed signals, so a slow
 * receiver gets the newest one.
 */
#include "ZvtApplication.h"

#include "AppSettings.h"
#include "AudioOutput.h"
#include "FollowMe.h"
#include "GPSManager.h"
#include "GPSRtk.h"
#include "ZvtPalette.h"
#include "JoystickConfigController.h"
#include "JoystickManager.h"
#include "FTPController.h"
#include "APMDataFlashLogParser.h"
#include "GeoTagController.h"
#include "LogDownloadController.h"
#include "LogFileParser.h"
#include "LogViewerController.h"
#include "MAVLinkChartController.h"
#include "MAVLinkConsoleController.h"
#include "MAVLinkInspectorController.h"
#include "FirmwareUpgradeController.h"
#include "LinkManager.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "ParameterManager.h"
#include "QmlObjectListModel.h"
#include "MapProviderSettingsBinding.h"
#include "ZvtGeoTiledMap.h"
#include "ZvtQuickMap.h"
#include "PlanMasterController.h"
#include "ShapeFileHelper.h"
#include "VideoManager.h"
#include "Viewer3DManager.h"
#include "ZavoltaQmlGlobal.h"
#include "ZvtCameraManager.h"
#include "ZvtMAVLink.h"
#include "ZvtPositionManager.h"
#include "SettingsManager.h"
#include "ZvtCorePlugin.h"
#include "ZvtOptions.h"
#include "ZvtImageProvider.h"
#include "ZvtExitGuard.h"
#include "ZvtShaderWarmUp.h"
#include "ZvtShownFrameWait.h"
#include "ZvtOpenFileServer.h"
#include "ZvtLoggingCategory.h"
#include "ZvtWorkerPool.h"
#include "ZvtSettingsScope.h"
#include "ZvtStartTrace.h"
#include "JsonHelper.h"
#include "ZvtFileDownload.h"
#include "RunGuard.h"
#include "ScreenToolsController.h"
#include "CmdLineOptParser.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QMetaMethod>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QThreadPool>
#include <QtGui/QFontDatabase>
#include <QtNetwork/QNetworkProxyFactory>
#include <QtNetwork/QSslSocket>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>
#include <QtWidgets/QMessageBox>

#include <memory>

#include <private/qthread_p.h>
#include <private/qobject_p.h>

ZVT_LOGGING_CATEGORY(ZvtApplicationLog, "zvt.zvtapplication")

namespace {

// openFileServerName() uses this name too. A running instance is found by it, so after a rename
// the two builds no longer reach each other.
constexpr const char *kProductName = "Morvane";
constexpr const char *kOrganisationName = "Telkaro";
constexpr const char *kOrganisationDomain = "telkaro.example";
// Has to keep the form v1.2.3: _parseVersionText() looks for the "v" and three numbers, and
// without them the check for a newer version is not made.
constexpr const char *kApplicationVersion = "v1.1.1";

// Invalid until the first reboot message, which is therefore shown without a wait.
QDateTime s_lastRebootMessage;

// A compressed event is taken out of the posted-event list while its lock is held; its posted mark
// must be cleared before it is deleted. The mark is private to QEvent, so reach it the standard way
// (explicit instantiation may name private members).
struct QEventPostedTag
{
    using type = bool QEvent::*;
    // Declared as a friend so that a call with a QEventPostedTag argument finds it by
    // argument-dependent lookup. The body comes from EventPostedAccess.
    friend type eventPostedMember(QEventPostedTag);
};
template<typename Tag, typename Tag::type Member>
struct EventPostedAccess
{
    friend typename Tag::type eventPostedMember(Tag) { return Member; }
};
// This instantiation is what defines eventPostedMember(), with the member pointer as its fixed
// result. If Qt renames the member or changes its type, this line stops compiling instead of
// failing at run time.
template struct EventPostedAccess<QEventPostedTag, &QEvent::m_posted>;

} // namespace

// Null before the application object is made, after it is gone, and when the running application
// is of another class.
ZvtApplication *zvtApp()
{
    return qobject_cast<ZvtApplication *>(QCoreApplication::instance());
}

ZvtApplication::ZvtApplication(int &argc, char *argv[], bool unitTesting, bool simpleBootTest)
    : QApplication(argc, argv)
    , _runningUnitTests(unitTesting)
    , _simpleBootTest(simpleBootTest)
{
    _startClock.start();
    ZvtStartTrace::mark(QStringLiteral("Qt application"));
    ZvtAppServices::setInstance(this);

    QNetworkProxyFactory::setUseSystemConfiguration(true);

    QString loggingOptions = QStringLiteral("full");
    if (qEnvironmentVariableIsSet("QTC_RUN") && qEnvironmentVariableIntValue("QTC_RUN") == 1) {
        loggingOptions.clear();
    }

    bool clearSettingsOptions = false;
    bool clearCacheOptions = false;
    bool logging = false;
    CommandLineOption rgCmdLineOptions[] = {
        {"--clear-settings", &clearSettingsOptions, nullptr},
        {"--clear-cache", &clearCacheOptions, nullptr},
        {"--logging", &logging, &loggingOptions},
        {"--fake-mobile", &_fakeMobile, nullptr},
        {"--log-output", &_logOutput, nullptr},
    };
    // Parsed before the settings are opened, because the two clear options decide below what
    // happens to them.
    parseCommandLineOptions(argc, argv, rgCmdLineOptions, std::size(rgCmdLineOptions), false);
    ScreenToolsController::setFakeMobile(_fakeMobile);

    _missingParamsDelayedDisplayTimer.setSingleShot(true);
    _missingParamsDelayedDisplayTimer.setInterval(1000);
    connect(&_missingParamsDelayedDisplayTimer, &QTimer::timeout, this, &ZvtApplication::_missingParamsDisplay);

    const QString appName = QString::fromLatin1(kProductName);
    // Test and simple-boot runs clear their settings further down. They go by a name of their own,
    // since Qt builds its default settings path from the application name.
    setApplicationName((_runningUnitTests || _simpleBootTest) ? QStringLiteral("%1_unittest").arg(appName) : appName);
    setOrganizationName(QString::fromLatin1(kOrganisationName));
    setOrganizationDomain(QString::fromLatin1(kOrganisationDomain));
    setApplicationVersion(QString::fromLatin1(kApplicationVersion));

    // Has to come before the first QSettings that relies on the default format, or that object
    // would use the native store of the platform.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    {
        QScopedPointer<QSettings> settings(createSettings());
        qCDebug(ZvtApplicationLog) << "Settings location" << settings->fileName() << "Is writable?:" << settings->isWritable();
        if (!settings->isWritable()) {
            qCWarning(ZvtApplicationLog) << "Setings location is not writable";
        }

        // The mark counts by being there, whatever its value. clear() removes it with the rest, so
        // one request clears the settings once.
        const bool clear = clearSettingsOptions || settings->contains(QLatin1String(deleteAllSettingsKey))
                           || _runningUnitTests || _simpleBootTest;
        const QString paramCacheDir = QFileInfo(settings->fileName()).dir().absoluteFilePath(QStringLiteral("ParamCache"));
        if (clear) {
            settings->clear();
            QDir(paramCacheDir).removeRecursively();
            // Made again at once, so the folder exists for code that writes to it later in this
            // run.
            QDir().mkpath(paramCacheDir);
        } else if (settings->contains(QLatin1String(settingsVersionKey))
                   && settings->value(QLatin1String(settingsVersionKey)).toInt() != settingsVersion) {
            // Reached when the stored version differs, whether it is older or newer. A file
            // without a version is kept and gets its number below. The parameter cache stays, and
            // the flag makes _initNormalAppStart() tell the user.
            settings->clear();
            _settingsUpgraded = true;
        }
        // Written after the clearing, which would otherwise remove it and leave the next start
        // without a version to compare.
        settings->setValue(QLatin1String(settingsVersionKey), settingsVersion);

        // Independent of the clearing above: with this option alone the settings stay, and just
        // the cached parameters and metadata go.
        if (clearCacheOptions) {
            QDir(paramCacheDir).removeRecursively();
            QFile::remove(cachedAirframeMetaDataFile());
            QFile::remove(cachedParameterMetaDataFile());
        }
        // Puts the result on disk now, so a crash later in the start does not bring back settings
        // that were cleared.
        settings->sync();
    }

    // Has to follow the settings block, because the rules are read from settings that may just
    // have been cleared.
    ZvtLoggingCategoryRegister::instance()->setFilterRulesFromSettings(loggingOptions);

    _setLanguage();
    _checkNewVersion();
    // The boots that make the video manager: GStreamer reads its plug-in registry meanwhile.
    if (_simpleBootTest || !_runningUnitTests) {
        VideoManager::beginSetUp();
    }
    // The normal boot's shader warm-up loads the GL driver in its thread while the start goes on. After GStreamer's
    // thread is made: a thread made while another thread loads libraries waits until the loading is done.
    if (!_runningUnitTests && !_simpleBootTest) {
        _shaderWarmUp = new ZvtShaderWarmUp(this);
        _shaderWarmUp->loadDriver();
    }
    ZvtStartTrace::mark(QStringLiteral("settings file, logging and language"));
}

ZvtApplication::~ZvtApplication()
{
    // Its window and context go while the platform is still there.
    delete _shaderWarmUp;
    _shaderWarmUp = nullptr;
    // Links end while this is still the application object: their worker threads are waited for (within a
    // bound) before the base objects go. The link manager is otherwise a child deleted after them.
    if (LinkManager *linkManager = findChild<LinkManager *>(QString(), Qt::FindDirectChildrenOnly)) {
        // The worker threads are ended before the object they belong to is deleted. After a normal
        // shutdown() this is a second call.
        linkManager->endLinks();
        delete linkManager;
    }
    // Cleared last, so code that runs while the links end can still reach the application through
    // it.
    ZvtAppServices::setInstance(nullptr);
}

void ZvtApplication::deleteAllSettingsNextBoot()
{
    QScopedPointer<QSettings> settings(createSettings());
    settings->setValue(QLatin1String(deleteAllSettingsKey), true);
}

void ZvtApplication::clearDeleteAllSettingsNextBoot()
{
    QScopedPointer<QSettings> settings(createSettings());
    // The key is removed rather than set to false: the constructor looks for the key alone, and
    // one with the value false would still clear the settings.
    settings->remove(QLatin1String(deleteAllSettingsKey));
}

void ZvtApplication::_setLanguage()
{
    // Runs from the constructor and again on each change of the language setting. Starting from
    // the system locale lets a user go back from a chosen language to that of the system.
    _locale = QLocale::system();
    const QStringList uiLanguages = _locale.uiLanguages();
    qCDebug(ZvtApplicationLog) << "System reported locale:" << _locale << "; Name" << _locale.name()
                               << "; Preffered (used in maps): "
                               << (uiLanguages.isEmpty() ? QStringLiteral("None") : uiLanguages.first());

    const QLocale::Language possibleLocale = AppSettings::storedLanguage();
    // AnyLanguage stands for "no choice made" and leaves the system locale in place.
    if (possibleLocale != QLocale::AnyLanguage) {
        _locale = QLocale(possibleLocale);
    }

    if (_locale == QLocale::Korean) {
        qCDebug(ZvtApplicationLog) << "Loading Korean fonts" << _locale.name();
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NanumGothic-Regular")) < 0) {
            qCWarning(ZvtApplicationLog) << "Could not load /fonts/NanumGothic-Regular font";
        }
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NanumGothic-Bold")) < 0) {
            qCWarning(ZvtApplicationLog) << "Could not load /fonts/NanumGothic-Bold font";
        }
    }

    qCDebug(ZvtApplicationLog) << "Loading localizations for" << _locale.name();

    // Taken out before anything is loaded, or texts of the former language would stay in use after
    // a change to English. On the first call the application's own three are not installed yet,
    // which removeTranslator() accepts.
    removeTranslator(JsonHelper::translator());
    removeTranslator(&_sourceTranslator);
    removeTranslator(&_jsonTranslator);
    removeTranslator(&_qtTranslator);

    if (_locale.name() != QLatin1String("en_US")) {
        QLocale::setDefault(_locale);
    }
    // The texts are written in English: an English locale (of any country) and "C" load no translation.
    const bool translated = _locale.language() != QLocale::English && _locale.language() != QLocale::C;
    if (translated) {
        if (_qtTranslator.load(QStringLiteral("qt_") + _locale.name(), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            installTranslator(&_qtTranslator);
        } else {
            qCWarning(ZvtApplicationLog) << "Qt lib localization for" << _locale.name() << "is not present";
        }
        const bool customChinese = _locale.name() == QLatin1String("zh_CN");
        // load() tries the full locale name and then shorter ones: for de_DE it looks for
        // zvt_source_de_DE and then zvt_source_de. For zh_CN the other prefix picks a separate set
        // of files. A missing file is logged, and the texts stay in English.
        if (_sourceTranslator.load(_locale, customChinese ? QStringLiteral("zvt_custom_source_") : QStringLiteral("zvt_source_"),
                                   QString(), QStringLiteral(":/i18n"))) {
            installTranslator(&_sourceTranslator);
        } else {
            qCWarning(ZvtApplicationLog) << "Error loading source localization for" << _locale.name();
        }
        if (_jsonTranslator.load(_locale, customChinese ? QStringLiteral("zvt_custom_json_") : QStringLiteral("zvt_json_"),
                                 QString(), QStringLiteral(":/i18n"))) {
            installTranslator(&_jsonTranslator);
        } else {
            qCWarning(ZvtApplicationLog) << "Error loading json localization for" << _locale.name();
        }
    }

    // Null on the call from the constructor. Later the engine evaluates its bindings again, so
    // texts on screen change without a restart.
    if (_qmlAppEngine) {
        _qmlAppEngine->retranslate();
    }

    // Sent after the translators are in place, so a listener that fetches its texts again gets the
    // new language.
    emit languageChanged(_locale);
}

bool ZvtApplication::_parseVersionText(const QString &versionString, int &majorVersion, int &minorVersion,
                                       int &buildVersion)
{
    // The pattern is not anchored, so it also finds the version inside a longer text: "v1.2.3-rc1"
    // gives 1, 2 and 3. Without a match the three outputs keep their values. A number too large
    // for int becomes 0.
    static const QRegularExpression regExp(QStringLiteral("v(\\d+)\\.(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = regExp.match(versionString);
    if (match.hasMatch() && match.lastCapturedIndex() == 3) {
        majorVersion = match.captured(1).toInt();
        minorVersion = match.captured(2).toInt();
        buildVersion = match.captured(3).toInt();
        return true;
    }
    return false;
}

void ZvtApplication::_checkNewVersion()
{
    if (_runningUnitTests) {
        return;
    }
    if (!_parseVersionText(applicationVersion(), _majorVersion, _minorVersion, _buildVersion)) {
        return;
    }
    // An empty address turns the check off.
    const QString versionCheckFile = ZvtCorePlugin::instance()->versionCheckUrl();
    if (versionCheckFile.isEmpty()) {
        return;
    }
    auto *download = new ZvtFileDownload(this);
    connect(download, &ZvtFileDownload::downloadComplete, this, &ZvtApplication::_zvtCurrentStableVersionDownloadComplete);
    if (!download->download(versionCheckFile)) {
        // A download that could not be started is deleted here. One that was started is deleted by
        // the slot, through sender().
        download->deleteLater();
    }
}

void ZvtApplication::_zvtCurrentStableVersionDownloadComplete(const QString & /*remoteFile*/, const QString &localFile,
                                                             const QString &errorMsg)
{
    if (!errorMsg.isEmpty()) {
        qCDebug(ZvtApplicationLog) << "Download Zvt stable version failed" << errorMsg;
    } else {
        QFile versionFile(localFile);
        if (versionFile.open(QIODevice::ReadOnly)) {
            // Reads the first line, and 256 bytes at most, however large the downloaded file is.
            const QString version = QString::fromUtf8(versionFile.readLine(256));
            qCDebug(ZvtApplicationLog) << version;
            int major = 0, minor = 0, build = 0;
            if (_parseVersionText(version, major, minor, build)) {
                // The tuples are compared from the left, and as numbers: 1.9.9 counts as older
                // than 1.10.0, which a comparison of texts would get wrong. An equal or older
                // version on the server gives no message.
                const bool newer = std::tie(_majorVersion, _minorVersion, _buildVersion) < std::tie(major, minor, build);
                if (newer) {
                    showAppMessage(tr("There is a newer version of %1 available. You can download it from %2.")
                                       .arg(applicationName(), ZvtCorePlugin::instance()->newVersionDownloadLocation()),
                                   tr("New Version Available"));
                }
            }
        }
    }
    // Null when the slot is called directly and not by a signal. deleteLater() is used because the
    // sender is still in the middle of its emission.
    if (sender()) {
        sender()->deleteLater();
    }
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

void ZvtApplication::init()
{
    // The normal boot's settings writes reach the file in one write, at the end of the start.
    const bool normalBoot = !_simpleBootTest && !_runningUnitTests;
    if (normalBoot) {
        // Paired with releaseWrites() near the end of this function. A return added in between
        // would leave the writes held.
        ZvtSettingsScope::holdWrites();
    }
    // First of the managers, since the steps below read their settings from it.
    SettingsManager::instance()->init();
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    MapProviderSettingsBinding::bind(appSettings);
    ZvtPalette::bindThemeSetting(appSettings->indoorPalette());
    (void)connect(appSettings, &AppSettings::languageSettingChanged, this, &ZvtApplication::_setLanguage);
    // Started early so that a second instance can already hand over a file. Its requests are
    // handled once the event loop runs, when the start is over.
    _startOpenFileServer();
    ZvtStartTrace::mark(QStringLiteral("settings"));

    // Registration has to be complete before the engine loads the main window, since an import of
    // an unknown module or type makes the loading fail.
    LinkManager::registerQmlTypes();
    ParameterManager::registerQmlTypes();
    ZavoltaQmlGlobal::registerQmlTypes();
    registerPlanQmlTypes();
    ZvtCameraManager::registerQmlTypes();
    MultiVehicleManager::registerQmlTypes();
    ZvtPositionManager::registerQmlTypes();
    SettingsManager::registerQmlTypes();
    VideoManager::registerQmlTypes();
    ZvtCorePlugin::registerQmlTypes();
    GPSRtk::registerMetaTypes();
    JoystickManager::registerQmlTypes();
    Viewer3DManager::registerQmlTypes();

    _registerQmlTypes();

    if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/opensans")) < 0) {
        qCWarning(ZvtApplicationLog) << "Could not load /fonts/opensans font";
    }
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/opensans-demibold")) < 0) {
        qCWarning(ZvtApplicationLog) << "Could not load /fonts/opensans-demibold font";
    }
    ZvtStartTrace::mark(QStringLiteral("QML types and fonts"));

    if (_simpleBootTest || !_runningUnitTests) {
        // Both boots: the OpenGL scene graph and the video manager (the core plug-in exists since the settings).
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // Follows the choice of the graphics API, which Qt Quick accepts only before its first
        // window is made. The pointer is null on a simple boot, which leaves the warm-up out.
        if (_shaderWarmUp) {
            _shaderWarmUp->start(QUrl(QStringLiteral("qrc:/qml/Zavolta/MainWindow/ShaderWarmUp.qml")));
            ZvtStartTrace::mark(QStringLiteral("shader warm-up scene"));
        }
        VideoManager::instance();
        // Read by shutdown(), which would otherwise create the video manager just to clean it up
        // after a run that did without it.
        _videoManagerInitialized = true;
        ZvtStartTrace::mark(QStringLiteral("video manager"));
        // A first try that does not wait for the driver. _initNormalAppStart() asks again later
        // and waits for it then.
        if (_shaderWarmUp && _shaderWarmUp->draw(ZvtShaderWarmUp::IfDriverLoaded)) {
            ZvtStartTrace::mark(QStringLiteral("shader warm-up drawing"));
        }
        if (!_simpleBootTest) {
            _initNormalAppStart();
        }
    }

    if (normalBoot) {
        ZvtSettingsScope::releaseWrites();
    }
    emit appInitialized();
    // Last, so that its exit handler runs before those of the static objects the start-up made.
    ZvtExitGuard::install();
}

void ZvtApplication::_registerQmlTypes()
{
    // In the fixed order of the start-up's own types; the others of that order are not built yet.
    qmlRegisterType<LogDownloadController>("Zavolta.Controllers", 1, 0, "LogDownloadController");
    qmlRegisterType<FirmwareUpgradeController>("Zavolta.Controllers", 1, 0, "FirmwareUpgradeController");
    qmlRegisterType<MAVLinkConsoleController>("Zavolta.Controllers", 1, 0, "MAVLinkConsoleController");
    // The controller gets its colours through this callback. The palette is made anew on each
    // call, so the colours are those of the theme then in use.
    MAVLinkConsoleController::setPaletteColorsHook([](QColor &orange, QColor &red) {
        const ZvtPalette palette;
        orange = palette.colorOrange();
        red = palette.colorRed();
    });
    qmlRegisterType<MAVLinkInspectorController>("Zavolta.Controllers", 1, 0, "MAVLinkInspectorController");
    qmlRegisterUncreatableType<MAVLinkChartController>("Zavolta", 1, 0, "MAVLinkChart", QStringLiteral("Reference only"));
    qmlRegisterType<JoystickConfigController>("Zavolta.Controllers", 1, 0, "JoystickConfigController");
    // Passes a function instead of the address itself, so the core plug-in is asked when the
    // address is needed and not during the start.
    FirmwareUpgradeController::setSingleFirmwareUrlSource(
        [] { return ZvtCorePlugin::instance()->options()->firmwareUpgradeSingleURL(); });
    qmlRegisterType<FTPController>("Zavolta.Controllers", 1, 0, "FTPController");
    qmlRegisterType<LogFileParser>("Zavolta.LogViewer", 1, 0, "LogFileParser");
    qmlRegisterType<LogViewerController>("Zavolta.LogViewer", 1, 0, "LogViewerController");
    qmlRegisterType<APMDataFlashLogParser>("Zavolta", 1, 0, "APMDataFlashLogParser");
    // The object is made at first use and belongs to the engine that asked for it, as with the
    // other singleton callback below.
    qmlRegisterSingletonType<GeoTagController>("Zavolta.Controllers", 1, 0, "GeoTagController",
                                               [](QQmlEngine *, QJSEngine *) -> QObject * { return new GeoTagController(); });
    qmlRegisterUncreatableType<GeoTagImageModel>("Zavolta.Controllers", 1, 0, "GeoTagImageModel", QStringLiteral("Reference only"));
    qmlRegisterSingletonType<ShapeFileHelper>("Zavolta.ShapeFileHelper", 1, 0, "ShapeFileHelper",
                                              [](QQmlEngine *, QJSEngine *) -> QObject * { return new ShapeFileHelper(); });
    ZvtMAVLink::registerQmlTypes();
}

void ZvtApplication::_initNormalAppStart()
{
    // Qt Quick Controls picks its style when it is first loaded, so this has to come before the
    // engine loads any QML.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    ZvtCorePlugin::instance()->init();
    // An HTTPS request made during the start loads the TLS backend and its libraries in this thread, before the
    // first frame: a pool thread loads them meanwhile. Not before the plug-ins are made: a thread that a plug-in
    // starts waits while another thread loads libraries.
    QThreadPool::globalInstance()->start([] { (void)QSslSocket::supportsSsl(); });

    MAVLinkProtocol::instance()->init();
    MultiVehicleManager::instance()->init();
    ZvtStartTrace::mark(QStringLiteral("protocol and vehicle manager"));
    // The second and last try before the QML engine is made, and this one waits for the driver.
    if (_shaderWarmUp && _shaderWarmUp->draw(ZvtShaderWarmUp::WaitForDriver)) {
        ZvtStartTrace::mark(QStringLiteral("shader warm-up drawing"));
    }

    _qmlAppEngine = ZvtCorePlugin::instance()->createQmlApplicationEngine(this);
    // A main window that cannot be made ends the run with an error instead of leaving a process without a window.
    connect(_qmlAppEngine, &QQmlApplicationEngine::objectCreationFailed, this, &ZvtApplication::_mainWindowFailed,
            Qt::QueuedConnection);
    ZvtStartTrace::mark(QStringLiteral("QML engine"));
    // The failure signal is connected before this call, or a failure during the loading would go
    // unseen. It is queued because exit() has no effect until the event loop runs.
    ZvtCorePlugin::instance()->createRootWindow(_qmlAppEngine);
    ZvtStartTrace::mark(QStringLiteral("main window"));

    // The speech engine loads once the start is over, or when a vehicle has something to say before that.
    AudioOutput::instance()->initLater(SettingsManager::instance()->appSettings()->audioMuted());
    FollowMe::instance()->init();
    // The core plug-in may supply the station's own position source.
    ZvtPositionManager::setCustomSourceFactory(
        [](QObject *parent) { return ZvtCorePlugin::instance()->newPositionSource(parent); });
    ZvtPositionManager::instance()->init();
    // The RTK base station listens to the link manager's auto-connect before it starts.
    (void)GPSManager::instance();
    LinkManager::instance()->init();

    // Null when the loading failed and also when the root object is not a Quick window; the
    // branches below tell the two apart.
    _mainWindow = qobject_cast<QQuickWindow *>(engineRootObject());
    qCDebug(ZvtApplicationLog) << "Main window ready" << (_mainWindow != nullptr);
    if (_mainWindow) {
        VideoManager::instance()->init(_mainWindow);
        _makeViewsAfterFirstFrame();
    }
    if (!_mainWindow) {
        // With a window, the chain that makes the other views ends with this call. Without one
        // that chain is not started, so it is made here.
        AudioOutput::instance()->initNoted();
    }
    if (!_mainWindow && engineRootObject()) {
        // A root object that is not a window does not raise the engine's failure signal, so the
        // same handler is posted from here.
        QMetaObject::invokeMethod(this, &ZvtApplication::_mainWindowFailed, Qt::QueuedConnection);
    }

    // The engine takes ownership of the provider. zvtImageProvider() finds it again by the same
    // id.
    _qmlAppEngine->addImageProvider(QLatin1String(imageProviderId), new ZvtImageProvider());
    // Until this is set, showCriticalVehicleMessage() logs its messages instead of showing them.
    _messagesReady = true;

    MAVLinkProtocol::instance()->checkForLostLogFiles();
    LinkManager::instance()->loadLinkConfigurationList();
    JoystickManager::instance()->init();

    if (_settingsUpgraded) {
        showAppMessage(tr("The format for %1 saved settings has been modified. "
                          "Your saved settings have been reset to defaults.").arg(applicationName()));
    }

    // Saved auto-connect links open now rather than at the first tick of the auto-connect timer.
    LinkManager::instance()->connectSavedAutoConnectLinks();

    const QStringList args = arguments();
    // Starts at 1 because argument 0 is the program. The first name ending in .tlog, in any case
    // of letters, is used and later ones are left alone.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString arg = args.at(i);
        if (arg.endsWith(QStringLiteral(".tlog"), Qt::CaseInsensitive)) {
            // Posted, so the replay starts once the event loop runs and this function is done. The
            // name is captured by value because arg ends with the loop.
            QTimer::singleShot(0, this, [this, arg]() { _startLogReplay(arg); });
            break;
        }
    }
    ZvtStartTrace::mark(QStringLiteral("links, position, audio, joystick"));
}

void ZvtApplication::_makeViewsAfterFirstFrame()
{
    // The views the first frame does not show are made after it, one at a time, each when the events that came
    // before it (map tiles, say) are handled.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(_mainWindow, &QQuickWindow::frameSwapped, this, [this, once]() {
        // Frames swapped before this ran are queued already.
        if (!*once) {
            return;
        }
        // The lambda has to cut its own connection, but connect() returns the handle after the
        // lambda was made; the shared pointer bridges that. Emptying the handle makes the test
        // above fail for calls already queued. Queued delivery also brings the call to this
        // object's thread when a render thread swaps the frames.
        disconnect(*once);
        *once = QMetaObject::Connection();
        _makeViewsAfterTiles();
    }, Qt::QueuedConnection);
}

void ZvtApplication::_makeViewsAfterTiles()
{
    // The tiles the flight map asked for come first: the views are made once none is pending and a frame drew
    // them, or after maxWaitForTilesMs.
    auto *map = _mainWindow->findChild<ZvtQuickMap *>(QStringLiteral("flightMap"));
    // With no map, or a map without a tile layer, there is nothing to wait for and the next view
    // follows at once.
    ZvtGeoTiledMap *tiles = map ? map->tiledMap() : nullptr;
    if (!tiles) {
        _makeNextView();
        return;
    }
    // Shared by the lambdas below, each of which holds a reference, so it lives until the last of
    // them is gone. done lets the first of three ends win: a frame with the tiles, the time limit,
    // or the end of the map.
    struct Wait
    {
        QMetaObject::Connection tiles;
        QMetaObject::Connection gone;
        ZvtShownFrameWait *frame = nullptr;
        bool done = false;
    };
    auto wait = std::make_shared<Wait>();
    const auto start = [this, wait]() {
        // The timer is not stopped when another end comes first, so it fires later and returns
        // here. Without this test the chain of views would be started twice.
        if (wait->done) {
            return;
        }
        wait->done = true;
        // If no tile was pending, this handle was not set; disconnecting an empty handle does
        // nothing.
        disconnect(wait->tiles);
        disconnect(wait->gone);
        wait->frame->deleteLater();
        _makeNextView();
    };
    // The tiles are drawn by the first frame synchronised after they came, not by the next one swapped.
    wait->frame = new ZvtShownFrameWait(_mainWindow, this);
    (void)connect(wait->frame, &ZvtShownFrameWait::shown, this, start);
    QTimer::singleShot(maxWaitForTilesMs, this, start);
    // A map that is gone leaves no tiles to wait for.
    wait->gone = connect(tiles, &QObject::destroyed, this, start);
    // The tiles may be there already, and then no further tilesChanged need come. The wait for a
    // frame starts now instead of running into the time limit.
    if (tiles->pendingTiles().isEmpty()) {
        wait->frame->arm();
        return;
    }
    wait->tiles = connect(tiles, &ZvtGeoTiledMap::tilesChanged, this, [tiles, wait]() {
        // With three tiles pending, the signals that find two and one left do nothing, and the one
        // that finds none starts the wait for the frame that shows them.
        if (tiles->pendingTiles().isEmpty()) {
            wait->frame->arm();
        }
    });
}

void ZvtApplication::_makeNextView()
{
    // Each step is a posted event of its own, so input and painting get their turn between two
    // views.
    QTimer::singleShot(0, this, [this]() {
        if (!_mainWindow) {
            AudioOutput::instance()->initNoted();
            return;
        }
        const int made = _mainWindow->property("viewsMade").toInt();
        // With 3 views to make, the steps raise viewsMade to 1, 2 and 3, and the fourth step ends
        // the chain. A window without these properties gives 0 for both and ends at the first
        // step.
        if (made >= _mainWindow->property("viewsToMake").toInt()) {
            ZvtStartTrace::mark(QStringLiteral("other views (after the first frame)"));
            AudioOutput::instance()->initNoted();
            // Idle now: what the shader warm-up used goes (or goes once its drawing ends).
            if (_shaderWarmUp) {
                _shaderWarmUp->release();
            }
            return;
        }
        // This side just counts up; making the view is left to the window's QML, which can react
        // to the property.
        _mainWindow->setProperty("viewsMade", made + 1);
        _makeNextView();
    });
}

void ZvtApplication::_mainWindowFailed()
{
    // Both the engine's signal and the call posted at the end of the start lead here. The flag
    // keeps it to one log entry and one exit.
    if (_mainWindowFailureReported) {
        return;
    }
    _mainWindowFailureReported = true;
    qCCritical(ZvtApplicationLog) << "The main window could not be created";
    exit(mainWindowFailedExitCode);
}

QString ZvtApplication::openFileServerName()
{
    const QString dir = RunGuard::runtimeDirectory();
    // An empty name means that there is no runtime folder, and _startOpenFileServer() then does
    // not listen at all.
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/%1_OpenFile").arg(QString::fromLatin1(kProductName));
}

QString ZvtApplication::productName()
{
    return QString::fromLatin1(kProductName);
}

void ZvtApplication::_startOpenFileServer()
{
    // A second call changes nothing. That also holds after a failed listen, since the object
    // exists by then.
    if (_openFileServer) {
        return;
    }
    _openFileServer = new ZvtOpenFileServer(this);
    const QString name = openFileServerName();
    if (name.isEmpty()) {
        qCWarning(ZvtApplicationLog) << "Single-instance file server failed to listen:" << "no private runtime folder";
        return;
    }
    QString error;
    if (_openFileServer->listen(name, &error)) {
        // Queued, because the handler may open a modal dialog, which should not run inside the
        // server's own signal.
        connect(_openFileServer, &ZvtOpenFileServer::logFileTaken, this,
                &ZvtApplication::_onOpenLogFileFromOtherInstance, Qt::QueuedConnection);
        qCDebug(ZvtApplicationLog) << "Single-instance file server listening:" << name;
    } else {
        qCWarning(ZvtApplicationLog) << "Single-instance file server failed to listen:" << error;
    }
}

void ZvtApplication::_onOpenLogFileFromOtherInstance(const QString &logPath)
{
    // The path comes from another process, so its ending is tested here and the file itself in
    // _startLogReplay().
    if (logPath.isEmpty() || !logPath.endsWith(QStringLiteral(".tlog"), Qt::CaseInsensitive)) {
        qCWarning(ZvtApplicationLog).noquote() << "Open-file request refused: not a telemetry log:" << logPath;
        return;
    }
    if (MultiVehicleManager::instance()->vehicles()->count() > 0) {
        // The question runs an event loop of its own, so other events are handled while it is
        // open. Any answer but Yes drops the request, and No is the default button.
        const QMessageBox::StandardButton answer =
            QMessageBox::question(nullptr, tr("Open log file"), tr("Before replaying the log, please disconnect all connections."),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            return;
        }
    }
    _startLogReplay(logPath);
}

void ZvtApplication::_startLogReplay(const QString &logPath)
{
    // Only an existing regular file is replayed: a name alone must not make the replay link open anything else.
    const QFileInfo info(logPath);
    if (!info.exists() || !info.isFile()) {
        qCWarning(ZvtApplicationLog).noquote() << "Open-file request refused: no such file:" << logPath;
        return;
    }
    qCInfo(ZvtApplicationLog).noquote() << "Log replay requested:" << info.absoluteFilePath();
    // The signal goes out in unit tests too, where the link is not started, so a test can see an
    // accepted request. The absolute path keeps it valid if the working directory changes.
    emit openLogFileRequested(info.absoluteFilePath());
    if (!_runningUnitTests) {
        LinkManager::instance()->startLogReplay(info.absoluteFilePath());
    }
}

bool ZvtApplication::event(QEvent *e)
{
    // A quit request is first turned into closing the window, which gives its QML the chance to
    // ask or refuse. Without _forceClose the event is ignored and the application goes on; with
    // it, or without a window, the event reaches Qt and ends the run.
    if (e->type() == QEvent::Quit && _mainWindow) {
        const bool forceClose = _mainWindow->property("_forceClose").toBool();
        qCDebug(ZvtApplicationLog) << "Quit event" << forceClose;
        if (!forceClose) {
            _mainWindow->close();
            e->ignore();
            return true;
        }
    }
    return QApplication::event(e);
}

void ZvtApplication::shutdown()
{
    qCDebug(ZvtApplicationLog) << "Exit";
    PlanMasterController::removeAllVehicleTempPlansInSync();
    // The flag is tested first, because instance() alone could make the object.
    if (_videoManagerInitialized && VideoManager::instance()) {
        VideoManager::instance()->_cleanupSinks();
    }
    ZvtCorePlugin::instance()->cleanup();
    // Goes before the engine and while the platform still works; the destructor then finds a null
    // pointer, and deleting that does nothing.
    delete _shaderWarmUp;
    _shaderWarmUp = nullptr;
    // The QML singletons made by the engine's callbacks go with it. ZavoltaQmlGlobal writes a
    // waiting flight-map change in its destructor, so the settings have to work at this point.
    delete _qmlAppEngine;
    // Cleared so that engineRootObject() gives null, and a message sent from here on is kept or
    // dropped rather than passed to a deleted object.
    _qmlAppEngine = nullptr;
    _mainWindow = nullptr;
    // The event loop has ended: what the engine's items handed to deleteLater (a canvas's texture) goes now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Links are asked to disconnect, then end their worker threads now, while the application still runs;
    // each waits a bounded time.
    LinkManager::instance()->shutdown();
    LinkManager::instance()->endLinks();

    // Work still queued on the pools (console saves, file jobs, plan pictures) gets a bounded time to finish.
    if (!ZvtWorkerPool::waitForDone(shutdownThreadWaitMs)) {
        qCWarning(ZvtApplicationLog) << "Pool threads still busy at exit after" << shutdownThreadWaitMs << "ms";
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

QObject *ZvtApplication::engineRootObject() const
{
    // No engine and an engine whose loading failed give the same answer, so callers need a single
    // test for "no window to talk to".
    if (!_qmlAppEngine || _qmlAppEngine->rootObjects().isEmpty()) {
        return nullptr;
    }
    return _qmlAppEngine->rootObjects().first();
}

void ZvtApplication::_callRootFunction(const char *function, const QVariantList &args)
{
    // Without a root object the call is dropped. A caller whose message must not be lost has to
    // keep it, as showAppMessage() does.
    QObject *root = engineRootObject();
    if (!root) {
        return;
    }
    // QML functions take their arguments as QVariant, whatever the type. Entries left unset count
    // as not given, and arguments beyond the fifth are dropped.
    QGenericArgument a[5];
    for (int i = 0; i < args.size() && i < 5; i++) {
        a[i] = Q_ARG(QVariant, args[i]);
    }
    // The arguments refer to values inside args, so the call is direct: it returns before args
    // goes. It also runs in the calling thread, which therefore has to be the one the QML lives
    // in.
    QMetaObject::invokeMethod(root, function, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4]);
}

void ZvtApplication::showAppMessage(const QString &message, const QString &title)
{
    const QString dialogTitle = title.isEmpty() ? applicationName() : title;
    if (engineRootObject()) {
        // The QML function takes the title first, the reverse of this method's own order.
        _callRootFunction("_showMessageDialog", {dialogTitle, message});
    } else if (_runningUnitTests) {
        qCDebug(ZvtApplicationLog) << "ZvtApplication::showAppMessage unittest title:message" << dialogTitle << message;
    } else {
        _delayedAppMessages.append({dialogTitle, message});
        // Several messages before the window exists start several timers. The first that finds the
        // window shows the whole list, and the others find it empty.
        QTimer::singleShot(200, this, &ZvtApplication::_showDelayedAppMessages);
    }
}

void ZvtApplication::_showDelayedAppMessages()
{
    if (_delayedAppMessages.isEmpty()) {
        return;
    }
    if (!engineRootObject()) {
        QTimer::singleShot(200, this, &ZvtApplication::_showDelayedAppMessages);
        return;
    }
    // The list is emptied before anything is shown, so a message added while these are on their
    // way starts a new list and does not disturb the loop.
    const QList<QPair<QString, QString>> messages = std::exchange(_delayedAppMessages, {});
    for (const auto &[title, message] : messages) {
        showAppMessage(message, title);
    }
}

void ZvtApplication::showRebootAppMessage(const QString &message, const QString &title)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The time is renewed by each call, also by one that shows nothing. With calls at 0, 60 and
    // 150 s only the first is shown, since 150 - 60 is 90 s; one at 270 s comes 120000 ms after
    // the last and is shown.
    const QDateTime previous = std::exchange(s_lastRebootMessage, now);
    if (!previous.isValid() || previous.msecsTo(now) > 119999) {
        showAppMessage(message, title);
    }
}

void ZvtApplication::showBannerMessage(const QString &message)
{
    // Dropped without a trace in the log when there is no root object, unlike a message given to
    // showAppMessage().
    _callRootFunction("showBannerMessage", {message});
}

void ZvtApplication::showCriticalVehicleMessage(const QString &message)
{
    // "PreArm" has to match in upper and lower case, while "preflight" matches in any. Messages
    // with either start are not shown here.
    if (message.startsWith(QStringLiteral("PreArm")) || message.startsWith(QStringLiteral("preflight"), Qt::CaseInsensitive)) {
        return;
    }
    if (engineRootObject() && _messagesReady) {
        _callRootFunction("showCriticalVehicleMessage", {message});
    } else if (_runningUnitTests || !_messagesReady) {
        // Reached in unit tests and also while the start has not set _messagesReady yet; such
        // messages are logged and not repeated later. The last branch is left for a run that was
        // ready but has no root object any more.
        qCDebug(ZvtApplicationLog) << "ZvtApplication::showCriticalVehicleMessage unittest" << message;
    } else {
        qCWarning(ZvtApplicationLog) << "Internal error";
    }
}

void ZvtApplication::showMessageVehicleSetupComponent(VehicleComponent *comp, Vehicle *vehicle, const QString &message,
                                                      const QString &title)
{
    _callRootFunction("showMessageVehicleSetupComponent",
                      {QVariant::fromValue(reinterpret_cast<QObject *>(comp)),
                       QVariant::fromValue(reinterpret_cast<QObject *>(vehicle)), title, message});
}

void ZvtApplication::showVehicleConfigMessageDialog(VehicleComponent *comp, Vehicle *vehicle, const QString &dialogTitle,
                                                    const QString &dialogText, bool showParamPanel)
{
    // Uses the five arguments that _callRootFunction() can pass; a sixth would need a larger array
    // there.
    _callRootFunction("showVehicleConfigMessageDialog",
                      {QVariant::fromValue(reinterpret_cast<QObject *>(comp)),
                       QVariant::fromValue(reinterpret_cast<QObject *>(vehicle)), dialogTitle, dialogText, showParamPanel});
}

void ZvtApplication::showSystemIdConflictDialog()
{
    _callRootFunction("showSysidConflictDialog", {});
}

void ZvtApplication::showVehicleConfig()
{
    _callRootFunction("showVehicleConfig", {});
}

void ZvtApplication::qmlAttemptWindowClose()
{
    _callRootFunction("attemptWindowClose", {});
}

// ---------------------------------------------------------------------------------------------
// Missing parameters

void ZvtApplication::reportMissingParameter(int componentId, const QString &name)
{
    const QPair<int, QString> missingParam(componentId, name);
    // A parameter reported twice by the same component is listed once, while the same name from
    // two components gives two entries.
    if (!_missingParams.contains(missingParam)) {
        _missingParams.append(missingParam);
    }
    // start() restarts a running timer, so the message waits for a second without reports: reports
    // at 0, 400 and 900 ms give one message at 1900 ms.
    _missingParamsDelayedDisplayTimer.start();
}

void ZvtApplication::_missingParamsDisplay()
{
    if (_missingParams.isEmpty()) {
        return;
    }
    QStringList params;
    for (const auto &[componentId, name] : std::as_const(_missingParams)) {
        // The component number comes before the name: RATE_P missing on component 1 is listed as
        // "1:RATE_P".
        params << QStringLiteral("%1:%2").arg(componentId).arg(name);
    }
    // Emptied before the message goes out; a parameter reported from then on belongs to the next
    // message.
    _missingParams.clear();
    showAppMessage(tr("Parameters are missing from firmware. You may be running a version of firmware which is not fully "
                      "supported or your firmware has a bug in it. Missing params: %1")
                       .arg(params.join(QStringLiteral(", "))));
}

// ---------------------------------------------------------------------------------------------
// Formatting

ZvtImageProvider *ZvtApplication::zvtImageProvider()
{
    // Null before the engine exists and until the provider is added near the end of the start. The
    // engine owns the result, so callers do not delete it.
    if (!_qmlAppEngine) {
        return nullptr;
    }
    return dynamic_cast<ZvtImageProvider *>(_qmlAppEngine->imageProvider(QLatin1String(imageProviderId)));
}

// ---------------------------------------------------------------------------------------------
// Coalesced queued signals

int ZvtApplication::CompressedSignalList::_signalIndex(const QMetaMethod &method)
{
    if (method.methodType() != QMetaMethod::Signal) {
        qCWarning(ZvtApplicationLog) << "Internal error:" << Q_FUNC_INFO << "not a signal" << method.methodType();
        // The callers take -1 as "leave the list alone", so a slot passed by mistake has no effect
        // beyond the log entry.
        return -1;
    }
    // Counts signals alone, those of the base classes included, because a queued call event
    // carries this number and not the method index. With signal, slot, signal as methods 0 to 2,
    // method 2 has signal index 1.
    int index = -1;
    const QMetaObject *metaObject = method.enclosingMetaObject();
    for (int i = 0; i <= method.methodIndex(); i++) {
        if (metaObject->method(i).methodType() == QMetaMethod::Signal) {
            index++;
        }
    }
    return index;
}

void ZvtApplication::CompressedSignalList::add(const QMetaMethod &method)
{
    const int index = _signalIndex(method);
    if (index == -1) {
        return;
    }
    // Qt asks compressEvent() in the thread that posts, so the map may be read from other threads
    // while it changes here.
    QWriteLocker locker(&_lock);
    // Filed under the class that declares the signal, while compressEvent() looks up the sender's
    // own class; the two have to be the same for a match.
    _signalMap[method.enclosingMetaObject()].insert(index);
}

void ZvtApplication::CompressedSignalList::remove(const QMetaMethod &method)
{
    const int index = _signalIndex(method);
    if (index == -1) {
        return;
    }
    QWriteLocker locker(&_lock);
    const QMetaObject *metaObject = method.enclosingMetaObject();
    auto it = _signalMap.find(metaObject);
    // The entry of a class goes with its last signal, so the map holds no empty sets.
    if (it != _signalMap.end() && it->remove(index) && it->isEmpty()) {
        _signalMap.erase(it);
    }
}

bool ZvtApplication::CompressedSignalList::contains(const QMetaObject *metaObject, int signalIndex) const
{
    // A read lock, so threads that post at the same time do not hold each other up.
    QReadLocker locker(&_lock);
    const auto it = _signalMap.constFind(metaObject);
    return it != _signalMap.constEnd() && it->contains(signalIndex);
}

// Qt calls this while it holds the lock on the posted events, so nothing here may post an event.
// True means that the event was taken over; false makes Qt append it to the list.
bool ZvtApplication::compressEvent(QEvent *event, QObject *receiver, QPostEventList *postedEvents)
{
    if (event->type() != QEvent::MetaCall) {
        return QApplication::compressEvent(event, receiver, postedEvents);
    }
    const QMetaCallEvent *mce = static_cast<QMetaCallEvent *>(event);
    // A queued call without a sender does not come from a signal and has nothing to be compared
    // with.
    if (!mce->sender() || !_compressedSignals.contains(mce->sender()->metaObject(), mce->signalId())) {
        return QApplication::compressEvent(event, receiver, postedEvents);
    }
    for (QPostEvent &cur : *postedEvents) {
        // An entry whose event is null has already been taken out for delivery and cannot be
        // replaced any more.
        if (cur.receiver != receiver || cur.event == nullptr || cur.event->type() != event->type()) {
            continue;
        }
        const QMetaCallEvent *cur_mce = static_cast<QMetaCallEvent *>(cur.event);
        if (cur_mce->sender() != mce->sender() || cur_mce->signalId() != mce->signalId() || cur_mce->id() != mce->id()) {
            continue;
        }
        // Keep only the newest emission, in the place of the oldest.
        cur.event->*eventPostedMember(QEventPostedTag{}) = false;
        delete cur.event;
        // One event replaces another in the same entry, so the receiver's count of posted events
        // stays right. Three emissions before the receiver runs lead to one call with the values
        // of the third, at the place of the first.
        cur.event = event;
        return true;
    }
    // No earlier emission is waiting, so this one is queued in the normal way and becomes the
    // entry that later ones replace.
    return false;
}
