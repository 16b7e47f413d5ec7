/*
 * Offers the loaded actions to QML as a list model that stays the same object for the manager's
 * lifetime, so views can hold on to it across reloads.
 */
#pragma once

#include "QmlObjectListModel.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Fact;

// The actions of a user's MAVLink actions file, named by a settings fact and reloaded whenever it changes.
class MavlinkActionManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Fact *actionFileNameFact READ actionFileNameFact WRITE setActionFileNameFact NOTIFY
                   actionFileNameFactChanged)
    Q_PROPERTY(QmlObjectListModel *actions READ actions CONSTANT)

public:
    explicit MavlinkActionManager(QObject *parent = nullptr);
    MavlinkActionManager(Fact *actionFileNameFact, QObject *parent = nullptr);
    ~MavlinkActionManager() override;

    Fact *actionFileNameFact() const { return _actionFileNameFact.data(); }
    void setActionFileNameFact(Fact *actionFileNameFact);
    QmlObjectListModel *actions() { return &_actions; }

signals:
    void actionFileNameFactChanged();

private slots:
    void _loadActionsFile();

private:
    void _fail(const QString &message);

    // Turns null if the fact is destroyed, so a later load sees no name and leaves the list empty.
    QPointer<Fact> _actionFileNameFact;
    QmlObjectListModel _actions;
};
