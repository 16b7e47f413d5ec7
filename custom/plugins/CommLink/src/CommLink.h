#pragma once

#include "PluginsBase.h"

class LinkInterface;

// Serves the link-management screens: three requests to open a view, the name of a new link, and counts of
// links and vehicles.
class CommLink : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(bool openCommLinkView READ openCommLinkView WRITE setOpenCommLinkView NOTIFY openCommLinkViewChanged)
    Q_PROPERTY(bool openCreateLinkView READ openCreateLinkView WRITE setOpenCreateLinkView NOTIFY openCreateLinkViewChanged)
    Q_PROPERTY(bool openCreateSimulatorView READ openCreateSimulatorView WRITE setOpenCreateSimulatorView
                   NOTIFY openCreateSimulatorViewChanged)

public:
    explicit CommLink(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("CommLink"); }
    QString displayName() const override { return QStringLiteral("连接管理"); }
    QString description() const override { return QStringLiteral("辅助管理连接相关"); }

    bool openCommLinkView() const { return _openCommLinkView; }
    bool openCreateLinkView() const { return _openCreateLinkView; }
    bool openCreateSimulatorView() const { return _openCreateSimulatorView; }
    void setOpenCommLinkView(bool open);
    void setOpenCreateLinkView(bool open);
    void setOpenCreateSimulatorView(bool open);

    /// The number of managed vehicles that use the link; 0 for null.
    Q_INVOKABLE int getVehicleCountOnLink(LinkInterface *link) const;
    /// "Untitled" and one more than the highest number of the links named so.
    Q_INVOKABLE QString getDefaultLinkName() const;
    /// The link configurations that are not dynamic.
    Q_INVOKABLE int getManualLinkCount() const;

signals:
    void openCommLinkViewChanged();
    void openCreateLinkViewChanged();
    void openCreateSimulatorViewChanged();

private:
    bool _openCommLinkView = false;
    bool _openCreateLinkView = false;
    bool _openCreateSimulatorView = false;
};
