/*
 * Checks how a serial port is classified from its USB ids and, failing those, from its description
 * and manufacturer texts. Most tests build a port from plain details, so no hardware is needed,
 * and compare the answers with the compiled-in table. Others write small JSON files and load them
 * into a separate table, or replace the function that lists the ports. That function is static
 * state shared by all tests, so it is reset after each one.
 */
#include "ZvtSerialPortInfo.h"

#include <QtCore/QTemporaryDir>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>

// Lets the enum serve as a column type in addColumn() and QFETCH.
Q_DECLARE_METATYPE(ZvtSerialPortInfo::BoardType)

// Board recognition against the compiled-in board table, the table loader's checks, and the port enumerator.
class ZvtSerialPortInfoTest : public QObject
{
    Q_OBJECT

private slots:
    // An empty function brings back the system's own list. Doing it here also covers a test that
    // stopped at a failed check before its own reset.
    void cleanup() { ZvtSerialPortInfo::setPortEnumerator({}); }

    void boardInfo_data();
    void boardInfo();
    void nullPortIsNeverRecognised();
    void blackCube();
    void classTexts_data();
    void classTexts();
    void badTables_data();
    void badTables();
    void goodTableOutsideResources();
    void enumerator();
    void portFromSerialPort();

private:
    static ZvtSerialPortInfo _port(int vid, int pid, const QString &description, const QString &manufacturer = {});
};

// A vendor of 0 stands for a port without USB ids: both "has" flags go false and only the texts
// can identify it. A product of 0 alone does not clear them. Ids must fit in 16 bits, since the
// casts would cut off the rest.
ZvtSerialPortInfo ZvtSerialPortInfoTest::_port(int vid, int pid, const QString &description, const QString &manufacturer)
{
    ZvtSerialPortInfo::Details details;
    details.portName = QStringLiteral("ttyACM0");
    details.systemLocation = QStringLiteral("/dev/ttyACM0");
    details.description = description;
    details.manufacturer = manufacturer;
    details.vendorIdentifier = static_cast<quint16>(vid);
    details.productIdentifier = static_cast<quint16>(pid);
    details.hasVendorIdentifier = vid != 0;
    details.hasProductIdentifier = vid != 0;
    return ZvtSerialPortInfo(details);
}

