/*
 * Runs a group of simulator processes and links the station to them over local TCP. connectTo()
 * queues the group with the executor, checkFilesAndStart() downloads files if needed, and _start()
 * launches the first instance, whose first output brings up the others. When all have written
 * output, a delayed timer opens the links. _processes and _instances run in parallel: the same
 * index means the same instance in both, so they must grow and shrink together. _state decides
 * which callbacks still act, while _restarting and _stoppedByUser decide whether an ended group
 * comes back.
 */
#include "SITLConnection.h"

#include "LinkInterface.h"
#include "LinkManager.h"
#include "PlanMasterController.h"
#include "SITLEnvExecutor.h"
#include "SITLPortProbe.h"
#include "SimulationDownloader.h"
#include "TCPConfiguration.h"
#include "ZvtAppServices.h"
#include "ZvtChildProcess.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>

#include <atomic>
#include <cmath>
#include <csignal>
#include <sys/prctl.h>

ZVT_LOGGING_CATEGORY(SITLConnectionLog, "mrv.plugin.sitl.sitlconnection")

namespace Mrv {

namespace {

// One counter for all connections in the program, so that groups running side by side draw
// different numbers.
std::atomic<quint16> s_nextInstance{1};

// Returns the number before the step: 1 on the first call. After 65535 the counter wraps to 0,
// which basePortOf() allows for.
quint16 takeInstance()
{
    return s_nextInstance.fetch_add(1);
}

const QGeoCoordinate kDefaultHome(-35.363262, 149.165237, 584);
const QString kLabelFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
constexpr quint32 kFirstBasePort = 12770;
constexpr quint32 kLastBasePort = 65520; // its group of ten ports ends below 65535
// Both ends count: (65520 - 12770) / 10 + 1 = 5276 groups.
constexpr quint32 kPortGroups = (kLastBasePort - kFirstBasePort) / 10 + 1;

QString stateName(SITLConnection::ConnectionState state)
{
    return QString::fromLatin1(QMetaEnum::fromType<SITLConnection::ConnectionState>().valueToKey(state));
}

} // namespace

SITLConnection::SITLConnection(SITLEnvExecutor *executor, SimulationDownloader *downloader, QObject *parent)
    : QObject(parent)
    , _downloader(downloader)
    , _createdAt(QDateTime::currentDateTime())
    , _homePosition(kDefaultHome)
    , _executor(executor)
{
    // This timer runs for the whole life of the object; onCheckSimulationLinks() returns at once
    // while the group is not connected.
    _linkCheckTimer.setInterval(ZvtTimerScale::ms(linkCheckIntervalMs));
    _tcpStartTimer.setSingleShot(true);
    if (_downloader) {
        (void)connect(_downloader, &SimulationDownloader::complete, this, &SITLConnection::onComplete);
        (void)connect(_downloader, &SimulationDownloader::errorOccurred, this, &SITLConnection::onErrorOccurred);
        (void)connect(_downloader, &SimulationDownloader::sslErrors, this, &SITLConnection::onSslErrors);
    }
    (void)connect(&_tcpStartTimer, &QTimer::timeout, this, &SITLConnection::startTCPConnect);
    (void)connect(&_linkCheckTimer, &QTimer::timeout, this, &SITLConnection::onCheckSimulationLinks);
    _linkCheckTimer.start();
    qCInfo(SITLConnectionLog) << "SITLConnection created";
}

// Ends the processes without the usual callbacks. The order matters: the object leaves the
// executor first, then the processes lose their connections to it, so that no slot runs and no
// restart is planned during destruction.
SITLConnection::~SITLConnection()
{
    if (_executor) {
        _executor->remove(this);
    }
    // Set directly rather than through _setState(), so no stateChanged goes out from an object
    // being destroyed.
    _state = DisconnectingState;
    _tcpStartTimer.stop();
    for (QProcess *process : std::as_const(_processes)) {
        process->disconnect(this);
        process->kill();
    }
    // The wait is a loop of its own: with all processes already killed they end side by side,
    // instead of each one waiting for the one before.
    for (QProcess *process : std::as_const(_processes)) {
        (void)process->waitForFinished(processWaitMs);
    }
    for (Instance &record : _instances) {
        _disconnectLink(record);
    }
}

// ---- Properties

void SITLConnection::setCreatedAt(const QDateTime &createdAt)
{
    if (createdAt != _createdAt) {
        _createdAt = createdAt;
        emit createdAtChanged();
    }
}

void SITLConnection::setFirmwareType(int firmwareType)
{
    if (firmwareType != _firmwareType) {
        _firmwareType = firmwareType;
        emit firmwareTypeChanged();
    }
}

void SITLConnection::setVersion(Simulator::Version version)
{
    if (version != _version) {
        _version = version;
        emit versionChanged();
    }
}

void SITLConnection::setVehicleType(Simulator::VehicleType vehicleType)
{
    if (vehicleType != _vehicleType) {
        _vehicleType = vehicleType;
        emit vehicleTypeChanged();
    }
}

void SITLConnection::setStructureType(Simulator::VehicleStructure structureType)
{
    if (structureType != _structureType) {
        _structureType = structureType;
        emit structureTypeChanged();
    }
}

void SITLConnection::setCount(uint count)
{
    if (count != _count) {
        _count = count;
        emit countChanged();
    }
}

void SITLConnection::setStartID(uint startID)
{
    if (startID != _startID) {
        _startID = startID;
        emit startIDChanged();
    }
}

void SITLConnection::setSpeedup(double speedup)
{
    // A relative comparison, so rounding noise does not count as a change. From 1 to 1.5 the
    // difference 0.5 is far above 1.5e-12 and is taken over; 0 to 0 gives 0 > 0 and is not.
    if (std::abs(speedup - _speedup) > 1e-12 * std::max(std::abs(speedup), std::abs(_speedup))) {
        _speedup = speedup;
        emit speedupChanged();
    }
}

void SITLConnection::setSeperate(bool seperate)
{
    if (seperate != _seperate) {
        _seperate = seperate;
        emit seperateChanged();
    }
}

void SITLConnection::setHomePosition(const QGeoCoordinate &homePosition)
{
    if (homePosition != _homePosition) {
        _homePosition = homePosition;
        emit homePositionChanged();
    }
}

void SITLConnection::_setState(ConnectionState state)
{
    if (state != _state) {
        _state = state;
        emit stateChanged();
    }
}

// Tells whether two runs of system ids share an id, by comparing the later start with the earlier
// end. With _startID 3 and _count 4 the own run is 3 to 6: asked for 6 and 2 ids, max(6, 3) = 6 <=
// min(7, 6) = 6 is an overlap; asked from 7 on, 7 <= 6 is not. An empty run overlaps nothing.
bool SITLConnection::idRangeOverlaps(int firstId, int idCount) const
{
    if (idCount == 0 || _count == 0) {
        return false;
    }
    const int first = int(_startID);
    const int last = first + int(_count) - 1;
    return std::max(firstId, first) <= std::min(firstId + idCount - 1, last);
}

// The parts are joined without a separator after savePath(), so that path has to end in a slash
// itself. System id 3 gives a folder named after the frame with _3 at its end.
QString SITLConnection::workingDirectory(uint sysId) const
{
    const QString folder = _downloader ? _downloader->savePath() : QString();
    return folder + sitlFrameName(_structureType) + QLatin1Char('_') + QString::number(sysId) + QLatin1Char('/');
}

// The folders are worked out from the present structure type, start id and count, so this has to
// run while they still hold the values the instances were launched with.
void SITLConnection::removeWorkingDirectories()
{
    for (uint id = _startID; id < _startID + _count; ++id) {
        QDir dir(QFileInfo(workingDirectory(id)).absoluteFilePath());
        if (dir.exists()) {
            (void)dir.removeRecursively();
        }
    }
}

// ---- Start-up

void SITLConnection::connectTo()
{
    // Cleared in every state: a connect asked for while the group is still stopping lets
    // onProcessFinished() plan a restart once the last process has ended.
    _stoppedByUser = false;
    if (_state == DisconnectedState || _state == ErrorState) {
        _setState(ConnectingState);
        if (_executor) {
            _executor->execute(this);
        }
    }
}

// Acts only in ConnectingState, so a stop that came after connectTo() is respected and nothing is
// launched.
void SITLConnection::checkFilesAndStart()
{
    if (_state != ConnectingState || !_downloader) {
        return;
    }
    if (_downloader->checkFiles({QStringLiteral("vehicleinfo.py")}, false)) {
        _start();
        return;
    }
    qCInfo(SITLConnectionLog) << "SITL file is not integrity, start downloding files";
    // The state has to change before download() is called, because the download's result slots
    // ignore signals in any other state.
    _setState(DownloadingState);
    if (_version == Simulator::NoneVersion) {
        setVersion(Simulator::StableVersion);
    }
    _downloader->setVersion(_version);
    _downloader->setVehicleType(_vehicleType);
    (void)_downloader->download();
}

// The downloader comes from outside, so its signals may concern a download this connection did not
// ask for; the state check here and in the two error slots filters those out.
void SITLConnection::onComplete()
{
    if (_state == DownloadingState) {
        _setState(ConnectingState);
        _start();
    }
}

void SITLConnection::onErrorOccurred(int, int, const QString &)
{
    if (_state == DownloadingState) {
        _setState(ErrorState);
    }
}

void SITLConnection::onSslErrors(const QList<QSslError> &)
{
    if (_state == DownloadingState) {
        _setState(ErrorState);
    }
}

// Launches only instance 0; the rest follow from _instanceReady(). The ready count is reset here,
// since a restart passes through this method again.
void SITLConnection::_start()
{
    qCInfo(SITLConnectionLog) << "start SITL connection: count is" << _count;
    _readyCount = 0;
    _setState(ConnectingState);
    QString error;
    // The installed build is verified before each start, also right after a download, and a
    // failure ends in ErrorState before any process exists.
    if (!_downloader->verifyInstalledBuild(_vehicleType, &error)) {
        qCWarning(SITLConnectionLog) << "simulator build not verified:" << error;
        ZvtAppServices::instance()->showBannerMessage(tr("SITL: Simulator not started: %1").arg(error));
        _setState(ErrorState);
        return;
    }
    (void)_launchInstance(_homePosition, 0, takeInstance(), quint16(_startID));
}

// Takes the first standard output of a process as the sign that it is up. Further output of the
// same process finds its ready flag set and returns.
void SITLConnection::_instanceReady(QProcess *process)
{
    const qsizetype index = _processes.indexOf(process);
    if (index < 0 || _instances.at(index).ready) {
        return;
    }
    // The others wait for the first instance to be up. Position 0 of the list is the first
    // instance's own place, so the loop begins at 1 and is empty for a group of one.
    if (index == 0) {
        const QList<QGeoCoordinate> homes = sitlInstancePositions(_homePosition, int(_count), Simulator::instanceSpacingMeters);
        for (uint i = 1; i < _count && _state == ConnectingState; ++i) {
            (void)_launchInstance(homes.value(int(i)), int(i), takeInstance(), quint16(_startID + i));
        }
    }
    _instances[index].ready = true;
    // With _count 3 the outputs raise the count to 1, 2 and 3, and the third starts the delay
    // before the links are opened. Once a stop has changed the state, late output no longer starts
    // it.
    if (_state == ConnectingState && ++_readyCount == int(_count)) {
        _tcpStartTimer.start(ZvtTimerScale::ms(tcpStartDelayMs));
    }
}

// Maps an instance number to the first port of its group of ten: 1 gives 12770, 2 gives 12780,
// 5276 gives 65520, and 5277 begins again at 12770. 0 is what the counter yields after 65535 and
// is treated as 65536, so the series goes on evenly from 34990 to 35000 and number - 1 cannot
// underflow.
quint16 SITLConnection::basePortOf(quint16 instance)
{
    const quint32 number = instance == 0 ? 65536u : instance;
    return quint16(((number - 1) % kPortGroups) * 10 + kFirstBasePort);
}

void SITLConnection::setNextInstance(quint16 instance)
{
    s_nextInstance.store(instance);
}

// Draws new instance numbers until the base port of one is not in use. The number is handed back
// through the reference, because the process must be given the number that belongs to its port.
// The limit on tries ends the search when every group is taken.
quint16 SITLConnection::_nextFreeBasePort(quint16 &instance) const
{
    quint16 port = basePortOf(instance);
    for (quint32 tries = 0; tries < kPortGroups && SITLPortProbe::isPortInUse(port); ++tries) {
        instance = takeInstance();
        const quint16 next = basePortOf(instance);
        qDebug() << "端口号被占用：" << port << "切换到下一组端口：" << next;
        port = next;
    }
    return port;
}

// Prepares the folder, parameters and arguments of one simulator and starts it. When the folder
// cannot be made it returns false before either list has grown.
bool SITLConnection::_launchInstance(const QGeoCoordinate &home, int index, quint16 instance, quint16 sysId)
{
    const QString folder = _downloader->savePath();
    const QString frame = sitlFrameName(_structureType);
    const QString defaults = folder + sitlDefaultParamsDir() + QLatin1Char('/') + sitlMergedParamFileName(_structureType);
    // May change instance, so it has to come before the arguments and the record that use the
    // number.
    const quint16 basePort = _nextFreeBasePort(instance);
    const QString program = folder + sitlExecutableName(_vehicleType);

    QGeoCoordinate position = home.isValid() ? home : kDefaultHome;
    // The altitude goes into the --home argument as a number, so a position without one gets 0.
    if (position.type() != QGeoCoordinate::Coordinate3D || std::isnan(position.altitude())) {
        qCWarning(SITLConnectionLog) << "HomePosition is 2D. Set altitude to 0.";
        position.setAltitude(0);
    }

    const QString workingDir = QFileInfo(workingDirectory(sysId)).absoluteFilePath();
    if (!QFileInfo(workingDir).isDir() && !QDir().mkpath(workingDir)) {
        qCWarning(SITLConnectionLog) << "could not mkdir: " << workingDir;
        return false;
    }

    QString paramFile = defaults;
    // VTOL instances get a parameter file of their own in their working folder; if it cannot be
    // written, the shared defaults serve instead.
    if (_structureType == Simulator::VTOLStructure) {
        const QString vtol = QDir(workingDir).filePath(QStringLiteral("vtol_defaults.parm"));
        if (generateVtolDefaults(defaults, vtol)) {
            paramFile = vtol;
        } else {
            qCWarning(SITLConnectionLog) << "failed to generate vtol defaults file, fallback to: " << defaults;
        }
    }

    // The default home becomes -35.363262,149.165237,584.000000,0 here; the fourth value is fixed.
    QStringList args{QStringLiteral("--model"), frame, QStringLiteral("-I"), QString::number(instance), QStringLiteral("-s"),
                     QString::number(_speedup, 'g', 6), QStringLiteral("--home"),
                     QStringLiteral("%1,%2,%3,0")
                         .arg(position.latitude(), 0, 'f', 6)
                         .arg(position.longitude(), 0, 'f', 6)
                         .arg(position.altitude(), 0, 'f', 6),
                     QStringLiteral("--serial0"), QStringLiteral("tcp:0")};
    // In a group sharing one link, each later instance connects to the one launched before it: if
    // that one has base port 12770, the target is port 12772. last() is still the previous
    // instance because this one is appended further down.
    if (!_seperate && index > 0 && !_instances.isEmpty()) {
        args << QStringLiteral("--serial2") << QStringLiteral("tcpclient:127.0.0.1:%1").arg(_instances.last().basePort + 2);
    }
    args << QStringLiteral("--base-port") << QString::number(basePort) << QStringLiteral("--sysid") << QString::number(sysId)
         << QStringLiteral("--defaults") << paramFile;

    auto *process = new QProcess(this);
    process->setWorkingDirectory(workingDir);
    // The simulator ends with the station, however the station ends, and holds none of its descriptors.
    process->setChildProcessModifier([] {
        (void)::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ZvtChildProcess::inheritNoDescriptors();
    });
    (void)connect(process, &QProcess::errorOccurred, this, &SITLConnection::onProcessErrorOccurred);
    (void)connect(process, &QProcess::started, this, &SITLConnection::onProcessStarted);
    (void)connect(process, &QProcess::finished, this, &SITLConnection::onProcessFinished);
    (void)connect(process, &QProcess::readyReadStandardOutput, this, &SITLConnection::onReadyReadProcessOutput);
    (void)connect(process, &QProcess::readyReadStandardError, this, &SITLConnection::onReadyReadProcessError);
    // Both lists are filled and the signals connected before start(), since the slots look the
    // process up by its index.
    _processes.append(process);
    _instances.append(Instance{instance, basePort, sysId, {}, false});
    process->start(program, args, QIODevice::ReadWrite);
    return true;
}

// Writes the source's parameters plus two VTOL lines to the target, replacing what was there. A
// short write counts as failure, and the caller then keeps the source file.
bool SITLConnection::generateVtolDefaults(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(SITLConnectionLog) << "could not open source param file: " << source << " error:" << in.errorString();
        return false;
    }
    const QByteArray content = in.readAll();
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qCWarning(SITLConnectionLog) << "could not create vtol defaults file: " << target << " error:" << out.errorString();
        return false;
    }
    QByteArray text = content;
    // Without this a last line lacking its line end would run together with Q_MAV_TYPE.
    if (!text.isEmpty() && !text.endsWith('\n')) {
        text += '\n';
    }
    text += "Q_MAV_TYPE,20\nQ_RTL_MODE,1\n";
    return out.write(text) == text.size();
}

