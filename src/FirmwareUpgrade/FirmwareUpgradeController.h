/*
 * Declares the object the firmware page binds to: QML calls its invokable methods, and results
 * come back through properties and signals. Private slots take the reports of the flashing worker
 * and of the downloads, update the members and emit the matching signal. Firmware comes from two
 * separate stores: a URL table keyed by stack, build and vehicle type, and a list of ArduPilot
 * manifest entries that is narrowed to parallel name and URL lists. Both depend on the board id
 * read from the bootloader, so that id has to be known before either gives a useful answer.
 */
#pragma once

#include "ZvtSerialPortInfo.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>

class Fact;
class FirmwareImage;
class PX4FirmwareUpgradeThreadController;
#include <QtQuick/QQuickItem>
// Used here behind a pointer and a QPointer, so the forward declaration is enough; a source file
// that works with the object includes its header.
class ZvtFileDownload;

// Behind the firmware page: finds the board through the flashing worker, chooses and downloads its firmware from
// the PX4 and ArduPilot catalogues (or takes a URL or file), checks and loads the image, hands it to the worker
// and writes every step into the page's status log. Links stay suspended while an upgrade runs.
class FirmwareUpgradeController : public QObject
{
    Q_OBJECT

public:
    enum AutoPilotStackType_t { AutoPilotStackPX4 = 0, AutoPilotStackAPM, SiKRadio, SingleFirmwareMode };
    Q_ENUM(AutoPilotStackType_t)
    enum FirmwareBuildType_t { StableFirmware = 0, BetaFirmware, DeveloperFirmware, CustomFirmware };
    Q_ENUM(FirmwareBuildType_t)
    enum FirmwareVehicleType_t {
        // The numbers matter: _buildAPMFirmwareNames casts the raw value of the vehicle type
        // setting straight to this enum. A raw value of 2 means PlaneFirmware, so reordering or
        // inserting entries would change what a stored setting selects.
        CopterFirmware = 0,
        HeliFirmware,
        PlaneFirmware,
        RoverFirmware,
        SubFirmware,
        // Doubles as "no particular vehicle" in the PX4 and SiK table keys and as "not recognised"
        // while the manifest is read.
        DefaultVehicleFirmware
    };
    Q_ENUM(FirmwareVehicleType_t)

    struct FirmwareChoice
    {
        // Plain ints in an aggregate, filled by position as in {AutoPilotStackPX4, BetaFirmware,
        // DefaultVehicleFirmware}. The order stack, build, vehicle has to stay, because swapped
        // values would still compile.
        int stackType = AutoPilotStackPX4;
        int buildType = StableFirmware;
        int vehicleType = DefaultVehicleFirmware;
        bool operator==(const FirmwareChoice &other) const
        {
            // This is the key comparison of _firmwareUrls, so choices that are equal here must
            // also get equal hashes from qHash. A new field belongs in both.
            return stackType == other.stackType && buildType == other.buildType && vehicleType == other.vehicleType;
        }
    };

