// Linked into every test program: it logs warnings and above from the start, whatever application object it
// makes (ZvtTest::baseLogRules), and a program asked only for its cases' list leaves without static destructors.
#include "ZvtTestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <cstdio>
#include <cstdlib>

namespace {

const bool s_quiet = (ZvtTest::useLogRules(), true);

// A listing of the cases (-datatags, -functions) ends the program inside QTest::qExec, while threads the station
// started may still run (the shader warm-up's driver load): its exit skips the static destructors, which such a
// thread could meet half torn down (under the leak check the exit then hung).
const bool s_listingExit = []() {
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    const QList<QByteArray> args = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll().split('\0') : QList<QByteArray>();
    if (args.contains("-datatags") || args.contains("-functions")) {
        std::atexit([] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
    }
    return true;
}();

} // namespace
