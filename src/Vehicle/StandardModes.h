#pragma once

#include "FirmwarePlugin.h"
#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

class Vehicle;

// The vehicle's client of the MAVLink standard-modes protocol: fetches the list of available flight modes one
// index at a time, gives the well-known standard modes their names, makes repeated names unique and hands the
// list to the firmware plug-in.
class StandardModes : public QObject
{
    Q_OBJECT

public:
    StandardModes(QObject *parent, Vehicle *vehicle);
    ~StandardModes() override;

    /// Starts a fetch; during one, restarts it once the outstanding request has answered.
    void requestAvailableModes();
    /// The sequence number of AVAILABLE_MODES_MONITOR: a new one fetches the list again.
    void availableModesMonitorReceived(uint8_t seq);

    /// The most modes a list can have: its count is one byte.
    static constexpr int maxModes = 255;

    const QList<FirmwareFlightMode> &modes() const { return _modeList; }
    bool requestActive() const { return _requestActive; }

    /// The names of the standard modes 1 to 8; empty for any other.
    static QString standardModeName(uint8_t standardMode);
    /// Appends " (1)", " (2)", ... to the later entries that repeat an earlier entry's name.
    static void makeNamesUnique(QList<FirmwareFlightMode> &modes);

    /// The answer to one mode request; called through the vehicle's request-message handler.
    void _handleResult(MAV_RESULT result, const mavlink_message_t &message);

signals:
    void modesUpdated();
    void requestCompleted();

private:
    void _requestMode(int modeIndex);

    Vehicle *_vehicle = nullptr;
    bool _requestActive = false;
    bool _wantReset = false;
    int _lastSeq = -1;
    int _requestedIndex = 0;
    QSet<int> _receivedIndexes;
    QList<FirmwareFlightMode> _modeList;
};
