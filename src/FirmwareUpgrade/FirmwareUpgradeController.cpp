#include "FirmwareUpgradeController.h"
#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"
#include "FirmwareUpgradeSettings.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "PX4FirmwareUpgradeThreadController.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"
#include "ZvtFileDownload.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QHostAddress>
#include <QtQuick/QQuickItem>

namespace {

std::function<QString()> &singleFirmwareUrlSource()
{
    static std::function<QString()> source;
    return source;
}

QString enumName(const char *enumType, int value)
{
    const QMetaObject &meta = FirmwareUpgradeController::staticMetaObject;
    return QString::fromLatin1(meta.enumerator(meta.indexOfEnumerator(enumType)).valueToKey(value));
}

/// The SHA-256 of a file in lower-case hexadecimal; empty when it cannot be read.
QString fileSha256(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

size_t qHash(const FirmwareUpgradeController::FirmwareChoice &choice, size_t seed)
{
    return size_t(uint32_t(choice.stackType) | (uint32_t(choice.buildType) << 8) | (uint32_t(choice.vehicleType) << 16)) ^ seed;
}

void FirmwareUpgradeController::setSingleFirmwareUrlSource(const std::function<QString()> &source)
{
    singleFirmwareUrlSource() = source;
}

FirmwareUpgradeController::FirmwareUpgradeController(QObject *parent)
    : QObject(parent)
    , _singleFirmwareURL(singleFirmwareUrlSource() ? singleFirmwareUrlSource()() : QString())
{
    _manifestReleaseTypeMap = {{QStringLiteral("OFFICIAL"), StableFirmware},
                               {QStringLiteral("BETA"), BetaFirmware},
                               {QStringLiteral("DEV"), DeveloperFirmware}};
    _manifestVehicleTypeMap = {{QStringLiteral("Copter"), CopterFirmware},
                               {QStringLiteral("HELICOPTER"), HeliFirmware},
                               {QStringLiteral("FIXED_WING"), PlaneFirmware},
                               {QStringLiteral("GROUND_ROVER"), RoverFirmware},
                               {QStringLiteral("SUBMARINE"), SubFirmware}};
    FirmwareUpgradeSettings *settings = SettingsManager::instance()->firmwareUpgradeSettings();
    _apmChibiOSSetting = settings->apmChibiOS();
    _apmVehicleTypeSetting = settings->apmVehicleType();

    _threadController = new PX4FirmwareUpgradeThreadController(this);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::foundBoard, this, &FirmwareUpgradeController::_foundBoard);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::noBoardFound, this, &FirmwareUpgradeController::_noBoardFound);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::boardGone, this, &FirmwareUpgradeController::_boardGone);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::foundBoardInfo, this, &FirmwareUpgradeController::_foundBoardInfo);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::error, this, &FirmwareUpgradeController::_error);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::updateProgress, this, &FirmwareUpgradeController::_updateProgress);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::status, this, &FirmwareUpgradeController::_status);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::eraseStarted, this, &FirmwareUpgradeController::_eraseStarted);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::eraseComplete, this, &FirmwareUpgradeController::_eraseComplete);
    (void)connect(_threadController, &PX4FirmwareUpgradeThreadController::flashComplete, this, &FirmwareUpgradeController::_flashComplete);

    (void)connect(&_eraseTimer, &QTimer::timeout, this, &FirmwareUpgradeController::_eraseProgressTick);
    (void)connect(_apmChibiOSSetting, &Fact::rawValueChanged, this, &FirmwareUpgradeController::_buildAPMFirmwareNames);
    (void)connect(_apmVehicleTypeSetting, &Fact::rawValueChanged, this, &FirmwareUpgradeController::_buildAPMFirmwareNames);

    _requestPX4Releases();
    {
        QScopedPointer<QSettings> appSettings(ZvtAppServices::createSettings());
        _lastManifestUpdate = QDateTime::fromString(appSettings->value(QLatin1String(manifestLastUpdateKey)).toString(), Qt::ISODate);
    }
    _localManifestPath = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/')
                         + QLatin1String(manifestFileName);
    _requestManifest();
}

FirmwareUpgradeController::~FirmwareUpgradeController()
{
    LinkManager::instance()->allowConnections();
}

