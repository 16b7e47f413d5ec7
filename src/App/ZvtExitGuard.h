#pragma once

// A process that is ended by exit() while the application object exists (the X platform plug-in does so when
// the display goes away) would run its exit handlers and static destructors beside a live QML engine, live
// vehicles and running threads: the edition's plug-ins, cleaned up and deleted by their static registry then,
// touch what is gone or still in use. The guard ends such a process at once with exit()'s status instead.
// Xlib, on its side, would call exit() from whichever thread meets the lost display first, the scene graph's
// render thread among them, beside the main thread's; with the guard such a thread ends the process at once.
// The exit handlers of what comes after the set-up (the GL driver and LLVM loaded at the first frame, Qt's host
// lookup pool made at the first lookup) would run before the guard's: the executable's own exit()
// (ZvtProcessExit.cpp) calls endIfRunning() first, so that none of them runs beside the render thread.
class ZvtExitGuard
{
public:
    /// Called on the application's thread once the application is set up, so that the guard's exit handler
    /// runs before those of the static objects made until then.
    static void install();
    /// Ends the process at once with status when the guard is installed and the application object exists;
    /// returns otherwise.
    static void endIfRunning(int status);
};
