#pragma once

#include "SITLFrameParams.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslError>

class QFile;
class QNetworkAccessManager;

namespace Mrv {

// Fetches the simulator set: the builds of a listing, the vehicle information file and the default parameter
// files, merged per frame, and a digest manifest. The set on disk is replaced only when every file arrived and
// every build matches the manifest, whose own SHA-256 digest the user trusts.
class SimulationDownloader : public QObject
{
    Q_OBJECT

public:
    enum ErrorType { VehicleInfoError = 0, FileError = 1, NetworkError = 2, VerificationError = 3 };

    explicit SimulationDownloader(QObject *parent = nullptr);
    ~SimulationDownloader() override;

    bool checkFiles(const QStringList &extraFiles, bool extraOnly) const;
    void setVersion(int version) { _version = version; }
    int version() const { return _version; }
    void setVehicleType(int vehicleType) { _vehicleType = vehicleType; }
    int vehicleType() const { return _vehicleType; }
    void setSavePath(const QString &path) { _savePath = path; }
    QString savePath() const { return _savePath; }
    void setFrameParams(const QList<SITLVehicleParams> &params) { _frameParams = params; }
    const QList<SITLVehicleParams> &frameParams() const { return _frameParams; }
    /// The HTTPS servers of the builds and vehicle information file, and of the default parameter files
    /// ("https://host[:port]", no path).
    void setServers(const QString &buildsServer, const QString &paramsServer);
    QString buildsBaseUrl() const { return _buildsBase; }
    QString vehicleInfoUrl() const { return _vehicleInfoUrl; }
    QString paramsBaseUrl() const { return _paramsBase; }
    /// The SHA-256 digest (hex) of the manifest the user trusts; empty trusts none and nothing is downloaded.
    void setTrustedManifestDigest(const QString &digest) { _trustedDigest = digest.trimmed().toLower(); }
    QString trustedManifestDigest() const { return _trustedDigest; }
    bool isDownloading() const { return _busy || !_tasks.isEmpty(); }

    bool download();

    /// Whether the installed program of that vehicle type matches the installed manifest, and that manifest
    /// the trusted digest; the reason in error otherwise.
    bool verifyInstalledBuild(int vehicleType, QString *error) const;

    /// The build names of a listing page (links naming ".elf" or ".dll" files) and the sizes of their rows.
    static QStringList parseListing(const QString &html, qint64 *totalSize);
    /// The vehicle information script's dictionary as JSON text.
    static QByteArray vehicleInfoToJson(const QByteArray &script);
    /// A relative path without "..", "\" or empty parts: it stays inside the folder it is joined to.
    static bool isSafeRelativePath(const QString &path);
    /// The hex SHA-256 of a file's content; empty when it cannot be read.
    static QString fileDigest(const QString &path);

    static constexpr const char *checkListName = "checkList.txt";
    static constexpr const char *manifestName = "SHA256SUMS";
    static constexpr const char *temporarySuffix = ".temp";
    /// The earlier file while its new one is moved into place.
    static constexpr const char *setAsideSuffix = ".old";
    static constexpr int listingTimeoutMs = 30000;
    static constexpr qint64 maxListingBytes = 1024 * 1024;
    static constexpr qsizetype maxErrorBodyBytes = 4096;

signals:
    void downloadStarted();
    void errorOccurred(int typ, int code, const QString &msg);
    void sslErrors(const QList<QSslError> &errors);
    void complete();
    void downloadProgress(qint64 received, qint64 total);
    void _cancelDownload();

private slots:
    void onHttpReadyRead();
    void onHttpFinished();
    void onErrorOccurred(QNetworkReply::NetworkError code);
    void onSslErrors(const QList<QSslError> &errors);
    void onDownloadProgress(qint64 received, qint64 total);

private:
    struct Task
    {
        QString destination;
        QFile *file = nullptr;
        QNetworkReply *reply = nullptr;
        qint64 received = 0;
        qint64 total = 0;
        QByteArray errorBody; ///< the start of an error answer's body, kept out of the file
    };

    QString _folder() const;
    /// The listing's build names; false (reported) for a page too large to be a listing.
    bool _fetchListing(const QString &url, QStringList *names);
    bool _queue(const QString &url, const QString &destination);
    int _taskOf(QNetworkReply *reply) const;
    bool _parseVehicleInfo(const QString &destination);
    bool _mergeParams();
    bool _verifyBuilds();
    void _install();
    void _cancelAll(QNetworkReply *except = nullptr);
    void _fail(int typ, int code, const QString &msg, QNetworkReply *except = nullptr);
    static QHash<QString, QString> _parseManifest(const QByteArray &text);

    QString _buildsBase;
    QString _vehicleInfoUrl;
    QString _paramsBase;
    QString _savePath;
    QString _trustedDigest;
    int _version = 2;
    int _vehicleType = 0;
    QNetworkAccessManager *_network = nullptr;
    QList<Task> _tasks;
    QStringList _destinations;
    /// Destination of each build's temporary file, with the name the listing gave it.
    QList<QPair<QString, QString>> _builds;
    QList<SITLVehicleParams> _frameParams;
    QMap<QString, qint64> _progress;
    qint64 _totalSize = 0;
    bool _busy = false;
};

} // namespace Mrv
