/*
 * Finds joysticks and game controllers through SDL 2 and reads their state. discover() lists the
 * devices present, reusing the object of a device it has handed out before and opening a new one
 * just long enough to count its features. The instance methods then open the device by its index,
 * refresh SDL's state and read buttons, axes and hats from it. A game controller is held through
 * two pointers, of which only _sdlController is owned.
 */
#include "JoystickSDL.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTextStream>

#include <SDL2/SDL.h>

ZVT_LOGGING_CATEGORY(JoystickSDLLog, "zvt.joystick.joysticksdl")

JoystickSDL::JoystickSDL(const QString &name, int axisCount, int buttonCount, int hatCount, bool isGameController,
                         int deviceIndex, QObject *parent)
    : Joystick(name, axisCount, buttonCount, hatCount, parent)
    , _isGameController(isGameController)
    , _deviceIndex(deviceIndex)
{
}

JoystickSDL::~JoystickSDL() = default;

bool JoystickSDL::init()
{
    // Needed before SDL starts when the program does not enter through SDL's own main; without it
    // the initialisation can fail.
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) < 0) {
        (void)SDL_JoystickEventState(SDL_IGNORE);
        qCWarning(JoystickSDLLog) << "Failed to initialize SDL:" << SDL_GetError();
        return false;
    }
    loadMappingDatabase();
    return true;
}

void JoystickSDL::loadMappingDatabase(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qCWarning(JoystickSDLLog) << "Couldn't load GameController mapping database.";
        return;
    }
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // SDL returns 1 for a new mapping and 0 for an update of a known one, so only -1 is a
        // refusal.
        if (SDL_GameControllerAddMapping(line.toLocal8Bit().constData()) == -1) {
            qCWarning(JoystickSDLLog) << "Couldn't add GameController mapping:" << SDL_GetError();
        }
    }
    // Applied after the file, so an entry here replaces the file's mapping for the same
    // controller.
    const QByteArray environment = qgetenv("SDL_GAMECONTROLLERCONFIG");
    if (environment.isEmpty()) {
        return;
    }
    const QStringList parts = QString::fromLocal8Bit(environment).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (SDL_GameControllerAddMapping(part.toLocal8Bit().constData()) == -1) {
            qCWarning(JoystickSDLLog) << "Couldn't add GameController mapping:" << part << "Error:" << SDL_GetError();
        }
    }
}

QSharedPointer<JoystickSDL::JoystickMap> JoystickSDL::discover()
{
    static QSharedPointer<JoystickMap> s_previous = QSharedPointer<JoystickMap>::create();
    qCDebug(JoystickSDLLog) << "Discovering joysticks";
    auto found = QSharedPointer<JoystickMap>::create();
    // SDL_NumJoysticks() is negative on failure, which gives an empty list.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const QString name = QString::fromUtf8(SDL_JoystickNameForIndex(i));
        // Devices of one name are told apart by a counter, so "X 1" keeps its object as "X" does.
        QString displayName = name;
        for (int counter = 1; found->contains(displayName); ++counter) {
            displayName = QStringLiteral("%1 %2").arg(name).arg(counter);
        }
        // A known device moves from the old map to the new one with its object. Objects left in
        // the old map belong to devices that are gone; they are not deleted here, and the caller
        // has to release them.
        if (s_previous->contains(displayName)) {
            auto *known = static_cast<JoystickSDL *>(s_previous->value(displayName));
            found->insert(displayName, known);
            // SDL's indexes shift when devices come or go: once device 0 is unplugged, device 1
            // becomes 0. The next _openDevice() needs the present index.
            known->_deviceIndex = i;
            (void)s_previous->remove(displayName);
            qCDebug(JoystickSDLLog) << "Skipping duplicate" << displayName;
            continue;
        }
        SDL_Joystick *sdlJoystick = SDL_JoystickOpen(i);
        if (!sdlJoystick) {
            qCWarning(JoystickSDLLog) << "SDL failed opening joystick" << name << "error:" << SDL_GetError();
            continue;
        }
        // Drops older errors, so that the warning below shows what the counting calls reported.
        SDL_ClearError();
        int axes = SDL_JoystickNumAxes(sdlJoystick);
        int buttons = SDL_JoystickNumButtons(sdlJoystick);
        int hats = SDL_JoystickNumHats(sdlJoystick);
        if (axes < 0 || buttons < 0 || hats < 0) {
            qCWarning(JoystickSDLLog) << "SDL error parsing joystick features:" << SDL_GetError();
            axes = std::max(axes, 0);
            buttons = std::max(buttons, 0);
            hats = std::max(hats, 0);
        }
        SDL_JoystickClose(sdlJoystick);
        const bool isGameController = SDL_IsGameController(i) == SDL_TRUE;
        qCDebug(JoystickSDLLog) << name << "axes:" << axes << "buttons:" << buttons << "hats:" << hats
                                << "isGC:" << isGameController;
        auto *joystick = new JoystickSDL(displayName, axes, buttons, hats, isGameController, i);
        if (isGameController) {
            joystick->_applyGameControllerDefaults();
        }
        found->insert(displayName, joystick);
    }
    if (found->isEmpty()) {
        qCDebug(JoystickSDLLog) << "None found";
    }
    // The caller gets a copy, because the next call removes entries from s_previous; with a shared
    // map the caller's own list would shrink during that scan.
    s_previous = found;
    return QSharedPointer<JoystickMap>::create(*found);
}

