/*
 * Fetches a frame parameter file in two downloads and holds its values until the user decides.
 * load() requests a JSON description, whose handler checks the address it names and starts the
 * second download; that one's handler parses the file into pending entries. The loading flag stays
 * set across both steps, so a second load is refused until loaded() or failed() is emitted.
 * apply() then writes the entries and discard() drops them.
 */
#include "APMFrameParameterFile.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "FactPanelController.h"
#include "ParameterManager.h"
#include "VehicleComponent.h"
#include "ZvtAppServices.h"
#include "ZvtFileDownload.h"
#include "ZvtLoggingCategory.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTextStream>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <memory>

ZVT_LOGGING_CATEGORY(APMFrameParameterFileLog, "zvt.autopilotplugins.apm.apmframeparameterfile")

namespace {

const char kSettingsGroup[] = "APMFrameParameterFiles";
const char kContentsHostKey[] = "contentsHost";
const char kDownloadHostKey[] = "downloadHost";
const char kDefaultContentsHost[] = "api.github.com";
const char kDefaultDownloadHost[] = "raw.githubusercontent.com";
const char kDirectory[] = "/repos/ArduPilot/ardupilot/contents/Tools/Frame_params/";

// Settings are opened anew on each call, so a changed host takes effect with the next load without
// restarting.
QString hostSetting(const char *key, const char *defaultHost)
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(kSettingsGroup));
    return settings->value(QLatin1String(key), QLatin1String(defaultHost)).toString();
}

void setHostSetting(const char *key, const QString &host)
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QLatin1String(kSettingsGroup));
    settings->setValue(QLatin1String(key), host);
}

} // namespace

APMFrameParameterFile::APMFrameParameterFile(FactPanelController *controller, const Rules &rules)
    : QObject(controller)
    , _controller(controller)
    , _rules(rules)
{
}

APMFrameParameterFile::~APMFrameParameterFile()
{
    // A load still running ends here: its cursor goes with it.
    _setLoading(false);
}

QString APMFrameParameterFile::contentsHost()
{
    return hostSetting(kContentsHostKey, kDefaultContentsHost);
}

QString APMFrameParameterFile::downloadHost()
{
    return hostSetting(kDownloadHostKey, kDefaultDownloadHost);
}

void APMFrameParameterFile::setContentsHost(const QString &host)
{
    setHostSetting(kContentsHostKey, host);
}

void APMFrameParameterFile::setDownloadHost(const QString &host)
{
    setHostSetting(kDownloadHostKey, host);
}

void APMFrameParameterFile::_setLoading(bool loading)
{
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Ignoring an
    // unchanged state keeps them balanced, even when the destructor runs with nothing loading.
    if (loading == _loading) {
        return;
    }
    _loading = loading;
    if (loading) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
    emit loadingChanged();
}

void APMFrameParameterFile::_fail(Failure failure, const QString &detail)
{
    // Loading ends before the signal goes out, so a slot connected to failed() can call load()
    // again at once.
    _setLoading(false);
    emit failed(failure, detail);
}

bool APMFrameParameterFile::load(const QString &path, QUrl::ParsingMode mode)
{
    if (_loading) {
        qCWarning(APMFrameParameterFileLog) << "A parameter file is loading already";
        return false;
    }
    // Earlier offers are dropped before the new request is tried, so they are gone even if this
    // load cannot start.
    discard();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(contentsHost());
    url.setPath(QLatin1String(kDirectory) + path, mode);
    url.setQuery(QStringLiteral("ref=master"));
    // Set before the download starts and taken back if it does not. That case is reported by the
    // return value alone, without failed().
    _setLoading(true);
    if (!_startDownload(url, &APMFrameParameterFile::_githubJsonDownloadComplete)) {
        _setLoading(false);
        return false;
    }
    return true;
}

bool APMFrameParameterFile::_startDownload(
    const QUrl &url, void (APMFrameParameterFile::*slot)(const QString &, const QString &, const QString &))
{
    auto *download = new ZvtFileDownload(this);
    (void)connect(download, &ZvtFileDownload::downloadComplete, this, slot);
    // Both downloads pass through the redirect. An invalid result is handed on as an empty string,
    // and a refused start comes back as false.
    const QUrl target = ZvtServiceUrls::redirect(url);
    if (!download->download(target.isValid() ? target.toString() : QString())) {
        download->deleteLater();
        return false;
    }
    // Remembered only once started, so the completion handler can dispose of it. The QPointer
    // becomes null when the object is deleted.
    _download = download;
    return true;
}

