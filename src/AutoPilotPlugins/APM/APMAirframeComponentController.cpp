#include "APMAirframeComponentController.h"
#include "VehicleComponent.h"

#include "APMFrameClass.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "FirmwarePlugin.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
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

ZVT_LOGGING_CATEGORY(APMAirframeComponentControllerLog, "zvt.autopilotplugins.apm.apmairframecomponentcontroller")

namespace {

constexpr int kHelicopterClass = 6;
const char kSettingsGroup[] = "APMFrameParameterFiles";
const char kContentsHostKey[] = "contentsHost";
const char kDownloadHostKey[] = "downloadHost";
const char kDefaultContentsHost[] = "api.github.com";
const char kDefaultDownloadHost[] = "raw.githubusercontent.com";
const char kScheme[] = "https";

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

APMAirframeComponentController::APMAirframeComponentController(QObject *parent)
    : FactPanelController(parent)
    , _frameClassModel(new QmlObjectListModel(this))
{
    if (parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_CLASS"))) {
        _frameClassFact = getParameterFact(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_CLASS"), false);
    }
    if (parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_TYPE"))) {
        _frameTypeFact = getParameterFact(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_TYPE"), false);
    }
    _fillFrameClasses();
}

APMAirframeComponentController::~APMAirframeComponentController()
{
    // A flow still running ends here: its cursor goes with it.
    _setLoading(false);
}

QString APMAirframeComponentController::contentsHost()
{
    return hostSetting(kContentsHostKey, kDefaultContentsHost);
}

QString APMAirframeComponentController::downloadHost()
{
    return hostSetting(kDownloadHostKey, kDefaultDownloadHost);
}

void APMAirframeComponentController::setContentsHost(const QString &host)
{
    setHostSetting(kContentsHostKey, host);
}

void APMAirframeComponentController::setDownloadHost(const QString &host)
{
    setHostSetting(kDownloadHostKey, host);
}

void APMAirframeComponentController::_fillFrameClasses()
{
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    const FirmwarePlugin *firmware = vehicle ? vehicle->firmwarePlugin() : nullptr;
    if (!firmware || !_frameClassFact) {
        return;
    }
    const bool copter = firmware->inherits("ArduCopterFirmwarePlugin");
    if (!copter && !firmware->inherits("ArduRoverFirmwarePlugin")) {
        return;
    }
    const QStringList names = _frameClassFact->enumStrings();
    const QVariantList values = _frameClassFact->enumValues();
    for (qsizetype i = 1; i < names.size() && i < values.size(); ++i) {
        const int value = values.at(i).toInt();
        if (copter && value == kHelicopterClass) {
            continue;
        }
        _frameClassModel->append(new APMFrameClass(names.at(i), copter, value, _frameTypeFact, _frameClassModel));
    }
}

void APMAirframeComponentController::_setLoading(bool loading)
{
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

void APMAirframeComponentController::_fail(const QString &message)
{
    if (!message.isEmpty()) {
        ZvtAppServices::instance()->showAppMessage(message, QString());
    }
    _setLoading(false);
}

void APMAirframeComponentController::loadParameters(const QString &paramFile)
{
    if (_loading) {
        qCWarning(APMAirframeComponentControllerLog) << "A parameter file is loading already";
        return;
    }
    discardParameters();
    _setLoading(true);
    QUrl url;
    url.setScheme(QLatin1String(kScheme));
    url.setHost(contentsHost());
    url.setPath(QStringLiteral("/repos/ArduPilot/ardupilot/contents/Tools/Frame_params/") + paramFile);
    url.setQuery(QStringLiteral("ref=master"));
    if (!_startDownload(url, &APMAirframeComponentController::_githubJsonDownloadComplete)) {
        _setLoading(false);
    }
}

bool APMAirframeComponentController::_startDownload(
    const QUrl &url, void (APMAirframeComponentController::*slot)(const QString &, const QString &, const QString &))
{
    auto *download = new ZvtFileDownload(this);
    (void)connect(download, &ZvtFileDownload::downloadComplete, this, slot);
    const QUrl target = ZvtServiceUrls::redirect(url);
    if (!download->download(target.isValid() ? target.toString() : QString())) {
        download->deleteLater();
        return false;
    }
    _download = download;
    return true;
}

void APMAirframeComponentController::_githubJsonDownloadComplete(const QString & /*remoteFile*/,
                                                                 const QString &localFile, const QString &errorMsg)
{
    if (_download) {
        _download->deleteLater();
    }
    if (!errorMsg.isEmpty()) {
        _fail(tr("Param file github json download failed: %1").arg(errorMsg));
        return;
    }
    QString error;
    const QUrl url = _downloadUrl(localFile, error);
    (void)QFile::remove(localFile);
    if (!error.isEmpty()) {
        _fail(error);
        return;
    }
    if (!_startDownload(url, &APMAirframeComponentController::_paramFileDownloadComplete)) {
        _fail(tr("Param file download failed: %1").arg(tr("the download could not be started")));
    }
}

QUrl APMAirframeComponentController::_downloadUrl(const QString &localFile, QString &error) const
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(APMAirframeComponentControllerLog)
            << "Unable to open github json file" << localFile << file.errorString();
        error = tr("Param file download failed: %1").arg(file.errorString());
        return QUrl();
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(APMAirframeComponentControllerLog)
            << "Unable to open json document" << localFile << parseError.errorString();
        error = tr("Param file download failed: %1").arg(parseError.errorString());
        return QUrl();
    }
    const QJsonValue value = document.object().value(QLatin1String("download_url"));
    if (!value.isString() || value.toString().isEmpty()) {
        error = tr("Param file download failed: %1").arg(tr("the repository names no download address"));
        return QUrl();
    }
    // Followed only to the repository's own download host.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String(kScheme)
        || url.host().compare(downloadHost(), Qt::CaseInsensitive) != 0 || !url.userInfo().isEmpty()) {
        qCWarning(APMAirframeComponentControllerLog) << "Refused download address" << ZvtServiceUrls::redacted(url);
        error = tr("Param file download failed: %1").arg(tr("unexpected download address"));
        return QUrl();
    }
    return url;
}

void APMAirframeComponentController::_paramFileDownloadComplete(const QString & /*remoteFile*/,
                                                                const QString &localFile, const QString &errorMsg)
{
    if (_download) {
        _download->deleteLater();
    }
    if (!errorMsg.isEmpty()) {
        _fail(tr("Param file download failed: %1").arg(errorMsg));
        return;
    }
    _readParameterFile(localFile);
    (void)QFile::remove(localFile);
    _setLoading(false);
}

void APMAirframeComponentController::_readParameterFile(const QString &localFile)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(APMAirframeComponentControllerLog)
            << "Unable to open downloaded parameter file" << localFile << file.errorString();
        ZvtAppServices::instance()->showAppMessage(tr("Param file download failed: %1").arg(file.errorString()));
        return;
    }
    QVariantList pending;
    int skipped = 0;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(','));
        const QString name = parts.at(0).trimmed();
        const QString valueText = parts.size() > 1 ? parts.at(1).trimmed() : QString();
        if (name.isEmpty() || valueText.isEmpty()) {
            ++skipped;
            continue;
        }
        if (!parameterExists(VehicleComponent::kDefaultComponentId, name)) {
            continue;
        }
        Fact *fact = getParameterFact(VehicleComponent::kDefaultComponentId, name);
        QVariant typed;
        QString error;
        if (!fact || !fact->metaData() || !fact->metaData()->convertAndValidateRaw(valueText, true, typed, error)) {
            qCDebug(APMAirframeComponentControllerLog) << "Skipped" << name << valueText << error;
            ++skipped;
            continue;
        }
        pending.append(QVariantMap{{QStringLiteral("name"), name},
                                   {QStringLiteral("current"), fact->rawValue()},
                                   {QStringLiteral("value"), typed}});
    }
    _pendingParameters = pending;
    _skippedLines = skipped;
    emit pendingParametersChanged();
}

void APMAirframeComponentController::applyParameters()
{
    int set = 0;
    for (const QVariant &entry : std::as_const(_pendingParameters)) {
        const QVariantMap parameter = entry.toMap();
        const QString name = parameter.value(QStringLiteral("name")).toString();
        if (parameterExists(VehicleComponent::kDefaultComponentId, name)) {
            getParameterFact(VehicleComponent::kDefaultComponentId, name)->setRawValue(parameter.value(QStringLiteral("value")));
            ++set;
        }
    }
    const int skipped = _skippedLines;
    discardParameters();
    ZvtAppServices::instance()->showAppMessage(
        tr("Frame parameters loaded: %1 set, %2 skipped.").arg(set).arg(skipped), QString());
    if (parameterManager()) {
        parameterManager()->refreshAllParameters();
    }
}

void APMAirframeComponentController::discardParameters()
{
    if (_pendingParameters.isEmpty() && _skippedLines == 0) {
        return;
    }
    _pendingParameters.clear();
    _skippedLines = 0;
    emit pendingParametersChanged();
}
