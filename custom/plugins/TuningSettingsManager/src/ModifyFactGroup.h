#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

class ModifyFact;
class QmlObjectListModel;

// One titled group of proposed parameter changes, in insertion order; the group owns its entries.
class ModifyFactGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    Q_PROPERTY(QmlObjectListModel *modifyFactList READ modifyFactList CONSTANT)

public:
    explicit ModifyFactGroup(const QString &groupName = QString(), QObject *parent = nullptr);
    ~ModifyFactGroup() override;

    QString groupName() const { return _groupName; }
    void setGroupName(const QString &groupName);
    QmlObjectListModel *modifyFactList() const { return _modifyFactList; }

    /// The entry of this parameter, or nullptr.
    ModifyFact *find(const QString &param) const;
    /// Updates the parameter's entry in place, or appends a new one; either way it is selected exactly when the
    /// new value differs from the old one.
    ModifyFact *addModifyFact(const QString &param, const QString &name, const QVariant &oldValue,
                              const QVariant &newValue);

signals:
    void groupNameChanged();

private:
    QString _groupName;
    QmlObjectListModel *_modifyFactList = nullptr;
};