// The rows follow the contents and the order of the compiled-in table, so an edit there can call
// for an edit here. Rows with ids test the board entries, rows with 0 and 0 the text fallbacks.
void ZvtSerialPortInfoTest::boardInfo_data()
{
    QTest::addColumn<int>("vid");
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<ZvtSerialPortInfo::BoardType>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bootloader");
    QTest::addColumn<bool>("systemPort");

    using Z = ZvtSerialPortInfo;
    QTest::newRow("first of two entries with the same ids wins")
        << 9900 << 22 << "" << "" << true << Z::BoardTypePixhawk << "PX4 FMU V2" << false << true;
    QTest::newRow("product 0 matches any product") << 12642 << 1234 << "" << "" << true << Z::BoardTypePixhawk << "Holybro"
                                                  << false << true;
    // Same vendor as the row above, but 75 has an entry of its own while 1234 has none. If the
    // entry with product 0 were taken first, this row would give "Holybro".
    QTest::newRow("exact product before the vendor wildcard")
        << 12642 << 75 << "" << "" << true << Z::BoardTypePixhawk << "PX4 DurandalV1" << false << true;
    QTest::newRow("CubePilot any product") << 11694 << 4242 << "" << "" << true << Z::BoardTypePixhawk << "CubePilot"
                                           << false << true;
    QTest::newRow("last board row") << 13891 << 5600 << "" << "" << true << Z::BoardTypePixhawk << "ZeroOne X6" << false
                                    << true;
    QTest::newRow("edition's own board") << 13458 << 1 << "" << "" << true << Z::BoardTypePixhawk
                                         << "Telkaro Flight Controller" << false << true;
    QTest::newRow("SiK radio is a system port") << 1027 << 24597 << "" << "" << true << Z::BoardTypeSiKRadio << "SiK Radio"
                                                << false << true;
    QTest::newRow("RTK GPS is no system port") << 5446 << 425 << "" << "" << true << Z::BoardTypeRTKGPS << "U-blox RTK GPS"
                                               << false << false;
    QTest::newRow("OpenPilot") << 8352 << 16733 << "" << "" << true << Z::BoardTypeOpenPilot << "OpenPilot CC3D" << false
                               << false;
    // Without ids the name is just the text of the board class, because fallback entries carry an
    // expression and a class but no name.
    QTest::newRow("description fallback") << 0 << 0 << "PX4 FMU v5.x" << "" << true << Z::BoardTypePixhawk << "Pixhawk"
                                          << false << true;
    QTest::newRow("bootloader by description") << 0 << 0 << "PX4 BL FMU v5.x" << "" << true << Z::BoardTypePixhawk
                                               << "Pixhawk" << true << true;
    // The two sources work together: the ids give the exact name, and the description alone tells
    // that the bootloader is running.
    QTest::newRow("bootloader by ids and description")
        << 9900 << 50 << "PX4 BL FMU v5.x" << "" << true << Z::BoardTypePixhawk << "PX4 FMU V5" << true << true;
    // The fallback expressions ignore case, so the board is still recognised, but the search for
    // "BL" does not.
    QTest::newRow("lower-case bl is no bootloader") << 0 << 0 << "px4 bl fmu v5.x" << "" << true << Z::BoardTypePixhawk
                                                    << "Pixhawk" << false << true;
    // "BL" counts only on a Pixhawk-class board. This port is a radio by its ids, so the text
    // changes nothing.
    QTest::newRow("BL on a radio is no bootloader") << 1027 << 24597 << "BL radio" << "" << true << Z::BoardTypeSiKRadio
                                                    << "SiK Radio" << false << true;
    QTest::newRow("FT231X USB UART in any case") << 0 << 0 << "ft231x usb uart" << "" << true << Z::BoardTypeSiKRadio
                                                 << "SiK Radio" << false << true;
    // The entry that would match is marked androidOnly, so this expectation holds for a run on
    // other platforms.
    QTest::newRow("android-only USB UART entry unused") << 0 << 0 << "CP2102 USB UART" << "" << false
                                                        << Z::BoardTypeUnknown << "" << false << false;
    QTest::newRow("anchored expression") << 0 << 0 << "My PX4 FMU v5.x" << "" << false << Z::BoardTypeUnknown << ""
                                         << false << false;
    // Extra text behind the expected words does no harm, while extra text in front of them defeats
    // the match in the row above.
    QTest::newRow("unanchored start") << 0 << 0 << "PX4 FMU and more" << "" << true << Z::BoardTypePixhawk << "Pixhawk"
                                      << false << true;
    // "Serial" matches no description expression, so the manufacturer is tried next. That match
    // must reach the end of the text, which is why "Holybro Ltd" fails in the next row.
    QTest::newRow("manufacturer fallback") << 0 << 0 << "Serial" << "Holybro" << true << Z::BoardTypePixhawk << "Pixhawk"
                                           << false << true;
    QTest::newRow("manufacturer anchored") << 0 << 0 << "" << "Holybro Ltd" << false << Z::BoardTypeUnknown << "" << false
                                           << false;
    QTest::newRow("unknown board") << 1234 << 5678 << "USB Serial" << "ACME" << false << Z::BoardTypeUnknown << "" << false
                                   << false;
}

void ZvtSerialPortInfoTest::boardInfo()
{
    QFETCH(int, vid);
    QFETCH(int, pid);
    QFETCH(QString, description);
    QFETCH(QString, manufacturer);
    QFETCH(bool, recognised);
    QFETCH(ZvtSerialPortInfo::BoardType, type);
    QFETCH(QString, name);
    QFETCH(bool, bootloader);
    QFETCH(bool, systemPort);

    const ZvtSerialPortInfo info = _port(vid, pid, description, manufacturer);
    // Starts at a value other than Unknown, so that the rows without a match prove that the call
    // resets it.
    ZvtSerialPortInfo::BoardType boardType = ZvtSerialPortInfo::BoardTypeRTKGPS;
    QString boardName;
    QCOMPARE(info.getBoardInfo(boardType, boardName), recognised);
    QCOMPARE(boardType, type);
    // The name is compared only after a match; its content after a failed lookup is left open.
    if (recognised) {
        QCOMPARE(boardName, name);
    }
    QCOMPARE(info.isBootloader(), bootloader);
    // Across the rows this is true for Pixhawk and SiK Radio boards and false for RTK GPS,
    // OpenPilot and unknown ones.
    QCOMPARE(info.isSystemPort(), systemPort);
}

