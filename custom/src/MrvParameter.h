#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One vehicle parameter to write and verify: its name, the expected value and how the value is applied.
class MrvParameter : public QObject
{
    Q_OBJECT

public:
    enum Mode {
        Assign = 0,   ///< write the value itself
        SetBits = 1,  ///< OR the value's bits into the current value
        KeepBits = 3, ///< AND the current value with the value's bits
    };
    Q_ENUM(Mode)

    explicit MrvParameter(QObject *parent = nullptr);
    MrvParameter(const QString &name, const QVariant &value, int mode, bool ignoreIfMissing, bool skipWrite,
                 bool skipVerify, QObject *parent);

    QString name() const { return _name; }
    QVariant value() const { return _value; }
    int mode() const { return _mode; }
    bool ignoreIfMissing() const { return _ignoreIfMissing; }
    bool skipWrite() const { return _skipWrite; }
    bool skipVerify() const { return _skipVerify; }

    void setValue(const QVariant &value);
    void setSkipWrite(bool skipWrite) { _skipWrite = skipWrite; }
    void setSkipVerify(bool skipVerify) { _skipVerify = skipVerify; }
    /// Switches writing and comparing on or off together.
    void setEnabled(bool enabled);

private:
    QString _name;
    QVariant _value;
    int _mode = Assign;
    bool _ignoreIfMissing = false;
    bool _skipWrite = false;
    bool _skipVerify = false;
};
