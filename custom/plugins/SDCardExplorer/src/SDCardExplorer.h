#pragma once

#include "FileSystemModel.h"
#include "PluginsBase.h"

// The edition's SD-card explorer plug-in: registers the explorer's QML types (the tree model as a creatable type,
// the table model for reference) beside its own singleton, and keeps one tree model of its own for who asks.
class SDCardExplorer : public PluginsBase
{
    Q_OBJECT

public:
    explicit SDCardExplorer(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("SDCardExplorer"); }
    QString displayName() const override;
    QString description() const override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The plug-in's tree model, made on first use.
    Q_INVOKABLE FileSystemModel *fileSystemModel();

private:
    FileSystemModel *_fileSystemModel = nullptr;
};