// ---- Links

QString SITLConnection::_label() const
{
    return _createdAt.toString(kLabelFormat);
}

// Start id 1 with three vehicles gives the ids 1-3, a single vehicle just 1.
QString SITLConnection::_linkName() const
{
    const QString ids = _count < 2 ? QString::number(_startID) : QStringLiteral("%1-%2").arg(_startID).arg(_startID + _count - 1);
    return tr("Simulator") + QLatin1Char(':') + ids;
}

// Opens the TCP links: one per instance when they are separate, otherwise one to the first
// instance, through which the chained ones are reached. ConnectedState at the end means that the
// links were created, not that they are already up.
void SITLConnection::startTCPConnect()
{
    if (_instances.isEmpty()) {
        return;
    }
    // Every vehicle gets its label before a link exists, also those that have no link of their
    // own.
    for (uint id = _startID; id < _startID + _count; ++id) {
        PlanMasterController::registerVehicleTempPlanLabel(int(id), _label());
    }
    const QString name = _linkName();
    for (qsizetype i = 0; i < _instances.size(); ++i) {
        if (!_seperate && i > 0) {
            break;
        }
        auto *tcp = new TCPConfiguration(name);
        (void)tcp->setHost(QStringLiteral("127.0.0.1"));
        tcp->setPort(_instances.at(i).basePort);
        tcp->setSimulation(true);
        tcp->setSimulationStartTime(_label());
        SharedLinkConfigurationPtr config(tcp);
        // On failure the whole group is stopped. Outside a restart disconnectFrom() sets
        // _stoppedByUser, so the ending processes do not bring the group back.
        if (!LinkManager::instance()->createConnectedLink(config, true)) {
            disconnectFrom();
            return;
        }
        _instances[i].config = config;
        // The link connects on its own thread, after this.
        (void)connect(config->link(), &LinkInterface::connected, this, [this, link = config->link()]() {
            // Found by link rather than by index, because indexes shift when a process ends and
            // its record is removed.
            for (Instance &record : _instances) {
                if (record.config && record.config->link() == link) {
                    record.linkUp = true;
                }
            }
        });
    }
    _setState(ConnectedState);
}

