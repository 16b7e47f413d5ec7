#pragma once

#include "PluginsBase.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QString>

class QNetworkAccessManager;
class QNetworkReply;

// The About page's plug-in: checks the edition maker's version file for a newer release (once, 2 s after start,
// and on request), remembers a skipped version, opens the feedback mail and gives the build's commit hash.
class About : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(bool isLast READ isLast WRITE setIsLast NOTIFY isLastChanged)
    Q_PROPERTY(bool newVersionDownloadVisible READ newVersionDownloadVisible WRITE setNewVersionDownloadVisible
                   NOTIFY newVersionDownloadVisibleChanged)
    Q_PROPERTY(QString skipThisVersion READ skipThisVersion WRITE setSkipThisVersion NOTIFY skipThisVersionChanged)
    Q_PROPERTY(QString lastVersion READ lastVersion WRITE setLastVersion NOTIFY lastVersionChanged)
    Q_PROPERTY(bool checkVersionInAbout READ checkVersionInAbout WRITE setCheckVersionInAbout)
    Q_PROPERTY(QString gitCommitHashCode READ gitCommitHashCode CONSTANT)
    Q_PROPERTY(QString checkFailure READ checkFailure NOTIFY checkFailureChanged)

public:
    explicit About(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("About"); }
    QString displayName() const override { return QStringLiteral("关于地面站信息的插件"); }
    QString description() const override { return QStringLiteral("这是一个关于地面站信息的插件"); }
    /// Ends a version check still running and deletes the network manager, while the application is whole.
    void cleanup() override;

    bool isLast() const { return _isLast; }
    void setIsLast(bool isLast);
    bool newVersionDownloadVisible() const { return _newVersionDownloadVisible; }
    void setNewVersionDownloadVisible(bool visible);
    QString skipThisVersion() const { return _skipThisVersion; }
    /// Also stored in the settings.
    void setSkipThisVersion(const QString &version);
    QString lastVersion() const { return _lastVersion; }
    void setLastVersion(const QString &version);
    bool checkVersionInAbout() const { return _checkVersionInAbout; }
    void setCheckVersionInAbout(bool inAbout) { _checkVersionInAbout = inAbout; }
    QString gitCommitHashCode() const;
    /// Why the last check the user asked for could not be made; empty when it was made or is running.
    QString checkFailure() const { return _checkFailure; }

    /// The version file chosen at start-up for the station's release channel.
    QString versionFileUrl() const { return _versionFileUrl; }

    /// "v" + major.minor.patch (+ "-" tag and number); empty when the text is no version.
    static QString normalizeVersion(const QString &text);
    /// Positive when current is newer than remote, 0 when equal, negative when older.
    static int compareVersions(const QString &current, const QString &remote);
    /// The base of the three version files' names, from one of their URLs; empty for any other URL.
    static QString versionFileBase(const QString &url);
    /// The file of the channel of this application version: "beta.txt", "rc.txt" or "release.txt".
    static QString channelFile(const QString &applicationVersion);

    static constexpr int firstCheckDelayMs = 2000;
    /// The version line is read up to this many bytes.
    static constexpr int maxVersionLineLength = 256;
    static constexpr const char *settingsGroup = "About";
    static constexpr const char *skipVersionKey = "skipVersion";
    static constexpr const char *versionUrlKey = "versionUrl";
    static constexpr const char *defaultVersionUrl = "https://download.morvane.example/files/software/mrv/mrv-last-beta.txt";
    static constexpr const char *feedbackAddress = "feedback@morvane.example";
    static constexpr const char *checkVersionUrl = "qrc:/Plugins/About/qml/CheckVersion.qml";

public slots:
    void onAppInitialized();
    void onDisplayCheckVersion(QObject *object);

public:
    Q_INVOKABLE void checkIsLast(bool autoCheck = true);
    Q_INVOKABLE void showCheckVersion();
    Q_INVOKABLE void openDefaultMailClient();

signals:
    void isLastChanged();
    void newVersionDownloadVisibleChanged();
    void skipThisVersionChanged();
    void lastVersionChanged();
    void checkFailureChanged();

private slots:
    void _onFinished(QNetworkReply *reply);
    void _onReadyRead();
    void _onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private:
    /// Aborts the running check, if any, without evaluating its end.
    void _abortRunningCheck();
    void _readVersionLine(bool atEnd);
    void _updateLastVersion(const QString &version);
    void _setCheckFailure(const QString &failure);

    bool _isLast = true;
    bool _newVersionDownloadVisible = false;
    QString _skipThisVersion;
    QString _lastVersion;
    bool _checkVersionInAbout = false;
    bool _autoCheck = false;
    QPointer<QObject> _flyViewLayer;
    QNetworkAccessManager *_networkManager = nullptr;
    QPointer<QNetworkReply> _reply;
    bool _lineRead = false;
    QByteArray _downloadBuffer;
    QString _versionFileUrl;
    QString _checkFailure;
};
