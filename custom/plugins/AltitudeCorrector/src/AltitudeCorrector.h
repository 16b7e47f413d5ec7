/*
 * Exposes one mission altitude corrector to QML through a plugin object. The property is CONSTANT
 * and so has no change signal, which means initialize should run before QML first reads it; a
 * binding made earlier would keep null.
 */
#pragma once

#include "MissionAltitudeCorrector.h"
#include "PluginsBase.h"

#include <QtCore/QPointer>


// The plan view's altitude corrector: owns the mission altitude corrector and gives it to QML.
class AltitudeCorrector : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(MissionAltitudeCorrector *missionAltitudeCorrector READ missionAltitudeCorrector CONSTANT)

public:
    explicit AltitudeCorrector(QObject *parent = nullptr);
    ~AltitudeCorrector() override;

    QString pluginName() const override { return QStringLiteral("AltitudeCorrector"); }
    QString displayName() const override { return QStringLiteral("高度修正器"); }
    QString description() const override
    {
        return QStringLiteral("提供航线高度修正功能，通过获取高程数据对航线中的航点进行修改");
    }
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// None until initialize.
    MissionAltitudeCorrector *missionAltitudeCorrector() const { return _corrector; }

private:
    // Turns null by itself if the corrector is destroyed, and stays null while the plugin is
    // disabled.
    QPointer<MissionAltitudeCorrector> _corrector;
};
