#pragma once

#include "NtripConnect.h"
#include "NtripSource.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QObject>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>
#include <QtPositioning/QGeoPositionInfoSource>

class NTRIPSettings;
class NtripSourceTableRequest;
class RTKRTCMMavlink;

// The NTRIP client's controller: fetches the source table, mounts one stream with the chosen reference
// coordinate, forwards its frames to the vehicles, measures bandwidth, decodes the reference station and
// captures the stream to files.
class NTRIP : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList sourceTable READ sourceTable NOTIFY sourceTableChanged)
    Q_PROPERTY(int currentSource READ currentSource WRITE setCurrentSource NOTIFY currentSourceChanged)
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(bool sourceTableLoading READ sourceTableLoading WRITE setSourceTableLoading NOTIFY sourceTableLoadingChanged)
    Q_PROPERTY(NtripConnect::ConnectionState connectionState READ connectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(double bandwidth READ bandwidth NOTIFY bandwidthChanged)
    Q_PROPERTY(QGeoCoordinate rtkCoord READ rtkCoord WRITE setRtkCoord NOTIFY rtkCoordChanged)
    Q_PROPERTY(QGeoCoordinate baseCoordinate READ baseCoordinate WRITE setBaseCoordinate NOTIFY baseCoordinateChanged)
    Q_PROPERTY(bool rtkGpsConnected READ rtkGpsConnected NOTIFY rtkGpsConnectedChanged)

public:
    NTRIP(NTRIPSettings *settings, QObject *parent = nullptr);
    ~NTRIP() override;

    /// Connects the settings and the core's RTK base station; once, right after construction.
    void init();

    QVariantList sourceTable() const;
    int currentSource() const { return _currentSource; }
    void setCurrentSource(int index);
    bool connected() const { return _connected; }
    void setConnected(bool connected);
    bool sourceTableLoading() const { return _sourceTableLoading; }
    void setSourceTableLoading(bool loading);
    NtripConnect::ConnectionState connectionState() const { return _connectionState; }
    double bandwidth() const { return _bandwidth; }
    QGeoCoordinate rtkCoord() const { return _rtkCoord; }
    void setRtkCoord(const QGeoCoordinate &coordinate);
    QGeoCoordinate baseCoordinate() const { return _baseCoordinate; }
    void setBaseCoordinate(const QGeoCoordinate &coordinate);
    bool rtkGpsConnected() const;

    Q_INVOKABLE void connectTo();
    Q_INVOKABLE void disconnectFrom();
    Q_INVOKABLE void getMountPointList();

    /// The capture file's extension for a caster's data format: up to the first '.', blanks removed, lower
    /// case, ASCII letters and digits only; "rtcmx" when nothing is left.
    static QString captureExtension(const QString &dataFormat);
    static constexpr int kAutoConnectIntervalMs = 5000;
    /// Auto-connect tries after a failure wait twice as long each time, up to this (product milliseconds).
    static constexpr int kMaxAutoConnectDelayMs = 80000;
    static constexpr int kBandwidthIntervalMs = 1000;

signals:
    void sourceTableChanged();
    void currentSourceChanged();
    void connectedChanged();
    void sourceTableLoadingChanged();
    void connectionStateChanged();
    void bandwidthChanged();
    void rtkCoordChanged();
    void baseCoordinateChanged();
    void rtkGpsConnectedChanged();
    void _stop();

private slots:
    void _tcpError(const QString &errorMsg);
    void _onNtripServerConnectedEnabledChanged();
    void _onNtripSourceTableRequestBegin();
    void _onNtripNewSource(const NtripSource &source);
    void _onNtripSourceTableRequestEnd();
    void _onNtripSourceTableRequestError(const QString &message);
    void _onNtripClosed();
    void _onNtripDataClosed();
    void _onNtripRTCMDataUpdate(const QByteArray &message);
    void _onNtripRTCMWarning(const QString &message);
    void _onDeviceGeoPositionUpdated(const QGeoPositionInfo &info);
    void _onDeviceGeoPositionError(QGeoPositionInfoSource::Error error);
    void _onConnectedChanged();
    void _onBandwidthUpdate();
    void _clearMountPoint();
    void _autoConnectNtripServer();

private:
    QUrl _url(const QString &path) const;
    void _requestSourceTable();
    bool _currentSourceOf(NtripSource &source, bool *fromTable = nullptr) const;
    bool _connectWithCoordinate(const QGeoCoordinate &coordinate);
    bool _connectWithDevicePosition();
    void _releasePositionSource();
    void _stopConnection();
    void _setConnectionState(NtripConnect::ConnectionState state);
    void _setBandwidth(double bandwidth);
    void _checkRtkGpsConflict();
    bool _openCaptureFile();
    void _showCriticalMessage(const QString &message);
    void _showAppMessage(const QString &message);
    /// Shows a failure unless it is the one shown last, and puts the next automatic try further off.
    void _reportFailure(const QString &message);
    /// A try got through: the next failure is shown again, and automatic tries keep their interval.
    void _clearFailure();

    NTRIPSettings *_settings = nullptr;
    QList<NtripSource> _sources;
    int _currentSource = 0;
    bool _connected = false;
    bool _sourceTableLoading = false;
    NtripConnect::ConnectionState _connectionState = NtripConnect::NoneState;
    double _bandwidth = 0;
    QGeoCoordinate _rtkCoord;
    QGeoCoordinate _baseCoordinate;

    NtripConnect *_ntripConnect = nullptr;
    QPointer<RTKRTCMMavlink> _forwarder;
    QPointer<NtripSourceTableRequest> _request;
    QPointer<QGeoPositionInfoSource> _positionSource;
    int _byteCount = 0;
    QElapsedTimer _bandwidthClock;
    QTimer _bandwidthTimer;
    QTimer _autoConnectTimer;
    QString _lastFailure;
    int _retryDelayMs = 0;
    QDeadlineTimer _retryAfter;
    QFile _captureFile;
};
