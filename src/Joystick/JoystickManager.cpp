/*
 * Keeps a map of display names to joystick objects in step with the devices SDL reports. init()
 * starts SDL, scans once and then lets a timer drain the SDL event queue, where an add or remove
 * event runs the same full rescan. The rescan takes the new map from JoystickSDL::discover(),
 * releases the objects no longer in it and picks the active joystick by the name kept in the
 * settings. Changes of the active joystick go through setActiveJoystick(), which stops polling on
 * the old one before it signals the new one.
 */
#include "JoystickManager.h"

#include "Joystick.h"
#include "JoystickSDL.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtQml/QQmlEngine>

#include <SDL2/SDL.h>

#include <memory>

ZVT_LOGGING_CATEGORY(JoystickManagerLog, "zvt.joystick.joystickmanager")

namespace {

constexpr int kHotPlugIntervalMs = 1000;
constexpr int kReleaseWaitMs = 1000;

const QString kSettingsGroup = QStringLiteral("JoystickManager");
const QString kActiveJoystickKey = QStringLiteral("ActiveJoystick");

} // namespace

JoystickManager::JoystickManager()
    : QObject(QCoreApplication::instance())
    , _joysticks(QSharedPointer<QMap<QString, Joystick *>>::create())
{
    _pollTimer.setInterval(ZvtTimerScale::ms(kHotPlugIntervalMs));
    _pollTimer.setSingleShot(false);
}

JoystickManager::~JoystickManager()
{
    for (auto it = _joysticks->cbegin(); it != _joysticks->cend(); ++it) {
        qCDebug(JoystickManagerLog) << "Releasing joystick:" << it.key();
        it.value()->shutDownThread();
        delete it.value();
    }
}

// The mutex keeps two threads from creating two managers, and the QPointer goes null when the
// manager is deleted, so no stale pointer is returned. The application object has to exist at the
// first call, or the manager is left without a parent.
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
    qmlRegisterUncreatableType<JoystickManager>("Zavolta.JoystickManager", 1, 0, "JoystickManager",
                                                QStringLiteral("Reference only"));
    qmlRegisterUncreatableType<Joystick>("Zavolta.JoystickManager", 1, 0, "Joystick", QStringLiteral("Reference only"));
}

void JoystickManager::init()
{
    qCDebug(JoystickManagerLog) << "Starting the joystick back end";
    if (!JoystickSDL::init()) {
        return;
    }
    // Devices already plugged in are listed at once, without waiting for a timer tick. A second
    // init() scans again, but the unique connection keeps the slot from running twice per tick.
    _rescanJoysticks();
    (void)connect(&_pollTimer, &QTimer::timeout, this, &JoystickManager::_updateAvailableJoysticks,
                  Qt::UniqueConnection);
    _pollTimer.start();
}

QVariantList JoystickManager::joysticks() const
{
    QVariantList list;
    for (Joystick *joystick : std::as_const(*_joysticks)) {
        list.append(QVariant::fromValue(joystick));
    }
    return list;
}

QString JoystickManager::activeJoystickName() const
{
    return _activeJoystick ? _activeJoystick->name() : QString();
}

void JoystickManager::setActiveJoystickName(const QString &name)
{
    if (!_joysticks->contains(name)) {
        qCWarning(JoystickManagerLog) << "Set active not in map" << name;
        return;
    }
    setActiveJoystick(_joysticks->value(name));
}

void JoystickManager::setActiveJoystick(Joystick *joystick)
{
    if (joystick && !_joysticks->contains(joystick->name())) {
        qCWarning(JoystickManagerLog) << "Set active not in map" << joystick->name();
        return;
    }
    if (joystick == _activeJoystick) {
        return;
    }
    if (_activeJoystick) {
        _activeJoystick->stopPolling();
    }
    _activeJoystick = joystick;
    // The name is stored only for a real joystick. When the last device is unplugged the stored
    // name therefore survives, and the device is selected again on its return.
    if (_activeJoystick) {
        qCDebug(JoystickManagerLog) << "Set active:" << _activeJoystick->name();
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->beginGroup(kSettingsGroup);
        settings->setValue(kActiveJoystickKey, _activeJoystick->name());
    }
    emit activeJoystickChanged(_activeJoystick);
    emit activeJoystickNameChanged(activeJoystickName());
}

void JoystickManager::_rescanJoysticks()
{
    const QSharedPointer<QMap<QString, Joystick *>> found = JoystickSDL::discover();
    // The active joystick is cleared while its object still exists, since setActiveJoystick()
    // calls stopPolling() on it and the loop below releases it.
    if (_activeJoystick && !found->contains(_activeJoystick->name())) {
        qCDebug(JoystickManagerLog) << "Active joystick removed";
        setActiveJoystick(nullptr);
    }
    const QList<Joystick *> kept = found->values();
    for (auto it = _joysticks->cbegin(); it != _joysticks->cend(); ++it) {
        Joystick *joystick = it.value();
        if (kept.contains(joystick)) {
            continue;
        }
        qCDebug(JoystickManagerLog) << "Releasing joystick:" << it.key();
        joystick->stopPolling();
        if (!joystick->wait(kReleaseWaitMs)) {
            // Deleting a running thread aborts the process: the object goes once its thread has finished.
            (void)connect(joystick, &QThread::finished, joystick, &QObject::deleteLater);
            // The thread may finish between the timed-out wait and the connect, and the signal is
            // then missed; this check covers that gap. Calling deleteLater() twice deletes the
            // object once.
            if (joystick->isFinished()) {
                joystick->deleteLater();
            }
        } else {
            joystick->deleteLater();
        }
    }
    _joysticks = found;
    emit availableJoysticksChanged();

    // firstKey() and first() below need a map with entries.
    if (_joysticks->isEmpty()) {
        setActiveJoystick(nullptr);
        return;
    }
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(kSettingsGroup);
    QString name = settings->value(kActiveJoystickKey).toString();
    if (name.isEmpty()) {
        name = _joysticks->firstKey();
    }
    // A stored name that is not plugged in gives way to the first in key order: with A and B
    // present and C stored, A becomes active and replaces C in the settings.
    setActiveJoystick(_joysticks->contains(name) ? _joysticks->value(name) : _joysticks->first());
    settings->setValue(kActiveJoystickKey, _activeJoystick->name());
}

void JoystickManager::_updateAvailableJoysticks()
{
    SDL_Event event;
    // The whole queue is emptied on each tick. A game controller can post both a joystick and a
    // controller event and so cause two scans; the second finds the known objects and keeps them.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            qCDebug(JoystickManagerLog) << "SDL ERROR:" << SDL_GetError();
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_CONTROLLERDEVICEADDED:
            qCDebug(JoystickManagerLog) << "Joystick added:" << event.jdevice.which;
            _rescanJoysticks();
            break;
        case SDL_JOYDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMOVED:
            qCDebug(JoystickManagerLog) << "Joystick removed:" << event.jdevice.which;
            _rescanJoysticks();
            break;
        default:
            break;
        }
    }
}
