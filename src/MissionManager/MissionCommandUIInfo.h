/*
 * Holds one command's description as a map of single values, a map of parameter descriptions by
 * number and a list of hidden numbers, and offers them to C++ and QML. loadFromJson fills the
 * entry and _applyOverride may change it afterwards. The properties are CONSTANT and have no
 * change signal, so both must be done before QML reads the entry.
 */
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class MissionCmdParamInfo;

// The user-interface description of one mission command, read from a MavCmdInfo file; override files lay
// single keys, hidden parameters and parameter descriptions over a merged entry.
class MissionCommandUIInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool friendlyEdit READ friendlyEdit CONSTANT)
    Q_PROPERTY(QString friendlyName READ friendlyName CONSTANT)
    Q_PROPERTY(QString rawName READ rawName CONSTANT)
    Q_PROPERTY(bool isStandaloneCoordinate READ isStandaloneCoordinate CONSTANT)
    Q_PROPERTY(bool specifiesCoordinate READ specifiesCoordinate CONSTANT)
    Q_PROPERTY(bool specifiesAltitudeOnly READ specifiesAltitudeOnly CONSTANT)
    Q_PROPERTY(bool isLandCommand READ isLandCommand CONSTANT)
    Q_PROPERTY(bool isTakeoffCommand READ isTakeoffCommand CONSTANT)
    Q_PROPERTY(bool isLoiterCommand READ isLoiterCommand CONSTANT)
    Q_PROPERTY(int command READ intCommand CONSTANT)

public:
    explicit MissionCommandUIInfo(QObject *parent = nullptr);
    MissionCommandUIInfo(const MissionCommandUIInfo &other, QObject *parent = nullptr);

    QString category() const;
    QString description() const;
    bool friendlyEdit() const;
    QString friendlyName() const;
    QString rawName() const;
    bool isStandaloneCoordinate() const;
    bool specifiesCoordinate() const;
    bool specifiesAltitudeOnly() const;
    bool isLandCommand() const;
    bool isTakeoffCommand() const;
    bool isLoiterCommand() const;
    int command() const { return _command; }
    // Gives the command property its value; the same number as command().
    int intCommand() const { return _command; }

    /// The description of parameter 1-7 unless it is hidden; null for none.
    const MissionCmdParamInfo *getParamInfo(int index, bool &showUI) const;
    // Keyed by parameter number, 1 to 7. Hidden parameters are included, so combine it with
    // paramRemoveList().
    const QMap<int, MissionCmdParamInfo *> &paramInfoMap() const { return _paramInfoMap; }
    const QList<int> &paramRemoveList() const { return _paramRemoveList; }
    const QMap<QString, QVariant> &infoMap() const { return _infoMap; }

    /// Reads one command object; false with errorString set.
    bool loadFromJson(const QJsonObject &json, bool requireFullObject, QString &errorString);
    /// Lays an override entry over this one.
    void _applyOverride(const MissionCommandUIInfo *overrideInfo);

private:
    // Tells a missing key from one that holds false or an empty text, which the loader needs to
    // fill in defaults.
    bool _infoAvailable(const QString &key) const { return _infoMap.contains(key); }
    QVariant _infoValue(const QString &key) const { return _infoMap.value(key); }
    QString _errorText(const QString &message) const;
    bool _loadParam(int index, const QJsonObject &json, QString &errorString);

    // Stays 0 until loadFromJson has read an id.
    int _command = 0;
    QMap<QString, QVariant> _infoMap;
    // Ownership is mixed: descriptions loaded or cloned here are children of this object, while
    // those taken over by _applyOverride belong to the override entry. Do not delete through this
    // map.
    QMap<int, MissionCmdParamInfo *> _paramInfoMap;
    QList<int> _paramRemoveList;
};

// Lets the pointer travel in a QVariant, for instance as an element of a QVariantList.
Q_DECLARE_METATYPE(MissionCommandUIInfo *)
