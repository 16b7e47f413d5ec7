#pragma once

#include "Simulator.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtNetwork/QSslError>
#include <QtPositioning/QGeoCoordinate>

#include "LinkConfiguration.h"


namespace Mrv {

class SimulationDownloader;
class SITLEnvExecutor;

// One group of simulated vehicles: one simulator process per vehicle, the TCP links to them, and the restart of
// the group when a process ends or the link is lost.
class SITLConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime createdAt READ createdAt NOTIFY createdAtChanged)
    Q_PROPERTY(int firmwareType READ firmwareType WRITE setFirmwareType NOTIFY firmwareTypeChanged)
    Q_PROPERTY(Mrv::Simulator::Version version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(Mrv::Simulator::VehicleType vehicleType READ vehicleType WRITE setVehicleType NOTIFY vehicleTypeChanged)
    Q_PROPERTY(Mrv::Simulator::VehicleStructure structureType READ structureType WRITE setStructureType
                   NOTIFY structureTypeChanged)
    Q_PROPERTY(uint count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(uint startID READ startID WRITE setStartID NOTIFY startIDChanged)
    Q_PROPERTY(ConnectionState state READ state NOTIFY stateChanged)
    Q_PROPERTY(double speedup READ speedup WRITE setSpeedup NOTIFY speedupChanged)
    Q_PROPERTY(bool seperate READ seperate WRITE setSeperate NOTIFY seperateChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition WRITE setHomePosition NOTIFY homePositionChanged)

public:
    enum ConnectionState {
        DisconnectedState = 0,
        DownloadingState,
        ConnectingState,
        ConnectedState,
        DisconnectingState,
        ErrorState,
    };
    Q_ENUM(ConnectionState)

    struct Instance
    {
        quint16 instance = 0;
        quint16 basePort = 0;
        quint16 sysId = 0;
        SharedLinkConfigurationPtr config;
        bool ready = false;
        bool linkUp = false; ///< the link has connected once
    };

    SITLConnection(SITLEnvExecutor *executor, SimulationDownloader *downloader, QObject *parent = nullptr);
    ~SITLConnection() override;

    QDateTime createdAt() const { return _createdAt; }
    void setCreatedAt(const QDateTime &createdAt);
    int firmwareType() const { return _firmwareType; }
    void setFirmwareType(int firmwareType);
    Simulator::Version version() const { return _version; }
    void setVersion(Simulator::Version version);
    Simulator::VehicleType vehicleType() const { return _vehicleType; }
    void setVehicleType(Simulator::VehicleType vehicleType);
    Simulator::VehicleStructure structureType() const { return _structureType; }
    void setStructureType(Simulator::VehicleStructure structureType);
    uint count() const { return _count; }
    void setCount(uint count);
    uint startID() const { return _startID; }
    void setStartID(uint startID);
    ConnectionState state() const { return _state; }
    double speedup() const { return _speedup; }
    void setSpeedup(double speedup);
    bool seperate() const { return _seperate; }
    void setSeperate(bool seperate);
    QGeoCoordinate homePosition() const { return _homePosition; }
    void setHomePosition(const QGeoCoordinate &homePosition);

    Q_INVOKABLE void connectTo();
    Q_INVOKABLE void disconnectFrom();

    /// The executor's start step: checks the files, then launches or downloads first.
    void checkFilesAndStart();
    void removeWorkingDirectories();
    bool idRangeOverlaps(int firstId, int idCount) const;

    /// The working directory of one system id below the simulator folder.
    QString workingDirectory(uint sysId) const;
    const QList<Instance> &instances() const { return _instances; }

    /// The base port of an instance number: 10 ports per instance from 12770 on, never past 65520 (higher
    /// numbers start over at 12770).
    static quint16 basePortOf(quint16 instance);
    /// The next number the process-wide instance counter hands out (the first launch of a run takes 1).
    static void setNextInstance(quint16 instance);
    /// Writes source, a line feed when it lacks a final one, and the two VTOL lines to target.
    static bool generateVtolDefaults(const QString &source, const QString &target);

    static constexpr int tcpStartDelayMs = 2000;
    static constexpr int linkCheckIntervalMs = 3000;
    static constexpr int restartDelayMs = 1000;
    static constexpr int restartChecks = 10;
    static constexpr int processWaitMs = 5000;

signals:
    void createdAtChanged();
    void firmwareTypeChanged();
    void versionChanged();
    void vehicleTypeChanged();
    void structureTypeChanged();
    void countChanged();
    void startIDChanged();
    void stateChanged();
    void speedupChanged();
    void seperateChanged();
    void homePositionChanged();
    void errorOccurred(QProcess::ProcessError error, const QString &msg);

public slots:
    void onErrorOccurred(int typ, int code, const QString &msg);
    void onSslErrors(const QList<QSslError> &errors);
    void onComplete();
    void onProcessErrorOccurred(QProcess::ProcessError error);
    void onProcessStarted() {}
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onCheckSimulationLinks();
    void onReadyReadProcessOutput();
    void onReadyReadProcessError();
    void startTCPConnect();

private:
    void _setState(ConnectionState state);
    void _start();
    void _instanceReady(QProcess *process);
    /// A process of the group could not be started: the group ends in the error state with the reason shown.
    void _startFailed(const QString &reason);
    bool _launchInstance(const QGeoCoordinate &home, int index, quint16 instance, quint16 sysId);
    quint16 _nextFreeBasePort(quint16 &instance) const;
    void _restart(int attempt);
    QString _linkName() const;
    QString _label() const;
    void _disconnectLink(Instance &record);

    bool _restarting = false;
    bool _stoppedByUser = false;
    QTimer _linkCheckTimer;
    SimulationDownloader *_downloader = nullptr;
    Simulator::Version _version = Simulator::StableVersion;
    Simulator::VehicleType _vehicleType = Simulator::CopterVehicleType;
    int _firmwareType = 3; // MAV_AUTOPILOT_ARDUPILOTMEGA
    Simulator::VehicleStructure _structureType = Simulator::QuadrotorStructure;
    QList<QProcess *> _processes;
    QList<Instance> _instances;
    uint _count = 1;
    int _readyCount = 0;
    uint _startID = 1;
    ConnectionState _state = DisconnectedState;
    double _speedup = 1.0;
    bool _seperate = false;
    QTimer _tcpStartTimer;
    QDateTime _createdAt;
    QGeoCoordinate _homePosition;
    SITLEnvExecutor *_executor = nullptr;
};

} // namespace Mrv
