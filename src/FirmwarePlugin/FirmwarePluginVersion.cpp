// FirmwarePlugin: firmware version comparison and the latest stable version check.
#include "FirmwarePlugin.h"

#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtFileDownload.h"
#include "ZvtServiceUrls.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

int FirmwarePlugin::versionCompare(const Vehicle *vehicle, int major, int minor, int patch)
{
    const int mine[3] = {vehicle->firmwareMajorVersion(), vehicle->firmwareMinorVersion(),
                         vehicle->firmwarePatchVersion()};
    const int other[3] = {major, minor, patch};
    for (int i = 0; i < 3; ++i) {
        if (mine[i] != other[i]) {
            return mine[i] > other[i] ? 1 : -1;
        }
    }
    return 0;
}

int FirmwarePlugin::versionCompare(const Vehicle *vehicle, const QString &compare)
{
    const QStringList parts = compare.split(QLatin1Char('.'));
    // The text needs exactly three parts, so "1.14" ends here with -1, the same value as for an
    // older vehicle. Callers that must tell the two apart check the text first, as
    // versionFileDownloaded does.
    if (parts.size() != 3) {
        qCWarning(FirmwarePluginLog) << "Error parsing version number: wrong format";
        return -1;
    }
    // A part that is not a number counts as 0.
    return versionCompare(vehicle, parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
}

void FirmwarePlugin::checkLatestStableVersion(Vehicle *vehicle)
{
    if (ZvtAppServices::instance()->runningUnitTests()) {
        qCDebug(FirmwarePluginLog) << "Skipping version check";
        return;
    }
    const QString url = _getLatestVersionFileUrl(vehicle);
    qCDebug(FirmwarePluginLog) << "Downloading" << url;

    // The download object has no parent, so it has to be released on both ways out: in the
    // completion handler, or below when the download does not start.
    auto *download = new ZvtFileDownload();
    // The lambda runs later, from the event loop or a signal, so it holds a QPointer, which turns
    // null when the vehicle is destroyed.
    const QPointer<Vehicle> guardedVehicle(vehicle);
    (void)connect(download, &ZvtFileDownload::downloadComplete, this,
                  [this, download, guardedVehicle](const QString &remoteFile, const QString &localFile,
                                                   const QString &errorMsg) {
                      download->deleteLater();
                      if (!errorMsg.isEmpty()) {
                          qCDebug(FirmwarePluginLog) << "Failed to download the latest fw version file. Error:"
                                                     << errorMsg;
                          return;
                      }
                      // The vehicle may have gone while the file came.
                      if (guardedVehicle) {
                          versionFileDownloaded(remoteFile, localFile, guardedVehicle);
                      }
                  });
    if (!download->download(ZvtServiceUrls::redirect(QUrl(url)).toString())) {
        download->deleteLater();
    }
}

QString FirmwarePlugin::_getLatestVersionFileUrl(Vehicle * /*vehicle*/)
{
    return QString();
}

void FirmwarePlugin::versionFileDownloaded(const QString &remoteFile, const QString &localFile, Vehicle *vehicle)
{
    qCDebug(FirmwarePluginLog) << "Download complete" << remoteFile << localFile;
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(FirmwarePluginLog) << "Error opening downloaded version file.";
        return;
    }
    const QString contents = QString::fromUtf8(file.readAll());
    file.close();

    qCDebug(FirmwarePluginLog) << "Looking for version number...";
    const QRegularExpressionMatch match = QRegularExpression(versionRegex()).match(contents);
    if (!match.hasMatch()) {
        qCWarning(FirmwarePluginLog) << "Unable to parse version info from file" << remoteFile;
        return;
    }
    // The pattern from versionRegex() must put the version number in its first capture group; only
    // the first match in the file is used.
    const QString version = match.captured(1);
    // Only a whole major.minor.patch counts: a malformed text would compare as older than any vehicle.
    static const QRegularExpression s_wholeVersion(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+$"));
    if (!s_wholeVersion.match(version).hasMatch()) {
        qCWarning(FirmwarePluginLog) << "Unable to parse version info from file" << remoteFile << version;
        return;
    }
    qCDebug(FirmwarePluginLog) << "Latest stable version = " << version;

    // Only a vehicle on an official release is told of a newer one, and only when its own version
    // is lower. With 1.15.4 in the file, a vehicle on 1.14.3 gets the notice, while one on 1.15.4
    // or 1.16.0 is left alone.
    if (vehicle->firmwareVersionType() == FIRMWARE_VERSION_TYPE_OFFICIAL && versionCompare(vehicle, version) < 0) {
        vehicle->setNewerFirmwareVersion(version);
    }
}

QString FirmwarePlugin::versionRegex() const
{
    return QString();
}
