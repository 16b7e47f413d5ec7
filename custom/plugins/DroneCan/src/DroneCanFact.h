#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One parameter of a DroneCAN node: its value with minimum, maximum and default, as read from the node.
class DroneCanFact : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int nodeId READ nodeId CONSTANT)
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QVariant min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(QVariant max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(QVariant defaultValue READ defaultValue WRITE setDefaultValue NOTIFY defaultValueChanged)
    Q_PROPERTY(QString valueStr READ valueStr NOTIFY valueChanged)
    Q_PROPERTY(QString minStr READ minStr NOTIFY minChanged)
    Q_PROPERTY(QString maxStr READ maxStr NOTIFY maxChanged)
    Q_PROPERTY(QString defaultValueStr READ defaultValueStr NOTIFY defaultValueChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)

public:
    DroneCanFact(int nodeId, const QString &name, QObject *parent = nullptr);

    QString name() const { return _name; }
    int nodeId() const { return _nodeId; }
    QVariant value() const { return _value; }
    QVariant min() const { return _min; }
    QVariant max() const { return _max; }
    QVariant defaultValue() const { return _defaultValue; }
    QString valueStr() const { return _text(_value); }
    QString minStr() const { return _text(_min); }
    QString maxStr() const { return _text(_max); }
    QString defaultValueStr() const { return _text(_defaultValue); }
    /// Why the last setValue refused its value; empty after one that stored.
    QString refusal() const { return _refusal; }

    /// Converts value to the type of the current one (integers to 64 bits) and stores it when it differs, or
    /// always with force. False, and nothing stored, for a value the type cannot hold: text that is no number
    /// ("2,5", "1e"), no finite number, a real that does not round to a finite single, a number outside the
    /// node's own minimum and maximum where it gives them (a single-precision parameter compared in single
    /// precision), or for a bool none of "true", "false", "1", "0"; the reason is in refusal.
    Q_INVOKABLE bool setValue(const QVariant &value, bool force = false);
    /// The node's own answer: shown as it came, whatever the checks of a typed value say.
    void setValueFromNode(const QVariant &value);
    void setMin(const QVariant &min);
    void setMax(const QVariant &max);
    void setDefaultValue(const QVariant &defaultValue);

    /// value as a 64-bit signed integer; false when it is no whole number in that range.
    static bool toInt64(const QVariant &value, qint64 *result);
    /// value as a finite double; false when it is none.
    static bool toDouble(const QVariant &value, double *result);
    /// value as a bool; text only as "true", "false", "1" or "0" (any case).
    static bool toBool(const QVariant &value, bool *result);

signals:
    void valueChanged(QVariant value);
    void minChanged(QVariant min);
    void maxChanged(QVariant max);
    void defaultValueChanged(QVariant defaultValue);
    void valueUpdated();
    void refusalChanged();

private:
    static QString _text(const QVariant &value);
    /// value in the type of the current value; the reason it cannot be, or empty.
    QString _convert(const QVariant &value, QVariant *converted) const;
    /// Why number (a 64-bit integer, a float or a double), typed as typed, is outside the node's minimum and
    /// maximum where it gave them; empty when inside.
    QString _limitRefusal(const QVariant &number, const QString &typed) const;

    const int _nodeId;
    const QString _name;
    QVariant _value;
    QVariant _min;
    QVariant _max;
    QVariant _defaultValue;
    QString _refusal;
};
