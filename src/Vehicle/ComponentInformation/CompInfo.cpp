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

MetadataTypeInfo CompInfo::typeInfo() const
{
    return MetadataTypeInfo{fileCrcValid, fileCrcFallbackValid, fileCrc,          fileCrcFallback,
                            uri,          uriFallback,          translationUri, translationUriFallback};
}

void CompInfo::setTypeInfo(const MetadataTypeInfo &info)
{
    fileCrcValid = info.fileCrcValid;
    fileCrcFallbackValid = info.fileCrcFallbackValid;
    fileCrc = info.fileCrc;
    fileCrcFallback = info.fileCrcFallback;
    uri = info.uri;
    uriFallback = info.uriFallback;
    translationUri = info.translationUri;
    translationUriFallback = info.translationUriFallback;
}
