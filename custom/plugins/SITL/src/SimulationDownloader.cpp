/*
 * Downloads a set of simulator programs and parameter files and puts it in place only once all of
 * it has arrived and the programs match the manifest. download() reads the build listing, then
 * _queue() fetches each file to a temporary name beside its destination. The finished vehicle
 * information queues the parameter files it names; the last reply then runs _mergeParams(),
 * _verifyBuilds() and _install() in that order. _tasks, _destinations, _builds and _busy carry the
 * run between these callbacks. Failures are signalled after _cancelAll() has stopped the replies
 * and removed the temporary files.
 */
#include "SimulationDownloader.h"

#include "Simulator.h"
#include "SimulationDownloaderConstants.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

ZVT_LOGGING_CATEGORY(SimulationDownloaderLog, "mrv.plugin.sitl.downloader")

namespace Mrv {

namespace {

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Helicopters share the copter folder; a type outside these cases gives an empty text.
QString stableFolder(int vehicleType)
{
    switch (vehicleType) {
    case Simulator::CopterVehicleType:
    case Simulator::HeliVehicleType:
        return QStringLiteral("CopterStable");
    case Simulator::RoverVehicleType:
        return QStringLiteral("RoverStable");
    case Simulator::PlaneVehicleType:
        return QStringLiteral("PlaneStable");
    default:
        return QString();
    }
}

QString lastPart(const QString &name)
{
    // "CopterStable/x.elf" gives "x.elf". Without a separator both searches give -1, so mid(0)
    // returns the whole name.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

} // namespace

SimulationDownloader::SimulationDownloader(QObject *parent)
    : QObject(parent)
    , _network(new QNetworkAccessManager(this))
{
    setServers(QStringLiteral("https://firmware.ardupilot.org"), QStringLiteral("https://raw.githubusercontent.com"));
}

SimulationDownloader::~SimulationDownloader()
{
    // Running replies are stopped without an errorOccurred signal, which _fail would emit.
    _cancelAll();
}

void SimulationDownloader::setServers(const QString &buildsServer, const QString &paramsServer)
{
    // One trailing slash is dropped because the paths below begin with one: " server/ " becomes
    // "server", then "server/Tools/...".
    const QString builds = buildsServer.trimmed().chopped(buildsServer.trimmed().endsWith(QLatin1Char('/')) ? 1 : 0);
    const QString params = paramsServer.trimmed().chopped(paramsServer.trimmed().endsWith(QLatin1Char('/')) ? 1 : 0);
    _buildsBase = builds + QStringLiteral("/Tools/MissionPlanner/sitl/");
    _vehicleInfoUrl = builds + QStringLiteral("/Tools/MissionPlanner/vehicleinfo.py");
    _paramsBase = params + QStringLiteral("/ArduPilot/ardupilot/master/Tools/autotest/");
}

QString SimulationDownloader::_folder() const
{
    return withSlash(_savePath);
}

// ---- The set on disk

bool SimulationDownloader::checkFiles(const QStringList &extraFiles, bool extraOnly) const
{
    // Only existence is tested here; verifyInstalledBuild compares digests. With extraOnly set,
    // the check list and the merged files are left out and extraFiles alone decide, so an empty
    // extraFiles then gives true.
    const QString folder = _folder();
    if (!extraOnly) {
        QFile checkList(folder + QLatin1String(checkListName));
        if (!checkList.exists()) {
            return false;
        }
        if (checkList.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!checkList.atEnd()) {
                const QString line = QString::fromUtf8(checkList.readLine()).trimmed();
                // The list holds names as the server gives them, so each goes through
                // sitlInstalledBuildName to get the name on disk. Blank lines are passed over.
                if (!line.isEmpty() && !QFileInfo::exists(folder + sitlInstalledBuildName(line))) {
                    return false;
                }
            }
        }
        for (const SITLVehicleParams &vehicle : _frameParams) {
            // One missing merged file fails the whole set, so _mergeParams has to write a file
            // even for a frame without sources.
            for (const SITLFrameParams &frame : vehicle.frames) {
                if (!QFileInfo::exists(folder + frame.mergedPath)) {
                    return false;
                }
            }
        }
    }
    for (const QString &extra : extraFiles) {
        if (!QFileInfo::exists(folder + extra)) {
            return false;
        }
    }
    return true;
}

// Streams the file through SHA-256 and gives the digest as 64 lower-case hex digits. A file that
// cannot be opened or read gives an empty text, which callers must treat as a mismatch.
QString SimulationDownloader::fileDigest(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return QString();
    }
    return QString::fromLatin1(hash.result().toHex());
}

