#pragma once

#include "PluginsBase.h"

#include <QtCore/QMetaObject>

class QmlObjectListModel;

// The edition's PrecheckList plug-in: the interactive checks of the pre-flight checklist (one list for fixed-wing
// and VTOL vehicles, one for the others) as prototype actions, and the rule that the checklist, once switched on,
// must pass before arming. QML reaches it as the singleton PrecheckList.
class PrecheckList : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *fixedWingActionList READ fixedWingActionList CONSTANT)
    Q_PROPERTY(QmlObjectListModel *commonActionList READ commonActionList CONSTANT)
    Q_PROPERTY(bool hidePlanCompleteDialog READ hidePlanCompleteDialog WRITE setHidePlanCompleteDialog NOTIFY
                   hidePlanCompleteDialogChanged)

public:
    explicit PrecheckList(QObject *parent = nullptr);
    ~PrecheckList() override;

    QString pluginName() const override { return QStringLiteral("PrecheckList"); }
    QString displayName() const override;
    QString description() const override;
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    QmlObjectListModel *fixedWingActionList() const { return _fixedWingActionList; }
    QmlObjectListModel *commonActionList() const { return _commonActionList; }
    bool hidePlanCompleteDialog() const { return _hidePlanCompleteDialog; }
    void setHidePlanCompleteDialog(bool hide);

signals:
    void hidePlanCompleteDialogChanged();

private:
    QmlObjectListModel *_fixedWingActionList;
    QmlObjectListModel *_commonActionList;
    bool _hidePlanCompleteDialog = false;
    QMetaObject::Connection _checklistBinding;
};
