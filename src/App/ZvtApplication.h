#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QMetaMethod>
#include <QtCore/QPair>
#include <QtCore/QReadWriteLock>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>

#include "ZvtAppServices.h"

class ZvtOpenFileServer;
class QQmlApplicationEngine;
class QQuickWindow;
class QSettings;
class QObject;
class ZvtImageProvider;
class ZvtShaderWarmUp;
class VehicleComponent;
class Vehicle;

// The station's application object: names the process, owns the settings-file policy and offers the
// services every part of the station uses (settings objects, user messages, formatting).
class ZvtApplication : public QApplication, public ZvtAppServices
{
    Q_OBJECT

public:
    ZvtApplication(int &argc, char *argv[], bool unitTesting, bool simpleBootTest = false);
    ~ZvtApplication() override;

    // Start-up and shut-down
    void init();
    void shutdown();

    // Settings and files
    // createSettings, settingsFilePath and the cached metadata files come from ZvtAppServices.
    static void deleteAllSettingsNextBoot();
    static void clearDeleteAllSettingsNextBoot();

    static constexpr int settingsVersion = 9;
    static constexpr const char *settingsVersionKey = "SettingsVersion";
    static constexpr const char *deleteAllSettingsKey = "DeleteAllSettingsNextBoot";
    static constexpr const char *imageProviderId = "ZvtImages";
    /// The event loop's result when the main window's QML cannot be made.
    static constexpr int mainWindowFailedExitCode = 1;
    /// How long the shut-down waits for the global thread pool.
    static constexpr int shutdownThreadWaitMs = 5000;
    /// The longest the views not in the first frame wait for the flight map's first tiles.
    static constexpr int maxWaitForTilesMs = 2000;

    // State
    bool runningUnitTests() const override { return _runningUnitTests; }
    bool simpleBootTest() const { return _simpleBootTest; }
    bool logOutput() const override { return _logOutput; }
    bool fakeMobile() const { return _fakeMobile; }
    bool settingsUpgraded() const { return _settingsUpgraded; }
    QQmlApplicationEngine *qmlEngine() const { return _qmlAppEngine; }
    QQuickWindow *mainWindow() const { return _mainWindow; }
    QObject *engineRootObject() const;
    QTranslator *jsonTranslator() override { return &_jsonTranslator; }
    qint64 elapsedSinceStart() const { return _startClock.elapsed(); }
    qint64 msecsSinceStart() const override { return _startClock.elapsed(); }
    int majorVersion() const { return _majorVersion; }
    int minorVersion() const { return _minorVersion; }
    int buildVersion() const { return _buildVersion; }
    ZvtOpenFileServer *openFileServer() const { return _openFileServer; }

    /// The edition's product name, "Morvane".
    static QString productName();
    /// Full name of this user's local socket that receives files from a second instance; empty when the user
    /// has no private runtime folder.
    static QString openFileServerName();

    Q_INVOKABLE QLocale getCurrentLanguage() const { return _locale; }
    void _setLanguage();

    // Missing parameters
    void reportMissingParameter(int componentId, const QString &name) override;

    // Formatting: numberToString, byteSizeToString and megabyteSizeToString come from ZvtAppServices.
    QLocale formattingLocale() const override { return _locale; }

    ZvtImageProvider *zvtImageProvider();

    // Coalesced queued signals
    class CompressedSignalList
    {
    public:
        void add(const QMetaMethod &method);
        void remove(const QMetaMethod &method);
        bool contains(const QMetaObject *metaObject, int signalIndex) const;

        static int _signalIndex(const QMetaMethod &method);

    private:
        QHash<const QMetaObject *, QSet<int>> _signalMap;
        mutable QReadWriteLock _lock;
    };
    void addCompressedSignal(const QMetaMethod &method) override { _compressedSignals.add(method); }
    void removeCompressedSignal(const QMetaMethod &method) { _compressedSignals.remove(method); }

    static bool _parseVersionText(const QString &versionString, int &majorVersion, int &minorVersion,
                                  int &buildVersion);

public slots:
    void showAppMessage(const QString &message, const QString &title = QString()) override;
    void showRebootAppMessage(const QString &message, const QString &title = QString()) override;
    void showBannerMessage(const QString &message) override;
    void showCriticalVehicleMessage(const QString &message);
    void showMessageVehicleSetupComponent(VehicleComponent *comp, Vehicle *vehicle, const QString &message,
                                          const QString &title);
    void showVehicleConfigMessageDialog(VehicleComponent *comp, Vehicle *vehicle, const QString &dialogTitle,
                                        const QString &dialogText, bool showParamPanel);
    void showSystemIdConflictDialog();
    void showVehicleConfig();
    void qmlAttemptWindowClose();

signals:
    void languageChanged(const QLocale &locale);
    void appInitialized();
    /// A telemetry log handed over by a second instance or given on the command line.
    void openLogFileRequested(const QString &logPath);

protected:
    bool event(QEvent *event) override;
    bool compressEvent(QEvent *event, QObject *receiver, QPostEventList *postedEvents) override;

private slots:
    void _showDelayedAppMessages();
    void _missingParamsDisplay();
    void _makeViewsAfterFirstFrame();
    void _makeViewsAfterTiles();
    void _makeNextView();
    void _mainWindowFailed();
    void _zvtCurrentStableVersionDownloadComplete(const QString &remoteFile, const QString &localFile,
                                                  const QString &errorMsg);

private:
    void _initNormalAppStart();
    void _registerQmlTypes();
    void _startOpenFileServer();
    void _onOpenLogFileFromOtherInstance(const QString &logPath);
    void _startLogReplay(const QString &logPath);
    void _checkNewVersion();
    void _callRootFunction(const char *function, const QVariantList &args);

    bool _runningUnitTests = false;
    bool _simpleBootTest = false;
    QTimer _missingParamsDelayedDisplayTimer;
    QList<QPair<int, QString>> _missingParams;
    QQmlApplicationEngine *_qmlAppEngine = nullptr;
    ZvtShaderWarmUp *_shaderWarmUp = nullptr;
    bool _logOutput = false;
    bool _fakeMobile = false;
    bool _settingsUpgraded = false;
    int _majorVersion = 0;
    int _minorVersion = 0;
    int _buildVersion = 0;
    QQuickWindow *_mainWindow = nullptr;
    QTranslator _sourceTranslator;
    QTranslator _jsonTranslator;
    QTranslator _qtTranslator;
    QLocale _locale;
    bool _messagesReady = false;
    QElapsedTimer _startClock;
    bool _videoManagerInitialized = false;
    QList<QPair<QString, QString>> _delayedAppMessages;
    CompressedSignalList _compressedSignals;
    ZvtOpenFileServer *_openFileServer = nullptr;
    bool _mainWindowFailureReported = false;
};

/// The process's application object, or nullptr when none exists (or it is not the station's).
ZvtApplication *zvtApp();
