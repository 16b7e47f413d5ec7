#include "JoystickManager.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(JoystickManagerLog, "zvt.joystick.joystickmanager")

JoystickManager::JoystickManager()
    : QObject(QCoreApplication::instance())
{
}

JoystickManager *JoystickManager::instance()
{
    static QMutex mutex;
    static QPointer<JoystickManager> s_instance;
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new JoystickManager();
    }
    return s_instance;
}

void JoystickManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<JoystickManager>("Zavolta.JoystickManager", 1, 0, "JoystickManager", QStringLiteral("Reference only"));
}

void JoystickManager::init()
{
    qCDebug(JoystickManagerLog) << "No joystick back end yet";
}
