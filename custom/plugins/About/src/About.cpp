/*
 * Compares the running application's version with a one-line version file on a server and tells
 * the QML side, through properties and signals, whether a newer one exists. The application's
 * appInitialized signal leads to onAppInitialized, which creates the network manager, picks the
 * file of the release channel and schedules the first check. checkIsLast starts a request,
 * _onReadyRead takes its first line, and _onFinished evaluates that line and updates isLast,
 * lastVersion and the notices. _reply marks the one check that counts: a finished reply that is
 * not _reply is deleted unread. Before onAppInitialized has run, and again after cleanup, checks
 * are ignored.
 */
#include "About.h"
#include "MrvPluginHooks.h"
#include "QmlComponentInfo.h"

#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"
#include "ZvtTimerScale.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtQml/QQmlApplicationEngine>

#include <memory>

ZVT_LOGGING_CATEGORY(AboutLog, "AboutLog")

// The build's commit, written by the build.
const char *mrvGitCommitHash();

namespace {

// Groups 1 to 3 are the numbers, 4 the tag's letters and 5 the tag's digits: "v4.2.0-beta3" gives
// 4, 2, 0, beta and 3. The pattern is anchored at the start alone, so text after a version is
// tolerated.
const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^v?(\\d+)\\.(\\d+)\\.(\\d+)(?:-([a-zA-Z]+)(\\d*)?)?"));
    return pattern;
}

// findChild searches the descendants and not the object itself, hence the separate test of root.
// root must not be null; the result is null when no name matches.
QObject *findChildNamed(QObject *root, const QString &name)
{
    return root->objectName() == name ? root : root->findChild<QObject *>(name, Qt::FindChildrenRecursively);
}

} // namespace

About::About(QObject *parent)
    : PluginsBase(parent)
{
    MrvPluginHooks::addSettingsPage(this, MrvPluginHooks::AboutPage, [](QObject *parent) {
        return new QmlComponentInfo(tr("About"), QUrl(QStringLiteral("qrc:/Plugins/About/qml/About.qml")), QUrl(), parent);
    });
    logEnabledState(AboutLog(), pluginName());
    // With an application object of another type nothing is connected, and checks stay ignored
    // until onAppInitialized is called in some other way.
    if (ZvtApplication *app = qobject_cast<ZvtApplication *>(QCoreApplication::instance())) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &About::onAppInitialized);
    }
}

QString About::gitCommitHashCode() const
{
    return QString::fromLatin1(mrvGitCommitHash());
}

void About::setIsLast(bool isLast)
{
    if (_isLast != isLast) {
        _isLast = isLast;
        emit isLastChanged();
    }
}

void About::setNewVersionDownloadVisible(bool visible)
{
    if (_newVersionDownloadVisible != visible) {
        _newVersionDownloadVisible = visible;
        emit newVersionDownloadVisibleChanged();
    }
}

void About::setSkipThisVersion(const QString &version)
{
    if (_skipThisVersion == version) {
        return;
    }
    _skipThisVersion = version;
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(settingsGroup));
    settings->setValue(QLatin1String(skipVersionKey), version);
    emit skipThisVersionChanged();
}

void About::setLastVersion(const QString &version)
{
    if (_lastVersion != version) {
        _updateLastVersion(version);
    }
}

// Sets and signals without comparing, so callers test for a change first.
void About::_updateLastVersion(const QString &version)
{
    _lastVersion = version;
    emit lastVersionChanged();
    // The notice's skip box compares the two.
    emit skipThisVersionChanged();
}

// The missing "v" is added and anything after the matched part dropped: "4.2.0-rc1 x" becomes
// "v4.2.0-rc1".
QString About::normalizeVersion(const QString &text)
{
    const QRegularExpressionMatch match = versionPattern().match(text);
    if (!match.hasMatch()) {
        return QString();
    }
    QString version = QStringLiteral("v%1.%2.%3").arg(match.captured(1), match.captured(2), match.captured(3));
    if (!match.captured(4).isEmpty()) {
        version += QLatin1Char('-') + match.captured(4) + match.captured(5);
    }
    return version;
}