QHash<QString, QString> SimulationDownloader::_parseManifest(const QByteArray &text)
{
    // "<64 hex digits>  <name>" (or " *<name>"), one file a line.
    QHash<QString, QString> digests;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype space = line.indexOf(' ');
        // The first space must stand at index 64, right after the digest: "abc  x.elf" has it at 3
        // and is dropped, as are blank lines, where indexOf gives -1.
        if (space != 64) {
            continue;
        }
        QByteArray name = line.mid(space).trimmed();
        // The name still carries the star of the second form here; it is cut off, while a folder
        // in front of the file name stays.
        if (name.startsWith('*')) {
            name.remove(0, 1);
        }
        // fileDigest gives lower case, so the listed digest is lowered to let the two compare as
        // text. A name listed twice keeps its later digest.
        digests.insert(QString::fromUtf8(name), QString::fromLatin1(line.left(64)).toLower());
    }
    return digests;
}

// Checks the installed program against the manifest kept beside it, each step resting on the one
// before: the manifest must match the trusted digest before its entries count, then the program's
// own digest must appear under its listed name. error may be null.
bool SimulationDownloader::verifyInstalledBuild(int vehicleType, QString *error) const
{
    const QString folder = _folder();
    const QString manifestPath = folder + QLatin1String(manifestName);
    auto failed = [error](const QString &text) {
        if (error) {
            *error = text;
        }
        return false;
    };
    // This case must end first: fileDigest gives an empty text for a missing manifest, which would
    // equal an unset digest in the next test.
    if (_trustedDigest.isEmpty()) {
        return failed(tr("no trusted manifest digest is set"));
    }
    if (fileDigest(manifestPath) != _trustedDigest) {
        return failed(tr("%1 does not match the trusted digest").arg(QLatin1String(manifestName)));
    }
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly)) {
        return failed(manifest.errorString());
    }
    const QHash<QString, QString> digests = _parseManifest(manifest.readAll());
    const QString listed = sitlBinaryName(vehicleType) + QStringLiteral(".elf");
    const QString program = sitlExecutableName(vehicleType);
    const QString actual = fileDigest(folder + program);
    if (actual.isEmpty()) {
        return failed(tr("%1: cannot be read").arg(program));
    }
    // Keys keep their folder, so several can end in the same file name. An entry counts when both
    // its last part and its digest fit; a differing digest under one folder does not end the
    // search.
    for (auto it = digests.cbegin(); it != digests.cend(); ++it) {
        if (lastPart(it.key()) == listed && it.value() == actual) {
            return true;
        }
    }
    return failed(tr("%1: SHA-256 digest does not match the manifest").arg(program));
}

// ---- Parsing

