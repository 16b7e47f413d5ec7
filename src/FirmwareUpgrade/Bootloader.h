#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class FirmwareImage;
class QFile;
class QSerialPort;

// The client side of the serial bootloader protocol for one device: a flight controller in its PX4 bootloader,
// or a SiK radio (reached through its AT command mode when it runs its normal firmware). Every operation blocks
// until done or timed out and leaves a layered error text behind on failure. Used on one thread only.
class Bootloader : public QObject
{
    Q_OBJECT

public:
    explicit Bootloader(bool sikRadio, QObject *parent = nullptr);
    ~Bootloader() override;

    bool open(const QString &portName);
    void close();
    bool getBoardInfo(uint32_t &bootloaderVersion, uint32_t &boardID, uint32_t &flashSize);
    /// Brings a radio in command mode into its bootloader; nothing to do otherwise.
    bool prepareFlash();
    bool erase();
    bool program(const FirmwareImage *image);
    /// Checks the flash against the image, then reboots the device whatever the outcome.
    bool verify(const FirmwareImage *image);
    bool reboot();
    QString errorString() const { return _errorString; }

    bool isOpen() const;
    bool inBootloaderMode() const { return _inBootloaderMode; }

    // Wire format
    static constexpr uint8_t PROTO_INSYNC = 0x12;
    static constexpr uint8_t PROTO_EOC = 0x20;
    static constexpr uint8_t PROTO_OK = 0x10;
    static constexpr uint8_t PROTO_FAILED = 0x11;
    static constexpr uint8_t PROTO_INVALID = 0x13;
    static constexpr uint8_t PROTO_BAD_SILICON_REV = 0x14;
    static constexpr uint8_t PROTO_GET_SYNC = 0x21;
    static constexpr uint8_t PROTO_GET_DEVICE = 0x22;
    static constexpr uint8_t PROTO_CHIP_ERASE = 0x23;
    static constexpr uint8_t PROTO_CHIP_VERIFY = 0x24;   ///< flight controller
    static constexpr uint8_t PROTO_LOAD_ADDRESS = 0x24;  ///< radio
    static constexpr uint8_t PROTO_PROG_MULTI = 0x27;
    static constexpr uint8_t PROTO_READ_MULTI = 0x28;
    static constexpr uint8_t PROTO_GET_CRC = 0x29;
    static constexpr uint8_t PROTO_REBOOT = 0x30;
    static constexpr uint8_t INFO_BL_REV = 1;
    static constexpr uint8_t INFO_BOARD_ID = 2;
    static constexpr uint8_t INFO_FLASH_SIZE = 4;
    static constexpr int PROG_MULTI_MAX = 64;
    static constexpr int READ_MULTI_MAX = 40;
    static constexpr uint32_t BL_REV_MIN = 2;
    static constexpr uint32_t BL_REV_MAX = 5;

    // Product time-outs in ms (run through ZvtTimerScale)
    static constexpr int syncTimeoutMs = 2000;
    static constexpr int eraseTimeoutMs = 20000;
    static constexpr int crcTimeoutMs = 5000;
    static constexpr int settleMs = 1000;

signals:
    void updateProgress(int curr, int total);

private:
    bool _write(const uint8_t *data, qint64 len);
    bool _write(const QByteArray &data);
    bool _write(uint8_t byte);
    bool _read(uint8_t *data, qint64 len, int readTimeoutMs);
    QString _readLine(int readTimeoutMs);
    bool _getCommandResponse(int responseTimeoutMs);
    bool _sendCommand(uint8_t cmd, int responseTimeoutMs);
    bool _sync();
    bool _getDeviceInfo(uint8_t param, uint32_t &value);
    bool _getRadioBoardInfo(uint32_t &boardID);
    /// Opens the binary file of an image for reading; false with the error text set.
    bool _openFirmwareFile(QFile &file);
    bool _binProgram(const FirmwareImage *image);
    bool _ihxProgram(const FirmwareImage *image);
    bool _binVerifyBytes(const FirmwareImage *image);
    bool _ihxVerifyBytes(const FirmwareImage *image);
    bool _verifyCRC();
    /// One piece of an Intel-hex block: the block's start address, the bytes, their offset in the block, their count.
    using HexChunk = std::function<bool(uint16_t address, const uint8_t *bytes, qsizetype offset, int n)>;
    /// Loads the start address of every block of image and runs chunk on its pieces of at most chunkMax bytes,
    /// reporting progress; verifying picks the read-back log and error texts.
    bool _ihxForEachChunk(const FirmwareImage *image, bool verifying, int chunkMax, const HexChunk &chunk);
    /// Reads n bytes back and compares them with expected; a read failure names readAddress, a difference
    /// compareAddress plus its index.
    bool _readBack(const uint8_t *expected, int n, uint32_t readAddress, uint32_t compareAddress);
    /// Sets the load address of a radio block; false with the error text set.
    bool _loadAddress(uint16_t address);
    void _flush();
    void _discardInput();
    bool _waitForInput(int productMs);
    static void _sleepMs(int productMs);

    QSerialPort *_port = nullptr;
    bool _sikRadio = false;
    bool _inBootloaderMode = false;
    uint32_t _boardID = 0;
    uint32_t _boardFlashSize = 0;
    uint32_t _bootloaderVersion = 0;
    uint32_t _imageCRC = 0;
    QString _errorString;
};
