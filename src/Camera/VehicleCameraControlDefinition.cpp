// VehicleCameraControl: the camera definition document, from the cache, MAVLink FTP or HTTP.
#include "VehicleCameraControl.h"

#include "AppSettings.h"
#include "FTPManager.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtCameraHooks.h"
#include "ZvtLZMA.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkProxy>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtXml/QDomDocument>

namespace {

// A name from the camera as a part of a file name: no path separators, no "..", no control characters.
QString safeNamePart(const QString &name)
{
    // Each character is replaced one for one, so the length never changes. Separators go first,
    // then any "..": "a/../b" becomes "a_.._b" and then "a____b". Single dots stay, so "v1.2"
    // passes unchanged.
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        safe.append((c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) ? QLatin1Char('_') : c);
    }
    return safe.replace(QStringLiteral(".."), QStringLiteral("__"));
}

} // namespace

QString VehicleCameraControl::definitionFileName(const QString &vendor, const QString &model, int version)
{
    // The version is padded to at least three digits: 7 gives "007", 1234 stays "1234". The
    // strings go in through one multi-argument arg() call, so a vendor name that itself contains
    // "%2" is not taken for a placeholder.
    return QStringLiteral("%1_%2_%3.xml")
        .arg(safeNamePart(vendor), safeNamePart(model), QStringLiteral("%1").arg(version, 3, 10, QLatin1Char('0')));
}

bool VehicleCameraControl::pathInside(const QString &path, const QString &directory)
{
    if (path.isEmpty() || directory.isEmpty()) {
        return false;
    }
    // Both paths are made absolute and cleaned before the comparison, so "/data/p/../x.xml" turns
    // into "/data/x.xml" and is rejected for "/data/p". The comparison works on text alone; the
    // file need not exist yet.
    const QString dir = QDir::cleanPath(QDir(directory).absolutePath());
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps a sibling such as "/data/p2/x.xml" from matching "/data/p". The
    // directory itself does not count as inside.
    return file.startsWith(dir + QLatin1Char('/')) && file.size() > dir.size() + 1;
}

QString VehicleCameraControl::_parameterDirectory() const
{
    return SettingsManager::instance()->appSettings()->parameterSavePath();
}

// Picks the source: a cached file first, then MAVLink FTP for its own scheme, otherwise HTTP.
// Whichever way is taken, the outcome is reported through dataReady, at once or when the transfer
// ends, and an empty array stands for failure. A new early return must keep to this, or nothing
// tells the listener that the attempt is over.
void VehicleCameraControl::_fetchDefinition(const QString &uri)
{
    const QString ftpPrefix = QStringLiteral("%1://").arg(QStringLiteral("mftp"));
    // An empty _cacheFile means that there is no place for a cache, and counts as a miss.
    const bool cacheExists = !_cacheFile.isEmpty() && QFile::exists(_cacheFile);
    if (!cacheExists && uri.startsWith(ftpPrefix, Qt::CaseInsensitive)) {
        qCDebug(CameraControlLog) << "No camera definition file cached, attempt ftp download";
        QString ext;
        if (uri.endsWith(QStringLiteral(".lzma"), Qt::CaseInsensitive)) {
            ext = QStringLiteral(".lzma");
        }
        if (uri.endsWith(QStringLiteral(".xz"), Qt::CaseInsensitive)) {
            ext = QStringLiteral(".xz");
        }
        // The compression suffix is kept on the local name because _onDefinitionFtpDone decides by
        // it whether to decompress, and strips it to get the name of the XML file:
        // "V_M_003.xml.xz" becomes "V_M_003.xml".
        const QString fileName = definitionFileName(_vendor, _modelName, _info.cam_definition_version) + ext;
        QString toDir = _parameterDirectory();
        if (_cacheFile.isEmpty()) {
            // No place for the cache: the download goes to a directory of its own that goes with the camera.
            _ftpTempDir = std::make_unique<QTemporaryDir>();
            // An unusable temporary directory leaves toDir empty, which the condition below turns
            // into a reported failure.
            toDir = _ftpTempDir->isValid() ? _ftpTempDir->path() : QString();
        }
        FTPManager *ftp = _vehicle ? _vehicle->ftpManager() : nullptr;
        if (ftp && !toDir.isEmpty() && pathInside(QDir(toDir).filePath(fileName), toDir)) {
            // Connected before the download starts, so that an early completion is not missed. If
            // the start is refused, the connection is taken down again; otherwise a later
            // completion on this vehicle's FTP manager would be taken for the definition.
            _ftpConnection = connect(ftp, &FTPManager::downloadComplete, this,
                                     &VehicleCameraControl::_onDefinitionFtpDone);
            // The FTP client knows the scheme in lower case only.
            const QString ftpUri = ftpPrefix + uri.mid(ftpPrefix.size());
            if (ftp->download(uint8_t(_compID), ftpUri, toDir, fileName, true)) {
                return;
            }
            (void)disconnect(_ftpConnection);
        }
        qCWarning(CameraControlLog) << "Could not start the camera definition download:" << uri;
        emit dataReady(QByteArray());
        return;
    }
    if (!cacheExists) {
        qCDebug(CameraControlLog) << "No camera definition file cached, attempt http download";
        _requestDefinitionHttp(uri);
        return;
    }
    QFile file(_cacheFile);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(CameraControlLog) << "Could not read cached camera definition file:" << _cacheFile;
        _requestDefinitionHttp(uri);
        return;
    }
    const QByteArray bytes = file.readAll();
    QDomDocument document;
    // The parse only tests that the cached bytes are well-formed. The document is thrown away and
    // the raw bytes are passed on, to be parsed again by _loadDefinition.
    if (document.setContent(bytes, false)) {
        qCDebug(CameraControlLog) << "Using cached camera definition file:" << _cacheFile;
        // Set before the signal, because handling the data can end in _saveCache, which would
        // otherwise rewrite the file that was just read.
        _cached = true;
        emit dataReady(bytes);
    } else {
        qCWarning(CameraControlLog) << "Could not parse cached camera definition file:" << _cacheFile;
        _requestDefinitionHttp(uri);
    }
}

