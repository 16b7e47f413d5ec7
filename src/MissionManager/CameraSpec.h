#pragma once

#include "SettingsFact.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>

#include <memory>

class FactMetaData;

// The sensor description of a camera: sensor and image sizes, focal length, orientation and the shortest
// trigger interval, each a setting of the owner's settings group, with the dirty flag of the calculator built on it.
class CameraSpec : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Fact *sensorWidth READ sensorWidth CONSTANT)
    Q_PROPERTY(Fact *sensorHeight READ sensorHeight CONSTANT)
    Q_PROPERTY(Fact *imageWidth READ imageWidth CONSTANT)
    Q_PROPERTY(Fact *imageHeight READ imageHeight CONSTANT)
    Q_PROPERTY(Fact *focalLength READ focalLength CONSTANT)
    Q_PROPERTY(Fact *landscape READ landscape CONSTANT)
    Q_PROPERTY(Fact *fixedOrientation READ fixedOrientation CONSTANT)
    Q_PROPERTY(Fact *minTriggerInterval READ minTriggerInterval CONSTANT)

public:
    CameraSpec(const QString &settingsGroup, QObject *parent = nullptr);
    ~CameraSpec() override;

    Fact *sensorWidth() const { return _sensorWidthFact.get(); }
    Fact *sensorHeight() const { return _sensorHeightFact.get(); }
    Fact *imageWidth() const { return _imageWidthFact.get(); }
    Fact *imageHeight() const { return _imageHeightFact.get(); }
    Fact *focalLength() const { return _focalLengthFact.get(); }
    Fact *landscape() const { return _landscapeFact.get(); }
    Fact *fixedOrientation() const { return _fixedOrientationFact.get(); }
    Fact *minTriggerInterval() const { return _minTriggerIntervalFact.get(); }

    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

    /// Writes the eight sensor keys.
    void save(QJsonObject &json) const;
    /// Reads the eight sensor keys; nothing is set unless all of them are there with their types.
    bool load(const QJsonObject &json, QString &errorString);

    static constexpr const char *sensorWidthName = "SensorWidth";
    static constexpr const char *sensorHeightName = "SensorHeight";
    static constexpr const char *imageWidthName = "ImageWidth";
    static constexpr const char *imageHeightName = "ImageHeight";
    static constexpr const char *focalLengthName = "FocalLength";
    static constexpr const char *landscapeName = "Landscape";
    static constexpr const char *fixedOrientationName = "FixedOrientation";
    static constexpr const char *minTriggerIntervalName = "MinTriggerInterval";

signals:
    void dirtyChanged(bool dirty);


private:
    bool _dirty = false;
    std::unique_ptr<SettingsFact> _sensorWidthFact;
    std::unique_ptr<SettingsFact> _sensorHeightFact;
    std::unique_ptr<SettingsFact> _imageWidthFact;
    std::unique_ptr<SettingsFact> _imageHeightFact;
    std::unique_ptr<SettingsFact> _focalLengthFact;
    std::unique_ptr<SettingsFact> _landscapeFact;
    std::unique_ptr<SettingsFact> _fixedOrientationFact;
    std::unique_ptr<SettingsFact> _minTriggerIntervalFact;

    static QMap<QString, FactMetaData *> _metaDataMap;
};
