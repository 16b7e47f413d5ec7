#pragma once

#include "FactMetaData.h"
#include "MAVLinkLib.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class QXmlStreamReader;

// The metadata of PX4 parameters, read once from a PX4 parameter metadata XML file into a map by name.
// Names the file does not know get generic metadata of the type asked for. Every FactMetaData is a child of
// this object.
class PX4ParameterMetaData : public QObject
{
    Q_OBJECT

public:
    explicit PX4ParameterMetaData(QObject *parent = nullptr);

    /// The metadata file built into the station.
    static constexpr const char *kBuiltInMetaDataFile = ":/FirmwarePlugin/PX4/PX4ParameterFactMetaData.xml";
    /// A full file from the autopilot's build, placed beside the settings file, that replaces the built-in one.
    static QString overrideMetaDataFile();

    /// Reads the file into the map; only the first call on an object reads anything.
    void loadParameterFactMetaDataFile(const QString &metaDataFile);
    /// Never null.
    FactMetaData *metaDataForFact(const QString &name, MAV_TYPE vehicleType, FactMetaData::ValueType_t type);
    /// The parameter_version_major and _minor of a file; -1 for what cannot be read.
    static void readVersionInfo(const QString &metaDataFile, int &majorVersion, int &minorVersion);

    bool loaded() const { return _loaded; }
    const QMap<QString, FactMetaData *> &metaDataByName() const { return _metaDataByName; }

private:
    enum class LoadState { None, InParameters, AfterVersion, InGroup, InParameter };

    /// The parameter whose elements are being read.
    struct CurrentParameter
    {
        FactMetaData *metaData = nullptr;
        QString name;
        QString type;
    };

    static QString _resolvedFile(const QString &metaDataFile);
    bool _startParameter(QXmlStreamReader &xml, const QString &group, CurrentParameter &current);
    void _endParameter(const CurrentParameter &current);
    void _readParameterElement(QXmlStreamReader &xml, const CurrentParameter &current);
    void _readLimit(const QString &text, bool isMax, const CurrentParameter &current);
    void _readBit(QXmlStreamReader &xml, const CurrentParameter &current);

    bool _loaded = false;
    QMap<QString, FactMetaData *> _metaDataByName;
};