void ZvtSerialPortInfoTest::nullPortIsNeverRecognised()
{
    const ZvtSerialPortInfo info;
    QVERIFY(info.isNull());
    // Preset to a real board type, so the check for Unknown below shows that the output is written
    // even when the call returns false.
    ZvtSerialPortInfo::BoardType boardType = ZvtSerialPortInfo::BoardTypePixhawk;
    QString name;
    QVERIFY(!info.getBoardInfo(boardType, name));
    QCOMPARE(boardType, ZvtSerialPortInfo::BoardTypeUnknown);
    QVERIFY(!info.isBootloader());
    QVERIFY(!info.isSystemPort());
}

void ZvtSerialPortInfoTest::blackCube()
{
    // No ids are given, so the answer rests on the description alone, and its case matters.
    QVERIFY(_port(0, 0, QStringLiteral("CubeBlack")).isBlackCube());
    QVERIFY(!_port(0, 0, QStringLiteral("cubeblack")).isBlackCube());
}

// The third column is the text made from the parsed type, not always the input: "pixhawk" parses
// to Unknown and comes back as "Unknown".
void ZvtSerialPortInfoTest::classTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<ZvtSerialPortInfo::BoardType>("type");
    QTest::addColumn<QString>("back");

    QTest::newRow("Pixhawk") << "Pixhawk" << ZvtSerialPortInfo::BoardTypePixhawk << "Pixhawk";
    QTest::newRow("SiK Radio") << "SiK Radio" << ZvtSerialPortInfo::BoardTypeSiKRadio << "SiK Radio";
    QTest::newRow("OpenPilot") << "OpenPilot" << ZvtSerialPortInfo::BoardTypeOpenPilot << "OpenPilot";
    QTest::newRow("RTK GPS") << "RTK GPS" << ZvtSerialPortInfo::BoardTypeRTKGPS << "RTK GPS";
    QTest::newRow("case-sensitive") << "pixhawk" << ZvtSerialPortInfo::BoardTypeUnknown << "Unknown";
    QTest::newRow("Unknown") << "Unknown" << ZvtSerialPortInfo::BoardTypeUnknown << "Unknown";
}

void ZvtSerialPortInfoTest::classTexts()
{
    QFETCH(QString, text);
    QFETCH(ZvtSerialPortInfo::BoardType, type);
    QFETCH(QString, back);
    QCOMPARE(ZvtSerialPortInfo::boardClassStringToType(text), type);
    QCOMPARE(ZvtSerialPortInfo::boardTypeToString(type), back);
}

