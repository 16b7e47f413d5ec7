#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>

class MissionController;
class QObject;

// What the plan library of the plan view asks of the edition: its plan list entries and its thumbnail files
// and pictures. The edition registers itself (setInstance); without it the list holds plain entries without
// pictures and no thumbnail is ever written.
class PlanLibraryHooks : public ZvtRegisteredInstance<PlanLibraryHooks>
{
public:
    /// The values of one plan list entry.
    struct ListEntry
    {
        QString filePath;
        QString fileName;
        QString displayName;
        QString vehicleTypeName;
        int vehicleMavType = -1;
        int firmwareType = -1;
        bool isVehicleTemp = false;
        int boundVehicleId = -1;
        bool isEditing = false;
        bool canDelete = true;
    };

    /// What can be drawn of a mission, taken on the GUI thread.
    struct ThumbnailDraft
    {
        bool hasContent = false;     ///< the mission has a path or a shape to draw
        bool exceedsMapSpan = false; ///< wider than 2 degrees either way: drawn without map tiles
        QImage routeOnly;            ///< the picture without map tiles (null when it cannot be drawn)
        /// Draws the picture over map tiles; blocks while the tiles download; safe on a worker thread. A null
        /// image when a tile failed, the picture cannot be drawn, or cancelled() turned true while downloading.
        std::function<QImage(const std::function<bool()> &cancelled)> renderWithMap;
    };

    virtual ~PlanLibraryHooks() = default;

    /// A new list entry object with the values, parented to parent.
    virtual QObject *createListItem(const ListEntry &entry, QObject *parent);
    /// The thumbnail path of a plan file; empty when thumbnails are not kept.
    virtual QString thumbnailPath(const QString &planPath) { (void)planPath; return {}; }
    /// The QML URL of a plan file's thumbnail, empty when there is none.
    virtual QString previewUrl(const QString &planPath) { (void)planPath; return {}; }
    virtual void copyThumbnail(const QString &fromPlan, const QString &toPlan) { (void)fromPlan; (void)toPlan; }
    virtual void renameThumbnail(const QString &fromPlan, const QString &toPlan) { (void)fromPlan; (void)toPlan; }
    virtual void removeThumbnail(const QString &planPath) { (void)planPath; }
    /// The drawable picture of the mission (may be null).
    virtual ThumbnailDraft draftThumbnail(MissionController *missionController)
    {
        (void)missionController;
        return {};
    }
    /// Writes a picture to a thumbnail path; false when it could not.
    virtual bool saveThumbnail(const QImage &image, const QString &thumbnailPath)
    {
        (void)image;
        (void)thumbnailPath;
        return false;
    }
};
