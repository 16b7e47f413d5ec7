// The catalogue half of the firmware upgrade controller: the firmware URL table, the PX4 releases, the ArduPilot
// manifest with its cache, and the ArduPilot name list for the found board.
#include "Fact.h"
#include "FirmwareUpgradeController.h"
#include "FirmwareUpgradeLog.h"
#include "JsonHelper.h"
#include "PX4BoardIdNames.h"
#include "ZvtAppServices.h"
#include "ZvtFileDownload.h"
#include "ZvtTemporaryFile.h"
#include "ZvtZlib.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>

#include <algorithm>

// Fills the table for a single board. The two radio ids get one stable image each, a board known
// to PX4BoardIdNames gets three builds, and any other id leaves the table empty.
void FirmwareUpgradeController::_buildFirmwareUrlTable(uint32_t boardId)
{
    // Without this, choices of a previously connected board would stay available and could put the
    // wrong image on this one.
    _firmwareUrls.clear();
    const QString storage = QString::fromLatin1(px4FirmwareStorageUrl);
    const FirmwareChoice radio{SiKRadio, StableFirmware, DefaultVehicleFirmware};
    if (boardId == 78) {
        _firmwareUrls.insert(radio, storage + QStringLiteral("/SiK/stable/radio~hm_trp.ihx"));
    } else if (boardId == 80) {
        _firmwareUrls.insert(radio, storage + QStringLiteral("/SiK/stable/radio~hb1060.ihx"));
    } else if (PX4BoardIdNames::table().contains(int(boardId))) {
        const QString name = PX4BoardIdNames::table().value(int(boardId));
        // The first placeholder is the build folder and the second the board name: a board named
        // "abc" gets /Firmware/beta/abc.px4 for BetaFirmware. DeveloperFirmware uses the folder
        // "master".
        const QString path = storage + QStringLiteral("/Firmware/%1/%2.px4");
        _firmwareUrls.insert({AutoPilotStackPX4, StableFirmware, DefaultVehicleFirmware}, path.arg(QStringLiteral("stable"), name));
        _firmwareUrls.insert({AutoPilotStackPX4, BetaFirmware, DefaultVehicleFirmware}, path.arg(QStringLiteral("beta"), name));
        _firmwareUrls.insert({AutoPilotStackPX4, DeveloperFirmware, DefaultVehicleFirmware}, path.arg(QStringLiteral("master"), name));
    }
}

// The returned download is not kept, because the completion slot disposes of it through sender().
// If the download does not start, the version strings stay as they were.
void FirmwareUpgradeController::_requestPX4Releases()
{
    QString reason;
    (void)_startDownload(QString::fromLatin1(px4ReleasesUrl), &FirmwareUpgradeController::_px4ReleasesGithubDownloadComplete, reason);
}