// Each row breaks one rule of the loader and gives the warning it must log. The last column is the
// number of board entries still in the table after the failed load.
void ZvtSerialPortInfoTest::badTables_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("boardsKept");

    // A fragment, not a whole object: it lacks the opening brace and ends in a comma, so each row
    // adds "{" in front and at least one more key behind.
    const QByteArray header = R"("fileType": "USBBoardInfo", "version": 1, )";
    const QByteArray board = R"({"vendorID": 1, "productID": 2, "boardClass": "Pixhawk", "name": "One"})";
    const QByteArray fallback = R"({"regExp": "^x$", "boardClass": "Pixhawk"})";

    QTest::newRow("wrong file type") << QByteArray(R"({"fileType": "Other", "version": 1})")
                                     << "^Internal Error: .*USBBoardInfo.*" << 0;
    QTest::newRow("wrong version") << QByteArray(R"({"fileType": "USBBoardInfo", "version": 2})")
                                   << "^Internal Error: .*" << 0;
    QTest::newRow("missing fallbacks") << "{" + header + R"("boardInfo": []})"
                                       << "The following required keys are missing: .*boardDescriptionFallback.*" << 0;
    // The valid board comes before the number 3 and stays in the table, hence 1. A failed load
    // stops at the bad entry without clearing what it has already added, so callers have to go by
    // the return value and not by the table's size.
    QTest::newRow("board not an object") << "{" + header + R"("boardInfo": [)" + board
                                                + R"(, 3], "boardDescriptionFallback": [], "boardManufacturerFallback": []})"
                                         << "^Entry in boardInfo array is not object$" << 1;
    QTest::newRow("board without name")
        << "{" + header
               + R"("boardInfo": [{"vendorID": 1, "productID": 2, "boardClass": "Pixhawk"}], "boardDescriptionFallback": [], "boardManufacturerFallback": []})"
        << "^The following required keys are missing: name$" << 0;
    QTest::newRow("bad board class")
        << "{" + header
               + R"("boardInfo": [{"vendorID": 1, "productID": 2, "boardClass": "Drone", "name": "x"}], "boardDescriptionFallback": [], "boardManufacturerFallback": []})"
        << "^Bad board class \"Drone\"$" << 0;
    // The description entry is valid, which leaves the plain string in the manufacturer list as
    // the only cause. The warning calls the array boardFallback, not by its JSON key.
    QTest::newRow("fallback not an object")
        << "{" + header + R"("boardInfo": [], "boardDescriptionFallback": [)" + fallback
               + R"(], "boardManufacturerFallback": ["x"]})"
        << "^Entry in boardFallback array is not object$" << 0;
    // "Unknown" is what boardTypeToString() gives for an unknown type, but it is no class a table
    // may use: it parses to the same value as a misspelt one.
    QTest::newRow("fallback with a bad class")
        << "{" + header
               + R"("boardInfo": [], "boardDescriptionFallback": [{"regExp": "x", "boardClass": "Unknown"}], "boardManufacturerFallback": []})"
        << "^Bad board class \"Unknown\"$" << 0;
    // The key may be left out, as the other fallback entries here do, but when present it must be
    // a JSON bool; 1 is not taken for true.
    QTest::newRow("androidOnly not a bool")
        << "{" + header
               + R"("boardInfo": [], "boardDescriptionFallback": [{"regExp": "x", "boardClass": "Pixhawk", "androidOnly": 1}], "boardManufacturerFallback": []})"
        << "^Incorrect value type.*androidOnly.*" << 0;
    // The lone "(" is valid JSON but an unclosed group, so the fault shows only when the
    // expression itself is checked.
    QTest::newRow("broken expression")
        << "{" + header
               + R"("boardInfo": [], "boardDescriptionFallback": [{"regExp": "(", "boardClass": "Pixhawk"}], "boardManufacturerFallback": []})"
        << "^Bad regular expression .*" << 0;
}

void ZvtSerialPortInfoTest::badTables()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, warning);
    QFETCH(int, boardsKept);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("USBBoardInfo.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing flushes the buffered text to disk; load() opens the file by name and could otherwise
    // find it empty.
    file.close();

    ZvtSerialPortInfo::BoardTable table;
    // Must be set before load(). It works both ways: the warning is kept out of the log, and the
    // test fails if no message matches. The expression may match anywhere in the message unless it
    // starts with ^.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QVERIFY(!table.load(file.fileName()));
    QCOMPARE(table.boards.size(), boardsKept);
}

