#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class Vehicle;

/// Where one kind of component metadata can be downloaded, and the CRCs announced for it.
struct MetadataTypeInfo
{
    bool fileCrcValid = false;
    bool fileCrcFallbackValid = false;
    quint32 fileCrc = 0;
    quint32 fileCrcFallback = 0;
    QString uri;
    QString uriFallback;
    QString translationUri;
    QString translationUriFallback;
};

// The consumer of one kind of component metadata of one component: the manager fills in its download locations,
// fetches the file and hands the local path to setJson.
class CompInfo : public QObject, public MetadataTypeInfo
{
    Q_OBJECT

public:
    CompInfo(int type, uint8_t compId, Vehicle *vehicle, QObject *parent = nullptr);

    /// Takes the metadata file; an empty path means nothing was obtained.
    virtual void setJson(const QString &metadataJsonFileName) = 0;

    /// The location and CRC a COMPONENT_METADATA or COMPONENT_INFORMATION message gave.
    void setUriFromMessage(const QString &uri, quint32 crc);

    MetadataTypeInfo typeInfo() const { return *this; }
    void setTypeInfo(const MetadataTypeInfo &info) { static_cast<MetadataTypeInfo &>(*this) = info; }

    const int type;
    Vehicle *const vehicle;
    const uint8_t compId;
};
