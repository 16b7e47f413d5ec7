#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtNetwork/QSslError>
#include <QtPositioning/QGeoCoordinate>

#include "SITLNameValue.h"

class QmlObjectListModel;
class SITLSettings;
class TerrainAtCoordinateQuery;

namespace Mrv {

class SimulationDownloader;
class SITLConnection;
class SITLEnvExecutor;

// The simulator manager: the listed simulators with their connections, their creation (ids, homes, builds),
// the saved list in the settings file, and the tables of vehicle types, structures and frames.
class Simulator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Mrv::SITLNameValue> planeList READ planeList CONSTANT)
    Q_PROPERTY(QList<Mrv::SITLNameValue> copterList READ copterList CONSTANT)
    Q_PROPERTY(QList<Mrv::SITLNameValue> roverList READ roverList CONSTANT)
    Q_PROPERTY(bool downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(float downloadProcess READ downloadProcess NOTIFY downloadProcessChanged)
    Q_PROPERTY(QmlObjectListModel *connections READ connections CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition WRITE setHomePosition NOTIFY homePositionChanged)
    Q_PROPERTY(SITLSettings *settings READ settings CONSTANT)

public:
    enum Version { NoneVersion = 0, MasterVersion = 1, StableVersion = 2 };
    Q_ENUM(Version)
    enum VehicleType { CopterVehicleType = 0, HeliVehicleType = 1, RoverVehicleType = 2, PlaneVehicleType = 3 };
    Q_ENUM(VehicleType)
    enum VehicleStructure {
        FixedWindStructure = 0,
        VTOLStructure,
        QuadrotorStructure,
        HexarotorStructure,
        OctorotorStructure,
        Y6Structure,
        OctaquadStructure,
        HeliStructure,
        RoverStructure,
        BoatStructure,
    };
    Q_ENUM(VehicleStructure)

    explicit Simulator(QObject *parent = nullptr);
    ~Simulator() override;

    QList<SITLNameValue> planeList() const { return _planeList; }
    QList<SITLNameValue> copterList() const { return _copterList; }
    QList<SITLNameValue> roverList() const { return _roverList; }
    bool downloading() const { return _downloading; }
    float downloadProcess() const { return _downloadProcess; }
    QmlObjectListModel *connections() const { return _connections; }
    bool running() const { return _running; }
    QGeoCoordinate homePosition() const { return _homePosition; }
    void setHomePosition(const QGeoCoordinate &position);
    SITLSettings *settings() const { return _settings; }
    SimulationDownloader *downloader() const { return _downloader; }
    SITLEnvExecutor *executor() const { return _executor; }
    /// The simulator folder, ending with "/".
    QString simulatorFolder() const;

    /// False for counts or ids out of range, a collision, a creation that waits for the home's height or a
    /// creation that cannot be prepared; true once the simulators exist.
    Q_INVOKABLE bool addConnection(const QGeoCoordinate &homePosition, Mrv::Simulator::VehicleStructure structureTyp,
                                   int count, int startID, Mrv::Simulator::Version version, bool seperate);
    /// Stops the running simulators first when a version is asked for, so that the builds can be replaced.
    Q_INVOKABLE void addConnectionForceUpdate(const QGeoCoordinate &homePosition,
                                              Mrv::Simulator::VehicleStructure structureTyp, int count, int startID,
                                              Mrv::Simulator::Version version, bool seperate);
    Q_INVOKABLE void removeConnection(Mrv::SITLConnection *connection);
    Q_INVOKABLE QString structureToDisplay(int structureTyp) const;
    Q_INVOKABLE int numOfRunningConn() const { return _runningCount; }
    Q_INVOKABLE void updateDefaultHomePosition();

    /// The settings array of the saved simulators.
    static constexpr const char *savedArrayName = "Simulator";
    static constexpr int altQueryTimeoutMs = 3000;
    static constexpr double instanceSpacingMeters = 200.0;

signals:
    void downloadingChanged();
    void downloadProcessChanged();
    void idle();
    void runningChanged();
    void homePositionChanged();
    void createCompleted();

public slots:
    void onDownloadStarted();
    void onDownloadErrorOccurred(int typ, int ecode, const QString &msg);
    void onDownloadSslErrors(const QList<QSslError> &errors);
    void onDownloadComplete();
    void onDownloadProgress(qint64 received, qint64 total);
    void onConnStateChanged();
    void onForceUpdateCloseAll();
    void onAltQueryTimeout();
    void onAltQueryCompleted(bool success, QList<double> heights);

private:
    struct Request
    {
        QGeoCoordinate home;
        VehicleStructure structure = QuadrotorStructure;
        int count = 1;
        int startID = 1;
        Version version = NoneVersion;
        bool seperate = false;
    };

    bool _collides(int startID, int count) const;
    bool _finishCreation();
    /// 1: a download runs, 0: the builds on disk are used, -1: nothing can be created.
    int _prepareBuilds(VehicleType vehicleType, Version version);
    void _createOne(const QGeoCoordinate &home, int prepared, VehicleType vehicleType, VehicleStructure structure,
                    int count, int startID, Version version);
    void _list(SITLConnection *connection);
    void _setRunning(bool running);
    void _setDownloading(bool downloading);
    void _forgetAltQuery();
    void _discardPending();
    void _saveConnections() const;
    void _loadConnections();
    void _writeHomeSettings(const QGeoCoordinate &position);
    void _applyDownloadSettings();

    SimulationDownloader *_downloader = nullptr;
    QmlObjectListModel *_connections = nullptr;
    SITLEnvExecutor *_executor = nullptr;
    QTimer _altQueryTimer;
    QPointer<TerrainAtCoordinateQuery> _altQuery;
    SITLSettings *_settings = nullptr;
    QList<SITLConnection *> _pending;
    bool _downloading = false;
    float _downloadProcess = 0;
    int _runningCount = 0;
    QSet<SITLConnection *> _counted;
    Request _request;
    bool _running = false;
    QGeoCoordinate _homePosition{0, 0, 0};
    QList<SITLNameValue> _planeList;
    QList<SITLNameValue> _copterList;
    QList<SITLNameValue> _roverList;
};

/// The frame name of a structure: the simulator's model and the frame's key in the vehicle information file.
QString sitlFrameName(int structure);
/// The frame name followed by "_merged.parm".
QString sitlMergedParamFileName(int structure);
/// "default_params": the folder of the parameter files inside the simulator folder.
QString sitlDefaultParamsDir();
/// "ArduCopter", "ArduHeli", "ArduRover" or "ArduPlane"; empty for another type.
QString sitlBinaryName(int vehicleType);
/// The simulator program's file name on this platform (no extension here, ".exe" on Windows).
QString sitlExecutableName(int vehicleType);
/// The program name a build listing gives ("….elf") as saved on this platform.
QString sitlInstalledBuildName(const QString &listedName);
/// The vehicle type of a structure (copter for an unknown one).
Simulator::VehicleType sitlVehicleTypeOf(int structure);
/// Homes of several simulators side by side: rows of 1, 2, 3, … positions, spacing metres apart.
QList<QGeoCoordinate> sitlInstancePositions(const QGeoCoordinate &home, int count, double spacing);

} // namespace Mrv