void SITLConnection::_disconnectLink(Instance &record)
{
    LinkInterface *link = record.config ? record.config->link() : nullptr;
    if (link && link->isConnected()) {
        link->disconnect();
    }
}

// Restarts the group when no link is left. One link that is up or still connecting is enough to
// leave it alone, and records without a link, as in a chained group, are passed over.
void SITLConnection::onCheckSimulationLinks()
{
    if (_restarting || _stoppedByUser || _state != ConnectedState || _instances.isEmpty()) {
        return;
    }
    for (const Instance &record : std::as_const(_instances)) {
        LinkInterface *link = record.config ? record.config->link() : nullptr;
        // A link still connecting is not lost: one that fails to connect is let go by the link manager.
        if (link && LinkManager::instance()->containsLink(link) && (link->isConnected() || !record.linkUp)) {
            return;
        }
    }
    qCInfo(SITLConnectionLog) << "simulation link lost, restart simulator instances";
    _restart(0);
}

// ---- Stop and restart

void SITLConnection::disconnectFrom()
{
    // A restart stops the group through this same method, and must not be recorded as the user's
    // wish to stay disconnected.
    if (!_restarting) {
        _stoppedByUser = true;
    }
    if (_executor) {
        _executor->remove(this);
    }
    if (_state != DownloadingState && _state != ConnectingState && _state != ConnectedState) {
        return;
    }
    _tcpStartTimer.stop();
    // Without processes no finished signal will come, so the group is disconnected at once.
    // Otherwise the state changes before the kills, which keeps the errors they cause from being
    // reported.
    _setState(_processes.isEmpty() ? DisconnectedState : DisconnectingState);
    for (Instance &record : _instances) {
        _disconnectLink(record);
    }
    for (QProcess *process : std::as_const(_processes)) {
        process->kill();
    }
}

