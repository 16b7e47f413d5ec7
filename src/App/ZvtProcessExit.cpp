// The executable's exit(), linked into the station's executable alone: it comes before the C library's for every
// library, plug-ins included, so that while the application runs the guard ends the process before any exit
// handler runs (ZvtExitGuard.h). Otherwise it is the C library's.
#include "ZvtExitGuard.h"

#include <dlfcn.h>

extern "C" void exit(int status) noexcept
{
    ZvtExitGuard::endIfRunning(status);
    using ExitFunction = void (*)(int);
    const auto libraryExit = reinterpret_cast<ExitFunction>(::dlsym(RTLD_NEXT, "exit"));
    libraryExit(status);
    __builtin_unreachable();
}