    Q_PROPERTY(bool downloadingFirmwareList READ downloadingFirmwareList WRITE setDownloadingFirmwareList NOTIFY downloadingFirmwareListChanged)
    Q_PROPERTY(QString boardPort READ boardPort NOTIFY boardFound)
    Q_PROPERTY(QString boardDescription READ boardDescription NOTIFY boardFound)
    Q_PROPERTY(QString boardType READ boardType WRITE setBoardType NOTIFY boardFound)
    Q_PROPERTY(bool pixhawkBoard READ pixhawkBoard NOTIFY boardFound)
    Q_PROPERTY(FirmwareBuildType_t selectedFirmwareBuildType READ selectedFirmwareBuildType WRITE setSelectedFirmwareBuildType NOTIFY selectedFirmwareBuildTypeChanged)
    Q_PROPERTY(QStringList apmFirmwareNames READ apmFirmwareNames WRITE setApmFirmwareNames NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(int apmFirmwareNamesBestIndex READ apmFirmwareNamesBestIndex WRITE setApmFirmwareNamesBestIndex NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(QStringList apmFirmwareUrls READ apmFirmwareUrls WRITE setApmFirmwareUrls NOTIFY apmFirmwareNamesChanged)
    Q_PROPERTY(QString px4StableVersion READ px4StableVersion NOTIFY px4StableVersionChanged)
    Q_PROPERTY(QString px4BetaVersion READ px4BetaVersion NOTIFY px4BetaVersionChanged)
    Q_PROPERTY(QQuickItem *statusLog READ statusLog WRITE setStatusLog)
    Q_PROPERTY(QQuickItem *progressBar READ progressBar WRITE setProgressBar)

    explicit FirmwareUpgradeController(QObject *parent = nullptr);
    ~FirmwareUpgradeController() override;

    Q_INVOKABLE void startBoardSearch();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void flash(AutoPilotStackType_t stackType, FirmwareBuildType_t firmwareType = StableFirmware,
                           FirmwareVehicleType_t vehicleType = DefaultVehicleFirmware);
    Q_INVOKABLE void flashFirmwareUrl(const QString &firmwareUrl);
    Q_INVOKABLE void flashSingleFirmwareMode(FirmwareBuildType_t firmwareType);
    Q_INVOKABLE FirmwareVehicleType_t vehicleTypeFromFirmwareSelectionIndex(int index);
    Q_INVOKABLE void updateManifest();
    Q_INVOKABLE QStringList availableBoardsName();

    bool downloadingFirmwareList() const { return _downloadingFirmwareList; }
    void setDownloadingFirmwareList(bool downloading);
    QString boardPort() const { return _foundPort.portName(); }
    QString boardDescription() const { return _foundPort.description(); }
    QString boardType() const { return _boardTypeName; }
    void setBoardType(const QString &boardType);
    // Judges by the type stored for the serial port, not by the board id the bootloader reports.
    bool pixhawkBoard() const { return _foundBoardType == ZvtSerialPortInfo::BoardTypePixhawk; }
    FirmwareBuildType_t selectedFirmwareBuildType() const { return _selectedFirmwareBuildType; }
    void setSelectedFirmwareBuildType(FirmwareBuildType_t firmwareType);
    QStringList apmFirmwareNames() const { return _apmFirmwareNames; }
    void setApmFirmwareNames(const QStringList &names);
    int apmFirmwareNamesBestIndex() const { return _apmFirmwareNamesBestIndex; }
    void setApmFirmwareNamesBestIndex(int index);
    // Runs parallel to apmFirmwareNames: index i in one list belongs to index i in the other. When
    // the list starts with the "Choose board type" row, its URL is empty, so an empty URL there
    // means that nothing has been chosen yet.
    QStringList apmFirmwareUrls() const { return _apmFirmwareUrls; }
    void setApmFirmwareUrls(const QStringList &urls);
    QString px4StableVersion() const { return _px4StableVersion; }
    QString px4BetaVersion() const { return _px4BetaVersion; }
    QQuickItem *statusLog() const { return _statusLog; }
    // Keeps the pointer without taking ownership. The property has no NOTIFY signal, so bindings
    // that read it are not re-evaluated after this call.
    void setStatusLog(QQuickItem *statusLog) { _statusLog = statusLog; }
    QQuickItem *progressBar() const { return _progressBar; }
    void setProgressBar(QQuickItem *progressBar) { _progressBar = progressBar; }

    /// The single-firmware URL of the product, asked of the shell at construction; unset means none.
    static void setSingleFirmwareUrlSource(const std::function<QString()> &source);

    // Where the catalogues live (each goes through ZvtServiceUrls, so a test can point them at a local server).
    static constexpr const char *px4ReleasesUrl = "https://api.github.com/repos/PX4/Firmware/releases";
    // Served gzip-compressed, so it has to be inflated before it can be parsed as JSON.
    static constexpr const char *ardupilotManifestUrl = "https://firmware.ardupilot.org/manifest.json.gz";
    static constexpr const char *px4FirmwareStorageUrl = "https://px4-travis.s3.amazonaws.com";
    // Settings key for the time of the last manifest download, written as ISO text. Under another
    // name, the date already stored would no longer be found.
    static constexpr const char *manifestLastUpdateKey = "ArduPilotManifestLastUpdate";
    static constexpr const char *manifestFileName = "ArduPilot.Manifest.json";
    // Age limit of the cached manifest in days; _requestManifest downloads again once it is
    // reached.
    static constexpr int manifestMaxAgeDays = 10;
    static constexpr int eraseTickMs = 500;
    // An estimate rather than a measured time: at one tick per 500 ms it amounts to 15000 / 500 =
    // 30 ticks.
    static constexpr int assumedEraseMs = 15000;

    /// Whether the station fetches from location: https (with the certificate checked), plain http only on the
    /// loopback (local test servers), and local files; false with the reason otherwise.
    static bool isAllowedDownload(const QString &location, QString &reason);
    /// The digest a SHA-256 list gives the file at remoteFile, matched on the URL's path; empty when the list
    /// names it nowhere, or twice alike with different digests.
    static QString listedDigest(const QByteArray &list, const QString &remoteFile);

signals:
    // Notifies for the port, description, type and pixhawk properties together, so the members
    // behind them have to be set before it is emitted.
    void boardFound();
    // Emitted at the end of a manifest download if a bootloader has been found and no flash is
    // pending.
    void showFirmwareSelectDlg();
    void noBoardFound();
    void boardGone();
    void flashComplete();
    void flashCancelled();
    void error();
    void selectedFirmwareBuildTypeChanged(FirmwareBuildType_t firmwareType);
    // One signal for the names, the URLs and the best index. Emit it after all three agree, or QML
    // may pair a name with the wrong URL.
    void apmFirmwareNamesChanged();
    void px4StableVersionChanged(const QString &px4StableVersion);
    void px4BetaVersionChanged(const QString &px4BetaVersion);
    void downloadingFirmwareListChanged(bool downloadingFirmwareList);

private slots:
    void _firmwareDownloadProgress(qlonglong curr, qlonglong total);
    void _firmwareDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);
    void _foundBoard(bool firstAttempt, const ZvtSerialPortInfo &portInfo, int boardType, const QString &boardName);
    void _noBoardFound();
    void _boardGone();
    void _foundBoardInfo(int bootloaderVersion, int boardID, int flashSize);
    void _error(const QString &errorString);
    void _status(const QString &statusString);
    void _bootloaderSyncFailed();
    void _flashComplete();
    void _updateProgress(int curr, int total);
    void _eraseStarted();
    void _eraseComplete();
    void _eraseProgressTick();
    // The signature matches the member pointer that _startDownload takes. A non-empty errorMsg
    // means failure, and localFile is then left alone.
    void _px4ReleasesGithubDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);
    void _ardupilotManifestDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);
    void _buildAPMFirmwareNames();

