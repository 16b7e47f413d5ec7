/*
 * Holds which metadata of which component is wanted, and records the primary download location
 * when a message announces it.
 */
#include "CompInfo.h"

CompInfo::CompInfo(int type_, uint8_t compId_, Vehicle *vehicle_, QObject *parent)
    : QObject(parent)
    , type(type_)
    , vehicle(vehicle_)
    , compId(compId_)
{
}

void CompInfo::setUriFromMessage(const QString &uri_, quint32 crc)
{
    uri = uri_;
    fileCrc = crc;
    fileCrcValid = true;
}