bool SimulationDownloader::isSafeRelativePath(const QString &path)
{
    // Names from the listing and the vehicle information get joined to the simulator folder, so
    // absolute paths, drive letters and backslashes are refused first: "/x", "C:x".
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':'))) {
        return false;
    }
    // Splitting shows the remaining cases: "a/../b" has the part "..", and "a//b" or "a/" has an
    // empty one. "models/plane.parm" passes.
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// Returns the link texts of the first table that contain ".elf" or ".dll", in page order. Sizes
// are added to totalSize rather than assigned, so the caller starts it at zero; null leaves them
// out.
QStringList SimulationDownloader::parseListing(const QString &html, qint64 *totalSize)
{
    // The lazy groups end at the nearest closing tag, and the option lets them run over several
    // lines. A greedy group would swallow everything up to the last closing tag.
    static const QRegularExpression tableExpression(QStringLiteral("<table[^>]*>(.*?)</table>"),
                                                    QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression rowExpression(QStringLiteral("<tr[^>]*>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellExpression(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                                   QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression linkExpression(QStringLiteral("<[aA][^>]*>(.+?)</[aA]>"));
    static const QRegularExpression tagExpression(QStringLiteral("<[^>]+>"));

    QStringList names;
    const QRegularExpressionMatch table = tableExpression.match(html);
    if (!table.hasMatch()) {
        qCDebug(SimulationDownloaderLog) << "No table found!";
        return names;
    }
    auto rows = rowExpression.globalMatch(table.captured(1));
    while (rows.hasNext()) {
        const QString row = rows.next().captured(1);
        QStringList cells;
        bool marked = false;
        auto cellMatches = cellExpression.globalMatch(row);
        while (cellMatches.hasNext()) {
            const QString cell = cellMatches.next().captured(1).trimmed();
            cells << cell;
            const QRegularExpressionMatch link = linkExpression.match(cell);
            if (!link.hasMatch()) {
                continue;
            }
            // Tags nested in the link are removed before the name is tested, or they would become
            // part of the file name.
            const QString name = QString(link.captured(1)).remove(tagExpression).trimmed();
            if (name.contains(QLatin1Char('.')) && (name.contains(QLatin1String(".elf")) || name.contains(QLatin1String(".dll")))) {
                names << name;
                marked = true;
            }
        }
        // A row adds its size once, even with two matching links. The last cell must be a plain
        // whole number: "1048576" adds 1048576, while "1.0M" adds 0 because toLongLong cannot
        // convert it.
        if (marked && totalSize && !cells.isEmpty()) {
            *totalSize += cells.last().toLongLong();
        }
    }
    return names;
}

// Cuts the first brace-balanced block out of the Python script and rewrites it as JSON. With no
// opening brace, or one that is not closed, the result is empty and the JSON parser reports the
// error.
QByteArray SimulationDownloader::vehicleInfoToJson(const QByteArray &script)
{
    const qsizetype open = script.indexOf('{');
    QByteArray text;
    if (open >= 0) {
        int depth = 0;
        for (qsizetype i = open; i < script.size(); ++i) {
            // For "{a{b}c}" the depth runs 1, 2, 1, 0, and the cut ends at the last brace. The
            // decrement happens only on a closing brace, as the character is tested before it.
            if (script.at(i) == '{') {
                ++depth;
            } else if (script.at(i) == '}' && --depth == 0) {
                text = script.mid(open, i - open + 1);
                break;
            }
        }
    }
    QString json = QString::fromUtf8(text);
    static const QRegularExpression comment(QStringLiteral("#.*"));
    static const QRegularExpression trailingBrace(QStringLiteral(",\\s*}"));
    static const QRegularExpression trailingBracket(QStringLiteral(",\\s*]"));
    // Comments must go first: one between a trailing comma and the closing brace on the next line
    // would hide that comma from the patterns below. The dot stops at the line end, so the next
    // line survives.
    json.remove(comment);
    // The Python words are not valid JSON. They become texts, so a reader of such a value gets a
    // string and not a boolean.
    json.replace(QLatin1String("True"), QLatin1String("\"True\""));
    json.replace(QLatin1String("False"), QLatin1String("\"False\""));
    // JSON allows no comma before a closing brace or bracket, while Python does: "[1, 2, ]"
    // becomes "[1, 2]".
    json.replace(trailingBrace, QStringLiteral("}"));
    json.replace(trailingBracket, QStringLiteral("]"));
    return json.toUtf8();
}

// ---- Download

bool SimulationDownloader::download()
{
    // False means that nothing was started and no signal follows. After true the outcome comes by
    // signal, and may have come already. _busy covers the wait for the listing, when _tasks is
    // still empty.
    if (!_tasks.isEmpty() || _busy) {
        return false;
    }
    const QString folder = _folder();
    // _folder() turns an empty path into "/", so the test is made on _savePath itself.
    if (!QFileInfo(_savePath).isDir()) {
        return false;
    }
    emit downloadStarted();
    if (!QDir().mkpath(folder)) {
        _fail(FileError, 1, tr("failed to create path: %1").arg(folder));
        return true;
    }
    // The manifest could not be judged at the end without this digest, so the run stops before any
    // file is fetched.
    if (_trustedDigest.isEmpty()) {
        _fail(VerificationError, 0, tr("no trusted digest of the simulator manifest is set"));
        return true;
    }
    _destinations.clear();
    _tasks.clear();
    _builds.clear();
    _progress.clear();
    _totalSize = 0;
    for (SITLVehicleParams &vehicle : _frameParams) {
        for (SITLFrameParams &frame : vehicle.frames) {
            // Sources belong to one run. Left in place, a frame that the new vehicle information
            // skips would be merged from the paths of the last run.
            frame.sources.clear();
        }
    }

    // The listing first: its wait serves events, and no reply of this set may finish before all are queued.
    _busy = true;
    QStringList names;
    const bool stable = _version == Simulator::StableVersion;
    const QString stableDir = stableFolder(_vehicleType);
    // False means _fetchListing has already reported the failure through _fail, so nothing is left
    // to undo here.
    if (!_fetchListing(stable ? _buildsBase + stableDir + QLatin1Char('/') : _buildsBase, &names)) {
        return true;
    }
    if (stable) {
        for (QString &name : names) {
            // The release listing gives bare names, while the download address and the manifest
            // lookup need the folder: "x.elf" becomes "CopterStable/x.elf".
            name = stableDir + QLatin1Char('/') + name;
        }
    }
    if (names.isEmpty()) {
        // The fallback names are used as they stand, after the prefix step, so release names there
        // must carry their folder themselves.
        names = stable ? SimulationDownloaderConstants::releaseFolderFallbackFiles : SimulationDownloaderConstants::flatFallbackFiles;
    }

    const bool queued = [&]() {
        if (!_queue(_vehicleInfoUrl, folder + QStringLiteral("vehicleinfo.py"))) {
            return false;
        }
        const QString checkListPath = folder + QLatin1String(checkListName);
        // The check list is written here and not fetched, so its destination is recorded by hand
        // for _install to place and _cancelAll to remove. If it cannot be opened, the downloads go
        // on without it.
        QFile checkList(checkListPath + QLatin1String(temporarySuffix));
        const bool listOpen = checkList.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (listOpen) {
            _destinations.append(checkListPath);
        }
        for (const QString &name : std::as_const(names)) {
            const QString entry = lastPart(name);
            if (listOpen) {
                // Keyed by the bare file name, which onDownloadProgress takes from the reply's
                // address.
                _progress.insert(entry, 0);
                (void)checkList.write(entry.toUtf8() + '\n');
            }
            const QString fileName = lastPart(sitlInstalledBuildName(name));
            const QString destination = folder + fileName;
            // The file lands directly in the simulator folder, yet the listed name is kept with
            // its folder because _verifyBuilds looks it up in the manifest by that name.
            _builds.append({destination, name});
            if (!_queue(_buildsBase + name, destination)) {
                return false;
            }
        }
        checkList.close();
        return _queue(_buildsBase + QLatin1String(manifestName), folder + QLatin1String(manifestName));
    }();
    // Cleared only after the last _queue call: onHttpFinished takes an empty _tasks as the end of
    // the set when _busy is off.
    _busy = false;
    if (queued && _tasks.isEmpty()) {
        _fail(NetworkError, 0, tr("nothing to download"));
    }
    return true;
}

bool SimulationDownloader::_fetchListing(const QString &url, QStringList *names)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setTransferTimeout(ZvtTimerScale::ms(listingTimeoutMs));
    QNetworkReply *reply = network.get(request);
    bool tooLarge = false;
    QEventLoop loop;
    (void)connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    (void)connect(reply, &QNetworkReply::downloadProgress, &loop, [reply, &tooLarge](qint64 received, qint64) {
        // The limit is tested while data arrives, so an oversized page is cut off early. abort()
        // makes the reply finish, which ends the loop, and the flag keeps a nested progress signal
        // from aborting twice.
        if (received > maxListingBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    // A reply that has already finished emits no further finished(), and the loop would then wait
    // without end.
    if (!reply->isFinished()) {
        (void)loop.exec();
    }
    reply->deleteLater();
    // Tested before reply->error(): an aborted reply carries an error too, and the branch below
    // would take it for an unreachable server.
    if (tooLarge) {
        _busy = false;
        _fail(NetworkError, int(QNetworkReply::UnknownContentError),
              tr("%1: the build listing is larger than %2 bytes").arg(url).arg(maxListingBytes));
        return false;
    }
    // An unreachable listing does not fail the run: names stays empty and download() turns to its
    // fallback list.
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(SimulationDownloaderLog) << "Network error:" << reply->errorString();
        return true;
    }
    const QStringList found = parseListing(QString::fromUtf8(reply->readAll()), &_totalSize);
    for (const QString &name : found) {
        // A refused name is left out and the others are still fetched.
        if (isSafeRelativePath(name)) {
            names->append(name);
        } else {
            qCWarning(SimulationDownloaderLog) << "Refused a listed name outside the simulator folder:" << name;
        }
    }
    return true;
}

// Opens the temporary file, starts the request and ties both together as a task. False comes only
// after _fail has ended the whole run, so a caller must queue nothing more.
bool SimulationDownloader::_queue(const QString &url, const QString &destination)
{
    // Several frames may name the same parameter file; it is fetched once and the one temporary
    // file serves them all.
    if (_destinations.contains(destination)) {
        return true;
    }
    auto *file = new QFile(destination + QLatin1String(temporarySuffix), this);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        const int code = int(file->error());
        const QString text = QFileInfo(destination).fileName() + QStringLiteral(": ") + file->errorString();
        delete file;
        _fail(FileError, code, text);
        return false;
    }
    // Recorded only once the file is open: from here on _cancelAll deletes the temporary file and
    // _install moves it into place.
    _destinations.append(destination);
    QNetworkReply *reply = _network->get(QNetworkRequest{QUrl(url)});
    // The slots look their reply up in _tasks, so the task is added before they are connected.
    _tasks.append(Task{destination, file, reply, 0, 0});
    (void)connect(reply, &QNetworkReply::readyRead, this, &SimulationDownloader::onHttpReadyRead);
    (void)connect(reply, &QNetworkReply::finished, this, &SimulationDownloader::onHttpFinished);
    (void)connect(reply, &QNetworkReply::sslErrors, this, &SimulationDownloader::onSslErrors);
    (void)connect(reply, &QNetworkReply::errorOccurred, this, &SimulationDownloader::onErrorOccurred);
    (void)connect(reply, &QNetworkReply::downloadProgress, this, &SimulationDownloader::onDownloadProgress);
    (void)connect(this, &SimulationDownloader::_cancelDownload, reply, &QNetworkReply::abort);
    return true;
}

// The index holds only until _tasks next changes. The slots return on -1, which stands for a reply
// that is no longer part of the run.
int SimulationDownloader::_taskOf(QNetworkReply *reply) const
{
    for (qsizetype i = 0; i < _tasks.size(); ++i) {
        if (_tasks.at(i).reply == reply) {
            return int(i);
        }
    }
    return -1;
}

void SimulationDownloader::onHttpReadyRead()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const int index = _taskOf(reply);
    if (index < 0) {
        return;
    }
    QFile *file = _tasks.at(index).file;
    const QByteArray bytes = reply->readAll();
    // From status 400 on, the body is the server's error text and must not reach the file. It is
    // kept for the message in onErrorOccurred up to maxErrorBodyBytes; once that is reached,
    // left(0) adds nothing.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
        QByteArray &body = _tasks[index].errorBody;
        body += bytes.left(maxErrorBodyBytes - body.size());
        return;
    }
    if (file->isWritable()) {
        (void)file->write(bytes);
    }
}

void SimulationDownloader::onDownloadProgress(qint64 received, qint64 total)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const int index = _taskOf(reply);
    if (index < 0) {
        return;
    }
    _tasks[index].received = received;
    _tasks[index].total = total;
    const QString name = reply->url().fileName(QUrl::FullyDecoded);
    // Builds alone have an entry; a parameter file or the manifest updates its task but emits no
    // progress.
    if (!_progress.contains(name)) {
        return;
    }
    _progress[name] = received;
    qint64 sum = 0;
    // Entries stay after their task has left _tasks, so the sum does not drop when a build
    // completes.
    for (const qint64 value : std::as_const(_progress)) {
        sum += value;
    }
    if (_totalSize > 0) {
        emit downloadProgress(sum, _totalSize);
        return;
    }
    // Without sizes from the listing, both figures come from the replies still in _tasks.
    qint64 receivedAll = 0;
    qint64 totalAll = 0;
    for (const Task &task : std::as_const(_tasks)) {
        receivedAll += task.received;
        totalAll += task.total;
    }
    emit downloadProgress(receivedAll, totalAll);
}

