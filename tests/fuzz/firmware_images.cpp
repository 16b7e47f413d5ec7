// Firmware image files as the firmware upgrade reads them before flashing: .px4 and .apj (JSON with a
// compressed image and metadata), .bin and Intel-hex .ihx, for the board a bootloader named.
#include "FirmwareImage.h"
#include "FuzzInput.h"
#include "ZvtFuzz.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return ZvtFuzz::startApplication(argc, argv);
}

// The first byte picks the file's extension and the board (9 or 255, which also takes images for 9); the rest
// is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kNames[] = {"fuzz.px4", "fuzz.apj", "fuzz.bin", "fuzz.ihx"};
    FuzzInput input(data, size);
    const uint8_t pick = input.u8();
    const QString path = ZvtFuzz::writeFile(QString::fromLatin1(kNames[pick % 4]), input.rest());
    FirmwareImage image;
    if (image.load(path, (pick & 0x80) ? 255 : 9) && !image.isBinary()) {
        uint16_t address = 0;
        QByteArray bytes;
        for (int i = 0; i < image.hexBlockCount(); ++i) {
            (void)image.hexBlock(i, address, bytes);
        }
    }
    ZvtFuzz::processEvents();
    return 0;
}
