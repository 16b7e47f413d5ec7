/*
 * Lists serial ports and recognises the board behind each one. Ports come from the injected
 * enumerator if one is set, else from the system, and each carries its own copy of its details.
 * Recognition goes through getBoardInfo, which the bootloader and flashable checks build on: it
 * tries USB ids first, then expressions over the description, then over the manufacturer. The
 * board table is loaded once per process and only read after that, while the enumerator can change
 * at any time and is guarded by a mutex.
 */
#include "ZvtSerialPortInfo.h"

#include "JsonHelper.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QMutex>
#include <QtSerialPort/QSerialPort>

#include <mutex>

ZVT_LOGGING_CATEGORY(ZvtSerialPortInfoLog, "zvt.comms.zvtserialportinfo")

namespace {

constexpr const char *jsonFileType = "USBBoardInfo";
constexpr int jsonVersion = 1;

struct BoardClass
{
    ZvtSerialPortInfo::BoardType type;
    const char *text;
};

// Read in both directions: text to type while loading the table, type to text for naming a
// fallback match. The texts must equal the boardClass strings of the table file, including case.
// BoardTypeUnknown has no row, so both lookups reach it by finding nothing.
constexpr BoardClass boardClasses[] = {
    {ZvtSerialPortInfo::BoardTypePixhawk, "Pixhawk"},
    {ZvtSerialPortInfo::BoardTypeSiKRadio, "SiK Radio"},
    {ZvtSerialPortInfo::BoardTypeOpenPilot, "OpenPilot"},
    {ZvtSerialPortInfo::BoardTypeRTKGPS, "RTK GPS"},
};

// Guards s_enumerator, which any thread may read or replace.
QMutex s_enumeratorMutex;
ZvtSerialPortInfo::PortEnumerator s_enumerator;

// Appends entries to list as it goes, so after a false return the list holds those before the bad
// one.
bool loadFallbacks(const QJsonArray &array, QList<ZvtSerialPortInfo::BoardTable::Fallback> &list)
{
    static const QList<JsonHelper::KeyValidateInfo> fallbackKeys = {
        {"regExp", QJsonValue::String, true},
        {"boardClass", QJsonValue::String, true},
        {"androidOnly", QJsonValue::Bool, false},
    };

    for (const QJsonValue &value : array) {
        if (!value.isObject()) {
            qCWarning(ZvtSerialPortInfoLog) << "Entry in boardFallback array is not object";
            return false;
        }
        const QJsonObject object = value.toObject();
        QString errorString;
        if (!JsonHelper::validateKeys(object, fallbackKeys, errorString)) {
            qCWarning(ZvtSerialPortInfoLog).noquote() << errorString;
            return false;
        }
        const QString boardClass = object.value(QStringLiteral("boardClass")).toString();
        const ZvtSerialPortInfo::BoardType type = ZvtSerialPortInfo::boardClassStringToType(boardClass);
        if (type == ZvtSerialPortInfo::BoardTypeUnknown) {
            qCWarning(ZvtSerialPortInfoLog) << "Bad board class" << boardClass;
            return false;
        }
        // The expression is not anchored here: it matches anywhere in the text, in any case,
        // unless the pattern itself says otherwise.
        const QRegularExpression regExp(object.value(QStringLiteral("regExp")).toString(),
                                        QRegularExpression::CaseInsensitiveOption);
        if (!regExp.isValid()) {
            // A broken expression would never match; say so instead of skipping it silently.
            qCWarning(ZvtSerialPortInfoLog) << "Bad regular expression" << regExp.pattern() << regExp.errorString();
            return false;
        }
        // An entry without androidOnly counts as false and so takes part in matching.
        list.append({regExp, type, object.value(QStringLiteral("androidOnly")).toBool(false)});
    }
    return true;
}

} // namespace

// Stays outside the anonymous namespace, because Q_INIT_RESOURCE declares a function that must be
// found in the global one.
static void initBoardTableResource()
{
    // The table is compiled into the static library; make sure the linker keeps it.
    Q_INIT_RESOURCE(ZvtSerialPortInfo);
}

ZvtSerialPortInfo::ZvtSerialPortInfo(const QSerialPort &port)
{
    const QString name = port.portName();
    // A short name such as "ttyACM0" becomes "/dev/ttyACM0"; a name that is already a path is
    // kept.
    const QString location = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    // The first match wins. With no match the object keeps its default state, so isNull() is true.
    for (const ZvtSerialPortInfo &info : availablePorts()) {
        if (info.portName() == name || isSameLocation(info.systemLocation(), location)) {
            *this = info;
            return;
        }
    }
}

