#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>

// One video stream of a camera, from its VIDEO_STREAM_INFORMATION; VIDEO_STREAM_STATUS updates overwrite the
// fields a status carries.
class ZvtVideoStreamInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uri READ uri NOTIFY infoChanged)
    Q_PROPERTY(QString name READ name NOTIFY infoChanged)
    Q_PROPERTY(quint8 streamID READ streamID NOTIFY infoChanged)
    Q_PROPERTY(quint8 type READ type NOTIFY infoChanged)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY infoChanged)
    Q_PROPERTY(quint16 hfov READ hfov NOTIFY infoChanged)
    Q_PROPERTY(bool isThermal READ isThermal NOTIFY infoChanged)
    Q_PROPERTY(bool isActive READ isActive NOTIFY infoChanged)
    Q_PROPERTY(QSize resolution READ resolution NOTIFY infoChanged)
    Q_PROPERTY(quint8 encoding READ encoding NOTIFY infoChanged)
    Q_PROPERTY(quint16 rotation READ rotation NOTIFY infoChanged)
    Q_PROPERTY(quint32 bitrate READ bitrate NOTIFY infoChanged)
    Q_PROPERTY(double framerate READ framerate NOTIFY infoChanged)

public:
    ZvtVideoStreamInfo(const mavlink_video_stream_information_t &info, QObject *parent = nullptr);

    QString uri() const;
    QString name() const;
    quint8 streamID() const { return _info.stream_id; }
    quint8 type() const { return _info.type; }
    /// Width over height; 1.0 while either is unknown.
    double aspectRatio() const;
    quint16 hfov() const { return _info.hfov; }
    bool isThermal() const { return _info.flags & VIDEO_STREAM_STATUS_FLAGS_THERMAL; }
    bool isActive() const { return _info.flags & VIDEO_STREAM_STATUS_FLAGS_RUNNING; }
    QSize resolution() const { return QSize(_info.resolution_h, _info.resolution_v); }
    quint8 encoding() const { return _info.encoding; }
    quint16 rotation() const { return _info.rotation; }
    quint32 bitrate() const { return _info.bitrate; }
    double framerate() const { return _info.framerate; }

    /// Takes the status's values; true (and infoChanged once) when any differed.
    bool update(const mavlink_video_stream_status_t &status);

signals:
    void infoChanged();

private:
    mavlink_video_stream_information_t _info;
};