void FirmwareUpgradeController::startBoardSearch()
{
    LinkManager *linkManager = LinkManager::instance();
    linkManager->suspendConnections(tr("Connect not allowed during Firmware Upgrade."));
    if (!MultiVehicleManager::instance()->activeVehicle()) {
        linkManager->disconnectAll();
    }
    _bootloaderFound = false;
    _flashPending = false;
    _threadController->findBoard();
}

void FirmwareUpgradeController::cancel()
{
    _eraseTimer.stop();
    // An image still downloading is abandoned: it must never reach the worker after the board was let go.
    if (_imageDownload) {
        _imageDownload->disconnect(this);
        _imageDownload->deleteLater();
        _imageDownload.clear();
    }
    _bootloaderFound = false;
    _threadController->cancel();
}

void FirmwareUpgradeController::_foundBoard(bool firstAttempt, const ZvtSerialPortInfo &portInfo, int boardType,
                                            const QString &boardName)
{
    _foundPort = portInfo;
    _foundBoardType = boardType;
    _boardTypeName = boardName;
    qDebug() << "Found board:" << portInfo.manufacturer() << portInfo.description();
    qCDebug(FirmwareUpgradeLog) << "Board class:" << boardType << "name:" << boardName;

    _flashPending = false;
    if (boardType == ZvtSerialPortInfo::BoardTypeSiKRadio && !firstAttempt) {
        // Radios are upgraded to the stable radio image without asking.
        _flashPending = true;
        _pendingIsUrl = false;
        _pendingChoice = FirmwareChoice{SiKRadio, StableFirmware, DefaultVehicleFirmware};
    }
    emit boardFound();
}

void FirmwareUpgradeController::_noBoardFound()
{
    emit noBoardFound();
}

void FirmwareUpgradeController::_boardGone()
{
    emit boardGone();
}

void FirmwareUpgradeController::_foundBoardInfo(int bootloaderVersion, int boardID, int flashSize)
{
    _bootloaderFound = true;
    _bootloaderVersion = uint32_t(bootloaderVersion);
    _bootloaderBoardID = uint32_t(boardID);
    _bootloaderBoardFlashSize = uint32_t(flashSize);

    _logStatus(tr("Connected to bootloader:"));
    _logStatus(tr("  Version: %1").arg(_bootloaderVersion));
    _logStatus(tr("  Board ID: %1").arg(_bootloaderBoardID));
    _logStatus(tr("  Flash size: %1").arg(_bootloaderBoardFlashSize));

    if (_flashPending) {
        if (_pendingIsUrl) {
            flashFirmwareUrl(_firmwareLocation);
        } else {
            flash(AutoPilotStackType_t(_pendingChoice.stackType), FirmwareBuildType_t(_pendingChoice.buildType),
                  FirmwareVehicleType_t(_pendingChoice.vehicleType));
        }
        return;
    }
    if (_downloadingFirmwareList) {
        return;
    }
    if (!_manifestEntries.isEmpty()) {
        _buildAPMFirmwareNames();
    }
    emit showFirmwareSelectDlg();
}

void FirmwareUpgradeController::flash(AutoPilotStackType_t stackType, FirmwareBuildType_t firmwareType,
                                      FirmwareVehicleType_t vehicleType)
{
    qCDebug(FirmwareUpgradeLog) << "FirmwareUpgradeController::flash stackType:firmwareType:vehicleType"
                                << enumName("AutoPilotStackType_t", stackType) << enumName("FirmwareBuildType_t", firmwareType)
                                << enumName("FirmwareVehicleType_t", vehicleType);
    const FirmwareChoice choice{stackType, firmwareType, vehicleType};
    if (_bootloaderFound) {
        _resolveFirmwareUrl(choice);
    } else {
        _flashPending = true;
        _pendingIsUrl = false;
        _pendingChoice = choice;
        _firmwareLocation.clear();
    }
}

void FirmwareUpgradeController::flashFirmwareUrl(const QString &firmwareUrl)
{
    _firmwareLocation = firmwareUrl;
    if (_bootloaderFound) {
        _startImageDownload();
    } else {
        _flashPending = true;
        _pendingIsUrl = true;
    }
}

void FirmwareUpgradeController::flashSingleFirmwareMode(FirmwareBuildType_t firmwareType)
{
    flash(SingleFirmwareMode, firmwareType, DefaultVehicleFirmware);
}