bool JoystickSDL::_openDevice()
{
    if (_isGameController) {
        _sdlController = SDL_GameControllerOpen(_deviceIndex);
        // Borrowed from the controller, so it is not closed on its own: SDL_GameControllerClose()
        // releases it too.
        _sdlJoystick = _sdlController ? SDL_GameControllerGetJoystick(_sdlController) : nullptr;
    } else {
        _sdlJoystick = SDL_JoystickOpen(_deviceIndex);
    }
    if (!_sdlJoystick) {
        qCWarning(JoystickSDLLog) << "SDL_JoystickOpen failed:" << SDL_GetError();
        return false;
    }
    qCDebug(JoystickSDLLog) << "Opened" << SDL_JoystickName(_sdlJoystick) << "joystick at" << _sdlJoystick;
    return true;
}

void JoystickSDL::_closeDevice()
{
    // The poll thread ends here: SDL frees its per-thread data (the error text) only for threads it started.
    const auto freeThreadData = qScopeGuard([]() { SDL_TLSCleanup(); });
    // The guard above still frees the thread data on this early return.
    if (!_sdlJoystick) {
        qCWarning(JoystickSDLLog) << "Attempt to close null joystick!";
        return;
    }
    qCDebug(JoystickSDLLog) << "Closing" << SDL_JoystickName(_sdlJoystick) << "joystick at" << _sdlJoystick;
    if (_sdlController) {
        SDL_GameControllerClose(_sdlController);
    } else {
        SDL_JoystickClose(_sdlJoystick);
    }
    // With both pointers null, a later read gives false or 0 and a second close ends at the check
    // above.
    _sdlController = nullptr;
    _sdlJoystick = nullptr;
}

bool JoystickSDL::_updateDevice()
{
    if (_isGameController) {
        SDL_GameControllerUpdate();
    } else {
        SDL_JoystickUpdate();
    }
    return true;
}

bool JoystickSDL::_readButton(int button)
{
    if (_sdlController) {
        // A controller takes SDL's standard button numbers, a plain joystick its own raw ones.
        return SDL_GameControllerGetButton(_sdlController, SDL_GameControllerButton(button)) == 1;
    }
    return _sdlJoystick && SDL_JoystickGetButton(_sdlJoystick, button) == 1;
}

int JoystickSDL::_readAxis(int axis)
{
    if (_sdlController) {
        return SDL_GameControllerGetAxis(_sdlController, SDL_GameControllerAxis(axis));
    }
    return _sdlJoystick ? SDL_JoystickGetAxis(_sdlJoystick, axis) : 0;
}

bool JoystickSDL::_readHat(int hat, int direction)
{
    static constexpr Uint8 kHatBits[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
    if (direction < 0 || direction > 3 || !_sdlJoystick) {
        return false;
    }
    // A diagonal sets two bits, so up and right together answer true for direction 0 and for
    // direction 3.
    return (SDL_JoystickGetHat(_sdlJoystick, hat) & kHatBits[direction]) != 0;
}
