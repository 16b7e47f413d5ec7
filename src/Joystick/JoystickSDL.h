#pragma once

#include "Joystick.h"

#include <QtCore/QMap>
#include <QtCore/QSharedPointer>

struct _SDL_Joystick;
struct _SDL_GameController;

// A joystick or game controller read through SDL 2.
class JoystickSDL : public Joystick
{
    Q_OBJECT

public:
    using JoystickMap = QMap<QString, Joystick *>;

    JoystickSDL(const QString &name, int axisCount, int buttonCount, int hatCount, bool isGameController,
                int deviceIndex, QObject *parent = nullptr);
    ~JoystickSDL() override;

    /// Starts SDL's joystick and game-controller subsystems and loads the mappings; false when SDL fails.
    static bool init();
    /// The joysticks present now, by display name; a device known from the previous call keeps its object.
    static QSharedPointer<JoystickMap> discover();
    /// Adds the lines of the mapping file (the compiled database by default) and of SDL_GAMECONTROLLERCONFIG to
    /// SDL; a line SDL refuses is skipped with a warning.
    static void loadMappingDatabase(const QString &path = QStringLiteral(":/gamecontrollerdb.txt"));

    bool isGameController() const { return _isGameController; }
    int deviceIndex() const { return _deviceIndex; }

protected:
    bool _openDevice() override;
    void _closeDevice() override;
    bool _updateDevice() override;
    bool _readButton(int button) override;
    int _readAxis(int axis) override;
    bool _readHat(int hat, int direction) override;

private:
    const bool _isGameController;
    std::atomic<int> _deviceIndex;
    _SDL_Joystick *_sdlJoystick = nullptr;
    _SDL_GameController *_sdlController = nullptr;
};
