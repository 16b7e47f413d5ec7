/*
 * Declares the camera and gimbal settings as Facts held by value, next to two bool switches and a
 * cached settingsSpecified flag. QML reaches the Facts through CONSTANT pointer properties, so an
 * edit shows as a value change of the Fact while the pointer stays the same. scanForSection and
 * appendSectionItems are the two directions between these settings and a mission's items. The
 * append calls take seqNum by reference, so one running number can pass through several of them.
 * The stop helpers are static and work without a section object.
 */
#pragma once

#include "Fact.h"
#include "Section.h"

#include <QtCore/QMap>

class FactMetaData;

// Camera and gimbal settings that take effect at an item: point the gimbal, switch the camera mode, start or
// stop photos or video. Stored in the mission as ordinary items after the owning item, and recognised there
// again when a mission is loaded.
class CameraSection : public Section
{
    Q_OBJECT
    Q_PROPERTY(bool specifyGimbal READ specifyGimbal WRITE setSpecifyGimbal NOTIFY specifyGimbalChanged)
    Q_PROPERTY(Fact *gimbalPitch READ gimbalPitch CONSTANT)
    Q_PROPERTY(Fact *gimbalYaw READ gimbalYaw CONSTANT)
    Q_PROPERTY(Fact *cameraAction READ cameraAction CONSTANT)
    Q_PROPERTY(Fact *cameraPhotoIntervalTime READ cameraPhotoIntervalTime CONSTANT)
    Q_PROPERTY(Fact *cameraPhotoIntervalDistance READ cameraPhotoIntervalDistance CONSTANT)
    Q_PROPERTY(bool cameraModeSupported READ cameraModeSupported NOTIFY specifyCameraModeChanged)
    Q_PROPERTY(bool specifyCameraMode READ specifyCameraMode WRITE setSpecifyCameraMode
                   NOTIFY specifyCameraModeChanged)
    Q_PROPERTY(Fact *cameraMode READ cameraMode CONSTANT)

public:
    CameraSection(PlanMasterController *masterController, QObject *parent = nullptr);

    // _setCameraAction stores these numbers as the raw value of cameraAction, 4 for TakeVideo, so
    // renumbering an entry changes what a raw value already held elsewhere means.
    enum CameraAction {
        CameraActionNone = 0,
        TakePhotosIntervalTime = 1,
        TakePhotoIntervalDistance = 2,
        StopTakingPhotos = 3,
        TakeVideo = 4,
        StopTakingVideo = 5,
        TakePhoto = 6,
    };
    Q_ENUM(CameraAction)

    bool specifyGimbal() const { return _specifyGimbal; }
    void setSpecifyGimbal(bool specifyGimbal);
    bool specifyCameraMode() const { return _specifyCameraMode; }
    void setSpecifyCameraMode(bool specifyCameraMode);
    // Has no signal of its own: QML reads it again on specifyCameraModeChanged, so a change of
    // support goes unnoticed in bindings until that signal is emitted.
    bool cameraModeSupported() const;
    // Hands out the address of a member: the section keeps ownership, and the pointer is valid no
    // longer than the section.
    Fact *gimbalYaw() { return &_gimbalYawFact; }
    Fact *gimbalPitch() { return &_gimbalPitchFact; }
    Fact *cameraAction() { return &_cameraActionFact; }
    Fact *cameraPhotoIntervalTime() { return &_cameraPhotoIntervalTimeFact; }
    Fact *cameraPhotoIntervalDistance() { return &_cameraPhotoIntervalDistanceFact; }
    Fact *cameraMode() { return &_cameraModeFact; }

    /// The gimbal values while specifyGimbal, else NaN.
    double specifiedGimbalYaw() const;
    double specifiedGimbalPitch() const;

    // Returns the cached flag without working it out, so it is as current as the last write to
    // _settingsSpecified.
    bool settingsSpecified() const override { return _settingsSpecified; }
    bool scanForSection(QmlObjectListModel *visualItems, int scanIndex) override;
    void appendSectionItems(QList<MissionItem *> &items, QObject *missionItemParent, int &seqNum) override;
    int itemCount() const override;

    /// The two items that stop photos: a zero trigger distance and IMAGE_STOP_CAPTURE.
    static void appendStopTakingPhotos(QList<MissionItem *> &items, int &seqNum, QObject *missionItemParent);
    static void appendStopTakingVideo(QList<MissionItem *> &items, int &seqNum, QObject *missionItemParent);
    /// Whether the items at index stop photos (or video); removes them when take is set.
    static bool scanStopTakingPhotos(QmlObjectListModel *visualItems, int scanIndex, bool take);
    static bool scanStopTakingVideo(QmlObjectListModel *visualItems, int scanIndex, bool take);

signals:
    void specifyGimbalChanged(bool specifyGimbal);
    void specifyCameraModeChanged(bool specifyCameraMode);
    // Separate from the Fact's own change signal because the specified value also depends on the
    // switch: with a yaw of 30, turning specifyGimbal off takes it from 30 to NaN while the Fact
    // stays at 30.
    void specifiedGimbalYawChanged(double gimbalYaw);
    void specifiedGimbalPitchChanged(double gimbalPitch);

private slots:
    void _setDirty();
    void _setDirtyAndUpdateItemCount();
    void _updateSpecifiedGimbalYaw();
    void _updateSpecifiedGimbalPitch();
    void _specifyChanged();
    void _updateSettingsSpecified();
    void _cameraActionChanged();
    void _dirtyIfSpecified();

private:
    bool _scanGimbal(QmlObjectListModel *visualItems, int scanIndex);
    bool _scanCameraMode(QmlObjectListModel *visualItems, int scanIndex);
    bool _scanCameraAction(QmlObjectListModel *visualItems, int scanIndex);
    // The cast stores a plain int, so the raw value compares with the enum's numbers.
    void _setCameraAction(CameraAction action) { _cameraActionFact.setRawValue(int(action)); }

    bool _settingsSpecified = false;
    bool _specifyGimbal = false;
    bool _specifyCameraMode = false;
    Fact _gimbalYawFact;
    Fact _gimbalPitchFact;
    Fact _cameraActionFact;
    Fact _cameraPhotoIntervalDistanceFact;
    Fact _cameraPhotoIntervalTimeFact;
    Fact _cameraModeFact;
    int _imageCaptureSequence = 0;

    // One map for all sections, holding plain pointers that the map itself does not delete.
    static QMap<QString, FactMetaData *> _metaDataMap;
};
