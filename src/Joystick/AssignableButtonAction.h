#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// One action a joystick button can be given: its name and whether holding the button repeats it.
class AssignableButtonAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(bool canRepeat READ canRepeat CONSTANT)

public:
    AssignableButtonAction(const QString &action, bool canRepeat, QObject *parent = nullptr);

    QString action() const { return _action; }
    bool canRepeat() const { return _canRepeat; }

private:
    const QString _action;
    const bool _canRepeat;
};