void VehicleCameraControl::_requestDefinitionHttp(const QString &uri)
{
    qCDebug(CameraControlLog) << "Request camera definition:" << uri;
    // fromUserInput adds a scheme to a bare host name, so the scheme is checked on the resulting
    // URL and not on the text from the camera.
    const QUrl url = QUrl::fromUserInput(uri, QString());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        // Only the network is asked: local files and resources are no camera's to name.
        qCWarning(CameraControlLog).noquote()
            << QStringLiteral("Camera Definition (%1) download error: %2 status: %3")
                   .arg(url.toDisplayString(), QStringLiteral("unsupported scheme"), QString());
        emit dataReady(QByteArray());
        return;
    }
    if (!_netManager) {
        _netManager = new QNetworkAccessManager(this);
    }
    // The manager's own proxy is put back once the request has been issued, so the switch to the
    // default proxy does not stay on the manager.
    const QNetworkProxy savedProxy = _netManager->proxy();
    QNetworkProxy proxy = savedProxy;
    proxy.setType(QNetworkProxy::DefaultProxy);
    _netManager->setProxy(proxy);
    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(ZvtTimerScale::ms(definitionTimeoutMs));
    QNetworkReply *reply = _netManager->get(request);
    // A body past the bound (announced or received) ends the download before it grows further.
    (void)connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server has announced no size; then only the received count can
        // trip the bound.
        if (received > definitionMaxBytes || total > definitionMaxBytes) {
            // The mark has to be set before abort(), because abort() leads to finished(), whose
            // handler reads the property to tell an oversized body from a time-out.
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    // A server that sends a little now and then never lets the transfer time-out run out: the whole download is
    // bounded as well.
    auto *deadline = new QTimer(reply);
    // The timer is a child of the reply and is deleted with it, so it cannot fire for a reply that
    // is gone.
    deadline->setSingleShot(true);
    (void)connect(deadline, &QTimer::timeout, reply, [reply]() { reply->abort(); });
    deadline->start(ZvtTimerScale::ms(definitionTotalMs));
    (void)connect(reply, &QNetworkReply::finished, this, &VehicleCameraControl::_onDefinitionReplyFinished);
    _netManager->setProxy(savedProxy);
}