void FirmwareUpgradeController::_resolveFirmwareUrl(const FirmwareChoice &choice)
{
    _buildFirmwareUrlTable(_bootloaderBoardID);
    if (choice.buildType == CustomFirmware) {
        _firmwareLocation.clear();
        _failUpgrade(tr("Custom firmware selected but no filename given."));
        return;
    }
    if (!_firmwareUrls.contains(choice)) {
        _failUpgrade(tr("Unable to find specified firmware for board type"));
        return;
    }
    _firmwareLocation = _firmwareUrls.value(choice);
    if (_firmwareLocation.isEmpty()) {
        _failUpgrade(tr("No firmware file selected"));
        return;
    }
    _startImageDownload();
}

bool FirmwareUpgradeController::isAllowedDownload(const QString &location, QString &reason)
{
    if (!location.startsWith(QLatin1String("http:")) && !location.startsWith(QLatin1String("https:"))) {
        return true; // a file the user picked
    }
    const QUrl url = ZvtServiceUrls::redirect(QUrl(location));
    if (url.scheme() == QLatin1String("https")) {
        return true;
    }
    const QHostAddress host(url.host());
    if (url.scheme() == QLatin1String("http")
        && (url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback()))) {
        return true;
    }
    reason = tr("Firmware is only downloaded over https: %1").arg(location);
    return false;
}

ZvtFileDownload *FirmwareUpgradeController::_startDownload(
    const QString &url, void (FirmwareUpgradeController::*complete)(const QString &, const QString &, const QString &),
    QString &reason)
{
    if (!isAllowedDownload(url, reason)) {
        qCWarning(FirmwareUpgradeLog) << reason;
        return nullptr;
    }
    const bool isUrl = url.startsWith(QLatin1String("http:")) || url.startsWith(QLatin1String("https:"));
    const QString target = isUrl ? ZvtServiceUrls::redirect(QUrl(url)).toString() : url;
    auto *download = new ZvtFileDownload(this);
    (void)connect(download, &ZvtFileDownload::downloadComplete, this, complete);
    if (!download->download(target)) {
        reason = tr("Unable to start the download of %1").arg(url);
        qCWarning(FirmwareUpgradeLog) << reason;
        download->deleteLater();
        return nullptr;
    }
    return download;
}

void FirmwareUpgradeController::_startImageDownload()
{
    _appendStatusLog(tr("Downloading firmware..."));
    _appendStatusLog(tr(" From: %1").arg(_firmwareLocation));
    QString reason;
    ZvtFileDownload *download = _startDownload(_firmwareLocation, &FirmwareUpgradeController::_firmwareDownloadComplete, reason);
    if (!download) {
        _failUpgrade(reason);
        return;
    }
    _imageDownload = download;
    (void)connect(download, &ZvtFileDownload::downloadProgress, this, &FirmwareUpgradeController::_firmwareDownloadProgress);
}

void FirmwareUpgradeController::_firmwareDownloadProgress(qlonglong curr, qlonglong total)
{
    if (total > 0) {
        _setProgress(float(curr) / float(total));
    }
}

void FirmwareUpgradeController::_firmwareDownloadComplete(const QString &remoteFile, const QString &localFile,
                                                          const QString &errorMsg)
{
    if (sender() && sender() != _imageDownload) {
        return;
    }
    _imageDownload.clear();
    if (sender()) {
        sender()->deleteLater();
    }
    if (!errorMsg.isEmpty()) {
        _failUpgrade(errorMsg);
        return;
    }
    _logStatus(tr("Download complete"));

    const bool downloaded = remoteFile.startsWith(QLatin1String("http:")) || remoteFile.startsWith(QLatin1String("https:"));
    const QString digestListUrl = SettingsManager::instance()->firmwareUpgradeSettings()->firmwareDigestListUrl()->rawValue().toString();
    if (downloaded && !digestListUrl.isEmpty()) {
        _checkImageDigest(remoteFile, localFile);
        return;
    }
    _loadAndFlashImage(localFile);
}