// Works on the raw texts, normalized or not. A text that is no version has empty captures, which
// convert to 0, so it compares like 0.0.0 without a tag.
int About::compareVersions(const QString &current, const QString &remote)
{
    const QRegularExpressionMatch a = versionPattern().match(current);
    const QRegularExpressionMatch b = versionPattern().match(remote);
    for (int group = 1; group <= 3; ++group) {
        const qlonglong difference = a.captured(group).toLongLong() - b.captured(group).toLongLong();
        if (difference != 0) {
            return difference > 0 ? 1 : -1;
        }
    }
    const QString tagA = a.captured(4);
    const QString tagB = b.captured(4);
    if (tagA.isEmpty() && tagB.isEmpty()) {
        return 0;
    }
    // With equal numbers the untagged version is the newer one: 4.2.0 comes after 4.2.0-rc1.
    if (tagA.isEmpty()) {
        return 1;
    }
    if (tagB.isEmpty()) {
        return -1;
    }
    // Different tags are ordered as text, which puts "beta" before "rc".
    if (tagA != tagB) {
        return QString::compare(tagA, tagB, Qt::CaseSensitive) > 0 ? 1 : -1;
    }
    // The tag's digits are compared as numbers: beta3 against beta10 gives 3 - 10 = -7 and so -1,
    // where a text comparison would put beta10 first. A tag without digits counts as 0.
    const qlonglong difference = a.captured(5).toLongLong() - b.captured(5).toLongLong();
    return difference > 0 ? 1 : (difference < 0 ? -1 : 0);
}

QString About::versionFileBase(const QString &url)
{
    // The base keeps everything before the channel part: "mrv-last-beta.txt" loses its last 8
    // characters and leaves "mrv-last-".
    for (const QLatin1String suffix : {QLatin1String("beta.txt"), QLatin1String("release.txt"), QLatin1String("rc.txt")}) {
        if (url.endsWith(suffix)) {
            return url.left(url.size() - suffix.size());
        }
    }
    return QString();
}

QString About::channelFile(const QString &applicationVersion)
{
    // A case-sensitive search anywhere in the text; "beta" is tested first and wins if both words
    // occur.
    if (applicationVersion.contains(QLatin1String("beta"))) {
        return QStringLiteral("beta.txt");
    }
    if (applicationVersion.contains(QLatin1String("rc"))) {
        return QStringLiteral("rc.txt");
    }
    return QStringLiteral("release.txt");
}

void About::onAppInitialized()
{
    ZvtApplication *app = qobject_cast<ZvtApplication *>(QCoreApplication::instance());
    // The engine has no root objects until its QML is loaded. Without a layer from here or from
    // onDisplayCheckVersion, showCheckVersion does nothing.
    if (app && app->qmlEngine() && !app->qmlEngine()->rootObjects().isEmpty()) {
        if (QObject *layer = findChildNamed(app->qmlEngine()->rootObjects().first(), QStringLiteral("fly-view-layer"))) {
            _flyViewLayer = layer;
        }
    }
    // A repeated call keeps the existing manager, so finished is not connected twice.
    if (!_networkManager) {
        _networkManager = new QNetworkAccessManager(this);
        (void)connect(_networkManager, &QNetworkAccessManager::finished, this, &About::_onFinished);
    }
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(settingsGroup));
    // Assigned directly: setSkipThisVersion would write the value just read back to the settings.
    _skipThisVersion = settings->value(QLatin1String(skipVersionKey)).toString();
    const QString url = settings->value(QLatin1String(versionUrlKey), QLatin1String(defaultVersionUrl)).toString();
    // The stored URL supplies the base and the application version the channel: a URL ending in
    // "mrv-last-beta.txt" and version 4.2.0 give one ending in "mrv-last-release.txt".
    _versionFileUrl = versionFileBase(url) + channelFile(QCoreApplication::applicationVersion());
    qCDebug(AboutLog) << "Version file:" << _versionFileUrl;
    QTimer::singleShot(ZvtTimerScale::ms(firstCheckDelayMs), this, [this]() { checkIsLast(true); });
}

void About::cleanup()
{
    // The reply is the manager's child; aborted first, it ends its work on the manager's network thread.
    _abortRunningCheck();
    delete _networkManager;
    _networkManager = nullptr;
}

void About::onDisplayCheckVersion(QObject *object)
{
    _flyViewLayer = object;
}

void About::checkIsLast(bool autoCheck)
{
    // Before start-up there is nowhere to ask.
    if (!_networkManager) {
        qCDebug(AboutLog) << "Version check before start-up ignored";
        return;
    }
    // A check still running gives way; its end is not evaluated.
    _abortRunningCheck();
    // Set after the abort, together with the buffer and the flag, so that the new request starts
    // with nothing left over from the old one.
    _autoCheck = autoCheck;
    _setCheckFailure(QString());
    _downloadBuffer.clear();
    _lineRead = false;
    _reply = _networkManager->get(QNetworkRequest(ZvtServiceUrls::redirect(QUrl(_versionFileUrl, QUrl::TolerantMode))));
    (void)connect(_reply.data(), &QNetworkReply::readyRead, this, &About::_onReadyRead);
    (void)connect(_reply.data(), &QNetworkReply::downloadProgress, this, &About::_onDownloadProgress);
}

