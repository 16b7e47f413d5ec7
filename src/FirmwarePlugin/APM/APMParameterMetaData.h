#pragma once

#include "FactMetaData.h"
#include "MAVLinkLib.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStack>
#include <QtCore/QString>
#include <QtCore/QStringList>

class APMFactMetaDataRaw;
class QXmlStreamReader;

// The metadata of ArduPilot parameters, read once from one of the autopilot's parameter documentation files
// into raw records per vehicle block ("ArduCopter", ... or "libraries"). Each fact asks for metadata of its own
// type and gets a new FactMetaData built from the record; names the file does not know get generic metadata.
// Records and every FactMetaData handed out are children of this object.
class APMParameterMetaData : public QObject
{
    Q_OBJECT

public:
    using RawByName = QMap<QString, APMFactMetaDataRaw *>;

    explicit APMParameterMetaData(QObject *parent = nullptr);

    /// The resources built into the station, by family ("Copter", "Plane", "Rover", "Sub"), major and minor.
    static constexpr const char *kMetaDataFileTemplate = ":/FirmwarePlugin/APM/APMParameterFactMetaData.%1.%2.%3.xml";
    /// The block of library parameters, shared by every vehicle type.
    static constexpr const char *kLibrariesBlock = "libraries";

    /// Reads the file; only the first call on an object reads anything.
    void loadParameterFactMetaDataFile(const QString &metaDataFile);
    /// Always a new object of the type asked for, a child of this object.
    FactMetaData *metaDataForFact(const QString &name, MAV_TYPE vehicleType, FactMetaData::ValueType_t type);
    /// The version in a file name ending in ".<digit>.<digit>.xml"; -1 and -1 for any other name.
    static void metaDataVersionFromFileName(const QString &metaDataFile, int &majorVersion, int &minorVersion);

    /// The text before the first "_", without trailing digits: SERVO1_FUNCTION gives SERVO.
    static QString groupFromParameterName(const QString &name);
    /// The vehicles block for a vehicle type; empty for types without one.
    static QString vehicleGroupName(MAV_TYPE vehicleType);

    bool loaded() const { return _loaded; }
    const QMap<QString, RawByName> &parametersByCategory() const { return _parametersByCategory; }

private:
    enum class XmlState { None, ParamFile, Vehicles, Libraries, Parameters, Param };

    /// Where the reader is in the document.
    struct ReadState
    {
        QStack<XmlState> states;
        QString blockName;
        QHash<QString, QStringList> groupMembers;
        APMFactMetaDataRaw *current = nullptr;
    };

    bool _startElement(QXmlStreamReader &xml, ReadState &read);
    bool _startParameters(QXmlStreamReader &xml, ReadState &read);
    bool _startParam(QXmlStreamReader &xml, ReadState &read);
    void _endElement(QXmlStreamReader &xml, ReadState &read);
    void _readParamFields(QXmlStreamReader &xml, APMFactMetaDataRaw *raw);
    static void _readRange(const QString &text, APMFactMetaDataRaw *raw);
    static void _readBitmask(const QString &text, APMFactMetaDataRaw *raw);
    static void _moveLoneGroupMembersToMisc(RawByName &block, const QHash<QString, QStringList> &groupMembers);

    APMFactMetaDataRaw *_rawFor(const QString &name, MAV_TYPE vehicleType) const;
    void _setLimits(FactMetaData *metaData, const APMFactMetaDataRaw *raw) const;
    void _setEnumeration(FactMetaData *metaData, const APMFactMetaDataRaw *raw) const;
    void _setBitmask(FactMetaData *metaData, const APMFactMetaDataRaw *raw) const;

    bool _loaded = false;
    QMap<QString, RawByName> _parametersByCategory;
};