// Takes the first release that is not a prerelease as stable and the first prerelease as beta, so
// the result rests on the order of the array. For a prerelease "B2" followed by the releases "A9"
// and "A8", beta becomes "B2", stable becomes "A9", and the loop stops before looking at "A8".
void FirmwareUpgradeController::_px4ReleasesGithubDownloadComplete(const QString &, const QString &localFile, const QString &errorMsg)
{
    // The sender is the download object that is still emitting this signal. deleteLater postpones
    // its destruction until control is back in the event loop; a direct call of this slot has no
    // sender.
    if (sender()) {
        sender()->deleteLater();
    }
    if (!errorMsg.isEmpty()) {
        qCWarning(FirmwareUpgradeLog) << "PX4 releases github download failed" << errorMsg;
        return;
    }
    QFile jsonFile(localFile);
    if (!jsonFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(FirmwareUpgradeLog) << "Unable to open github px4 releases json file" << localFile << jsonFile.errorString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(jsonFile.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(FirmwareUpgradeLog) << "Unable to open px4 releases json document" << localFile << parseError.errorString();
        return;
    }
    if (!doc.isArray()) {
        qCWarning(FirmwareUpgradeLog) << "px4 releases json document is not an array" << localFile;
        return;
    }
    // Separate flags rather than a test for an empty version, since a release without a name still
    // counts as found and must not be replaced by an older one.
    bool foundStable = false;
    bool foundBeta = false;
    for (const QJsonValue &value : doc.array()) {
        if (foundStable && foundBeta) {
            break;
        }
        const QJsonObject release = value.toObject();
        // A release that lacks the field counts as stable.
        const bool prerelease = release.value(QStringLiteral("prerelease")).toBool(false);
        const QString name = release.value(QStringLiteral("name")).toString();
        if (!foundStable && !prerelease) {
            foundStable = true;
            _px4StableVersion = name;
            emit px4StableVersionChanged(name);
            qCDebug(FirmwareUpgradeLog) << "Found px4 stable version" << name;
        } else if (!foundBeta && prerelease) {
            foundBeta = true;
            _px4BetaVersion = name;
            emit px4BetaVersionChanged(name);
            qCDebug(FirmwareUpgradeLog) << "Found px4 beta version" << name;
        }
    }
    if (!foundStable) {
        qCDebug(FirmwareUpgradeLog) << "Unable to find px4 stable version" << localFile;
    }
    if (!foundBeta) {
        qCDebug(FirmwareUpgradeLog) << "Unable to find px4 beta version" << localFile;
    }
}

// Uses the cache while it is younger than manifestMaxAgeDays and otherwise downloads. A manifest
// fetched at noon on the 1st is served from disk until noon on the 11th. The cache is loaded as
// the last operand of the condition, so it is read only when the date is recent enough, and a
// failed load falls through to the download.
void FirmwareUpgradeController::_requestManifest()
{
    setDownloadingFirmwareList(true);
    if (_lastManifestUpdate.isValid() && _lastManifestUpdate.addDays(manifestMaxAgeDays) > QDateTime::currentDateTime()
        && _loadCachedManifest()) {
        // Clears the flag directly instead of going through _endManifestDownload, so this path
        // does not itself emit showFirmwareSelectDlg.
        setDownloadingFirmwareList(false);
        return;
    }
    updateManifest();
}

void FirmwareUpgradeController::updateManifest()
{
    // Set here as well as in _requestManifest, because QML can call this method directly.
    setDownloadingFirmwareList(true);
    QString reason;
    // If nothing was started, no completion slot will run, so this branch has to end the download
    // state itself. The cache is tried whatever its age, since an old list is more use than none.
    if (!_startDownload(QString::fromLatin1(ardupilotManifestUrl), &FirmwareUpgradeController::_ardupilotManifestDownloadComplete, reason)) {
        (void)_loadCachedManifest();
        _endManifestDownload();
    }
}

void FirmwareUpgradeController::_ardupilotManifestDownloadComplete(const QString &remoteFile, const QString &localFile,
                                                                   const QString &errorMsg)
{
    if (sender()) {
        sender()->deleteLater();
    }
    // As when the download cannot start, a failed transfer falls back to the cached manifest
    // regardless of its age.
    if (!errorMsg.isEmpty()) {
        qCWarning(FirmwareUpgradeLog) << "ArduPilot Manifest download failed" << errorMsg;
        (void)_loadCachedManifest();
        _endManifestDownload();
        return;
    }
    qCDebug(FirmwareUpgradeLog) << "_ardupilotManifestDownloadFinished" << remoteFile << localFile;
    // The manifest is inflated into the temporary directory first, so the cached copy stays
    // untouched until the new file has proved to be a JSON object.
    const QString target = QDir(sharedTempDirPath()).absoluteFilePath(QLatin1String(manifestFileName));
    QString inflateError;
    if (!ZvtZlib::decompressFile(localFile, target, &inflateError)) {
        qCWarning(FirmwareUpgradeLog) << "Inflate of compressed manifest failed" << localFile << inflateError;
        _endManifestDownload();
        return;
    }
    QJsonDocument doc;
    QString errorString;
    if (!JsonHelper::parseJsonFile(target, doc, errorString) || !doc.isObject()) {
        qCWarning(FirmwareUpgradeLog) << "Json file read failed" << errorString;
        _endManifestDownload();
        return;
    }
    _readManifest(doc.object());
    // Comes after the parse, so a damaged download never overwrites a cache that can still be
    // read.
    _saveManifestCache(target);
    _lastManifestUpdate = QDateTime::currentDateTime();
    {
        // The scoped pointer owns the settings object and deletes it at the end of this block;
        // sync writes the date out before that.
        QScopedPointer<QSettings> settings(ZvtAppServices::createSettings());
        settings->setValue(QLatin1String(manifestLastUpdateKey), _lastManifestUpdate.toString(Qt::ISODate));
        settings->sync();
    }
    // Has to precede _endManifestDownload, which may open the dialog that shows these names.
    _buildAPMFirmwareNames();
    _endManifestDownload();
}

// Returns true once the entries have been replaced and the name list rebuilt. On false neither has
// been touched, so entries loaded earlier stay in use.
bool FirmwareUpgradeController::_loadCachedManifest()
{
    if (!QFile::exists(_localManifestPath)) {
        qCWarning(FirmwareUpgradeLog) << "Local manifest file does not exist" << _localManifestPath;
        return false;
    }
    QJsonDocument doc;
    QString errorString;
    if (!JsonHelper::parseJsonFile(_localManifestPath, doc, errorString) || !doc.isObject()) {
        qCWarning(FirmwareUpgradeLog) << "Json file read failed" << errorString;
        return false;
    }
    _readManifest(doc.object());
    _buildAPMFirmwareNames();
    qCDebug(FirmwareUpgradeLog) << "Loaded manifest from local file" << _manifestEntries.size() << "items";
    return true;
}

// Copies the inflated manifest to the cache path. Each failure is logged and ends the copy, but
// the entries already read into memory are not affected.
void FirmwareUpgradeController::_saveManifestCache(const QString &source)
{
    const QString directory = QFileInfo(_localManifestPath).absolutePath();
    // Opening a QFile for writing does not create missing directories, so the path has to exist
    // first. mkpath also succeeds when it is already there.
    if (!QDir().mkpath(directory)) {
        qCWarning(FirmwareUpgradeLog) << "Failed to create directory:" << directory;
        return;
    }
    QFile sourceFile(source);
    if (!sourceFile.exists()) {
        qCWarning(FirmwareUpgradeLog) << "Source file does not exist:" << source;
        return;
    }
    if (!sourceFile.open(QIODevice::ReadOnly)) {
        qCWarning(FirmwareUpgradeLog) << "Failed to open source file for reading:" << source << "Error:" << sourceFile.errorString();
        return;
    }
    QFile targetFile(_localManifestPath);
    if (!targetFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(FirmwareUpgradeLog) << "Failed to open target file for writing:" << _localManifestPath << "Error:" << targetFile.errorString();
        return;
    }
    const QByteArray data = sourceFile.readAll();
    const qint64 written = targetFile.write(data);
    // write returns -1 on an error and may return less than was asked for; comparing with the full
    // size catches both.
    if (written == data.size()) {
        qCDebug(FirmwareUpgradeLog) << "Manifest saved to local file" << _localManifestPath;
    } else {
        qCWarning(FirmwareUpgradeLog) << "Failed to write all data. Expected:" << data.size() << "bytes, Written:" << written << "bytes";
    }
}

// Common end of the download paths, successful or not, so the page stops showing a download in
// progress even after an error.
void FirmwareUpgradeController::_endManifestDownload()
{
    _downloadingFirmwareList = false;
    emit downloadingFirmwareListChanged(false);
    // Without a bootloader there is no board to choose firmware for, and with a flash pending the
    // dialog would interrupt a choice already under way.
    if (_bootloaderFound && !_flashPending) {
        emit showFirmwareSelectDlg();
    }
}

// Turns the "firmware" array into ManifestEntry records and drops those the station cannot offer.
// The old entries go first, so a root without that array leaves the list empty.
void FirmwareUpgradeController::_readManifest(const QJsonObject &root)
{
    _manifestEntries.clear();
    for (const QJsonValue &value : root.value(QStringLiteral("firmware")).toArray()) {
        const QJsonObject json = value.toObject();
        const FirmwareVehicleType_t vehicleType = _vehicleTypeFromMavType(json.value(QStringLiteral("mav-type")).toString());
        const FirmwareBuildType_t buildType = _buildTypeFromReleaseType(json.value(QStringLiteral("mav-firmware-version-type")).toString());
        const QString format = json.value(QStringLiteral("format")).toString();
        const QString platform = json.value(QStringLiteral("platform")).toString();
        const QString url = json.value(QStringLiteral("url")).toString();
        // The two enum values are the fallbacks of the lookup methods, so this drops entries with
        // an unknown vehicle or release type. It also drops formats other than apj and px4, and a
        // "-heli" platform whose type did not map to HeliFirmware, which would otherwise be listed
        // among the builds of another vehicle.
        if (vehicleType == DefaultVehicleFirmware || buildType == CustomFirmware
            || (format != QLatin1String("apj") && format != QLatin1String("px4"))
            || (platform.contains(QLatin1String("-heli")) && vehicleType != HeliFirmware)) {
            continue;
        }
        // Downloaded code comes over https only.
        if (!url.startsWith(QLatin1String("https://"))) {
            qCWarning(FirmwareUpgradeLog) << "Manifest entry without an https url skipped:" << url;
            continue;
        }
        ManifestEntry entry;
        // A missing or non-numeric id becomes 0.
        entry.boardId = uint32_t(json.value(QStringLiteral("board_id")).toInt(0));
        entry.firmwareBuildType = buildType;
        entry.vehicleType = vehicleType;
        entry.url = url;
        entry.version = json.value(QStringLiteral("mav-firmware-version")).toString();
        for (const QJsonValue &bootloader : json.value(QStringLiteral("bootloader_str")).toArray()) {
            entry.bootloaderStr.append(bootloader.toString());
        }
        for (const QJsonValue &usbId : json.value(QStringLiteral("USBID")).toArray()) {
            const QStringList parts = usbId.toString().split(QLatin1Char('/'));
            if (parts.size() < 2) {
                continue; // no product part
            }
            // mid(2) cuts the "0x" prefix before the hexadecimal conversion: "0x1209/0x5740" gives
            // 0x1209 = 4617 as vendor and 0x5740 = 22336 as product. Text that is not hexadecimal
            // gives 0.
            entry.usbVid.append(parts[0].mid(2).toInt(nullptr, 16));
            entry.usbPid.append(parts[1].mid(2).toInt(nullptr, 16));
        }
        const QString brandName = json.value(QStringLiteral("brand_name")).toString();
        // Brand "CubeOrange" with version "4.5.1" becomes "CubeOrange - 4.5.1"; without a brand
        // the platform name takes its place. _buildAPMFirmwareNames splits at " - " again, so the
        // separator must be the same in both places.
        entry.friendlyName = QStringLiteral("%1 - %2").arg(brandName.isEmpty() ? platform : brandName, entry.version);
        entry.platform = platform;
        entry.chibios = format == QLatin1String("apj");
        entry.fmuv2 = platform.contains(QLatin1String("fmuv2"));
        _manifestEntries.append(entry);
    }
}

// A release type missing from the map comes back as CustomFirmware, which _readManifest takes as
// the sign to skip the entry.
FirmwareUpgradeController::FirmwareBuildType_t FirmwareUpgradeController::_buildTypeFromReleaseType(const QString &releaseType) const
{
    return _manifestReleaseTypeMap.value(releaseType, CustomFirmware);
}

// An unlisted MAV type comes back as DefaultVehicleFirmware, again the sign to skip.
FirmwareUpgradeController::FirmwareVehicleType_t FirmwareUpgradeController::_vehicleTypeFromMavType(const QString &mavType) const
{
    return _manifestVehicleTypeMap.value(mavType, DefaultVehicleFirmware);
}

FirmwareUpgradeController::FirmwareVehicleType_t FirmwareUpgradeController::vehicleTypeFromFirmwareSelectionIndex(int index)
{
    // With three entries, indexes 0 to 2 are valid; -1 or 3 logs a warning and yields
    // CopterFirmware instead of reading outside the list.
    if (index < 0 || index >= _apmVehicleTypeFromCurrentVersionList.size()) {
        qCWarning(FirmwareUpgradeLog) << "Invalid index, index:count" << index << _apmVehicleTypeFromCurrentVersionList.size();
        return CopterFirmware;
    }
    return _apmVehicleTypeFromCurrentVersionList[index];
}

// Filters the manifest entries by build type, firmware format, vehicle type and board id, sorts
// them, makes repeated names distinguishable and publishes names and URLs as parallel lists. It
// reads the current port, bootloader id and settings, so it has to run again when one of them
// changes.
void FirmwareUpgradeController::_buildAPMFirmwareNames()
{
    // A raw setting of 0 selects the "apj" entries; any other value selects the "px4" ones.
    const bool chibios = _apmChibiOSSetting->rawValue().toInt() == 0;
    const FirmwareVehicleType_t vehicleType = FirmwareVehicleType_t(_apmVehicleTypeSetting->rawValue().toInt());
    const QString boardDescription = _foundPort.description();
    const quint16 vid = _foundPort.vendorIdentifier();
    const quint16 pid = _foundPort.productIdentifier();
    // A board that reports 255 is looked up under id 9, while other ids are used unchanged.
    const uint32_t boardId = (_bootloaderBoardID == 255) ? 9 : _bootloaderBoardID;
    qCDebug(FirmwareUpgradeLog) << QStringLiteral("_buildAPMFirmwareNames description(%1) vid(%2/0x%3) pid(%4/0x%5)")
                                       .arg(boardDescription).arg(vid).arg(vid, 1, 16).arg(pid).arg(pid, 1, 16);

    _apmFirmwareNames.clear();
    _apmFirmwareUrls.clear();
    // -1 means "no best row yet" inside this method; it is replaced by a usable index before the
    // signal goes out.
    _apmFirmwareNamesBestIndex = -1;
    const bool bootloaderDescription = boardDescription.endsWith(QLatin1String("-BL"));

    struct NameRow
    {
        QString friendlyName;
        QString url;
        QString platform;
        QString namePrefix;
        bool chibios = false;
    };
    QList<NameRow> rows;
    for (const ManifestEntry &entry : std::as_const(_manifestEntries)) {
        if (entry.firmwareBuildType != _selectedFirmwareBuildType || entry.chibios != chibios
            || entry.vehicleType != vehicleType || entry.boardId != boardId) {
            continue;
        }
        // Tests the raw id, not the mapped one. A board reporting 9 keeps the fmuv2 entries, while
        // one reporting 255 shares id 9 but has them left out.
        if (entry.fmuv2 && _bootloaderBoardID == 255) {
            qCDebug(FirmwareUpgradeLog) << "Skipping fmuv2 manifest entry for fmuv3 board:" << entry.friendlyName << boardDescription
                                        << entry.bootloaderStr << entry.url << entry.vehicleType;
            continue;
        }
        qCDebug(FirmwareUpgradeLog) << "Board id match:" << entry.friendlyName << boardDescription << entry.bootloaderStr
                                    << entry.url << entry.vehicleType;
        // Recovers the part before the version, so "CubeOrange - 4.5.1" gives "CubeOrange". The
        // first separator counts, so a brand that contains " - " is cut there.
        const qsizetype separator = entry.friendlyName.indexOf(QLatin1String(" - "));
        rows.append(NameRow{entry.friendlyName, entry.url, entry.platform,
                            separator < 0 ? entry.friendlyName : entry.friendlyName.left(separator), entry.chibios});
    }

    std::sort(rows.begin(), rows.end(), [](const NameRow &a, const NameRow &b) {
        const bool aBdshot = a.platform.toLower().contains(QLatin1String("bdshot"));
        const bool bBdshot = b.platform.toLower().contains(QLatin1String("bdshot"));
        if (aBdshot != bBdshot) {
            // When just one of the two is a bdshot build, a goes first if b is that build. This
            // puts the bdshot variants after the ordinary ones, and names decide within each
            // group.
            return bBdshot;
        }
        return a.friendlyName < b.friendlyName;
    });

    // Counts equal display names, so that a platform suffix is added just where the name alone
    // would not tell rows apart.
    QHash<QString, int> nameCounts;
    for (const NameRow &row : std::as_const(rows)) {
        nameCounts[row.friendlyName]++;
    }
    const auto squeezed = [](const QString &text) { return text.toLower().remove(QLatin1Char(' ')); };
    for (qsizetype i = 0; i < rows.size(); i++) {
        const NameRow &row = rows[i];
        QString displayName = row.friendlyName;
        if (nameCounts.value(row.friendlyName) > 1) {
            const QString prefix = squeezed(row.namePrefix);
            // Two rows named "CubeOrange - 4.5.1" with the platforms "CubeOrange" and
            // "CubeOrange-bdshot" show the steps. The first leaves an empty suffix and keeps its
            // name; the second leaves "-bdshot", loses the dash and becomes "CubeOrange - 4.5.1
            // (bdshot)". A platform that does not begin with the brand is added whole.
            QString suffix = squeezed(row.platform).startsWith(prefix) ? row.platform.mid(row.namePrefix.length()) : row.platform;
            if (suffix.startsWith(QLatin1Char('-'))) {
                suffix.remove(0, 1);
            }
            if (!suffix.isEmpty() && squeezed(suffix) != prefix) {
                displayName = QStringLiteral("%1 (%2)").arg(row.friendlyName, suffix);
            }
        }
        _apmFirmwareNames.append(displayName);
        _apmFirmwareUrls.append(row.url);
        // For a description ending in "-BL" this picks the first row, which after the sort is an
        // ordinary build if there is one.
        if (bootloaderDescription && _apmFirmwareNamesBestIndex == -1) {
            _apmFirmwareNamesBestIndex = int(i);
        }
    }
    if (_apmFirmwareNamesBestIndex == -1) {
        _apmFirmwareNamesBestIndex = 0;
        // Without a "-BL" description and with several rows, the user has to choose: three matches
        // give four rows, with index 0 on the placeholder. A single match needs no placeholder and
        // is preselected by index 0. With no match the lists stay empty although the index is 0.
        if (_apmFirmwareNames.size() > 1) {
            _apmFirmwareNames.prepend(tr("Choose board type"));
            // Prepended together with the name; otherwise each name would point to the URL of its
            // neighbour.
            _apmFirmwareUrls.prepend(QString());
        }
    }
    // Sent even when nothing matched, so the page drops the rows of an earlier board or setting.
    emit apmFirmwareNamesChanged();
}
