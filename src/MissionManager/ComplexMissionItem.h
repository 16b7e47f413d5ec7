#pragma once

#include "FlightPathSegment.h"
#include "QmlObjectListModel.h"
#include "VisualMissionItem.h"

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

class KMLDomDocument;

// The base of the plan items that the operator edits as one object but that expand into many mission
// commands: the patterns and the mission settings item. Adds the pattern name and distance, the pattern's
// AMSL range, its own flight-path segments with their terrain collisions, and named presets kept in the
// settings file under the pattern's group.
class ComplexMissionItem : public VisualMissionItem
{
    Q_OBJECT
    Q_PROPERTY(QString patternName READ patternName NOTIFY patternNameChanged)
    Q_PROPERTY(double complexDistance READ complexDistance NOTIFY complexDistanceChanged)
    Q_PROPERTY(bool presetsSupported READ presetsSupported CONSTANT)
    Q_PROPERTY(QStringList presetNames READ presetNames NOTIFY presetNamesChanged)
    Q_PROPERTY(bool isIncomplete READ isIncomplete NOTIFY isIncompleteChanged)
    Q_PROPERTY(double minAMSLAltitude READ minAMSLAltitude NOTIFY minAMSLAltitudeChanged)
    Q_PROPERTY(double maxAMSLAltitude READ maxAMSLAltitude NOTIFY maxAMSLAltitudeChanged)
    Q_PROPERTY(bool isSingleItem READ isSingleItem CONSTANT)
    Q_PROPERTY(QmlObjectListModel *flightPathSegments READ flightPathSegments CONSTANT)

public:
    // Keys every pattern's plan-file object starts with: "type" is "ComplexItem", "complexItemType" its kind.
    static constexpr const char *jsonTypeKey = "type";
    static constexpr const char *jsonComplexItemTypeKey = "complexItemType";
    static constexpr const char *jsonTypeComplexItemValue = "ComplexItem";

    ComplexMissionItem(PlanMasterController *masterController, bool flyView);

    /// The subgroup of the pattern's settings group that holds its presets.
    static inline const QString presetsGroupName = QStringLiteral("_presets");

    virtual QString patternName() const = 0;
    /// True while one of the pattern's own segments collides with the terrain (also the QML property
    /// terrainCollision, which the base item keeps in step).
    virtual bool terrainCollision() const { return _terrainCollisionSegmentCount != 0; }
    virtual double minAMSLAltitude() const = 0;
    virtual double maxAMSLAltitude() const = 0;
    /// Metres flown inside the pattern.
    virtual double complexDistance() const = 0;
    /// Reads the pattern's plan-file object, numbering it from sequenceNumber.
    virtual bool load(const QJsonObject &complexObject, int sequenceNumber, QString &errorString) = 0;
    /// Only the mission settings item is a single item: the terrain status view shows it as one point.
    virtual bool isSingleItem() const { return false; }
    Q_INVOKABLE virtual void loadPreset(const QString &name);
    Q_INVOKABLE virtual void savePreset(const QString &name);
    /// The greatest distance in metres from other to any point of the pattern.
    virtual double greatestDistanceTo(const QGeoCoordinate &other) const = 0;
    /// The names of the stored presets, in the order the settings file keeps them.
    virtual QStringList presetNames() const;
    /// The settings group of the pattern's presets; empty for a pattern without presets.
    virtual QString presetGroupName() const { return QString(); }
    /// Adds the pattern's placemarks to the plan's KML document.
    virtual void addKmlPlacemarks(KMLDomDocument &document);

    /// Removes a stored preset; the built-in presets of the core plug-in stay.
    Q_INVOKABLE void deletePreset(const QString &name);

    bool presetsSupported() const { return !presetGroupName().isEmpty(); }
    bool isIncomplete() const { return _isIncomplete; }
    /// The pattern's segments in flight order; each is a child of the item.
    QmlObjectListModel *flightPathSegments() { return &_flightPathSegments; }

signals:
    void patternNameChanged();
    void complexDistanceChanged();
    void presetNamesChanged();
    void isIncompleteChanged();
    void minAMSLAltitudeChanged(double minAMSLAltitude);
    void maxAMSLAltitudeChanged(double maxAMSLAltitude);
    void greatestDistanceToChanged();

public slots:
    /// Counts a segment that starts or stops colliding and re-emits terrainCollisionChanged.
    virtual void _segmentTerrainCollisionChanged(bool collision);

protected:
    /// An edit: marks the item dirty, or, when it already was, announces dirtyChanged(true) once more at the next
    /// pass of the event loop, so that autosave and an upload running meanwhile see every edit.
    void _markEdited();
    /// A photo count worked out in double precision; 0 when it is not a count an int holds (a distance not yet
    /// known, or a trigger distance too small to count with).
    static int cameraShotCount(double shots);
    /// Appends one leg to flightPathSegments, wired to this item and to the mission controller's terrain profile.
    void addFlightPathSegment(FlightPathSegment::SegmentType segmentType, const QGeoCoordinate &coordinate1,
                              double amslAltitude1, const QGeoCoordinate &coordinate2, double amslAltitude2);
    /// The stored preset; an empty object when there is none of that name.
    QJsonObject readPresetJson(const QString &name) const;
    /// Stores the preset, replacing one of the same name; refuses a name that the settings file cannot hold.
    bool writePresetJson(const QString &name, const QJsonObject &presetObject);
    void setIsIncomplete(bool isIncomplete);
    int terrainCollisionSegmentCount() const { return _terrainCollisionSegmentCount; }
    /// Stores the number of colliding segments and emits terrainCollisionChanged, also when the flag stays.
    void setTerrainCollisionSegmentCount(int count);

    bool _isIncomplete = true;
    QmlObjectListModel _flightPathSegments;
    bool _editAnnouncementPending = false;

private:
    int _terrainCollisionSegmentCount = 0;

    /// False, with the user told why, for a name that is blank or would make a settings subgroup.
    static bool _checkPresetName(const QString &name);
    /// The settings group path of the presets: "<presetGroupName>/_presets".
    QString _presetsPath() const;
};
