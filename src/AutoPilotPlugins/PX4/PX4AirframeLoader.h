#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

/// One stock airframe: its name and autostart id.
struct AirframeRecord
{
    QString name;
    int autostartId = 0;
};

/// A group of stock airframes with its picture.
struct AirframeGroupRecord
{
    QString name;
    QString imageResource;
    QList<AirframeRecord> airframes;
};

/// Airframe groups by name.
using AirframeGroupTable = QMap<QString, AirframeGroupRecord>;

// Reads the PX4 airframe metadata (the cached file a firmware image carried, else the built-in one) once per
// process into a table of airframe groups.
class PX4AirframeLoader : public QObject
{
    Q_OBJECT

public:
    explicit PX4AirframeLoader(QObject *parent = nullptr);

    /// Loads the process-wide table, once.
    static void loadAirframeTypes();
    /// The process-wide table, groups in name order.
    static const AirframeGroupTable &airframeGroups();
    /// Reads one metadata file into table; true when the file was read to its end.
    static bool readAirframeFile(const QString &path, AirframeGroupTable &table);
    /// The picture of a group with that image name.
    static QString imageResource(const QString &imageName);
};