void VehicleCameraControl::_onDefinitionReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    // Deletion is deferred because this slot runs inside a signal of the reply, which is still
    // read below.
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool tooLarge = reply->property("tooLarge").toBool();
    QByteArray data = tooLarge ? QByteArray() : reply->readAll();
    // Only status 200 counts as success; another 2xx answer is treated as a failed download too.
    if (tooLarge || error != QNetworkReply::NoError || status.toInt() != 200) {
        data.clear();
        const QString why = tooLarge ? QStringLiteral("larger than %1 bytes").arg(definitionMaxBytes) : reply->errorString();
        qCWarning(CameraControlLog).noquote()
            << QStringLiteral("Camera Definition (%1) download error: %2 status: %3")
                   .arg(reply->url().toDisplayString(), why, status.toString());
        // The camera then offers no settings: say why where nothing else would.
        if (tooLarge || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
            ZvtAppServices::instance()->showAppMessage(
                QCoreApplication::translate("VehicleCameraControl", "The camera's settings could not be loaded: its "
                                                                    "definition from %1 %2.")
                    .arg(reply->url().toDisplayString(),
                         tooLarge ? QCoreApplication::translate("VehicleCameraControl", "is too large")
                                  : QCoreApplication::translate("VehicleCameraControl", "did not arrive in time")));
        }
    } else {
        // Trailing white space is legal after the XML root element. The added byte also means that
        // an empty body with status 200 is not empty data: _onDefinitionData then tries to parse
        // it and does not look for an offline definition.
        data.append('\n');
    }
    emit dataReady(data);
}

void VehicleCameraControl::_onDefinitionFtpDone(const QString &file, const QString &errorMsg)
{
    qCDebug(CameraControlLog) << "FTP Download completed: " << file << ", " << errorMsg;
    (void)disconnect(_ftpConnection);
    // This must make the same choice of directory as _fetchDefinition, since a file reported from
    // anywhere else is ignored.
    const QString directory = _cacheFile.isEmpty() ? (_ftpTempDir ? _ftpTempDir->path() : QString())
                                                   : _parameterDirectory();
    QString path;
    if (errorMsg.isEmpty() && pathInside(file, directory)) {
        path = file;
        if (file.endsWith(QStringLiteral(".lzma"), Qt::CaseInsensitive)
            || file.endsWith(QStringLiteral(".xz"), Qt::CaseInsensitive)) {
            // Cuts off only the last suffix. The compressed file is removed after a successful
            // decompression; after a failed one the path is cleared, which leads to the failure
            // exit below.
            path = file.left(file.lastIndexOf(QLatin1Char('.')));
            if (ZvtLZMA::decompressFile(file, path)) {
                (void)QFile::remove(file);
            } else {
                qCWarning(CameraControlLog) << "Inflate of compressed xml failed" << file;
                path.clear();
            }
        }
    }
    if (path.isEmpty() || !QFile::exists(path)) {
        qCDebug(CameraControlLog) << "No camera definition file present after ftp download completed";
        emit dataReady(QByteArray());
        return;
    }
    QFile definition(path);
    if (!definition.open(QIODevice::ReadOnly)) {
        qCWarning(CameraControlLog) << "Could not read downloaded camera definition file: " << file;
        emit dataReady(QByteArray());
        return;
    }
    // As with a cache hit, this keeps _saveCache from writing the bytes a second time.
    _cached = true;
    emit dataReady(definition.readAll());
}

void VehicleCameraControl::_onDefinitionData(const QByteArray &data)
{
    if (!data.isEmpty()) {
        qCDebug(CameraControlLog) << "Parsing camera definition";
        (void)_loadDefinition(data);
    } else {
        qCDebug(CameraControlLog) << "No camera definition received, trying to search on our own...";
        QFile definitionFile;
        // The hook sets definitionFile to the file to read. An offline definition goes through
        // _loadDefinition like a downloaded one, so it is also written to _cacheFile if there is
        // one and _cached is not set.
        if (ZvtCameraHooks::instance()->lookupOfflineCameraDefinition(_modelName, definitionFile)) {
            qCDebug(CameraControlLog) << "Found offline definition file for: " << _modelName << ", loading: "
                                      << definitionFile.fileName();
            if (definitionFile.open(QIODevice::ReadOnly)) {
                (void)_loadDefinition(definitionFile.readAll());
            } else {
                qCDebug(CameraControlLog) << "error opening offline definition file for: " << _modelName;
            }
        } else {
            qCDebug(CameraControlLog) << "No offline camera definition file found";
        }
    }
    // Runs whatever came of the definition, so a camera without one still gets on with its start.
    _initWhenReady();
}

void VehicleCameraControl::_saveCache(const QByteArray &bytes)
{
    // Nothing is written when the bytes already came from a file on disk or when there is no place
    // for a cache.
    if (_cached || _cacheFile.isEmpty()) {
        return;
    }
    qCDebug(CameraControlLog) << "Saving camera definition file" << _cacheFile;
    QFile file(_cacheFile);
    // Failing to open the file costs only the cache: the definition has been loaded by now, so the
    // error is logged and goes no further.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(CameraControlLog).noquote()
            << QStringLiteral("Could not save cache file %1. Error: %2").arg(_cacheFile, file.errorString());
        return;
    }
    (void)file.write(bytes);
}