ZvtSerialPortInfo::ZvtSerialPortInfo(const QSerialPortInfo &info)
    : QSerialPortInfo(info)
    , _null(info.isNull())
{
    // The accessors of this class hide those of the base and read only _details, so a field not
    // copied here would read as empty.
    _details.portName = info.portName();
    _details.systemLocation = info.systemLocation();
    _details.description = info.description();
    _details.manufacturer = info.manufacturer();
    _details.serialNumber = info.serialNumber();
    _details.vendorIdentifier = info.vendorIdentifier();
    _details.productIdentifier = info.productIdentifier();
    _details.hasVendorIdentifier = info.hasVendorIdentifier();
    _details.hasProductIdentifier = info.hasProductIdentifier();
}

// The QSerialPortInfo base stays empty here, so the port is complete only through this class's own
// accessors.
ZvtSerialPortInfo::ZvtSerialPortInfo(const Details &details)
    : _details(details)
    , _null(false)
{
}

QList<ZvtSerialPortInfo> ZvtSerialPortInfo::availablePorts()
{
    PortEnumerator enumerator;
    {
        // The function is copied under the lock and called after its release. An enumerator may
        // therefore call availablePorts() or setPortEnumerator() itself; under this non-recursive
        // mutex that would deadlock.
        QMutexLocker locker(&s_enumeratorMutex);
        enumerator = s_enumerator;
    }
    if (enumerator) {
        return enumerator();
    }

    QList<ZvtSerialPortInfo> ports;
    const QList<QSerialPortInfo> systemPorts = QSerialPortInfo::availablePorts();
    ports.reserve(systemPorts.size());
    for (const QSerialPortInfo &info : systemPorts) {
        ports.append(ZvtSerialPortInfo(info));
    }
    return ports;
}

void ZvtSerialPortInfo::setPortEnumerator(const PortEnumerator &enumerator)
{
    QMutexLocker locker(&s_enumeratorMutex);
    s_enumerator = enumerator;
}

QString ZvtSerialPortInfo::canonicalLocation(const QString &location)
{
    const QString trimmed = location.trimmed();
    // canonicalFilePath() is empty for a path that does not exist, for example after a device was
    // unplugged; the trimmed text then stands in.
    const QString canonical = trimmed.isEmpty() ? QString() : QFileInfo(trimmed).canonicalFilePath();
    return canonical.isEmpty() ? trimmed : canonical;
}

bool ZvtSerialPortInfo::isSameLocation(const QString &location, const QString &otherLocation)
{
    // Comparing the text first spares the file system lookups when the two are equal.
    return location.trimmed() == otherLocation.trimmed()
           || canonicalLocation(location) == canonicalLocation(otherLocation);
}

QString ZvtSerialPortInfo::boardTypeToString(BoardType boardType)
{
    for (const BoardClass &boardClass : boardClasses) {
        if (boardClass.type == boardType) {
            return QString::fromLatin1(boardClass.text);
        }
    }
    return QStringLiteral("Unknown");
}

ZvtSerialPortInfo::BoardType ZvtSerialPortInfo::boardClassStringToType(const QString &boardClass)
{
    for (const BoardClass &known : boardClasses) {
        if (boardClass == QLatin1String(known.text)) {
            return known.type;
        }
    }
    return BoardTypeUnknown;
}