void APMFrameParameterFile::_githubJsonDownloadComplete(const QString & /*remoteFile*/, const QString &localFile,
                                                        const QString &errorMsg)
{
    if (_download) {
        // The download is the sender of the signal being handled, so its deletion is left to the
        // event loop.
        _download->deleteLater();
    }
    if (!errorMsg.isEmpty()) {
        _fail(DescriptionDownloadFailed, errorMsg);
        return;
    }
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(APMFrameParameterFileLog) << "Unable to open github json file" << localFile << file.errorString();
        _fail(DescriptionUnreadable, file.errorString());
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // The content is in memory by now, so the temporary file is closed and removed before the
    // parse result is checked; a malformed description leaves no file behind.
    file.close();
    (void)QFile::remove(localFile);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(APMFrameParameterFileLog) << "Unable to open json document" << localFile << parseError.errorString();
        _fail(DescriptionUnreadable, parseError.errorString());
        return;
    }
    // If the reply is a JSON array rather than an object, object() is empty, the value is
    // undefined, and the load ends with NoDownloadAddress.
    const QJsonValue value = document.object().value(QLatin1String("download_url"));
    if (!value.isString() || value.toString().isEmpty()) {
        qCWarning(APMFrameParameterFileLog) << "The repository names no download address";
        _fail(NoDownloadAddress, tr("the repository names no download address"));
        return;
    }
    // Followed only to the repository's own download host: a reply must not make the station read a local file
    // or fetch from elsewhere.
    const QUrl url(value.toString(), QUrl::StrictMode);
    const bool schemeAllowed = url.scheme() == QLatin1String("https")
                               || (_rules.allowHttp && url.scheme() == QLatin1String("http"));
    // The host must match in full, ignoring case, so a subdomain of the download host is refused
    // too. An address carrying a user name or password is also refused.
    if (!url.isValid() || !schemeAllowed || url.host().compare(downloadHost(), Qt::CaseInsensitive) != 0
        || !url.userInfo().isEmpty()) {
        qCWarning(APMFrameParameterFileLog) << "Refused download address" << ZvtServiceUrls::redacted(url);
        _fail(NoDownloadAddress, tr("unexpected download address"));
        return;
    }
    // Loading stays true from the first download to this one, so the wait cursor does not flicker
    // between them.
    if (!_startDownload(url, &APMFrameParameterFile::_paramFileDownloadComplete)) {
        _fail(FileDownloadFailed, tr("the download could not be started"));
    }
}

void APMFrameParameterFile::_paramFileDownloadComplete(const QString & /*remoteFile*/, const QString &localFile,
                                                       const QString &errorMsg)
{
    if (_download) {
        _download->deleteLater();
    }
    if (!errorMsg.isEmpty()) {
        _fail(FileDownloadFailed, errorMsg);
        return;
    }
    QFile file(localFile);
    // Opened here just to report an error, because _readParameterFile() returns silently when it
    // cannot open the file.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(APMFrameParameterFileLog)
            << "Unable to open downloaded parameter file" << localFile << file.errorString();
        _fail(FileUnreadable, file.errorString());
        return;
    }
    file.close();
    _readParameterFile(localFile);
    (void)QFile::remove(localFile);
    // The entries are in place and loading is over before loaded() is emitted, so a receiver can
    // read pendingParameters() or call apply() directly.
    _setLoading(false);
    emit loaded();
}

void APMFrameParameterFile::_readParameterFile(const QString &localFile)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    constexpr int component = VehicleComponent::kDefaultComponentId;
    // Results are gathered in locals and stored together at the end, so readers see one complete
    // change with one signal.
    QVariantList pending;
    QStringList refused;
    int skipped = 0;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // split() returns at least one part, so at(0) is valid for any line. Fields after the
        // second are ignored: "A,1,x" gives A and 1.
        const QStringList parts = line.split(QLatin1Char(','));
        QString name = parts.at(0);
        QString valueText = parts.size() > 1 ? parts.at(1) : QString();
        // For "A, 5" trimming gives the value "5"; without it the value keeps its leading blank.
        if (_rules.trimFields) {
            name = name.trimmed();
            valueText = valueText.trimmed();
        }
        // Lines such as "A", "A," or ",5" count as skipped but do not appear among the refused
        // ones.
        if (name.isEmpty() || valueText.isEmpty()) {
            ++skipped;
            continue;
        }
        // A parameter this vehicle lacks is passed over without being counted, as one file can
        // serve different vehicles.
        if (!_controller->parameterExists(component, name)) {
            continue;
        }
        Fact *fact = _controller->getParameterFact(component, name, false);
        QVariant typed;
        QString error;
        if (!fact || !fact->metaData() || !fact->metaData()->convertAndValidateRaw(valueText, true, typed, error)) {
            qCDebug(APMFrameParameterFileLog) << "Refused" << name << valueText << error;
            refused.append(QStringLiteral("%1: %2").arg(name, valueText));
            ++skipped;
            continue;
        }
        // The converted value is stored, not the text, so apply() can write it as it is. A name
        // occurring twice gives two entries, and the later one is written last.
        pending.append(QVariantMap{{QStringLiteral("name"), name},
                                   {QStringLiteral("current"), fact->rawValue()},
                                   {QStringLiteral("value"), typed}});
    }
    _pendingParameters = pending;
    _refusedParameters = refused;
    _skippedLines = skipped;
    emit pendingParametersChanged();
}

int APMFrameParameterFile::apply()
{
    constexpr int component = VehicleComponent::kDefaultComponentId;
    // Noted before discard() empties the list, as the refresh below depends on it.
    const bool offered = !_pendingParameters.isEmpty();
    int written = 0;
    for (const QVariant &entry : std::as_const(_pendingParameters)) {
        const QVariantMap parameter = entry.toMap();
        const QString name = parameter.value(QStringLiteral("name")).toString();
        // The parameter is looked up again because time may have passed since the file was read;
        // one that has gone is left out of the count.
        if (Fact *fact = _controller->getParameterFact(component, name, false)) {
            fact->setRawValue(parameter.value(QStringLiteral("value")));
            ++written;
        }
    }
    discard();
    // The refresh depends on what was offered, not on what was written, so it runs even when the
    // count is 0.
    if (offered && _controller->parameterManager()) {
        _controller->parameterManager()->refreshAllParameters(0);
    }
    return written;
}

void APMFrameParameterFile::discard()
{
    // With nothing to forget no signal is sent, which makes repeated calls harmless, such as
    // load() right after apply().
    if (_pendingParameters.isEmpty() && _refusedParameters.isEmpty() && _skippedLines == 0) {
        return;
    }
    _pendingParameters.clear();
    _refusedParameters.clear();
    _skippedLines = 0;
    emit pendingParametersChanged();
}