QString FirmwareUpgradeController::listedDigest(const QByteArray &list, const QString &remoteFile)
{
    // "digest  path" lines; the entry whose path ends the URL's path at a '/' over the most characters wins.
    const QString remotePath = QUrl(remoteFile).path();
    QString digest;
    qsizetype bestLength = 0;
    bool ambiguous = false;
    for (const QString &line : QString::fromUtf8(list).split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() != 2) {
            continue;
        }
        QString path = fields[1];
        path.remove(0, path.startsWith(QLatin1Char('*')) ? 1 : 0);
        while (path.startsWith(QLatin1String("./")) || path.startsWith(QLatin1Char('/'))) {
            path.remove(0, path.startsWith(QLatin1Char('/')) ? 1 : 2);
        }
        if (path.isEmpty() || !remotePath.endsWith(QLatin1Char('/') + path)) {
            continue;
        }
        const QString lineDigest = fields[0].toLower();
        if (path.size() > bestLength) {
            bestLength = path.size();
            digest = lineDigest;
            ambiguous = false;
        } else if (path.size() == bestLength && lineDigest != digest) {
            ambiguous = true;
        }
    }
    return ambiguous ? QString() : digest;
}

void FirmwareUpgradeController::_checkImageDigest(const QString &remoteFile, const QString &localFile)
{
    FirmwareUpgradeSettings *settings = SettingsManager::instance()->firmwareUpgradeSettings();
    const QString listUrl = settings->firmwareDigestListUrl()->rawValue().toString();
    const QString listDigest = settings->firmwareDigestListSha256()->rawValue().toString().trimmed().toLower();
    _imageRemoteFile = remoteFile;
    _imageLocalFile = localFile;
    if (listDigest.isEmpty()) {
        _failUpgrade(tr("The firmware digest list has no trusted digest"));
        return;
    }
    _logStatus(tr("Checking firmware digest..."));
    QString reason;
    auto *download = new ZvtFileDownload(this);
    _imageDownload = download;
    (void)connect(download, &ZvtFileDownload::downloadComplete, this,
                  [this, download, listDigest](const QString &, const QString &listFile, const QString &errorMsg) {
                      if (download != _imageDownload) {
                          return;
                      }
                      _imageDownload.clear();
                      download->deleteLater();
                      if (!errorMsg.isEmpty()) {
                          _failUpgrade(tr("Firmware digest list download failed: %1").arg(errorMsg));
                          return;
                      }
                      if (fileSha256(listFile) != listDigest) {
                          _failUpgrade(tr("The firmware digest list does not match its trusted digest"));
                          return;
                      }
                      QFile list(listFile);
                      (void)list.open(QIODevice::ReadOnly | QIODevice::Text);
                      const QString fileName = QUrl(_imageRemoteFile).fileName();
                      const QString expected = listedDigest(list.readAll(), _imageRemoteFile);
                      if (expected.isEmpty()) {
                          _failUpgrade(tr("The firmware digest list has no entry for %1").arg(fileName));
                          return;
                      }
                      if (fileSha256(_imageLocalFile) != expected) {
                          _failUpgrade(tr("Firmware %1 does not match its digest").arg(fileName));
                          return;
                      }
                      _logStatus(tr("Firmware digest verified"));
                      _loadAndFlashImage(_imageLocalFile);
                  });
    if (!isAllowedDownload(listUrl, reason)
        || !download->download(listUrl.startsWith(QLatin1String("http")) ? ZvtServiceUrls::redirect(QUrl(listUrl)).toString() : listUrl)) {
        _imageDownload.clear();
        download->deleteLater();
        _failUpgrade(reason.isEmpty() ? tr("Unable to start the download of %1").arg(listUrl) : reason);
    }
}

void FirmwareUpgradeController::_loadAndFlashImage(const QString &localFile)
{
    auto *image = new FirmwareImage(this);
    (void)connect(image, &FirmwareImage::statusMessage, this, &FirmwareUpgradeController::_status);
    (void)connect(image, &FirmwareImage::errorMessage, this, &FirmwareUpgradeController::_error);
    if (!image->load(localFile, _bootloaderBoardID)) {
        _failUpgrade(tr("Image load failed"));
        return;
    }
    if (!_bootloaderFound) {
        _failUpgrade(tr("Bootloader not found"));
        return;
    }
    if (_bootloaderBoardFlashSize != 0 && image->imageSize() > _bootloaderBoardFlashSize) {
        _failUpgrade(tr("Image size of %1 is too large for board flash size %2").arg(image->imageSize()).arg(_bootloaderBoardFlashSize));
        return;
    }
    _threadController->flash(image);
}