// Attempt 0 stops the group; each later attempt only looks, after another delay, whether it has
// ended. While _restarting is set, the ending processes do not plan a second restart. When
// restartChecks is reached and the group still has not ended, the flags are cleared and nothing is
// started.
void SITLConnection::_restart(int attempt)
{
    if (attempt == 0) {
        qCInfo(SITLConnectionLog) << "restart simulator instances, state:" << stateName(_state);
        _restarting = true;
        disconnectFrom();
    }
    QTimer::singleShot(ZvtTimerScale::ms(restartDelayMs), this, [this, attempt]() {
        if (_state != DisconnectedState && _state != ErrorState && attempt < restartChecks) {
            _restart(attempt + 1);
            return;
        }
        _restarting = false;
        qCInfo(SITLConnectionLog) << "start simulator instances again, state:" << stateName(_state);
        _stoppedByUser = false;
        if (_state == DisconnectedState || _state == ErrorState) {
            _setState(ConnectingState);
            if (_executor) {
                _executor->execute(this);
            }
        }
    });
}

// ---- Processes

void SITLConnection::onProcessErrorOccurred(QProcess::ProcessError error)
{
    auto *process = qobject_cast<QProcess *>(sender());
    if (!process || !_processes.contains(process)) {
        return;
    }
    const QString reason = process->errorString();
    if (_state != DisconnectingState) {
        qCWarning(SITLConnectionLog) << "SITL process error: " << reason;
        emit errorOccurred(error, reason);
    }
    // A crash is followed by finished, so the process is removed in onProcessFinished() and stays
    // in the lists here.
    if (error != QProcess::FailedToStart) {
        return;
    }
    // A process that never ran sends no finished: it goes here, and a stop waiting for it ends.
    if (_state == DisconnectingState) {
        const qsizetype index = _processes.indexOf(process);
        process->deleteLater();
        _processes.removeAt(index);
        _instances.removeAt(index);
        if (_processes.isEmpty()) {
            _setState(DisconnectedState);
        }
        return;
    }
    _startFailed(reason);
}

