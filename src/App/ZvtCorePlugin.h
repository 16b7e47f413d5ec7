#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class FactMetaData;
class QQmlApplicationEngine;

// The interface through which an edition customises the core station.
class ZvtCorePlugin : public QObject
{
    Q_OBJECT

public:
    explicit ZvtCorePlugin(QObject *parent = nullptr);
    ~ZvtCorePlugin() override;

    /// The process-wide plug-in: the edition's, created on first use.
    static ZvtCorePlugin *instance();

    virtual void init() {}
    virtual void cleanup() {}

    virtual QQmlApplicationEngine *createQmlApplicationEngine(QObject *parent);
    virtual void createRootWindow(QQmlApplicationEngine *qmlEngine);

    /// Asked once by every settings group when it is created.
    virtual bool overrideSettingsGroupVisibility(const QString &name);
    /// May adjust a setting's metadata when its fact is created; returns whether the setting is visible.
    virtual bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData);

    virtual QString versionCheckUrl() const { return QString(); }
    virtual QString newVersionDownloadLocation() const;
};