void SimulationDownloader::onErrorOccurred(QNetworkReply::NetworkError code)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    const int index = _taskOf(reply);
    // _cancelAll empties _tasks, so a late error of a run that has ended is not reported again.
    if (index < 0) {
        return;
    }
    const QString file = QFileInfo(_tasks.at(index).destination).fileName();
    QByteArray body = _tasks.at(index).errorBody;
    // Adds what onHttpReadyRead has not taken yet, within the same limit.
    body += reply->read(maxErrorBodyBytes - body.size());
    // The reply is passed along so that _cancelAll does not abort the one whose signal is being
    // handled.
    _fail(NetworkError, int(code), file + QStringLiteral(": ") + reply->errorString() + QLatin1Char(' ') + QString::fromUtf8(body), reply);
}

void SimulationDownloader::onSslErrors(const QList<QSslError> &errors)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (_taskOf(reply) < 0) {
        return;
    }
    // The errors are not ignored, so this connection fails. _cancelAll disconnects the reply
    // first, which keeps that failure from being reported again through errorOccurred, and stops
    // the other downloads.
    _cancelAll(reply);
    emit sslErrors(errors);
}

void SimulationDownloader::onHttpFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply) {
        return;
    }
    (void)disconnect(this, &SimulationDownloader::_cancelDownload, reply, &QNetworkReply::abort);
    reply->deleteLater();
    const int index = _taskOf(reply);
    if (index < 0) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // Called directly from this slot, so sender() there still gives this reply.
        onErrorOccurred(reply->error());
        return;
    }
    const Task task = _tasks.takeAt(index);
    // Closing flushes the data, which the later steps read back through file objects of their own.
    task.file->close();
    task.file->deleteLater();
    // This must come before the test for the last reply: parsing can add parameter downloads to
    // _tasks, and the set is complete only after those.
    if (QFileInfo(task.destination).fileName() == QLatin1String("vehicleinfo.py") && !_parseVehicleInfo(task.destination)) {
        return;
    }
    if (!_tasks.isEmpty() || _busy) {
        return;
    }
    // Both steps work on the temporary files, so a failure in either leaves the installed set
    // untouched. Each has already called _fail when it returns false.
    if (!_mergeParams() || !_verifyBuilds()) {
        return;
    }
    _install();
}

