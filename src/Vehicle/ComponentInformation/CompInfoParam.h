#pragma once

#include "CompInfo.h"
#include "FactMetaData.h"
#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QRegularExpression>

class FirmwarePlugin;

// The parameter metadata of a component. Until the component's own file is set, metadata comes from the
// firmware plug-in's files (for the autopilot component); names the metadata lacks get generic metadata.
class CompInfoParam : public CompInfo
{
    Q_OBJECT

public:
    CompInfoParam(uint8_t compId, Vehicle *vehicle, QObject *parent = nullptr);

    void setJson(const QString &metadataJsonFileName) override;

    /// Never null; owned by this object.
    FactMetaData *factMetaDataForName(const QString &name, FactMetaData::ValueType_t type);

    /// Offers a PX4 parameter metadata XML file for the versioned cache in the settings directory.
    static void cacheMetaDataFile(const QString &metaDataFile);
    /// The parameter metadata XML to use for the autopilot: a newer cached PX4 file or the built-in one.
    static QString _parameterMetaDataFile(const Vehicle *vehicle, MAV_AUTOPILOT firmwareType, int &majorVersion,
                                          int &minorVersion);
    static FirmwarePlugin *pluginForAutopilot(MAV_AUTOPILOT firmwareType);
    /// The regular expression of a "{n}" name pattern: the rest of the name literal, the whole name matched.
    static QRegularExpression indexedNameExpression(const QString &pattern);
    /// The directory of the versioned PX4 files (the settings file's).
    static QString cacheDirectory();

    bool jsonMetadataMissing() const { return _jsonMetadataMissing; }

private:
    bool _jsonMetadataMissing = true;
    QMap<QString, FactMetaData *> _metaDataByName;
    QList<QPair<QRegularExpression, FactMetaData *>> _indexedMetaData;
    QObject *_firmwareMetaData = nullptr;
};
