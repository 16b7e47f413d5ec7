#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One proposed parameter change of the initial tune: the parameter, its label, the vehicle's value when the
// proposal was made, the proposed value, and whether it is selected for writing.
class ModifyFact : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString param READ param WRITE setParam NOTIFY paramChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QVariant oldValue READ oldValue WRITE setOldValue NOTIFY oldValueChanged)
    Q_PROPERTY(QVariant newValue READ newValue WRITE setNewValue NOTIFY newValueChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)

public:
    explicit ModifyFact(QObject *parent = nullptr);
    ModifyFact(const QString &param, const QString &name, const QVariant &oldValue, const QVariant &newValue,
               QObject *parent = nullptr);

    QString param() const { return _param; }
    QString name() const { return _name; }
    QVariant oldValue() const { return _oldValue; }
    QVariant newValue() const { return _newValue; }
    bool checked() const { return _checked; }

    void setParam(const QString &param);
    void setName(const QString &name);
    /// Leaves checked alone.
    void setOldValue(const QVariant &oldValue);
    /// Also selects the entry exactly when the new value differs from the old one.
    void setNewValue(const QVariant &newValue);
    void setChecked(bool checked);

    /// Whether the proposed value differs from the vehicle's (compared as numbers where both are).
    bool differs() const;

signals:
    void paramChanged();
    void nameChanged();
    void oldValueChanged();
    void newValueChanged();
    void checkedChanged();

private:
    QString _param;
    QString _name;
    QVariant _oldValue;
    QVariant _newValue;
    bool _checked = false;
};
