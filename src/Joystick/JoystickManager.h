#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>

class Joystick;

// The process-wide owner of the joysticks: finds the devices through SDL, follows hot-plugging every second and
// keeps the operator's active joystick.
class JoystickManager : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Joystick.h")
    Q_PROPERTY(QVariantList joysticks READ joysticks NOTIFY availableJoysticksChanged)
    Q_PROPERTY(QStringList joystickNames READ joystickNames NOTIFY availableJoysticksChanged)
    Q_PROPERTY(Joystick *activeJoystick READ activeJoystick WRITE setActiveJoystick NOTIFY activeJoystickChanged)
    Q_PROPERTY(QString activeJoystickName READ activeJoystickName WRITE setActiveJoystickName NOTIFY
                   activeJoystickNameChanged)

public:
    /// The one manager, created on first use; deleted with the application object.
    static JoystickManager *instance();
    static void registerQmlTypes();
    ~JoystickManager() override;

    QVariantList joysticks() const;
    QStringList joystickNames() const { return _joysticks->keys(); }
    Joystick *activeJoystick() const { return _activeJoystick; }
    void setActiveJoystick(Joystick *joystick);
    QString activeJoystickName() const;
    void setActiveJoystickName(const QString &name);

    /// Starts the SDL back end and the hot-plug polling.
    Q_INVOKABLE void init();

signals:
    void activeJoystickChanged(Joystick *joystick);
    void activeJoystickNameChanged(const QString &name);
    void availableJoysticksChanged();

private slots:
    void _updateAvailableJoysticks();

private:
    JoystickManager();
    void _rescanJoysticks();

    Joystick *_activeJoystick = nullptr;
    QSharedPointer<QMap<QString, Joystick *>> _joysticks;
    QTimer _pollTimer;
};