// Turns the vehicle information into parameter downloads: for each frame of _frameParams it notes
// the temporary paths in sources and queues the files. An autopilot or frame that the information
// lacks is skipped, while a value of the wrong kind ends the run.
bool SimulationDownloader::_parseVehicleInfo(const QString &destination)
{
    QFile file(destination + QLatin1String(temporarySuffix));
    if (!file.open(QIODevice::ReadOnly)) {
        _fail(FileError, int(file.error()), QStringLiteral("vehicleinfo.py: ") + file.errorString());
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(vehicleInfoToJson(file.readAll()), &error);
    if (error.error != QJsonParseError::NoError) {
        _fail(VehicleInfoError, int(error.error), QStringLiteral("vehicleinfo.py: ") + error.errorString());
        return false;
    }
    if (!document.isObject()) {
        _fail(VehicleInfoError, -1, QStringLiteral("could not parse vehicle info json, is not a object"));
        return false;
    }
    const QString folder = _folder();
    const QJsonObject root = document.object();
    for (SITLVehicleParams &vehicle : _frameParams) {
        const QJsonValue frames = root.value(vehicle.key).toObject().value(QStringLiteral("frames"));
        if (!frames.isObject()) {
            continue;
        }
        for (SITLFrameParams &frame : vehicle.frames) {
            const QJsonValue entry = frames.toObject().value(frame.frame);
            if (!entry.isObject()) {
                continue;
            }
            const QJsonValue value = entry.toObject().value(QStringLiteral("default_params_filename"));
            QStringList files;
            // The value may be one name or a list, whose non-text elements are left out. A frame
            // without the value keeps the empty sources that download() set.
            if (value.isString()) {
                files << value.toString();
            } else if (value.isArray()) {
                for (const QJsonValue &element : value.toArray()) {
                    if (element.isString()) {
                        files << element.toString();
                    }
                }
            } else if (!value.isUndefined()) {
                _fail(VehicleInfoError, -3, tr("vehicleinfo.py: default_params_filename of %1 is neither text nor a list").arg(frame.frame));
                return false;
            } else {
                continue;
            }
            frame.sources.clear();
            for (const QString &name : std::as_const(files)) {
                if (name.isEmpty()) {
                    continue;
                }
                // Unlike a refused build name, this ends the run, since leaving the file out would
                // make the merged parameters incomplete.
                if (!isSafeRelativePath(name)) {
                    _fail(VehicleInfoError, -2, tr("vehicleinfo.py: refused the path %1 outside the simulator folder").arg(name));
                    return false;
                }
                const QString target = folder + name;
                if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
                    _fail(FileError, 1, QStringLiteral("failed to create path"));
                    return false;
                }
                // The order of the names is kept, as _mergeParams joins the files in it.
                frame.sources << target + QLatin1String(temporarySuffix);
                // This one file is fetched from another folder but stored under its listed name,
                // so sources still fits. Other names serve as both the remote and the local path.
                const QString path = name == QLatin1String("default_params/plane.parm") ? QStringLiteral("models/plane.parm") : name;
                if (!_queue(_paramsBase + path, target)) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool SimulationDownloader::_mergeParams()
{
    const QString folder = _folder();
    for (const SITLVehicleParams &vehicle : std::as_const(_frameParams)) {
        for (const SITLFrameParams &frame : vehicle.frames) {
            const QString target = folder + frame.mergedPath;
            (void)QDir().mkpath(QFileInfo(target).absolutePath());
            // A frame without sources gets an empty merged file, which is enough for the existence
            // test in checkFiles. Each file is closed at the end of its round, before _install
            // renames it.
            QFile merged(target + QLatin1String(temporarySuffix));
            if (!merged.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                _fail(FileError, int(merged.error()), QFileInfo(target).fileName() + QStringLiteral(": ") + merged.errorString());
                return false;
            }
            if (!_destinations.contains(target)) {
                // Recorded like a download, so that _install places the merged file and _cancelAll
                // removes its temporary one.
                _destinations.append(target);
            }
            for (const QString &source : frame.sources) {
                // The paths in sources already end in the temporary suffix, so this must run
                // before _install renames the files.
                QFile in(source);
                if (!in.open(QIODevice::ReadOnly)) {
                    _fail(FileError, int(in.error()), QFileInfo(source).fileName() + QStringLiteral(": ") + in.errorString());
                    return false;
                }
                (void)merged.write(in.readAll());
            }
        }
    }
    return true;
}

bool SimulationDownloader::_verifyBuilds()
{
    const QString manifestPath = _folder() + QLatin1String(manifestName) + QLatin1String(temporarySuffix);
    // The manifest vouches for the builds, so it must match the trusted digest before its entries
    // are read.
    if (fileDigest(manifestPath) != _trustedDigest) {
        _fail(VerificationError, 0, tr("%1 does not match the trusted digest").arg(QLatin1String(manifestName)));
        return false;
    }
    QFile manifest(manifestPath);
    if (!manifest.open(QIODevice::ReadOnly)) {
        _fail(FileError, int(manifest.error()), QLatin1String(manifestName) + QStringLiteral(": ") + manifest.errorString());
        return false;
    }
    const QHash<QString, QString> digests = _parseManifest(manifest.readAll());
    for (const auto &[destination, listed] : std::as_const(_builds)) {
        // Looked up by the full listed name, so an entry for the same file name in another folder
        // does not count. A build without an entry fails the run.
        const QString expected = digests.value(listed);
        if (expected.isEmpty()) {
            _fail(VerificationError, 0, tr("%1: not in the manifest").arg(listed));
            return false;
        }
        if (fileDigest(destination + QLatin1String(temporarySuffix)) != expected) {
            _fail(VerificationError, 0, tr("%1: SHA-256 digest does not match the manifest").arg(listed));
            return false;
        }
    }
    return true;
}

void SimulationDownloader::_install()
{
    const QStringList destinations = std::exchange(_destinations, {});
    // The earlier set stays beside the new one until every new file is in place, and comes back when one
    // cannot be.
    QStringList setAside;
    QStringList placed;
    QString failure;
    for (const QString &destination : destinations) {
        const QFileInfo info(destination);
        const QString aside = destination + QLatin1String(setAsideSuffix);
        // A directory of that name is not set aside; it stops the installation.
        if (info.exists() && !info.isFile()) {
            failure = tr("%1 is in the way").arg(info.fileName());
            break;
        }
        // QFile::rename does not overwrite, so a leftover set-aside file must go first, and the
        // installed file must make way before the new one can take its name.
        if (info.exists()) {
            (void)QFile::remove(aside);
            if (!QFile::rename(destination, aside)) {
                failure = tr("%1 could not be replaced").arg(info.fileName());
                break;
            }
            // Noted before the next rename, so that a failure there still brings this file back.
            setAside << destination;
        }
        if (!QFile::rename(destination + QLatin1String(temporarySuffix), destination)) {
            failure = tr("%1 could not be moved into place").arg(info.fileName());
            break;
        }
        placed << destination;
    }
    if (!failure.isEmpty()) {
        // New files go first to free their names for the old ones. Say A and B are placed and C
        // fails after its old file was set aside: A and B are deleted, then A, B and C get their
        // old files back.
        for (const QString &destination : std::as_const(placed)) {
            (void)QFile::remove(destination);
        }
        for (const QString &destination : std::as_const(setAside)) {
            if (!QFile::rename(destination + QLatin1String(setAsideSuffix), destination)) {
                qCWarning(SimulationDownloaderLog) << "Could not put back:" << destination;
            }
        }
        // Handed back so that _cancelAll, called by _fail, can delete the temporary files that
        // were not moved.
        _destinations = destinations;
        _fail(FileError, 1, tr("The simulators were not installed (%1); the ones installed before are kept").arg(failure));
        return;
    }
    // From here on there is no way back: the old files are deleted only with the whole new set in
    // place.
    for (const QString &destination : std::as_const(setAside)) {
        (void)QFile::remove(destination + QLatin1String(setAsideSuffix));
    }
    // A freshly written file has no execute permission. The loop walks the enum values from copter
    // to plane, so a type outside that range would not get it.
    for (int type = Simulator::CopterVehicleType; type <= Simulator::PlaneVehicleType; ++type) {
        const QString program = _folder() + sitlExecutableName(type);
        if (placed.contains(program)) {
            (void)QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ExeGroup);
        }
    }
    // Cleared before the signal, so a slot on complete finds no run in progress.
    _tasks.clear();
    _builds.clear();
    emit complete();
}

// Takes the run down without reporting it; _busy is left to the caller. except is the reply whose
// signal is being handled: it is disconnected and released but not aborted.
void SimulationDownloader::_cancelAll(QNetworkReply *except)
{
    for (const Task &task : std::as_const(_tasks)) {
        task.file->close();
        task.file->deleteLater();
        QNetworkReply *reply = task.reply;
        // Disconnected first, because abort() emits signals that would re-enter the slots while
        // the tasks are being taken down.
        reply->disconnect(this);
        (void)disconnect(this, &SimulationDownloader::_cancelDownload, reply, &QNetworkReply::abort);
        if (reply != except) {
            // Only running replies are connected again, so the emit below aborts just these and
            // each is deleted once it finishes. The others are released here.
            if (reply->isRunning() && reply->error() == QNetworkReply::NoError) {
                (void)connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
                (void)connect(this, &SimulationDownloader::_cancelDownload, reply, &QNetworkReply::abort);
            } else {
                reply->deleteLater();
            }
        }
    }
    if (except) {
        except->disconnect(this);
        except->deleteLater();
    }
    // The aborts run inside this emit. Afterwards the signal is disconnected from everything, so a
    // later run cannot reach these replies.
    emit _cancelDownload();
    (void)disconnect(this, &SimulationDownloader::_cancelDownload, nullptr, nullptr);
    _tasks.clear();
    _builds.clear();
    // Only temporary names are deleted; files under their final names stay.
    for (const QString &destination : std::exchange(_destinations, {})) {
        (void)QFile::remove(destination + QLatin1String(temporarySuffix));
    }
}

void SimulationDownloader::_fail(int typ, int code, const QString &msg, QNetworkReply *except)
{
    // The run is taken down before the signal, so a slot on errorOccurred finds no tasks and _busy
    // off.
    _cancelAll(except);
    _busy = false;
    qCWarning(SimulationDownloaderLog) << "Simulator download failed:" << msg;
    emit errorOccurred(typ, code, msg);
}

} // namespace Mrv