// Appends to the lists without clearing them, so it is meant for a fresh table. A false result can
// leave the table partly filled; _boardTable() then hands out null instead.
bool ZvtSerialPortInfo::BoardTable::load(const QString &fileName)
{
    QString errorString;
    int version = 0;
    // The same version is passed as both limits, and failure is read from errorString, not from
    // the returned object.
    const QJsonObject root = JsonHelper::openInternalJsonFile(fileName, QString::fromLatin1(jsonFileType), jsonVersion,
                                                              jsonVersion, version, errorString);
    if (!errorString.isEmpty()) {
        qCWarning(ZvtSerialPortInfoLog).noquote() << "Internal Error:" << errorString;
        return false;
    }

    static const QList<JsonHelper::KeyValidateInfo> rootKeys = {
        {"boardInfo", QJsonValue::Array, true},
        {"boardDescriptionFallback", QJsonValue::Array, true},
        {"boardManufacturerFallback", QJsonValue::Array, true},
    };
    if (!JsonHelper::validateKeys(root, rootKeys, errorString)) {
        qCWarning(ZvtSerialPortInfoLog).noquote() << errorString;
        return false;
    }

    static const QList<JsonHelper::KeyValidateInfo> boardKeys = {
        {"vendorID", QJsonValue::Double, true},
        {"productID", QJsonValue::Double, true},
        {"boardClass", QJsonValue::String, true},
        {"name", QJsonValue::String, true},
    };
    for (const QJsonValue &value : root.value(QStringLiteral("boardInfo")).toArray()) {
        if (!value.isObject()) {
            qCWarning(ZvtSerialPortInfoLog) << "Entry in boardInfo array is not object";
            return false;
        }
        const QJsonObject object = value.toObject();
        if (!JsonHelper::validateKeys(object, boardKeys, errorString)) {
            qCWarning(ZvtSerialPortInfoLog).noquote() << errorString;
            return false;
        }
        const QString boardClass = object.value(QStringLiteral("boardClass")).toString();
        const BoardType type = boardClassStringToType(boardClass);
        // One unknown class rejects the whole file, so a new class needs a row in boardClasses
        // before the table may use it.
        if (type == BoardTypeUnknown) {
            qCWarning(ZvtSerialPortInfoLog) << "Bad board class" << boardClass;
            return false;
        }
        boards.append({object.value(QStringLiteral("vendorID")).toInt(), object.value(QStringLiteral("productID")).toInt(),
                       type, object.value(QStringLiteral("name")).toString()});
    }

    // The manufacturer list is not read when the description list fails.
    return loadFallbacks(root.value(QStringLiteral("boardDescriptionFallback")).toArray(), descriptionFallbacks)
           && loadFallbacks(root.value(QStringLiteral("boardManufacturerFallback")).toArray(), manufacturerFallbacks);
}

// Callers that arrive during the first load wait in call_once until it is done. Nothing changes
// the table afterwards, so the pointer can be shared between threads without a lock. A failed load
// is not tried again: the result stays null for the life of the process and no board is
// recognised.
const ZvtSerialPortInfo::BoardTable *ZvtSerialPortInfo::_boardTable()
{
    static BoardTable s_table;
    static bool s_valid = false;
    static std::once_flag s_once;
    std::call_once(s_once, []() {
        initBoardTableResource();
        s_valid = s_table.load(QString::fromLatin1(boardTableResource));
    });
    return s_valid ? &s_table : nullptr;
}

bool ZvtSerialPortInfo::getBoardInfo(BoardType &boardType, QString &name) const
{
    // Set before any return, so the caller reads BoardTypeUnknown on failure; name is left as it
    // was.
    boardType = BoardTypeUnknown;
    const BoardTable *table = _boardTable();
    if (!table || isNull()) {
        return false;
    }

    // Rows are tried in table order and a product id of 0 accepts any product of that vendor. With
    // rows 100/0 and 100/7, a port 100/7 takes the first, so specific rows must stand before the
    // vendor's general one.
    for (const BoardTable::Board &board : table->boards) {
        if (board.vendorId == vendorIdentifier()
            && (board.productId == productIdentifier() || board.productId == 0)) {
            boardType = board.boardType;
            name = board.name;
            return true;
        }
    }

    // Fallbacks have no name of their own, so a match is named by its class text, such as "SiK
    // Radio". Entries marked androidOnly are passed over.
    const auto matchFallbacks = [&boardType, &name](const QList<BoardTable::Fallback> &fallbacks, const QString &text) {
        for (const BoardTable::Fallback &fallback : fallbacks) {
            if (!fallback.androidOnly && fallback.regExp.match(text).hasMatch()) {
                boardType = fallback.boardType;
                name = boardTypeToString(boardType);
                return true;
            }
        }
        return false;
    };
    // The manufacturer is consulted only when no description expression matched.
    return matchFallbacks(table->descriptionFallbacks, description())
           || matchFallbacks(table->manufacturerFallbacks, manufacturer());
}

bool ZvtSerialPortInfo::isBootloader() const
{
    BoardType boardType;
    QString name;
    // The bootloader is told by "BL" in upper case anywhere in the description, and only for a
    // port already recognised as a Pixhawk.
    return getBoardInfo(boardType, name) && boardType == BoardTypePixhawk
           && description().contains(QLatin1String("BL"));
}

bool ZvtSerialPortInfo::isFlashableBoard() const
{
    BoardType boardType;
    QString name;
    return getBoardInfo(boardType, name) && (boardType == BoardTypePixhawk || boardType == BoardTypeSiKRadio);
}

// Looks at the description alone, so it does not depend on the board table having loaded.
bool ZvtSerialPortInfo::isBlackCube() const
{
    return description().contains(QLatin1String("CubeBlack"));
}