private:
    struct ManifestEntry
    {
        // Compared with the bootloader's board id to pick entries for a board; 0 when the manifest
        // gives no number.
        uint32_t boardId = 0;
        // CustomFirmware here and DefaultVehicleFirmware below stand for types that were not
        // recognised; _readManifest stores no entry that has either.
        FirmwareBuildType_t firmwareBuildType = CustomFirmware;
        FirmwareVehicleType_t vehicleType = DefaultVehicleFirmware;
        QString url;
        QString version;
        QStringList bootloaderStr;
        // Paired by index with usbPid: both lists grow in the same step, so usbVid[i] and
        // usbPid[i] describe one USB id.
        QList<int> usbVid;
        QList<int> usbPid;
        QString friendlyName;
        QString platform;
        // True for the "apj" format and false for "px4"; it has to match the user's setting for
        // the entry to be listed.
        bool chibios = false;
        bool fmuv2 = false;
    };

    void _logStatus(const QString &text, bool highlight = false);
    /// Appends one line to the status log; a line not yet escaped is shown as text.
    void _appendStatusLog(const QString &line, bool escaped = false);
    void _failUpgrade(const QString &message);
    void _resolveFirmwareUrl(const FirmwareChoice &choice);
    void _startImageDownload();
    void _checkImageDigest(const QString &remoteFile, const QString &localFile);
    void _loadAndFlashImage(const QString &localFile);
    void _setProgress(float value);
    /// A download of url through the service redirection, or null (with a warning) when it may not or cannot start.
    ZvtFileDownload *_startDownload(const QString &url, void (FirmwareUpgradeController::*complete)(const QString &, const QString &, const QString &),
                                    QString &reason);

    // Catalogues
    void _buildFirmwareUrlTable(uint32_t boardId);
    void _requestPX4Releases();
    void _requestManifest();
    bool _loadCachedManifest();
    void _saveManifestCache(const QString &source);
    void _endManifestDownload();
    void _readManifest(const QJsonObject &root);
    FirmwareBuildType_t _buildTypeFromReleaseType(const QString &releaseType) const;
    FirmwareVehicleType_t _vehicleTypeFromMavType(const QString &mavType) const;

    QString _singleFirmwareURL;
    bool _downloadingFirmwareList = false;
    bool _bootloaderFound = false;
    uint32_t _bootloaderVersion = 0;
    // Kept as reported, including 255. _buildAPMFirmwareNames looks 255 up as 9 but still needs
    // the raw value to leave out fmuv2 builds.
    uint32_t _bootloaderBoardID = 0;
    uint32_t _bootloaderBoardFlashSize = 0;
    // While this is set, the end of a manifest download does not ask for the selection dialog.
    bool _flashPending = false;
    bool _pendingIsUrl = false;
    FirmwareChoice _pendingChoice;
    QString _firmwareLocation;
    PX4FirmwareUpgradeThreadController *_threadController = nullptr;
    int _eraseTickCount = 0;
    QTimer _eraseTimer;
    QQuickItem *_statusLog = nullptr;
    QQuickItem *_progressBar = nullptr;
    ZvtSerialPortInfo _foundPort;
    int _foundBoardType = 0;
    QString _boardTypeName;
    FirmwareBuildType_t _selectedFirmwareBuildType = StableFirmware;
    // A QPointer turns null by itself when the download object is deleted, so a finished download
    // leaves no dangling pointer behind.
    QPointer<ZvtFileDownload> _imageDownload;
    QString _imageRemoteFile;
    QString _imageLocalFile;

    // Rebuilt for one board at a time; a choice that is not in the table has no catalogue URL for
    // that board.
    QHash<FirmwareChoice, QString> _firmwareUrls;
    QString _px4StableVersion;
    QString _px4BetaVersion;
    // Replaced as a whole by _readManifest. It holds entries for many boards, so the name list can
    // be rebuilt with other filters without parsing the file again.
    QList<ManifestEntry> _manifestEntries;
    QMap<QString, FirmwareBuildType_t> _manifestReleaseTypeMap;
    QMap<QString, FirmwareVehicleType_t> _manifestVehicleTypeMap;
    // While invalid, it makes _requestManifest download instead of using the cache.
    QDateTime _lastManifestUpdate;
    QString _localManifestPath;
    QStringList _apmFirmwareNames;
    QStringList _apmFirmwareUrls;
    int _apmFirmwareNamesBestIndex = 0;
    QList<FirmwareVehicleType_t> _apmVehicleTypeFromCurrentVersionList;
    // _buildAPMFirmwareNames reads this and the vehicle type setting directly, so both must be set
    // before a manifest is loaded.
    Fact *_apmChibiOSSetting = nullptr;
    Fact *_apmVehicleTypeSetting = nullptr;
};

// QHash finds this through the namespace of its key type, so it stands beside the class at global
// scope. It follows the class because FirmwareChoice is nested in it.
size_t qHash(const FirmwareUpgradeController::FirmwareChoice &choice, size_t seed = 0);
