#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

// The onboard sensors of one vehicle from its SYS_STATUS messages, as two parallel lists for QML:
// names and status texts, failing sensors first.
class SysStatusSensorInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList sensorNames READ sensorNames NOTIFY sensorInfoChanged)
    Q_PROPERTY(QStringList sensorStatus READ sensorStatus NOTIFY sensorInfoChanged)

public:
    explicit SysStatusSensorInfo(QObject *parent = nullptr);

    void update(const mavlink_sys_status_t &sysStatus);

    QStringList sensorNames() const;
    QStringList sensorStatus() const;

signals:
    void sensorInfoChanged();

private:
    struct SensorStatusEntry {
        bool enabled = false;
        bool healthy = false;
    };

    void _buildLists(QStringList *names, QStringList *status) const;

    // Keyed by the sensor bit as a signed value: bit 31 sorts first.
    QMap<int32_t, SensorStatusEntry> _sensorStatus;
    // The bits of the last update, those of absent sensors cleared.
    bool _updated = false;
    uint32_t _present = 0;
    uint32_t _enabled = 0;
    uint32_t _health = 0;
};
