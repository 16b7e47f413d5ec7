/*
 * Carries one row of the plan list to QML as a QObject whose properties are CONSTANT, so bindings
 * read them without a change signal. The constructor fills every member and nothing here alters
 * them afterwards, so a changed plan needs a new item, not an update. The C++ getters return the
 * same members that the properties expose.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// One plan file of the plan library's list, read-only for QML.
class PlanListItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString filePath MEMBER _filePath CONSTANT)
    Q_PROPERTY(QString fileName MEMBER _fileName CONSTANT)
    Q_PROPERTY(QString displayName MEMBER _displayName CONSTANT)
    Q_PROPERTY(QString vehicleTypeName MEMBER _vehicleTypeName CONSTANT)
    Q_PROPERTY(int vehicleMavType MEMBER _vehicleMavType CONSTANT)
    Q_PROPERTY(int firmwareType MEMBER _firmwareType CONSTANT)
    Q_PROPERTY(bool isVehicleTemp MEMBER _isVehicleTemp CONSTANT)
    Q_PROPERTY(int boundVehicleId MEMBER _boundVehicleId CONSTANT)
    Q_PROPERTY(bool isEditing MEMBER _isEditing CONSTANT)
    Q_PROPERTY(bool canDelete MEMBER _canDelete CONSTANT)
    Q_PROPERTY(QString previewUrl MEMBER _previewUrl CONSTANT)

public:
    /// The preview URL is taken once, here: a later thumbnail shows in a new item only.
    PlanListItem(const QString &filePath, const QString &fileName, const QString &displayName,
                 const QString &vehicleTypeName, int vehicleMavType, int firmwareType, bool isVehicleTemp,
                 int boundVehicleId, bool isEditing, bool canDelete, QObject *parent = nullptr);

    QString filePath() const { return _filePath; }
    QString fileName() const { return _fileName; }
    QString displayName() const { return _displayName; }
    QString vehicleTypeName() const { return _vehicleTypeName; }
    int vehicleMavType() const { return _vehicleMavType; }
    int firmwareType() const { return _firmwareType; }
    bool isVehicleTemp() const { return _isVehicleTemp; }
    int boundVehicleId() const { return _boundVehicleId; }
    bool isEditing() const { return _isEditing; }
    bool canDelete() const { return _canDelete; }
    // Empty when no thumbnail file existed at construction.
    QString previewUrl() const { return _previewUrl; }

private:
    QString _filePath;
    QString _fileName;
    QString _displayName;
    QString _vehicleTypeName;
    // The initialisers below do not show through at present, because the one constructor sets each
    // member; they matter only to a further constructor that leaves one out.
    int _vehicleMavType = -1;
    int _firmwareType = -1;
    bool _isVehicleTemp = false;
    int _boundVehicleId = -1;
    bool _isEditing = false;
    bool _canDelete = true;
    QString _previewUrl;
};