void FirmwareUpgradeController::_status(const QString &statusString)
{
    _appendStatusLog(statusString);
}

void FirmwareUpgradeController::_updateProgress(int curr, int total)
{
    if (total > 0) {
        _setProgress(float(curr) / float(total));
    }
}

void FirmwareUpgradeController::_eraseStarted()
{
    _eraseTickCount = 0;
    _eraseTimer.start(eraseTickMs);
}

void FirmwareUpgradeController::_eraseProgressTick()
{
    _eraseTickCount++;
    _setProgress(float((_eraseTickCount * eraseTickMs) / double(assumedEraseMs)));
}

void FirmwareUpgradeController::_eraseComplete()
{
    _eraseTimer.stop();
}

void FirmwareUpgradeController::_error(const QString &errorString)
{
    _failUpgrade(QStringLiteral("Error: %1").arg(errorString));
}

void FirmwareUpgradeController::_bootloaderSyncFailed()
{
    _failUpgrade(QStringLiteral("Unable to sync with bootloader."));
}

void FirmwareUpgradeController::_flashComplete()
{
    _logStatus(tr("Upgrade complete"), true);
    _appendStatusLog(QString(42, QLatin1Char('-')));
    emit flashComplete();
    LinkManager::instance()->allowConnections();
}

void FirmwareUpgradeController::_failUpgrade(const QString &message)
{
    _appendStatusLog(message);
    _logStatus(tr("Upgrade cancelled"), true);
    _appendStatusLog(QString(42, QLatin1Char('-')));
    emit error();
    cancel();
    LinkManager::instance()->allowConnections();
}

void FirmwareUpgradeController::_logStatus(const QString &text, bool highlight)
{
    // Outside texts (server errors, addresses, file names, loader and bootloader texts) are shown as text.
    const QString escaped = text.toHtmlEscaped();
    _appendStatusLog(highlight ? QStringLiteral("<font color=\"yellow\">%1</font>").arg(escaped) : escaped, true);
}

void FirmwareUpgradeController::_appendStatusLog(const QString &line, bool escaped)
{
    if (!_statusLog) {
        qCWarning(FirmwareUpgradeLog) << "No status log:" << line;
        return;
    }
    (void)QMetaObject::invokeMethod(_statusLog, "append", Q_ARG(QString, escaped ? line : line.toHtmlEscaped()));
}

void FirmwareUpgradeController::_setProgress(float value)
{
    if (_progressBar) {
        _progressBar->setProperty("value", value);
    }
}

QStringList FirmwareUpgradeController::availableBoardsName()
{
    QStringList names;
    for (const ZvtSerialPortInfo &info : ZvtSerialPortInfo::availablePorts()) {
        ZvtSerialPortInfo::BoardType boardType;
        QString boardName;
        if (info.isFlashableBoard() && info.getBoardInfo(boardType, boardName)) {
            names.append(boardName);
        }
    }
    return names;
}

void FirmwareUpgradeController::setDownloadingFirmwareList(bool downloading)
{
    if (downloading != _downloadingFirmwareList) {
        _downloadingFirmwareList = downloading;
        emit downloadingFirmwareListChanged(downloading);
    }
}

void FirmwareUpgradeController::setBoardType(const QString &boardType)
{
    if (boardType != _boardTypeName) {
        _boardTypeName = boardType;
        emit boardFound();
    }
}

void FirmwareUpgradeController::setSelectedFirmwareBuildType(FirmwareBuildType_t firmwareType)
{
    _selectedFirmwareBuildType = firmwareType;
    emit selectedFirmwareBuildTypeChanged(firmwareType);
    _buildAPMFirmwareNames();
}

void FirmwareUpgradeController::setApmFirmwareNames(const QStringList &names)
{
    if (names != _apmFirmwareNames) {
        _apmFirmwareNames = names;
        emit apmFirmwareNamesChanged();
    }
}

void FirmwareUpgradeController::setApmFirmwareNamesBestIndex(int index)
{
    if (index != _apmFirmwareNamesBestIndex) {
        _apmFirmwareNamesBestIndex = index;
        emit apmFirmwareNamesChanged();
    }
}

void FirmwareUpgradeController::setApmFirmwareUrls(const QStringList &urls)
{
    if (urls != _apmFirmwareUrls) {
        _apmFirmwareUrls = urls;
        emit apmFirmwareNamesChanged();
    }
}
