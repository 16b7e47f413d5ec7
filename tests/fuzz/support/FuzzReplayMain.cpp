// The normal and sanitizer trees' main of a fuzz target: hands the target every file of its seed corpus and of
// its regression inputs (the fuzzer's findings), once each, as libFuzzer would. A crash, a sanitizer report or a
// hang fails the test; the file under way is named first.
#include "ZvtFuzz.h"
#include "ZvtTestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char *argv[])
{
    if (LLVMFuzzerInitialize) {
        (void)LLVMFuzzerInitialize(&argc, &argv);
    }
    const QString root = QDir::cleanPath(ZvtTest::supportDir() + QStringLiteral("/../fuzz"));
    const QString target = QStringLiteral(ZVT_FUZZ_TARGET);
    int count = 0;
    for (const QString &kind : {QStringLiteral("corpus"), QStringLiteral("regressions")}) {
        const QDir dir(root + QLatin1Char('/') + kind + QLatin1Char('/') + target);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
                return 1;
            }
            const QByteArray input = file.readAll();
            std::fprintf(stderr, "%s/%s (%lld bytes)\n", qPrintable(kind), qPrintable(name), qlonglong(input.size()));
            std::fflush(stderr);
            (void)LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs for %s under %s\n", qPrintable(target), qPrintable(root));
        return 1;
    }
    std::fprintf(stderr, "%d inputs replayed\n", count);
    // As a test program ends: the application first, then the static objects.
    ZvtFuzz::endApplication();
    return 0;
}
