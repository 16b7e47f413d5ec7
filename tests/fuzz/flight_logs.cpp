// ULog and DataFlash flight logs through the log viewer's parser element and the questions its page asks.
#include "FuzzInput.h"
#include "LogFileParser.h"
#include "ZvtFuzz.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return ZvtFuzz::startApplication(argc, argv);
}

// The first byte picks the file's extension (ULog or DataFlash); the rest is the log.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QString name = (input.u8() & 1) ? QStringLiteral("fuzz.bin") : QStringLiteral("fuzz.ulg");
    const QByteArray log = input.rest();
    const QString path = ZvtFuzz::writeFile(name, log);
    LogFileParser parser;
    if (parser.parseFile(path)) {
        const QStringList fields = parser.plottableFields();
        for (int i = 0; i < fields.size() && i < 8; ++i) {
            (void)parser.fieldMinMax(fields[i]);
            (void)parser.fieldSamplesFiltered(fields[i], parser.minTimestamp(), parser.maxTimestamp(), 200);
        }
        (void)parser.gpsPath();
        (void)parser.gpsCoordAt(parser.minTimestamp());
        for (const QString &mode : parser.modeNames()) {
            (void)parser.modeColor(mode);
        }
        (void)parser.parameters();
        (void)parser.events();
        (void)parser.messages();
    }
    ZvtFuzz::processEvents();
    return 0;
}