void SITLConnection::_startFailed(const QString &reason)
{
    // The group cannot come up whole: its other instances end too, with no restart, and Connect starts again.
    _tcpStartTimer.stop();
    for (Instance &record : _instances) {
        _disconnectLink(record);
    }
    _instances.clear();
    // The list is emptied before the processes are dealt with. Cut off from this object, those
    // still running delete themselves when they finish; deleteLater() is used because one of them
    // may be the sender of the signal being handled.
    for (QProcess *process : std::exchange(_processes, {})) {
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
        } else {
            (void)connect(process, &QProcess::finished, process, &QObject::deleteLater);
            process->kill();
        }
    }
    _setState(ErrorState);
    ZvtAppServices::instance()->showBannerMessage(tr("SITL: Simulator not started: %1").arg(reason));
}

// Removes the ended process with its link and record. While others remain the state is left as it
// is; only the end of the last one makes the group disconnected.
void SITLConnection::onProcessFinished(int, QProcess::ExitStatus)
{
    auto *process = qobject_cast<QProcess *>(sender());
    qCInfo(SITLConnectionLog) << "SITL process finished: " << (process ? process->processId() : 0);
    const qsizetype index = _processes.indexOf(process);
    if (index < 0) {
        return;
    }
    process->deleteLater();
    _disconnectLink(_instances[index]);
    _processes.removeAt(index);
    _instances.removeAt(index);
    if (!_processes.isEmpty()) {
        return;
    }
    _tcpStartTimer.stop();
    _setState(DisconnectedState);
    if (_restarting || _stoppedByUser) {
        return;
    }
    qCInfo(SITLConnectionLog) << "SITL process exited, restart simulator instances";
    QTimer::singleShot(ZvtTimerScale::ms(restartDelayMs), this, [this]() {
        // Both flags are read again, as the user may have stopped the group or another restart may
        // have begun during the delay.
        if (!_restarting && !_stoppedByUser) {
            _restart(0);
        }
    });
}

// Besides logging, this drives the start-up: standard output marks an instance as ready, while
// error output is only logged.
void SITLConnection::onReadyReadProcessOutput()
{
    auto *process = qobject_cast<QProcess *>(sender());
    if (!process) {
        return;
    }
    qCInfo(SITLConnectionLog).noquote() << QString::fromLocal8Bit(process->readAllStandardOutput());
    _instanceReady(process);
}

void SITLConnection::onReadyReadProcessError()
{
    auto *process = qobject_cast<QProcess *>(sender());
    if (process) {
        qCWarning(SITLConnectionLog).noquote() << QString::fromLocal8Bit(process->readAllStandardError());
    }
}

} // namespace Mrv
