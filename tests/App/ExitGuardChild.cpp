// A process with the station's exit() and guard: it registers an exit handler after the guard's, as a library
// loaded later does, and calls exit(3) while its application runs ("--no-guard": without installing the guard).
#include "ZvtExitGuard.h"

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2 || std::strcmp(argv[1], "--no-guard") != 0) {
        ZvtExitGuard::install();
    }
    (void)std::atexit([] {
        std::fputs("later exit handler ran\n", stdout);
        std::fflush(stdout);
    });
    std::exit(3);
}
