#include "ZvtVideoStreamInfo.h"

#include <cmath>
#include <cstring>

namespace {

// A fixed-size text field: up to its first NUL, or all of it when it has none.
QString fieldText(const char *field, size_t size)
{
    const void *nul = std::memchr(field, 0, size);
    const qsizetype length = nul ? static_cast<const char *>(nul) - field : static_cast<qsizetype>(size);
    return QString::fromUtf8(field, length);
}

template <typename T>
bool take(T &field, T value)
{
    if (field == value) {
        return false;
    }
    field = value;
    return true;
}

} // namespace

ZvtVideoStreamInfo::ZvtVideoStreamInfo(const mavlink_video_stream_information_t &info, QObject *parent)
    : QObject(parent)
    , _info(info)
{
}

QString ZvtVideoStreamInfo::uri() const
{
    return fieldText(_info.uri, sizeof(_info.uri));
}

QString ZvtVideoStreamInfo::name() const
{
    return fieldText(_info.name, sizeof(_info.name));
}

double ZvtVideoStreamInfo::aspectRatio() const
{
    if (_info.resolution_h == 0 || _info.resolution_v == 0) {
        return 1.0;
    }
    return static_cast<double>(_info.resolution_h) / static_cast<double>(_info.resolution_v);
}

bool ZvtVideoStreamInfo::update(const mavlink_video_stream_status_t &status)
{
    bool changed = false;
    changed |= take(_info.hfov, status.hfov);
    changed |= take(_info.flags, status.flags);
    changed |= take(_info.bitrate, status.bitrate);
    changed |= take(_info.rotation, status.rotation);
    if (std::isnan(_info.framerate) || std::isnan(status.framerate) || _info.framerate != status.framerate) {
        _info.framerate = status.framerate;
        changed = true;
    }
    changed |= take(_info.resolution_h, status.resolution_h);
    changed |= take(_info.resolution_v, status.resolution_v);
    if (changed) {
        emit infoChanged();
    }
    return changed;
}
