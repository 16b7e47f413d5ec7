#pragma once

#include "MessageParser.h"
#include "RemoteIdScannerInterface.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtMultimedia/QSoundEffect>

class QmlObjectListModel;
class GB46750Message;

namespace Mrv::remote_id {

class OpenDroneID;
class RemoteIdScannerSettings;

// The aircraft whose remote-ID broadcasts the station has received: decodes what the scanners hand over, files
// it into one record per aircraft, keeps the records' status every second, sounds the proximity alarm when a
// foreign aircraft comes close to an own one or to a connected vehicle, and starts and stops the scanners.
class OpenDroneIDManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *openDroneIDList READ openDroneIDList CONSTANT)
    Q_PROPERTY(int activeOpenDroneIDIndex READ activeOpenDroneIDIndex WRITE setActiveOpenDroneIDIndex NOTIFY activeOpenDroneIDIndexChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int expireMinutes READ expireMinutes CONSTANT)
    Q_PROPERTY(QStringList scanErrors READ scanErrors NOTIFY scanErrorsChanged)

public:
    static constexpr int tickMs = 1000;
    static constexpr double oldRecordMinutes = 5.0;
    /// Records not heard for this long go at the next tick.
    static constexpr int expireRecordMinutes = 30;
    /// At most this many records: a new aircraft beyond it replaces the one heard least recently.
    static constexpr int maxRecords = 256;
    static constexpr const char *alarmSource = "qrc:/Plugins/RemoteIdScanner/sounds/beep-02.wav";

    /// Reads its options from settings, which must outlive it.
    explicit OpenDroneIDManager(RemoteIdScannerSettings *settings, QObject *parent = nullptr);
    ~OpenDroneIDManager() override;

    QmlObjectListModel *openDroneIDList() const { return _openDroneIDList; }
    int activeOpenDroneIDIndex() const { return _activeOpenDroneIDIndex; }
    void setActiveOpenDroneIDIndex(int index);
    bool running() const;
    int expireMinutes() const { return expireRecordMinutes; }
    /// Each scan error met so far, once, in the order met (a missing Wi-Fi adapter): the scanner view shows them.
    QStringList scanErrors() const { return _scanErrors; }
    QList<RemoteIdScannerInterface *> scanners() const { return _scanners; }
    /// The record at index, null outside the list.
    OpenDroneID *record(int index) const;
    /// The addresses that lead to a record.
    int indexedAddressCount() const { return int(_recordsByAddress.size()); }
    /// Null after shutdown or once the application has gone.
    QSoundEffect *alarmSound() const { return _alarmSound; }
    /// A close pair was found by the latest check (the sound plays only where there is an audio output).
    bool alarmRaised() const { return _alarmRaised; }

    /// Creates the Wi-Fi beacon and the Bluetooth scanner and wires them and the settings.
    void setupScanners();
    /// Stops and releases the scanners, the records and the alarm sound, before the application goes; the
    /// registry stays empty afterwards.
    void shutdown();

    Q_INVOKABLE bool start();
    Q_INVOKABLE bool stop();
    Q_INVOKABLE void removeAll();
    Q_INVOKABLE void removeOld();
    Q_INVOKABLE void setShowIndicator(int index);

public slots:
    void onReceiveData(const QByteArray &data, qulonglong timestamp, const QString &macAddress, qulonglong macAddressLong,
                       int rssi, const QString &transportType);
    void onScanErrorOccurred(const QString &err);
    void onIsOpenedChanged();
    void onTimerout();
    void onIsMyChanged();
    void onMyUAVAdded(const QStringList &ids);
    void onMyUAVRemoved(const QStringList &ids);
    void onOpenDroneIDListChanged(int count);
    void onLocationChanged();

signals:
    void runningChanged();
    void showIndicatorChanged(int index);
    void activeOpenDroneIDIndexChanged();
    void scanErrorsChanged();

private:
    bool _scannerEnabled(const RemoteIdScannerInterface *scanner) const;
    bool _startScanner(RemoteIdScannerInterface *scanner);
    bool _displayEnabled() const;
    void _onDisplayChanged();
    void _onTransportSettingChanged(RemoteIdScannerInterface::ScannerType type, bool enabled);
    OpenDroneID *_findRecord(const QString &address) const;
    OpenDroneID *_newRecord(const QString &address);
    /// Every address the record was heard under leads to it.
    void _indexAddresses(OpenDroneID *record);
    void _forgetAddresses(const OpenDroneID *record);
    /// Removes and destroys the record at index; the shown record stays the same one where it remains.
    void _removeRecord(int index);
    void _expireRecords();
    void _fileMessages(OpenDroneID *record, const QList<Message *> &messages, qulonglong timestamp,
                       const QString &transportType);
    void _fileGB46750(OpenDroneID *record, const GB46750Message *message, qulonglong timestamp);
    bool _isMyUAV(const QString &id) const;
    void _mergeDuplicate(OpenDroneID *record);
    bool _closePairFound() const;
    void _setAlarm(bool raised);

    RemoteIdScannerSettings *_settings = nullptr;
    MessageParser *_parser = nullptr;
    QList<RemoteIdScannerInterface *> _scanners;
    QmlObjectListModel *_openDroneIDList = nullptr;
    QHash<QString, QPointer<OpenDroneID>> _recordsByAddress;
    /// The scan errors met: each is told once, not at every start of a scan.
    QStringList _scanErrors;
    QTimer _timer;
    int _activeOpenDroneIDIndex = -1;
    QMutex _receiveLock;
    QPointer<QSoundEffect> _alarmSound;
    bool _scanRequested = false;
    bool _alarmRaised = false;
};

} // namespace Mrv::remote_id