void About::_abortRunningCheck()
{
    // _reply is cleared before abort() because abort() can emit finished at once; _onFinished then
    // sees a foreign reply, schedules its deletion and returns. The disconnect covers the reply's
    // own signals, while the manager's finished stays connected for that deletion.
    if (QNetworkReply *running = _reply.data()) {
        _reply = nullptr;
        running->disconnect(this);
        running->abort();
    }
}

void About::_onReadyRead()
{
    _readVersionLine(false);
}

void About::_readVersionLine(bool atEnd)
{
    // Runs for each readyRead and once more from _onFinished. _lineRead lets only the first
    // successful pass take data; the last pass picks up a line that has no newline at its end.
    if (!_reply || _lineRead) {
        return;
    }
    // One line, and never more than the cap, however long the file.
    if (!atEnd && !_reply->canReadLine() && _reply->bytesAvailable() < maxVersionLineLength) {
        return;
    }
    // Flag and buffer are filled before close(), since closing an unfinished reply cancels it and
    // can run _onFinished inside the call.
    _lineRead = true;
    _downloadBuffer.append(_reply->readLine(maxVersionLineLength + 1).left(maxVersionLineLength));
    _reply->close();
}

void About::_onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    Q_UNUSED(bytesReceived)
    Q_UNUSED(bytesTotal)
}

void About::showCheckVersion()
{
    // The layer is held by a QPointer, so it may be null because it was never found or because it
    // has been destroyed since.
    if (!_flyViewLayer) {
        return;
    }
    (void)QMetaObject::invokeMethod(_flyViewLayer.data(), "openScreenFullDrawer",
                                    Q_ARG(QVariant, QVariant(QString::fromLatin1(checkVersionUrl))),
                                    Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()),
                                    Q_ARG(QVariant, QVariant(false)));
}

void About::_onFinished(QNetworkReply *reply)
{
    // Deleted later, not here: the reply may still be in the middle of emitting its signal.
    reply->deleteLater();
    if (reply != _reply) {
        return;
    }
    // OperationCanceledError is the normal end of a reply that _readVersionLine closed after its
    // line, so it counts as success.
    if (reply->error() == QNetworkReply::NoError || reply->error() == QNetworkReply::OperationCanceledError) {
        _readVersionLine(true);
    } else {
        qCDebug(AboutLog) << "Version check failed:" << reply->errorString();
        _downloadBuffer.clear();
        // Asked for by the user, the failure is told; an automatic check stays silent.
        if (!_autoCheck) {
            _setCheckFailure(tr("The check for updates could not be made: %1").arg(reply->errorString()));
        }
    }
    // Cleared only now because _readVersionLine above still needs _reply.
    _reply = nullptr;
    const QByteArray text = _downloadBuffer.trimmed();
    // After a failure or an empty file the buffer is empty, and isLast and lastVersion keep their
    // former values.
    if (!text.isEmpty()) {
        const QString current = normalizeVersion(QCoreApplication::applicationVersion());
        const QString remote = normalizeVersion(QString::fromUtf8(text));
        // Text that is no version counts as up to date, so a stray error page raises no notice.
        // Current v4.3.0 against remote v4.2.0 compares as 1 and is up to date; v4.2.0 against
        // v4.3.0 gives -1 and is not.
        const bool upToDate = remote.isEmpty() || remote == current || compareVersions(current, remote) > 0;
        setIsLast(upToDate);
        if (upToDate) {
            if (_lastVersion != current) {
                _updateLastVersion(current);
            }
        } else {
            // A check asked for by the user shows the download notice even for a skipped version;
            // the skip silences just the automatic drawer.
            if (!_autoCheck) {
                setNewVersionDownloadVisible(true);
            } else if (_skipThisVersion != remote) {
                showCheckVersion();
            }
            if (_lastVersion != remote) {
                _updateLastVersion(remote);
            }
        }
    }
    _autoCheck = false;
}

void About::_setCheckFailure(const QString &failure)
{
    if (failure != _checkFailure) {
        _checkFailure = failure;
        emit checkFailureChanged();
    }
}

void About::openDefaultMailClient()
{
    // Encoded because the translated subject may hold spaces, "&" or non-ASCII letters, which
    // would otherwise break up the mailto query.
    const QString subject = QString::fromLatin1(QUrl::toPercentEncoding(tr("Morvane Communication and feedback")));
    const QString body = QString::fromLatin1(QUrl::toPercentEncoding(QString()));
    const QString mail = QStringLiteral("mailto:%1?subject=%2&body=%3").arg(QLatin1String(feedbackAddress), subject, body);
    (void)QDesktopServices::openUrl(QUrl(mail, QUrl::TolerantMode));
}