// Loads a table from an ordinary file on disk. It also shows what the loader tolerates: extra
// "comment" keys, a product of 0 and a missing androidOnly.
void ZvtSerialPortInfoTest::goodTableOutsideResources()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("USBBoardInfo.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"fileType": "USBBoardInfo", "version": 1, "comment": "c",
        "boardInfo": [{"vendorID": 1, "productID": 0, "boardClass": "RTK GPS", "name": "One", "comment": "c"}],
        "boardDescriptionFallback": [{"regExp": "^a", "boardClass": "SiK Radio", "androidOnly": true}],
        "boardManufacturerFallback": [{"regExp": "b$", "boardClass": "OpenPilot"}]})");
    file.close();

    ZvtSerialPortInfo::BoardTable table;
    QVERIFY(table.load(file.fileName()));
    QCOMPARE(table.boards.size(), 1);
    QCOMPARE(table.boards.first().boardType, ZvtSerialPortInfo::BoardTypeRTKGPS);
    QCOMPARE(table.descriptionFallbacks.size(), 1);
    // An androidOnly entry is stored on every platform; the loader does not filter it out, so
    // skipping it is left to the lookup.
    QVERIFY(table.descriptionFallbacks.first().androidOnly);
    // The JSON holds a lower-case "^a", so this match proves that the loader makes its expressions
    // ignore case.
    QVERIFY(table.descriptionFallbacks.first().regExp.match(QStringLiteral("ABC")).hasMatch());
    QCOMPARE(table.manufacturerFallbacks.size(), 1);
    // The manufacturer entry has no androidOnly key, which has to read as false.
    QVERIFY(!table.manufacturerFallbacks.first().androidOnly);
}

void ZvtSerialPortInfoTest::enumerator()
{
    const QList<ZvtSerialPortInfo> fakes = {_port(9900, 50, QStringLiteral("PX4 FMU v5.x")),
                                            _port(1027, 24597, QStringLiteral("FT231X USB UART"))};
    // The list is captured by value, so the stored function stays valid after this test's local
    // variables are gone.
    ZvtSerialPortInfo::setPortEnumerator([fakes]() { return fakes; });
    const QList<ZvtSerialPortInfo> ports = ZvtSerialPortInfo::availablePorts();
    QCOMPARE(ports.size(), 2);
    QCOMPARE(ports.at(0).vendorIdentifier(), quint16(9900));
    QCOMPARE(ports.at(1).description(), QStringLiteral("FT231X USB UART"));

    // Back to the system's list: none of the fakes.
    ZvtSerialPortInfo::setPortEnumerator({});
    // The machine may have no serial ports at all, in which case the loop checks nothing and the
    // test still passes.
    for (const ZvtSerialPortInfo &port : ZvtSerialPortInfo::availablePorts()) {
        QVERIFY(!port.isNull());
        QVERIFY(port.description() != QStringLiteral("FT231X USB UART") || port.vendorIdentifier() != 1027);
    }
}

// Building the info from a QSerialPort means finding that port in the enumerator's list, so the
// fake has to be installed before the constructor runs.
void ZvtSerialPortInfoTest::portFromSerialPort()
{
    ZvtSerialPortInfo::Details details;
    details.portName = QStringLiteral("pts/7");
    details.systemLocation = QStringLiteral("/dev/pts/7");
    // There are no USB ids here, so the bootloader check below can succeed only through this text.
    // A QSerialPort has no description of its own, which proves that the details came from the
    // listed entry.
    details.description = QStringLiteral("PX4 BL FMU v2.x");
    ZvtSerialPortInfo::setPortEnumerator([details]() { return QList<ZvtSerialPortInfo>{ZvtSerialPortInfo(details)}; });

    // A port may be named by its full device path or by the short name; both must lead to the same
    // entry.
    for (const QString &name : {QStringLiteral("/dev/pts/7"), QStringLiteral("pts/7")}) {
        QSerialPort port;
        port.setPortName(name);
        const ZvtSerialPortInfo info(port);
        // The message tells which of the two spellings failed.
        QVERIFY2(!info.isNull(), qPrintable(name));
        QCOMPARE(info.systemLocation(), details.systemLocation);
        QVERIFY(info.isBootloader());
    }
    QSerialPort other;
    other.setPortName(QStringLiteral("/dev/pts/8"));
    // Having a name is not enough: a port that is not in the list gives a null info.
    QVERIFY(ZvtSerialPortInfo(other).isNull());
}

// Runs the tests with a core application only, so no display is needed. The include below it
// brings in the meta-object code through which Qt Test finds the private slots.
QTEST_GUILESS_MAIN(ZvtSerialPortInfoTest)
#include "ZvtSerialPortInfoTest.moc"
