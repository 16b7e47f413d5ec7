#pragma once

#include "CameraSpec.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class PlanMasterController;

// The camera footprint calculator of the camera patterns: from a camera and either the distance to the surface
// or the ground resolution, plus the image overlaps, it computes the two spacings a pattern flies by (the
// adjusted side and frontal footprints). The camera is manual (spacings typed directly), custom (sensor typed
// by hand) or one of the vehicle's known cameras. Every value is a setting of the owner's settings group.
class CameraCalc : public CameraSpec
{
    Q_OBJECT
    Q_PROPERTY(QString xlatCustomCameraName READ xlatCustomCameraName CONSTANT)
    Q_PROPERTY(QString xlatManualCameraName READ xlatManualCameraName CONSTANT)
    Q_PROPERTY(bool isManualCamera READ isManualCamera NOTIFY isManualCameraChanged)
    Q_PROPERTY(bool isCustomCamera READ isCustomCamera NOTIFY isCustomCameraChanged)
    Q_PROPERTY(QString cameraBrand READ cameraBrand WRITE setCameraBrand NOTIFY cameraBrandChanged)
    Q_PROPERTY(QString cameraModel READ cameraModel WRITE setCameraModel NOTIFY cameraModelChanged)
    Q_PROPERTY(QStringList cameraBrandList READ cameraBrandList CONSTANT)
    Q_PROPERTY(QStringList cameraModelList READ cameraModelList WRITE setCameraModelList NOTIFY
                   cameraModelListChanged)
    Q_PROPERTY(Fact *valueSetIsDistance READ valueSetIsDistance CONSTANT)
    Q_PROPERTY(Fact *distanceToSurface READ distanceToSurface CONSTANT)
    Q_PROPERTY(Fact *imageDensity READ imageDensity CONSTANT)
    Q_PROPERTY(Fact *frontalOverlap READ frontalOverlap CONSTANT)
    Q_PROPERTY(Fact *sideOverlap READ sideOverlap CONSTANT)
    Q_PROPERTY(Fact *adjustedFootprintSide READ adjustedFootprintSide CONSTANT)
    Q_PROPERTY(Fact *adjustedFootprintFrontal READ adjustedFootprintFrontal CONSTANT)
    Q_PROPERTY(int distanceMode READ distanceMode WRITE setDistanceMode NOTIFY distanceModeChanged)
    Q_PROPERTY(double imageFootprintSide READ imageFootprintSide NOTIFY imageFootprintSideChanged)
    Q_PROPERTY(double imageFootprintFrontal READ imageFootprintFrontal NOTIFY imageFootprintFrontalChanged)

public:
    CameraCalc(PlanMasterController *masterController, const QString &settingsGroup, QObject *parent = nullptr);
    ~CameraCalc() override;

    static QString manualCameraName() { return QStringLiteral("Manual (no camera specs)"); }
    static QString customCameraName() { return QStringLiteral("Custom Camera"); }
    static QString xlatManualCameraName() { return tr("Manual (no camera specs)"); }
    static QString xlatCustomCameraName() { return tr("Custom Camera"); }

    /// The canonical form of a stored, display or older name; "Custom Camera" for a name no camera has.
    QString canonicalCameraName(const QString &cameraName) const;
    /// Sets brand, model and model list from a canonical camera name.
    void applyCanonicalCameraName(const QString &canonicalName);
    /// Keeps a name that an old plan gives together with its own sensor values.
    void setCameraNameFromLegacyLoad(const QString &cameraName);

    bool isManualCamera() const { return _cameraNameFact->rawValue().toString() == manualCameraName(); }
    bool isCustomCamera() const { return _cameraNameFact->rawValue().toString() == customCameraName(); }
    QString cameraBrand() const { return _cameraBrand; }
    QString cameraModel() const { return _cameraModel; }
    QStringList cameraBrandList() const { return _cameraBrandList; }
    QStringList cameraModelList() const { return _cameraModelList; }
    void setCameraBrand(const QString &cameraBrand);
    void setCameraModel(const QString &cameraModel);
    void setCameraModelList(const QStringList &cameraModelList);

    Fact *cameraName() const { return _cameraNameFact.get(); }
    Fact *valueSetIsDistance() const { return _valueSetIsDistanceFact.get(); }
    Fact *distanceToSurface() const { return _distanceToSurfaceFact.get(); }
    Fact *imageDensity() const { return _imageDensityFact.get(); }
    Fact *frontalOverlap() const { return _frontalOverlapFact.get(); }
    Fact *sideOverlap() const { return _sideOverlapFact.get(); }
    Fact *adjustedFootprintSide() const { return _adjustedFootprintSideFact.get(); }
    Fact *adjustedFootprintFrontal() const { return _adjustedFootprintFrontalFact.get(); }

    int distanceMode() const { return _distanceMode; }
    void setDistanceMode(int distanceMode);
    double imageFootprintSide() const { return _imageFootprintSide; }
    double imageFootprintFrontal() const { return _imageFootprintFrontal; }

    /// Writes the "CameraCalc" section.
    void save(QJsonObject &json) const;
    /// Reads a "CameraCalc" section of any version up to the current one. For a preset every value set runs
    /// the usual reactions.
    bool load(const QJsonObject &json, bool deprecatedFollowTerrain, QString &errorString, bool forPresets);

    static constexpr int jsonVersion = 2;

signals:
    void isManualCameraChanged();
    void isCustomCameraChanged();
    void cameraBrandChanged();
    void cameraModelChanged();
    void cameraModelListChanged();
    void distanceModeChanged(int distanceMode);
    void imageFootprintSideChanged(double imageFootprintSide);
    void imageFootprintFrontalChanged(double imageFootprintFrontal);

private slots:
    void _recalcTriggerDistance();
    void _setDirty();
    void _cameraNameChanged();

private:
    /// The value of a property of the known camera at index.
    QVariant _cameraValue(int index, const char *property) const;
    /// Index of the first known camera whose property equals value; -1 when none does.
    int _findCamera(const char *property, const QString &value) const;
    void _rebuildModelList();

    bool _disableRecalc = false;
    QString _cameraBrand;
    QString _cameraModel;
    QStringList _cameraBrandList;
    QStringList _cameraModelList;
    int _distanceMode = 1;
    double _imageFootprintSide = 0;
    double _imageFootprintFrontal = 0;
    QVariantList _knownCameraList;

    std::unique_ptr<SettingsFact> _cameraNameFact;
    std::unique_ptr<SettingsFact> _valueSetIsDistanceFact;
    std::unique_ptr<SettingsFact> _distanceToSurfaceFact;
    std::unique_ptr<SettingsFact> _imageDensityFact;
    std::unique_ptr<SettingsFact> _frontalOverlapFact;
    std::unique_ptr<SettingsFact> _sideOverlapFact;
    std::unique_ptr<SettingsFact> _adjustedFootprintSideFact;
    std::unique_ptr<SettingsFact> _adjustedFootprintFrontalFact;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
