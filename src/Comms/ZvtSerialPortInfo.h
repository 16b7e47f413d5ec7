#pragma once

#include <QtCore/QList>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtSerialPort/QSerialPortInfo>

#include <functional>

class QSerialPort;

// A serial port and the board behind it, recognised from the USB board table ":/json/USBBoardInfo.json".
//
// The port's identity is held as a copy of its details so that ports can also come from an injected
// enumerator: the system does not list pseudo terminals, and tests and tools present their own ports.
// Always read a port through these accessors, not through a QSerialPortInfo reference.
class ZvtSerialPortInfo : public QSerialPortInfo
{
public:
    enum BoardType {
        BoardTypePixhawk = 0,
        BoardTypeSiKRadio,
        BoardTypeOpenPilot,
        BoardTypeRTKGPS,
        BoardTypeUnknown
    };

    /// What the system tells about one port.
    struct Details
    {
        QString portName;       ///< short name ("ttyACM0")
        QString systemLocation; ///< full device path ("/dev/ttyACM0")
        QString description;
        QString manufacturer;
        QString serialNumber;
        quint16 vendorIdentifier = 0;
        quint16 productIdentifier = 0;
        bool hasVendorIdentifier = false;
        bool hasProductIdentifier = false;
    };

    /// Lists the ports in system order; replaces the system's enumeration when set.
    using PortEnumerator = std::function<QList<ZvtSerialPortInfo>()>;

    ZvtSerialPortInfo() = default;
    /// The listed port whose name or system location is the port's name; null when none is listed.
    explicit ZvtSerialPortInfo(const QSerialPort &port);
    explicit ZvtSerialPortInfo(const QSerialPortInfo &info);
    explicit ZvtSerialPortInfo(const Details &details);

    QString portName() const { return _details.portName; }
    QString systemLocation() const { return _details.systemLocation; }
    QString description() const { return _details.description; }
    QString manufacturer() const { return _details.manufacturer; }
    QString serialNumber() const { return _details.serialNumber; }
    quint16 vendorIdentifier() const { return _details.vendorIdentifier; }
    quint16 productIdentifier() const { return _details.productIdentifier; }
    bool hasVendorIdentifier() const { return _details.hasVendorIdentifier; }
    bool hasProductIdentifier() const { return _details.hasProductIdentifier; }
    bool isNull() const { return _null; }
    const Details &details() const { return _details; }

    /// Every listed port, in the enumerator's order (the system's unless one is set). Any thread.
    static QList<ZvtSerialPortInfo> availablePorts();
    /// Sets the port enumerator for the whole process; an empty function restores the system's. Any thread.
    static void setPortEnumerator(const PortEnumerator &enumerator);

    /// The device a location names, with links (such as /dev/serial/by-id/...) followed; the trimmed text
    /// itself when no such file exists.
    static QString canonicalLocation(const QString &location);
    /// Whether two locations name the same device: the system lists a port by its device path, a user may
    /// have chosen it by an alias.
    static bool isSameLocation(const QString &location, const QString &otherLocation);

    /// True when the board is recognised; boardType is BoardTypeUnknown otherwise.
    bool getBoardInfo(BoardType &boardType, QString &name) const;
    /// A flight controller that is running its bootloader.
    bool isBootloader() const;
    /// A flight controller or telemetry radio.
    bool isSystemPort() const { return isFlashableBoard(); }
    /// A board the firmware upgrade can flash: a recognised "Pixhawk" or "SiK Radio".
    bool isFlashableBoard() const;
    bool isBlackCube() const;

    static QString boardTypeToString(BoardType boardType);
    static BoardType boardClassStringToType(const QString &boardClass);

    /// The board table: boards by USB ids, then expressions over the description and the manufacturer texts.
    struct BoardTable
    {
        struct Board
        {
            int vendorId;
            int productId;
            BoardType boardType;
            QString name;
        };
        struct Fallback
        {
            QRegularExpression regExp;
            BoardType boardType;
            bool androidOnly;
        };

        QList<Board> boards;
        QList<Fallback> descriptionFallbacks;
        QList<Fallback> manufacturerFallbacks;

        /// Reads a table file; false, with a warning, on the first bad entry (entries read so far stay).
        bool load(const QString &fileName);
    };

    static constexpr const char *boardTableResource = ":/json/USBBoardInfo.json";

private:
    /// The process's table, loaded by the first caller; null when it did not load.
    static const BoardTable *_boardTable();

    Details _details;
    bool _null = true;
};
