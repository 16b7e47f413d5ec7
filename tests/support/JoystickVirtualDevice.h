/*
 * Attaches a virtual joystick to SDL, opens it and lets a test move its axes and buttons through
 * the open handle. If attaching or opening fails the handle stays null, so check valid() before
 * using the setters.
 */
#pragma once

#include <SDL2/SDL.h>

#include <initializer_list>

// An SDL virtual joystick for the length of a test (or until detach()).
class VirtualJoystick
{
public:
    VirtualJoystick(const char *name, int axes, int buttons, int hats, SDL_JoystickType type = SDL_JOYSTICK_TYPE_UNKNOWN)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(axes);
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            // Device indexes shift as joysticks come and go; the instance ID does not, so detach()
            // searches by it.
            _id = SDL_JoystickGetDeviceInstanceID(index);
            _handle = SDL_JoystickOpen(index);
        }
    }
    ~VirtualJoystick() { detach(); }
    // May run twice, as when the destructor follows an explicit call: the handle is then null and
    // no device has the ID.
    void detach()
    {
        if (_handle) {
            SDL_JoystickClose(_handle);
            _handle = nullptr;
        }
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == _id && SDL_JoystickIsVirtual(i)) {
                (void)SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }
    bool valid() const { return _handle != nullptr; }
    // Values must lie in -32768 to 32767; the cast would wrap 32768 to -32768.
    void axis(int axis, int value) { (void)SDL_JoystickSetVirtualAxis(_handle, axis, Sint16(value)); }
    void button(int button, bool down) { (void)SDL_JoystickSetVirtualButton(_handle, button, down ? 1 : 0); }
    /// Sets the buttons at once: no read of the device comes between them.
    void buttons(std::initializer_list<int> buttons, bool down)
    {
        // SDL's joystick lock is recursive, so the calls in the loop can take it again.
        SDL_LockJoysticks();
        for (const int b : buttons) {
            button(b, down);
        }
        SDL_UnlockJoysticks();
    }

private:
    SDL_JoystickID _id = -1;
    SDL_Joystick *_handle = nullptr;
};
