/*
 * Keeps a vehicle's parameters as Fact objects in a map by component and name, and keeps that map
 * in step with the vehicle. PARAM_VALUE messages and a cache with a matching hash enter through
 * _parameterUpdate, a packed file fetched over FTP through _parseParamFile, and an offline vehicle
 * reads a text file in the constructor. Open requests sit in three waiting maps, which replies
 * empty and one timer retries. The load ends in _finishInitialLoadIfDone, once no index is open
 * and the default component has facts. An edited fact signals back, and its value is encoded,
 * registered as waiting and sent.
 */
#include "ParameterManager.h"

#include "Fact.h"
#include "FactGroup.h"
#include "FactPanelController.h"
#include "FactValueSliderListModel.h"
#include "MAVLinkLib.h"
#include "ParameterLink.h"
#include "Zvt.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTemporaryFile.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDataStream>
#include <QtCore/QEasingCurve>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QTextStream>
#include <QtCore/QVariantAnimation>
#include <QtQml/qqml.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

// The last of these categories is also a switch: _tryCacheLoad records the details of a failed
// cache match only while its debug level is enabled.
ZVT_LOGGING_CATEGORY(ParameterManagerLog, "zvt.factsystem.parametermanager")
ZVT_LOGGING_CATEGORY(ParameterManagerVerbose1Log, "zvt.factsystem.parametermanager1:verbose")
ZVT_LOGGING_CATEGORY(ParameterManagerVerbose2Log, "zvt.factsystem.parametermanager2:verbose")
ZVT_LOGGING_CATEGORY(ParameterManagerDebugCacheFailureLog, "zvt.factsystem.parametermanager.debugcachefailure")

namespace {

// On PX4 this name carries a hash over the parameter set instead of a setting. _parameterUpdate
// returns before making a fact for it, so it reaches neither the fact map nor the cache file
// there.
const QString kHashCheckName = QStringLiteral("_HASH_CHECK");
const QString kPackedRemotePath = QStringLiteral("@PARAM/param.pck");

// Types whose bytes fit the float field of PARAM_VALUE and PARAM_SET. A type missing here and in
// isWideType is refused by encodeParamValue as unsupported.
bool isFourByteType(FactMetaData::ValueType_t type)
{
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16:
    case FactMetaData::valueTypeUint32:
    case FactMetaData::valueTypeInt32:
    case FactMetaData::valueTypeFloat:
        return true;
    default:
        return false;
    }
}

// Types with eight-byte values. encodeParamValue refuses them, and _factForUpdate makes their
// facts read-only.
bool isWideType(FactMetaData::ValueType_t type)
{
    return type == FactMetaData::valueTypeUint64 || type == FactMetaData::valueTypeInt64 ||
           type == FactMetaData::valueTypeDouble;
}

QString valueTypeKey(FactMetaData::ValueType_t type)
{
    return QString::fromLatin1(QMetaEnum::fromType<FactMetaData::ValueType_t>().valueToKey(type));
}

// The 16 bytes of param_id: the name's UTF-8 text, NUL padded, not terminated when 16 long; one more NUL for
// the packing functions, which read 16 bytes.
QByteArray paramId(const QString &name)
{
    // The cut counts bytes, not characters, so a longer name loses whatever lies past byte 16.
    QByteArray id = name.toUtf8().left(16);
    // Fills up to 17 bytes whatever the length: SYS_AUTOCONFIG has 14 bytes and gets three NULs, a
    // 16-byte name gets one.
    id.append(QByteArray(17 - id.size(), '\0'));
    return id;
}

// A value's bytes in the width of its type, little-endian.
QByteArray valueBytes(FactMetaData::ValueType_t type, const QVariant &value)
{
    const size_t size = FactMetaData::typeToSize(type);
    QByteArray bytes(int(size), '\0');
    if (type == FactMetaData::valueTypeFloat) {
        const float f = value.toFloat();
        // The smaller of the two sizes bounds the copy, so neither the array nor the local float
        // is overrun.
        std::memcpy(bytes.data(), &f, qMin(size, sizeof f));
    } else if (type == FactMetaData::valueTypeDouble) {
        const double d = value.toDouble();
        std::memcpy(bytes.data(), &d, qMin(size, sizeof d));
    } else {
        // The stored kind decides the conversion, so that large unsigned values and negative
        // signed ones both keep their bit pattern. An int of -2 becomes 64 bits ending in FFFE.
        const quint64 bits = (value.metaType().id() == QMetaType::UInt || value.metaType().id() == QMetaType::ULongLong)
                                 ? value.toULongLong()
                                 : quint64(value.toLongLong());
        // Takes the lowest byte first by shifting, which gives the same order on any host. With a
        // two-byte type, -2 yields FE FF.
        for (size_t i = 0; i < size && i < 8; ++i) {
            bytes[int(i)] = char((bits >> (8 * i)) & 0xff);
        }
    }
    return bytes;
}

} // namespace

// Records the vehicle id, because sending and updating later stop when the link reports another
// one. The packed file is tried first only for ArduPilot with file transfer at hand; otherwise
// loading starts with the list request.
ParameterManager::ParameterManager(ParameterLink *link, QObject *parent)
    : QObject(parent)
    , _link(link)
    , _vehicleIdAtCreation(link->vehicleId())
    , _replayLink(link->hasPrimaryLink() && link->primaryLinkIsLogReplay())
    , _placeholderFact(new Fact(this))
    , _ftpFirst(link->firmwareType() == MAV_AUTOPILOT_ARDUPILOTMEGA && link->fileTransferAvailable())
{
    // An offline vehicle has no link traffic: its store is filled before the constructor returns,
    // and the timers stay unconnected.
    if (_link->isOfflineEditingVehicle()) {
        _loadOfflineParameterFile();
        return;
    }

    // Both timers are single shot, because their handlers decide each time whether another period
    // is needed. A repeating timer would go on asking after the last reply.
    _initialListTimer.setSingleShot(true);
    _initialListTimer.setInterval(ZvtTimerScale::ms(initialListTimeoutMsecs));
    (void)connect(&_initialListTimer, &QTimer::timeout, this, &ParameterManager::_initialListTimeout);
    _waitingParamTimeoutTimer.setSingleShot(true);
    _waitingParamTimeoutTimer.setInterval(ZvtTimerScale::ms(waitingParamTimeoutMsecs));
    (void)connect(&_waitingParamTimeoutTimer, &QTimer::timeout, this, &ParameterManager::_waitingParamTimeout);

    const QDir cacheDir = parameterCacheDir();
    // A failure here does not stop loading. _tryCacheLoad then finds no file and returns,
    // _writeCacheFile logs a warning, and the values still come by message.
    if (!cacheDir.exists() && !QDir().mkpath(cacheDir.absolutePath())) {
        qCWarning(ParameterManagerLog) << "Could not create the parameter cache directory" << cacheDir.absolutePath();
    }
}

ParameterManager::~ParameterManager() = default;

// Has to run before any QML that imports these modules is loaded, or the type names will not
// resolve there.
void ParameterManager::registerQmlTypes()
{
    // Shown by the QML engine when QML tries to create one of the uncreatable types; such objects
    // can only be handed over from C++.
    const QString reason = QStringLiteral("Reference only");
    (void)qmlRegisterType<Fact>("Zavolta.FactSystem", 1, 0, "Fact");
    (void)qmlRegisterType<FactMetaData>("Zavolta.FactSystem", 1, 0, "FactMetaData");
    (void)qmlRegisterType<FactPanelController>("Zavolta.FactSystem", 1, 0, "FactPanelController");
    (void)qmlRegisterUncreatableType<FactGroup>("Zavolta.FactSystem", 1, 0, "FactGroup", reason);
    (void)qmlRegisterUncreatableType<FactValueSliderListModel>("Zavolta.FactControls", 1, 0,
                                                               "FactValueSliderListModel", reason);
    (void)qmlRegisterUncreatableType<ParameterManager>("Zavolta.Vehicle", 1, 0, "ParameterManager", reason);
}

Vehicle *ParameterManager::vehicle() const
{
    return _link->vehicle();
}

int ParameterManager::defaultComponentId() const
{
    return _link->defaultComponentId();
}

bool ParameterManager::pendingWrites() const
{
    // A component keeps its entry after its last write is answered, so the inner maps must be
    // tested. The outer map being non-empty says nothing about open writes.
    for (const QMap<QString, int> &names : _waitingWriteParamNameMap) {
        if (!names.isEmpty()) {
            return true;
        }
    }
    return false;
}

// Signals only on a real change, since _factForUpdate calls this for each new fact.
void ParameterManager::setOtherComponentIdFactContains(bool contains)
{
    if (contains != _otherComponentIdFactContains) {
        _otherComponentIdFactContains = contains;
        emit otherComponentIdFactContainsChanged();
    }
}

QString ParameterManager::_logPrefix(int componentId) const
{
    // -1 means that the message concerns the vehicle as a whole, so the component part is left
    // out.
    if (componentId == -1) {
        return QStringLiteral("V:%1").arg(_link->vehicleId());
    }
    return QStringLiteral("V:%1 C:%2").arg(_link->vehicleId()).arg(componentId);
}

// ---- Types

FactMetaData::ValueType_t ParameterManager::mavTypeToFactType(int mavType)
{
    // Together with factTypeToMavType this gives a lossless round trip for the ten types listed.
    // _tryCacheLoad depends on that, as it turns cached fact types into MAVLink types which
    // _parameterUpdate turns back.
    switch (mavType) {
    case MAV_PARAM_TYPE_UINT8: return FactMetaData::valueTypeUint8;
    case MAV_PARAM_TYPE_INT8: return FactMetaData::valueTypeInt8;
    case MAV_PARAM_TYPE_UINT16: return FactMetaData::valueTypeUint16;
    case MAV_PARAM_TYPE_INT16: return FactMetaData::valueTypeInt16;
    case MAV_PARAM_TYPE_UINT32: return FactMetaData::valueTypeUint32;
    case MAV_PARAM_TYPE_INT32: return FactMetaData::valueTypeInt32;
    case MAV_PARAM_TYPE_UINT64: return FactMetaData::valueTypeUint64;
    case MAV_PARAM_TYPE_INT64: return FactMetaData::valueTypeInt64;
    case MAV_PARAM_TYPE_REAL32: return FactMetaData::valueTypeFloat;
    case MAV_PARAM_TYPE_REAL64: return FactMetaData::valueTypeDouble;
    // An unknown type is logged and treated as a 32-bit integer, so callers get a valid enum value
    // in any case.
    default:
        qCWarning(ParameterManagerLog) << "Unsupported mav param type" << mavType;
        return FactMetaData::valueTypeInt32;
    }
}

// A new type must be added here and in mavTypeToFactType alike. Fact types without a MAVLink
// counterpart fall to the 32-bit integer, with a warning.
int ParameterManager::factTypeToMavType(FactMetaData::ValueType_t factType)
{
    switch (factType) {
    case FactMetaData::valueTypeUint8: return MAV_PARAM_TYPE_UINT8;
    case FactMetaData::valueTypeInt8: return MAV_PARAM_TYPE_INT8;
    case FactMetaData::valueTypeUint16: return MAV_PARAM_TYPE_UINT16;
    case FactMetaData::valueTypeInt16: return MAV_PARAM_TYPE_INT16;
    case FactMetaData::valueTypeUint32: return MAV_PARAM_TYPE_UINT32;
    case FactMetaData::valueTypeInt32: return MAV_PARAM_TYPE_INT32;
    case FactMetaData::valueTypeUint64: return MAV_PARAM_TYPE_UINT64;
    case FactMetaData::valueTypeInt64: return MAV_PARAM_TYPE_INT64;
    case FactMetaData::valueTypeFloat: return MAV_PARAM_TYPE_REAL32;
    case FactMetaData::valueTypeDouble: return MAV_PARAM_TYPE_REAL64;
    default:
        qCWarning(ParameterManagerLog) << "Unsupported fact type" << valueTypeKey(factType);
        return MAV_PARAM_TYPE_INT32;
    }
}

// Puts the bytes of the value into the float's storage instead of converting the number: an Int32
// of 1 becomes the bytes 01 00 00 00, not 1.0. Returns false with a reason in errorString, and
// leaves paramValue untouched, when the type or the value cannot be carried. decodeParamValue is
// the inverse.
bool ParameterManager::encodeParamValue(FactMetaData::ValueType_t type, const QVariant &value, float &paramValue,
                                        QString &errorString)
{
    errorString.clear();
    // Tested before the general type check, so that the user reads that the value is too wide and
    // not that its type is unknown.
    if (isWideType(type)) {
        errorString = tr("a %1 value does not fit in the four bytes of the parameter protocol").arg(valueTypeKey(type));
        return false;
    }
    if (!isFourByteType(type)) {
        qCCritical(ParameterManagerLog) << "Unsupported fact value type" << valueTypeKey(type);
        errorString = tr("unsupported value type %1").arg(valueTypeKey(type));
        return false;
    }

    // The type's own range; a value outside it is refused, not wrapped.
    const FactMetaData typeMetaData(type);
    QVariant typed;
    if (!typeMetaData.convertAndValidateRaw(value, false /* convertOnly */, typed, errorString)) {
        return false;
    }

    // Starts at zero because the one-byte and two-byte types leave the upper bytes unset, and
    // these are sent too.
    quint8 bytes[4] = {0, 0, 0, 0};
    switch (type) {
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeInt8:
        bytes[0] = quint8(typed.toInt() & 0xff);
        break;
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeInt16: {
        // The mask and the shift work on the two's complement pattern: -2 gives FE in the first
        // byte and FF in the second.
        const int v = typed.toInt();
        bytes[0] = quint8(v & 0xff);
        bytes[1] = quint8((v >> 8) & 0xff);
        break;
    }
    case FactMetaData::valueTypeUint32:
    case FactMetaData::valueTypeInt32: {
        const quint32 v = type == FactMetaData::valueTypeUint32 ? typed.toUInt() : quint32(typed.toInt());
        for (int i = 0; i < 4; ++i) {
            bytes[i] = quint8((v >> (8 * i)) & 0xff);
        }
        break;
    }
    // Only the float type gets here, because isFourByteType has turned the other unlisted types
    // away.
    default: {
        const float f = typed.toFloat();
        std::memcpy(bytes, &f, 4);
        break;
    }
    }
    // A byte copy keeps the pattern exactly; an assignment from an integer would convert the
    // number and change the bits.
    std::memcpy(&paramValue, bytes, 4);
    return true;
}

// Reads the float's storage as raw bytes and takes as many as the type needs. The bytes FE FF 00
// 00 give -2 as INT16, 65534 as UINT16 and 254 as UINT8.
QVariant ParameterManager::decodeParamValue(int mavType, float paramValue)
{
    quint8 b[4];
    std::memcpy(b, &paramValue, 4);
    // Built up by shifts, so the lowest byte comes first, matching the order that encodeParamValue
    // writes.
    const quint32 u32 = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    switch (mavType) {
    case MAV_PARAM_TYPE_UINT8: return QVariant(int(b[0]));
    case MAV_PARAM_TYPE_INT8: return QVariant(int(qint8(b[0])));
    case MAV_PARAM_TYPE_UINT16: return QVariant(int(quint16(u32 & 0xffff)));
    case MAV_PARAM_TYPE_INT16: return QVariant(int(qint16(u32 & 0xffff)));
    case MAV_PARAM_TYPE_UINT32: return QVariant(uint(u32));
    case MAV_PARAM_TYPE_INT32: return QVariant(int(qint32(u32)));
    case MAV_PARAM_TYPE_REAL32: return QVariant(paramValue);
    // The message carries four bytes: the wide types get them widened, and their facts are read-only.
    case MAV_PARAM_TYPE_UINT64: return QVariant(qulonglong(u32));
    // Passing through qint32 extends the sign: FF FF FF FF becomes -1, not 4294967295.
    case MAV_PARAM_TYPE_INT64: return QVariant(qlonglong(qint32(u32)));
    case MAV_PARAM_TYPE_REAL64: return QVariant(double(paramValue));
    default:
        qCCritical(ParameterManagerLog) << "ParameterManager::_handleParamValue - unsupported MAV_PARAM_TYPE" << mavType;
        return QVariant();
    }
}

// ---- Look-ups

int ParameterManager::_resolveComponentId(int componentId) const
{
    // Callers pass -1 to mean the default component. Any other id is used as it stands, even if no
    // such component has been seen.
    if (componentId != -1) {
        return componentId;
    }
    // The result can still be -1 while the link knows no default component. The look-ups then miss
    // in _factMap, and getParameter falls back to the placeholder.
    const int resolved = _link->defaultComponentId();
    if (resolved == -1) {
        qCWarning(ParameterManagerLog) << _logPrefix() << "Default component id not set";
    }
    return resolved;
}

QString ParameterManager::_remapParamNameToVersion(const QString &name) const
{
    // Only names that start with "r." take part in the mapping; without the prefix a name goes to
    // the vehicle as written.
    if (!name.startsWith(QLatin1String("r."))) {
        return name;
    }
    QString result = name.mid(2);
    const int major = _link->firmwareMajorVersion();
    const int minor = _link->firmwareMinorVersion();
    qCDebug(ParameterManagerLog) << _logPrefix() << "_remapParamNameToVersion" << name << major << minor;
    // With the firmware version unknown the name is used as given, less its prefix, which means
    // the newest spelling.
    if (major == -1) {
        return result;
    }
    const ParameterLink::RemapTable table = _link->parameterRemapTable();
    if (!table.contains(major)) {
        qCDebug(ParameterManagerLog) << "_remapParamNameToVersion: no major version mapping";
        return result;
    }
    const QMap<int, QMap<QString, QString>> &minorTable = table[major];
    // Walks from the newest renaming down to the one just above the vehicle's minor version, each
    // step looking up the result of the one before. With a highest minor of 6 and a vehicle at 4,
    // step 6 may turn C into B and step 5 then B into A. Walking upwards would miss such chains.
    // If the vehicle is at or above the highest minor, the loop does not run.
    for (int i = _link->highestRemapMinorVersion(major); i > minor; --i) {
        if (minorTable.contains(i) && minorTable[i].contains(result)) {
            const QString mapped = minorTable[i].value(result);
            qCDebug(ParameterManagerLog) << "_remapParamNameToVersion: remapped currentMinor:from:to" << i << result
                                         << mapped;
            result = mapped;
        }
    }
    return result;
}

// Applies the same component and name mapping as getParameter, so a true result means that
// getParameter finds a real fact under the same arguments.
bool ParameterManager::parameterExists(int componentId, const QString &name) const
{
    const int resolved = _resolveComponentId(componentId);
    if (!_factMap.contains(resolved)) {
        return false;
    }
    return _factMap[resolved].contains(_remapParamNameToVersion(name));
}

// Never returns null. A missing parameter yields one shared placeholder, so callers that need to
// tell the difference must ask parameterExists first.
Fact *ParameterManager::getParameter(int componentId, const QString &name)
{
    const int resolved = _resolveComponentId(componentId);
    const QString mapped = _remapParamNameToVersion(name);
    if (_factMap.contains(resolved) && _factMap[resolved].contains(mapped)) {
        return _factMap[resolved].value(mapped);
    }
    // The report carries the resolved component and the mapped name, which are what was really
    // looked up.
    ZvtAppServices::instance()->reportMissingParameter(resolved, mapped);
    return _placeholderFact;
}

// An unknown component gives an empty list. The names come sorted, as they are the keys of a QMap.
QStringList ParameterManager::parameterNames(int componentId) const
{
    return _factMap.value(_resolveComponentId(componentId)).keys();
}

// ---- Sending

void ParameterManager::_sendParamRequestList(uint8_t componentId)
{
    // Copied into the lambda by value, so that packing does not depend on this function's locals.
    const uint8_t target = uint8_t(_link->vehicleId());
    (void)_link->sendMessage([target, componentId](uint8_t sysid, uint8_t compid, uint8_t channel, mavlink_message_t *msg) {
        mavlink_msg_param_request_list_pack_chan(sysid, compid, channel, msg, target, componentId);
    });
}

// Asks for one parameter, by name or by index. MAVLink takes an index of -1 to mean that the name
// counts; with any other index the name is ignored, which is why _refillIndexBatch passes an empty
// one.
void ParameterManager::_sendParamRequestRead(int componentId, const QString &name, int index)
{
    const uint8_t target = uint8_t(_link->vehicleId());
    // An empty name still needs a full buffer, because the packing function reads 16 bytes from
    // it.
    const QByteArray id = name.isEmpty() ? QByteArray(17, '\0') : paramId(name);
    (void)_link->sendMessage([target, componentId, id, index](uint8_t sysid, uint8_t compid, uint8_t channel,
                                                              mavlink_message_t *msg) {
        mavlink_msg_param_request_read_pack_chan(sysid, compid, channel, msg, target, uint8_t(componentId),
                                                 id.constData(), int16_t(index));
    });
}

// Only sends. The caller must have entered the name in _waitingWriteParamNameMap beforehand, since
// that entry is what drives the resends and what the vehicle's PARAM_VALUE reply clears.
void ParameterManager::_sendParamSet(int componentId, const QString &name, FactMetaData::ValueType_t type,
                                     const QVariant &value)
{
    // The facts belong to the vehicle that was there at construction; after an id change the
    // message would address another target. _parameterUpdate applies the same test to incoming
    // values.
    if (_link->vehicleId() != _vehicleIdAtCreation) {
        qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Vehicle ID changed, skipping parameter send:" << name;
        return;
    }
    // Without a link nothing goes out, but the waiting entry stays, so _runRetries tries again at
    // the next timeout.
    if (!_link->hasPrimaryLink()) {
        return;
    }
    float paramValue = 0;
    QString errorString;
    // Resends come here directly with the fact's current value, without passing the check in
    // _factValueUpdateWorker, so the encoding is tested again.
    if (!encodeParamValue(type, value, paramValue, errorString)) {
        qCCritical(ParameterManagerLog) << "Fact Failed to Convert to Param Type:" << value << errorString;
        return;
    }
    const uint8_t target = uint8_t(_link->vehicleId());
    const QByteArray id = paramId(name);
    // The four value bytes do not show their own type, so it travels beside them and the receiver
    // decodes by it.
    const uint8_t mavType = uint8_t(factTypeToMavType(type));
    (void)_link->sendMessage([=](uint8_t sysid, uint8_t compid, uint8_t channel, mavlink_message_t *msg) {
        mavlink_msg_param_set_pack_chan(sysid, compid, channel, msg, target, uint8_t(componentId), id.constData(),
                                        paramValue, mavType);
    });
}

// ---- Loading

bool ParameterManager::awaitingReplies() const
{
    // The list timer covers the time before the first component is known, when the waiting maps
    // are still empty; _ftpRunning covers a download, which does not use those maps.
    return _initialListTimer.isActive() || _ftpRunning || _waitingCount(_waitingReadParamIndexMap) > 0 ||
           _waitingCount(_waitingReadParamNameMap) > 0 || _waitingCount(_waitingWriteParamNameMap) > 0;
}

// Starts the initial load and also later reloads. Component 0 stands for all components. It only
// sets up the waiting state and sends the request; the replies arrive through
// mavlinkMessageReceived or the download callbacks.
void ParameterManager::refreshAllParameters(uint8_t componentId)
{
    if (!_link->hasPrimaryLink()) {
        return;
    }
    if (!_initialLoadDone) {
        // The vehicle makes its store before its first link is in place: the link kind is known only now.
        _replayLink = _link->primaryLinkIsLogReplay();
    }
    // A high-latency or replay link is declared ready at once, with parameters flagged as missing,
    // so that users of the store do not wait for a full list. Setting _initialLoadDone also keeps
    // the list timer from starting just below.
    if (_link->primaryLinkIsHighLatency() || _replayLink) {
        _parametersReady = true;
        _missingParameters = true;
        _initialLoadDone = true;
        _awaitingDefaultComponent = false;
        emit parametersReadyChanged(true);
        emit missingParametersChanged(true);
    }
    // The list timer guards only the first load. A later reload of known components relies on the
    // index entries set below and the waiting timer.
    if (!_initialLoadDone) {
        _initialListTimer.start();
    }

    // The packed file serves only components 0 and 1; any other component is asked for its list.
    // After _ftpFallBack has cleared _ftpFirst, these two go by list request as well.
    if (_ftpFirst && (componentId == 0 || componentId == 1)) {
        _startFtpDownload();
    } else {
        // Marks the indices of known components as open again with a retry count of zero: a count
        // of 3 opens 0, 1 and 2. A component not seen yet has no count here and gets its entries
        // from _parameterUpdate on its first message.
        for (auto it = _componentParamCounts.cbegin(); it != _componentParamCounts.cend(); ++it) {
            if (componentId == 0 || it.key() == int(componentId)) {
                QMap<int, int> &waiting = _waitingReadParamIndexMap[it.key()];
                for (int index = 0; index < it.value(); ++index) {
                    waiting[index] = 0;
                }
            }
        }
        _sendParamRequestList(componentId);
    }
    qCDebug(ParameterManagerLog) << _logPrefix() << "Request to refresh all parameters for component ID:"
                                 << (componentId == 0 ? QStringLiteral("MAV_COMP_ID_ALL") : QString::number(componentId));
}

void ParameterManager::mavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_PARAM_VALUE) {
        return;
    }
    // While the packed file is being tried, single values from that component are dropped, because
    // the file brings the complete set. The gate opens when the load is done or _ftpFallBack
    // clears _ftpFirst.
    if (_ftpFirst && message.compid == _ftpComponentId && !_initialLoadDone) {
        return;
    }
    mavlink_param_value_t paramValue;
    mavlink_msg_param_value_decode(&message, &paramValue);
    // The length is capped at 16 because a name that fills the field has no terminating NUL to
    // stop at.
    const QString name = QString::fromUtf8(paramValue.param_id, int(qstrnlen(paramValue.param_id, 16)));
    const QVariant value = decodeParamValue(paramValue.param_type, paramValue.param_value);
    _parameterUpdate(message.compid, name, paramValue.param_count, paramValue.param_index, paramValue.param_type, value);
}

// Counts open requests over the components. The inner values are retry counts and play no part:
// three open indices on one component and an empty map on another give 3.
int ParameterManager::_waitingCount(const QMap<int, QMap<int, int>> &map) const
{
    int count = 0;
    for (const QMap<int, int> &entries : map) {
        count += int(entries.size());
    }
    return count;
}

int ParameterManager::_waitingCount(const QMap<int, QMap<QString, int>> &map) const
{
    int count = 0;
    for (const QMap<QString, int> &entries : map) {
        count += int(entries.size());
    }
    return count;
}

// Finds the fact or creates it with metadata, connects it and announces it. It sets no value;
// _parameterUpdate and _parseParamFile do that right afterwards.
Fact *ParameterManager::_factForUpdate(int componentId, const QString &name, FactMetaData::ValueType_t type)
{
    // An existing fact is returned as it is: the type it was created with stays, even if this
    // update names another.
    if (Fact *fact = _factMap.value(componentId).value(name)) {
        return fact;
    }
    qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId) << "Adding new fact" << name;
    auto *fact = new Fact(componentId, name, type, this);
    if (FactMetaData *metaData = _link->parameterMetaData(componentId, name, type)) {
        // The wide types get a copy of the metadata, because setReadOnly below changes the object,
        // and the one the link returned may serve other facts.
        fact->setMetaData(isWideType(type) ? new FactMetaData(*metaData, fact) : metaData, false);
    }
    if (isWideType(type)) {
        // PARAM_VALUE and PARAM_SET carry four bytes: a 64-bit or double value cannot be written faithfully.
        fact->metaData()->setReadOnly(true);
        qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Read-only wide parameter" << name << valueTypeKey(type);
    }
    // Entered in the map before factAdded goes out, so that a slot can already look it up by name.
    _factMap[componentId][name] = fact;
    (void)connect(fact, &Fact::containerRawValueChanged, this, &ParameterManager::_factRawValueUpdated);
    // At this moment the fact does not yet hold the vehicle's value; the caller stores it after
    // this function returns.
    emit factAdded(componentId, fact);
    setOtherComponentIdFactContains(componentId > _link->ownComponentId());
    return fact;
}

// Takes in one value, from a message or from the cache. The order matters: the waiting entries are
// settled first, then the timer and progress follow from what is left, then the fact gets its
// value, and only then are the cache file and the end of the load considered, since both read the
// facts.
void ParameterManager::_parameterUpdate(int componentId, const QString &name, int count, int index, int mavType,
                                        const QVariant &value)
{
    if (_link->vehicleId() != _vehicleIdAtCreation) {
        qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Vehicle ID changed, skipping parameter update:" << name;
        return;
    }
    // 65535 is -1 in the unsigned 16-bit index field and marks a value sent outside the list.
    // Before the first list reply such a message must not stop the list timer, or the retries of
    // the list request would end without a list. The hash is exempt because it opens the cache
    // route.
    if (index == 65535 && name != kHashCheckName && _initialListTimer.isActive()) {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId)
                                             << "Disregarding unrequested param prior to initial list response" << name;
        return;
    }
    _initialListTimer.stop();

    // The hash is compared with the cache only during the first load. Whether it matches or not,
    // it is never stored as a parameter here; after a mismatch the values keep coming as ordinary
    // messages.
    if (_link->firmwareType() == MAV_AUTOPILOT_PX4 && name == kHashCheckName) {
        if (!_initialLoadDone && !_replayLink) {
            _tryCacheLoad(_link->vehicleId(), componentId, value);
        }
        return;
    }

    // Runs before the value is stored, and only for a component whose cache failed to match while
    // its diagnosis was switched on.
    if (!_initialLoadDone && !_replayLink && _cacheMismatch.value(componentId)) {
        _cacheMismatchCheck(componentId, name, value);
    }

    _initialListTimer.stop();
    // Stopped here and started again below if anything is still open, so each arriving value
    // pushes the timeout further out.
    _waitingParamTimeoutTimer.stop();

    // The first message fixes the component's count, so it enters _parameterTotal once, however
    // many messages follow.
    if (!_componentParamCounts.contains(componentId)) {
        _componentParamCounts[componentId] = count;
        _parameterTotal += count;
    }
    // The first message opens the indices from 0 to count - 1. It also creates empty name maps for
    // the component, because refreshParameter and _factValueUpdateWorker take a missing entry to
    // mean an unknown component.
    if (!_waitingReadParamIndexMap.contains(componentId)) {
        QMap<int, int> &waiting = _waitingReadParamIndexMap[componentId];
        for (int i = 0; i < count; ++i) {
            waiting[i] = 0;
        }
        (void)_waitingReadParamNameMap[componentId];
        (void)_waitingWriteParamNameMap[componentId];
        qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Seeing component for first time - paramcount:" << count;
    }

    const bool waitingIndex = _waitingReadParamIndexMap[componentId].contains(index);
    // An update that nobody asked for is only logged as such; its value is still stored below.
    if (!waitingIndex && !_waitingReadParamNameMap[componentId].contains(name) &&
        !_waitingWriteParamNameMap[componentId].contains(name)) {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId) << "Unrequested param update" << name;
    }
    // An arrived index frees its place in the batch, and the refill sends the next request at once
    // instead of waiting for the timeout.
    if (waitingIndex) {
        _waitingReadParamIndexMap[componentId].remove(index);
        _indexBatch.removeOne(index);
        (void)_refillIndexBatch(false);
    }
    // Read and write entries are cleared independently, so one message can settle an index, a read
    // by name and a write together.
    const bool answeredRead = _waitingReadParamNameMap[componentId].remove(name) > 0;
    const bool answeredWrite = _waitingWriteParamNameMap[componentId].remove(name) > 0;
    // Tells the next timeout that the vehicle is still answering, in which case it leaves the
    // retry counts alone. Index replies count only in batch mode, where they answer single
    // requests and not the list.
    _answeredInPeriod = _answeredInPeriod || (waitingIndex && _indexBatchActive) || answeredRead || answeredWrite;

    const int waitingReadIndex = _waitingCount(_waitingReadParamIndexMap);
    const int waitingReadName = _waitingCount(_waitingReadParamNameMap);
    const int waitingWrite = _waitingCount(_waitingWriteParamNameMap);
    const int totalWaiting = waitingReadIndex + waitingReadName + waitingWrite;
    if (totalWaiting > 0) {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId)
                                             << "Restarting _waitingParamTimeoutTimer: totalWaitingParamCount:" << totalWaiting;
        _waitingParamTimeoutTimer.start();
    } else if (!_factMap.contains(_link->defaultComponentId())) {
        // Nothing is open, but the default component has no facts yet and the load cannot finish
        // without it, so the timer keeps running to give it time.
        qCDebug(ParameterManagerLog) << _logPrefix(componentId)
                                     << "Restarting _waitingParamTimeoutTimer (still waiting for default component params)";
        _waitingParamTimeoutTimer.start();
    } else {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId)
                                             << "Not restarting _waitingParamTimeoutTimer (all requests satisfied)";
    }

    _updateLoadProgress();

    Fact *fact = _factForUpdate(componentId, name, mavTypeToFactType(mavType));
    // Remembers what the vehicle last reported, so that _refuseWrite can undo an edit that cannot
    // be sent.
    _vehicleValues[fact] = value;
    fact->containerSetRawValue(value, _link->vehicle());

    // Writes the cache only at the step where the open reads drop to zero. Going from 1 to 0
    // writes the file; a later unrequested update, going from 0 to 0, does not.
    if (!_replayLink && _link->firmwareType() == MAV_AUTOPILOT_PX4 && (_prevWaitingReadIndex + _prevWaitingReadName) != 0 &&
        (waitingReadIndex + waitingReadName) == 0) {
        _writeCacheFile(_link->vehicleId(), componentId);
    }

    // Stored after the cache test, which needs the counts from the previous update.
    _prevWaitingReadIndex = waitingReadIndex;
    _prevWaitingReadName = waitingReadName;
    _prevWaitingWrite = waitingWrite;
    // Comes last because it looks for the default component in _factMap, which this very value may
    // have just added.
    _finishInitialLoadIfDone();
}

// Keeps a limited number of index requests under way. After a timeout it asks again for everything
// still open, up to the batch size; after a reply it only fills the gap. The result says whether
// requests are under way, which _waitingParamTimeout uses to decide if other kinds get their turn.
bool ParameterManager::_refillIndexBatch(bool dueToTimeout, bool countRetries)
{
    // Before the first timeout the vehicle is streaming its whole list, and single requests would
    // only ask for values already on their way.
    if (!_indexBatchActive) {
        return false;
    }
    if (dueToTimeout) {
        qCDebug(ParameterManagerLog) << _logPrefix() << "Refilling index based batch queue due to timeout";
        // Whatever was under way counts as lost; without clearing, those indices would be skipped
        // below and not asked for again.
        _indexBatch.clear();
    } else {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix() << "Refilling index based batch queue due to received parameter";
    }

    // Walks the waiting indices only until the batch is full: a vehicle may announce 65535 parameters on each
    // of its components, and this runs for every parameter that arrives.
    for (auto componentIt = _waitingReadParamIndexMap.begin();
         componentIt != _waitingReadParamIndexMap.end() && _indexBatch.size() <= _maxBatch; ++componentIt) {
        const int componentId = componentIt.key();
        QMap<int, int> &waiting = componentIt.value();
        for (auto it = waiting.begin(); it != waiting.end() && _indexBatch.size() <= _maxBatch;) {
            const int index = it.key();
            // Already requested and not yet answered, so it is neither sent twice nor charged a
            // retry.
            if (_indexBatch.contains(index)) {
                ++it;
                continue;
            }
            // The new count is stored in the waiting map itself. If _maxRetries were 2, counts 1
            // and 2 would send a request and 3 would give up.
            const int retryCount = countRetries ? ++it.value() : it.value();
            if (retryCount > _maxRetries) {
                // Moving the index to the failed list takes it out of the open count, so that a
                // parameter that never arrives cannot hold up the end of the load.
                // _finishInitialLoadIfDone reports it.
                _failedIndexMap[componentId].append(index);
                // erase returns the next entry, which keeps the loop valid; the iterator to the
                // removed one must not be advanced.
                it = waiting.erase(it);
                qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Giving up on (paramIndex:" << index
                                             << "retryCount:" << retryCount << ")";
            } else {
                _indexBatch.append(index);
                _sendParamRequestRead(componentId, QString(), index);
                qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Read re-request for (paramIndex:" << index
                                             << "retryCount:" << retryCount << ")";
                ++it;
            }
        }
    }
    return !_indexBatch.isEmpty();
}

// Resends open writes or reads by name. The caller's tally in sent runs on across both calls, so
// that writes and reads share one limit per timeout. The result is true as soon as there was an
// entry to handle, even one that was then given up.
bool ParameterManager::_runRetries(QMap<int, QMap<QString, int>> &waitingMap, bool writes, bool countRetries, int &sent)
{
    bool requested = false;
    for (auto componentIt = waitingMap.begin(); componentIt != waitingMap.end(); ++componentIt) {
        const int componentId = componentIt.key();
        // Works on a copy of the names, because giving up on one removes it from the map during
        // the loop.
        const QStringList names = componentIt.value().keys();
        for (const QString &name : names) {
            requested = true;
            const int retryCount = countRetries ? ++componentIt.value()[name] : componentIt.value()[name];
            if (retryCount > _maxRetries) {
                componentIt.value().remove(name);
                const QString message = (writes ? tr("Parameter write failed: veh:%1 comp:%2 param:%3")
                                                : tr("Parameter read failed: veh:%1 comp:%2 param:%3"))
                                            .arg(_link->vehicleId())
                                            .arg(componentId)
                                            .arg(name);
                qCDebug(ParameterManagerLog) << _logPrefix(componentId) << message;
                ZvtAppServices::instance()->showAppMessage(message);
                continue;
            }
            if (writes) {
                // The resend takes the value the fact holds now, not the one of the first attempt,
                // so an edit made in between goes out.
                Fact *fact = getParameter(componentId, name);
                _sendParamSet(componentId, name, fact->type(), fact->rawValue());
                qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Write resend for (paramName:" << name
                                             << "retryCount:" << retryCount << ")";
            } else {
                // The index of -1 makes the vehicle look the parameter up by its name.
                _sendParamRequestRead(componentId, name, -1);
                qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "Read re-request for (paramName:" << name
                                             << "retryCount:" << retryCount << ")";
            }
            // Stops at the limit. Names further on keep their retry count and wait for the next
            // timeout.
            if (++sent > _maxBatch) {
                return true;
            }
        }
    }
    return requested;
}

// Runs when no value has come in for a while. Open indices go first, then writes, then reads by
// name; a later kind is handled only if the earlier ones requested nothing, which keeps the
// traffic low on a poor link.
void ParameterManager::_waitingParamTimeout()
{
    // A replayed log cannot answer requests.
    if (_replayLink) {
        return;
    }
    qCDebug(ParameterManagerLog) << _logPrefix() << "_waitingParamTimeout";
    // From the first timeout on, missing indices are requested one by one in batches; until then
    // the list stream alone is expected to deliver them.
    _indexBatchActive = true;
    // Reads the flag and clears it for the next period. Only a period without any answer raises
    // the retry counts, so a slow vehicle that still replies does not run out of retries.
    const bool countRetries = !std::exchange(_answeredInPeriod, false);

    bool requested = _refillIndexBatch(true, countRetries);
    // With nothing to request and the default component still absent, one more period is granted.
    // _awaitingDefaultComponent lets this happen once in a row: the next timeout goes on to the
    // steps below.
    if (!requested && !_awaitingDefaultComponent && !_factMap.contains(_link->defaultComponentId())) {
        qCDebug(ParameterManagerLog) << _logPrefix()
                                     << "Restarting _waitingParamTimeoutTimer - still don't have default component params"
                                     << _link->defaultComponentId();
        _waitingParamTimeoutTimer.start();
        _awaitingDefaultComponent = true;
        return;
    }
    _awaitingDefaultComponent = false;
    // The refill may just have given up on the last open indices. No message would follow to end
    // the load, so it is checked here too.
    _finishInitialLoadIfDone();

    int sent = 0;
    if (!requested) {
        requested = _runRetries(_waitingWriteParamNameMap, true, countRetries, sent);
    }
    if (!requested) {
        requested = _runRetries(_waitingReadParamNameMap, false, countRetries, sent);
    }
    // The timer rests when there was nothing to request; a new write, refresh or incoming value
    // starts it again.
    if (requested) {
        qCDebug(ParameterManagerLog) << _logPrefix() << "Restarting _waitingParamTimeoutTimer - re-request";
        _waitingParamTimeoutTimer.start();
    }
}

void ParameterManager::_initialListTimeout()
{
    // Timeouts 1 to 4 ask for the list again, and the fifth ends the attempt. _ftpFallBack sets
    // the count back to zero, so the list request gets its own set of retries.
    ++_listRetryCount;
    if (_listRetryCount <= 4) {
        qCDebug(ParameterManagerLog) << _logPrefix() << "Retrying initial parameter request list";
        refreshAllParameters(0);
        _initialListTimer.start();
        return;
    }
    const int firmware = _link->firmwareType();
    // Only PX4 and ArduPilot vehicles lead to a message for the user; with other firmware types
    // the attempt ends quietly.
    if ((firmware == MAV_AUTOPILOT_PX4 || firmware == MAV_AUTOPILOT_ARDUPILOTMEGA) && !_link->primaryLinkIsLogReplay()) {
        const QString message = tr("Vehicle %1 did not respond to request for parameters. This will cause %2 to be "
                                   "unable to display its full user interface.")
                                    .arg(_link->vehicleId())
                                    .arg(QCoreApplication::applicationName());
        qCDebug(ParameterManagerLog) << _logPrefix() << message;
        ZvtAppServices::instance()->showAppMessage(message);
    }
}

// Ends the first load once no index is open and the default component has facts. It is called
// after each stored value, on timeouts and after a parsed file, and does nothing until both hold
// or once the load is done.
void ParameterManager::_finishInitialLoadIfDone()
{
    if (_initialLoadDone || _waitingCount(_waitingReadParamIndexMap) > 0 ||
        !_factMap.contains(_link->defaultComponentId())) {
        return;
    }
    // Set before the calls and signals below, so that a nested call returns at once and the load
    // is not announced twice.
    _initialLoadDone = true;
    _cacheMismatchEndOfLoad();
    qCDebug(ParameterManagerLog) << _logPrefix() << "Initial load complete";

    QStringList failures;
    for (auto it = _failedIndexMap.cbegin(); it != _failedIndexMap.cend(); ++it) {
        for (int index : it.value()) {
            // Each failure is listed as component and index: index 37 of component 1 appears as
            // 1:37.
            failures << QStringLiteral("%1:%2").arg(it.key()).arg(index);
            qCDebug(ParameterManagerLog) << _logPrefix(it.key())
                                         << "Gave up on initial load after max retries (paramIndex:" << index << ")";
        }
    }
    _missingParameters = !failures.isEmpty();
    if (_missingParameters) {
        const QString appName = QCoreApplication::applicationName();
        const QString message =
            tr("%1 was unable to retrieve the full set of parameters from vehicle %2. This will cause %1 to be unable to "
               "display its full user interface. If you are using modified firmware, you may need to resolve any vehicle "
               "startup errors to resolve the issue. If you are using standard firmware, you may need to upgrade to a "
               "newer version to resolve the issue.")
                .arg(appName)
                .arg(_link->vehicleId());
        qCDebug(ParameterManagerLog) << _logPrefix() << message;
        ZvtAppServices::instance()->showAppMessage(message);
        qCWarning(ParameterManagerLog) << _logPrefix()
                                       << "The following parameter indices could not be loaded after the maximum number of retries:"
                                       << failures.join(QStringLiteral(", "));
    }
    // The flag is set before the pre-checks and the signals, so code run from either already sees
    // the store as ready.
    _parametersReady = true;
    _link->parametersReadyPreChecks();
    emit parametersReadyChanged(true);
    emit missingParametersChanged(_missingParameters);
}

// Signals only when the value differs from the last, which spares listeners the repeats from
// _updateLoadProgress.
void ParameterManager::_setLoadProgress(double progress)
{
    if (progress != _loadProgress) {
        _loadProgress = progress;
        emit loadProgressChanged(float(progress));
    }
}

// One progress value serves three kinds of work. Open indices come first, then writes, then reads
// by name. When a kind has finished, the next call sets the value back to zero and clears that
// kind's mark.
void ParameterManager::_updateLoadProgress()
{
    const int waitingIndex = _waitingCount(_waitingReadParamIndexMap);
    const int waitingName = _waitingCount(_waitingReadParamNameMap);
    const int waitingWrite = _waitingCount(_waitingWriteParamNameMap);

    if (waitingIndex > 0) {
        _indexProgressActive = true;
        // The share already received: with 200 parameters in total and 50 open it is 0.75. A total
        // of zero gives 0 instead of a division by zero.
        _setLoadProgress(_parameterTotal > 0 ? double(_parameterTotal - waitingIndex) / double(_parameterTotal) : 0.0);
        return;
    }
    // The first call after the last index only resets the bar and returns. Writes that are already
    // open show from the next call on.
    if (_indexProgressActive) {
        _indexProgressActive = false;
        _setLoadProgress(0.0);
        return;
    }
    if (waitingWrite > 0) {
        _writeProgressActive = true;
        // The added 1 keeps the value below 1 and the minimum keeps it above 0 while writes are
        // open. A batch of three shows 0.25 with three or two open and 0.5 with one open.
        _setLoadProgress(double(qMax(_writeBatchTotal - waitingWrite, 1)) / double(_writeBatchTotal + 1));
        emit pendingWritesChanged(true);
        return;
    }
    if (_writeProgressActive) {
        _writeProgressActive = false;
        // Starts the next batch from zero; otherwise finished writes would count towards its
        // total.
        _writeBatchTotal = 0;
        _setLoadProgress(0.0);
        emit pendingWritesChanged(false);
        return;
    }
    if (waitingName > 0) {
        _nameReadProgressActive = true;
        // The same formula as for writes, with _nameReadBatchTotal, which refreshParameter raises.
        _setLoadProgress(double(qMax(_nameReadBatchTotal - waitingName, 1)) / double(_nameReadBatchTotal + 1));
    } else if (_nameReadProgressActive) {
        _nameReadProgressActive = false;
        _nameReadBatchTotal = 0;
        _setLoadProgress(0.0);
    }
}

// ---- Writes and refreshes

void ParameterManager::_factRawValueUpdated(const QVariant &rawValue)
{
    // sender() is valid only while the slot runs from a signal, so a direct call ends in the
    // warning. _factForUpdate makes the connection; facts from the offline file have none and
    // therefore send nothing.
    auto *fact = qobject_cast<Fact *>(sender());
    if (!fact) {
        qCWarning(ParameterManagerLog) << "Internal error";
        return;
    }
    _factValueUpdateWorker(fact, rawValue);
}

// Tells the user why and puts the fact back to the last value the vehicle reported. If the vehicle
// has not reported one, the fact keeps the entered value. Nothing has been sent or entered as
// waiting at this point.
void ParameterManager::_refuseWrite(Fact *fact, const QString &reason)
{
    const QString message = tr("Parameter %1 was not written: %2").arg(fact->name(), reason);
    qCWarning(ParameterManagerLog) << _logPrefix(fact->componentId()) << message;
    ZvtAppServices::instance()->showAppMessage(message);
    // The fact goes back to the vehicle's value; the second call settles its pending mark.
    if (_vehicleValues.contains(fact)) {
        const QVariant vehicleValue = _vehicleValues.value(fact);
        fact->containerSetRawValue(vehicleValue, _link->vehicle());
        fact->containerSetRawValue(vehicleValue, _link->vehicle());
    }
}

// Tries the encoding only to learn whether it works, and discards the result. Here the fact is at
// hand and can be reset with a message to the user; the overload below knows just the name.
void ParameterManager::_factValueUpdateWorker(Fact *fact, const QVariant &rawValue)
{
    float paramValue = 0;
    QString errorString;
    if (!encodeParamValue(fact->type(), rawValue, paramValue, errorString)) {
        _refuseWrite(fact, errorString);
        return;
    }
    _factValueUpdateWorker(fact->componentId(), fact->name(), fact->type(), rawValue);
}

void ParameterManager::_factValueUpdateWorker(int componentId, const QString &name, FactMetaData::ValueType_t type,
                                              const QVariant &rawValue)
{
    // The entry exists once the component has sent a value or its packed file has been parsed.
    // Before that a write is dropped with a warning.
    if (!_waitingWriteParamNameMap.contains(componentId)) {
        qCWarning(ParameterManagerLog) << _logPrefix(componentId)
                                       << "Internal error ParameterManager::_factValueUpdateWorker: component id not found"
                                       << componentId;
        return;
    }
    float paramValue = 0;
    QString errorString;
    if (!encodeParamValue(type, rawValue, paramValue, errorString)) {
        qCWarning(ParameterManagerLog) << _logPrefix(componentId) << "Parameter not written:" << name << rawValue
                                       << errorString;
        return;
    }
    QMap<QString, int> &waiting = _waitingWriteParamNameMap[componentId];
    // A second edit while the first is still open replaces it: the retry count starts over, but
    // the batch total stays, as one reply settles both.
    if (waiting.contains(name)) {
        waiting.remove(name);
    } else {
        ++_writeBatchTotal;
    }
    // Entered before sending, so that the reply finds its entry however soon it comes.
    waiting[name] = 0;
    _updateLoadProgress();
    _waitingParamTimeoutTimer.start();
    _sendParamSet(componentId, name, type, rawValue);
    qCDebug(ParameterManagerLog) << _logPrefix(componentId)
                                 << "Update parameter (_waitingParamTimeoutTimer started) - compId:name:rawValue"
                                 << componentId << name << rawValue;
}

// Asks for one value by name and tracks the request until the reply. The name may have the "r."
// prefix.
void ParameterManager::refreshParameter(int componentId, const QString &name)
{
    componentId = _resolveComponentId(componentId);
    qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "refreshParameter - name:" << name << ")";
    const QString mapped = _remapParamNameToVersion(name);
    // For an unknown component the request below still goes out, but it is not tracked, so a lost
    // one is not repeated.
    if (_waitingReadParamNameMap.contains(componentId)) {
        QMap<QString, int> &waiting = _waitingReadParamNameMap[componentId];
        if (waiting.contains(mapped)) {
            waiting.remove(mapped);
        } else {
            ++_nameReadBatchTotal;
        }
        waiting[mapped] = 0;
        _updateLoadProgress();
        qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "restarting _waitingParamTimeout";
        _waitingParamTimeoutTimer.start();
    } else {
        qCWarning(ParameterManagerLog) << _logPrefix(componentId) << "Internal error";
    }
    _sendParamRequestRead(componentId, mapped, -1);
}

// Sends one tracked request for each known name that begins with the prefix; an empty prefix
// matches the component's whole set. Names not in the fact map are not found this way.
void ParameterManager::refreshParametersPrefix(int componentId, const QString &prefix)
{
    componentId = _resolveComponentId(componentId);
    qCDebug(ParameterManagerLog) << _logPrefix(componentId) << "refreshParametersPrefix - name:" << prefix << ")";
    const QStringList names = _factMap.value(componentId).keys();
    for (const QString &name : names) {
        if (name.startsWith(prefix)) {
            refreshParameter(componentId, name);
        }
    }
}

// In MAVLink a first parameter of 2 asks for the defaults. The facts here change only when the
// vehicle sends its new values.
void ParameterManager::resetAllParametersToDefaults()
{
    _link->sendCommand(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_PREFLIGHT_STORAGE, false, 2, -1, 0, 0, 0, 0, 0);
}

// A first parameter of 1 asks the vehicle to write its current parameters to permanent storage.
void ParameterManager::sendSaveParameterCommand()
{
    _link->sendCommand(MAV_COMP_ID_AUTOPILOT1, MAV_CMD_PREFLIGHT_STORAGE, true, 1, 0, 0, 0, 0, 0, 0);
}

void ParameterManager::resetAllToVehicleConfiguration()
{
    // If the vehicle lacks this parameter, getParameter returns the placeholder, which is not
    // connected to the sending path here, so no write follows.
    getParameter(-1, QStringLiteral("SYS_AUTOCONFIG"))->setRawValue(2);
}

// ---- Cache

QDir ParameterManager::parameterCacheDir()
{
    // Lies beside the settings file, so the cache moves along when the settings are kept
    // elsewhere.
    const QString settingsDir = QFileInfo(ZvtAppServices::settingsFilePath()).absolutePath();
    return QDir(settingsDir + QDir::separator() + QStringLiteral("ParamCache"));
}

// One file per vehicle and component: vehicle 1 with component 1 uses 1_1.v2.
QString ParameterManager::parameterCacheFile(int vehicleId, int componentId)
{
    return parameterCacheDir().filePath(QStringLiteral("%1_%2.v2").arg(vehicleId).arg(componentId));
}

// Saves name, type and raw value of one component's facts, replacing the earlier file. The type is
// stored as the number of the FactMetaData enum, not as the MAVLink type, so renumbering that enum
// would change the meaning of existing files.
void ParameterManager::_writeCacheFile(int vehicleId, int componentId)
{
    CacheMap map;
    const QMap<QString, Fact *> facts = _factMap.value(componentId);
    for (auto it = facts.cbegin(); it != facts.cend(); ++it) {
        map[it.key()] = qMakePair(int(it.value()->type()), it.value()->rawValue());
    }
    QFile file(parameterCacheFile(vehicleId, componentId));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(ParameterManagerLog) << _logPrefix(componentId) << "Failed to open cache file for writing"
                                       << file.fileName();
        return;
    }
    QDataStream stream(&file);
    stream << map;
}

// Chains one CRC over name and value bytes, entry after entry. The result must equal what the
// vehicle computes, so the sorted order of the map, the plain name without padding and the width
// of each value are all part of the format.
quint32 ParameterManager::_cacheHash(const CacheMap &map)
{
    quint32 crc = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto type = FactMetaData::ValueType_t(it.value().first);
        // Volatile parameters are left out of the hash, so a change in one of them does not spoil
        // the match.
        if (FactMetaData *metaData = _link->parameterMetaData(_ftpComponentId, it.key(), type);
            metaData && metaData->volatileValue()) {
            qCDebug(ParameterManagerLog) << _logPrefix() << "Volatile parameter" << it.key();
            continue;
        }
        // Takes as many bytes as the name has characters, without a terminating NUL.
        const QByteArray name = it.key().toLocal8Bit().left(int(it.key().size()));
        crc = Zvt::crc32(reinterpret_cast<const quint8 *>(name.constData()), unsigned(name.size()), crc);
        const QByteArray bytes = valueBytes(type, it.value().second);
        crc = Zvt::crc32(reinterpret_cast<const quint8 *>(bytes.constData()), unsigned(bytes.size()), crc);
    }
    return crc;
}

// Loads a component from its cache file if its hash equals the one the vehicle sent. Without a
// file or a match it changes no fact, and loading goes on with the vehicle's own list.
void ParameterManager::_tryCacheLoad(int vehicleId, int componentId, const QVariant &hashValue)
{
    qCInfo(ParameterManagerLog) << _logPrefix(componentId) << "Attemping load from cache";
    QFile file(parameterCacheFile(vehicleId, componentId));
    if (!file.exists()) {
        return;
    }
    CacheMap map;
    if (file.open(QIODevice::ReadOnly)) {
        QDataStream stream(&file);
        stream >> map;
        // A damaged file leaves an empty map, so that no half-read entries go into the comparison.
        if (stream.status() != QDataStream::Ok) {
            map.clear();
        }
    }
    const quint32 hash = _cacheHash(map);
    if (hash != hashValue.toUInt()) {
        qCInfo(ParameterManagerLog) << _logPrefix(componentId) << "Parameters cache match failed" << file.fileName();
        // The cached entries are kept for comparison only when this category is on. Each name
        // starts as not seen; _cacheMismatchCheck ticks it off when the vehicle sends it.
        if (ParameterManagerDebugCacheFailureLog().isDebugEnabled()) {
            _cacheMismatch[componentId] = true;
            _cacheValues[componentId] = map;
            QMap<QString, bool> &seen = _cacheSeen[componentId];
            seen.clear();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                seen[it.key()] = false;
            }
            ZvtAppServices::instance()->showAppMessage(tr("Parameter cache CRC match failed"));
        }
        return;
    }

    qCInfo(ParameterManagerLog) << _logPrefix(componentId) << "Parameters loaded from cache" << file.fileName();
    const int count = int(map.size());
    int index = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it, ++index) {
        const auto type = FactMetaData::ValueType_t(it.value().first);
        // Feeds each entry through the normal path as if it were a list reply. Three entries go in
        // as indices 0, 1 and 2 of 3, so the first opens those indices and the last closes them,
        // which lets the load finish as usual.
        _parameterUpdate(componentId, it.key(), count, index, factTypeToMavType(type), it.value().second);
    }

    // The vehicle stops sending its list once told that the station uses its cache.
    float hashBits = 0;
    // Copies the bits of the hash unchanged into the float, the same packing that encodeParamValue
    // uses for 32-bit integers.
    std::memcpy(&hashBits, &hash, 4);
    const uint8_t target = uint8_t(_link->vehicleId());
    const QByteArray id = paramId(kHashCheckName);
    (void)_link->sendMessage([=](uint8_t sysid, uint8_t compid, uint8_t channel, mavlink_message_t *msg) {
        mavlink_msg_param_set_pack_chan(sysid, compid, channel, msg, target, uint8_t(componentId), id.constData(),
                                        hashBits, MAV_PARAM_TYPE_UINT32);
    });

    // A cached load is over too quickly to see, so the bar sweeps to full in 750 ms and is cleared
    // 500 ms later. It only affects the display; the facts are already in place. The animation
    // deletes itself when it stops.
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(750);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    (void)connect(animation, &QVariantAnimation::valueChanged, this,
                  [this](const QVariant &value) { _setLoadProgress(value.toDouble()); });
    (void)connect(animation, &QVariantAnimation::finished, this,
                  [this]() { QTimer::singleShot(500, this, [this]() { _setLoadProgress(0.0); }); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Diagnosis only: logs how the vehicle's values differ from the cache and changes no fact.
void ParameterManager::_cacheMismatchCheck(int componentId, const QString &name, const QVariant &value)
{
    const CacheMap &cached = _cacheValues[componentId];
    if (!cached.contains(name)) {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId) << "Parameter missing from cache" << name;
        return;
    }
    const auto type = FactMetaData::ValueType_t(cached[name].first);
    // Compares bytes in the width of the cached type, which is what enters the hash, so a
    // difference in the kind of QVariant alone is not reported.
    if (valueBytes(type, cached[name].second) != valueBytes(type, value)) {
        qCDebug(ParameterManagerVerbose1Log) << _logPrefix(componentId) << "Cache/Vehicle values differ for name:cache:actual"
                                             << name << cached[name].second << value;
    }
    // Ticked off even if the values differ, since this mark only records that the vehicle has the
    // parameter.
    _cacheSeen[componentId][name] = true;
}

// Names still not ticked off at the end of the load are in the cache but not on the vehicle, and
// they are logged.
void ParameterManager::_cacheMismatchEndOfLoad()
{
    for (auto it = _cacheMismatch.cbegin(); it != _cacheMismatch.cend(); ++it) {
        if (!it.value() || _replayLink) {
            continue;
        }
        const QMap<QString, bool> &seen = _cacheSeen[it.key()];
        for (auto nameIt = seen.cbegin(); nameIt != seen.cend(); ++nameIt) {
            if (!nameIt.value()) {
                qCDebug(ParameterManagerLog) << _logPrefix(it.key())
                                             << "Parameter in cache but not on vehicle componentId:Name" << it.key()
                                             << nameIt.key();
            }
        }
    }
    // Frees the cached copies and turns _cacheMismatchCheck off for later updates.
    _cacheMismatch.clear();
    _cacheValues.clear();
    _cacheSeen.clear();
}

// ---- Packed parameter file over FTP

void ParameterManager::_startFtpDownload()
{
    // The list timer can call refreshAllParameters again while a transfer is running; a second
    // download must not start beside it.
    if (_ftpRunning) {
        return;
    }
    _waitingParamTimeoutTimer.stop();
    // The local name contains the vehicle id, such as param-1.pck for vehicle 1, so that vehicles
    // sharing the temporary directory do not overwrite each other's file.
    const bool started = _link->downloadFile(
        _ftpComponentId, kPackedRemotePath, sharedTempDirPath(), QStringLiteral("param-%1.pck").arg(_vehicleIdAtCreation),
        this, [this](float progress) { _ftpDownloadProgress(progress); },
        [this](const QString &path, const QString &errorText) { _ftpDownloadComplete(path, errorText); });
    if (started) {
        _ftpRunning = true;
        return;
    }
    qCWarning(ParameterManagerLog) << _logPrefix() << "ParameterManager::refreshallParameters FTPManager::download returned failure";
    // A refused start counts as a failed transfer: the list timer retries once, then the list request takes over.
    if (++_ftpRefusals >= 2) {
        _ftpFallBack(true);
    }
}

void ParameterManager::_ftpDownloadProgress(float progress)
{
    _setLoadProgress(double(progress));
    // Once data is flowing the list timer must not fire, or it would count a slow transfer as an
    // unanswered request. From here on, _ftpDownloadComplete decides what follows.
    if (progress > 0.001f) {
        _initialListTimer.stop();
    }
}

// Gives up the packed file for good. Clearing _ftpFirst sends refreshAllParameters down the list
// route and lets mavlinkMessageReceived accept the values that come back.
void ParameterManager::_ftpFallBack(bool immediately)
{
    _ftpFirst = false;
    _ftpRunning = false;
    _listRetryCount = 0;
    if (immediately) {
        // Calls the timeout handler directly, which sends the list request now and counts as its
        // first try. The other branch lets one timer period pass first.
        _initialListTimeout();
    } else {
        _initialListTimer.start();
    }
}

void ParameterManager::_ftpDownloadComplete(const QString &path, const QString &errorText)
{
    _ftpRunning = false;
    // The list request has already taken over, so a late result must not interfere with it.
    if (!_ftpFirst) {
        return;
    }
    if (errorText.isEmpty()) {
        qCDebug(ParameterManagerLog) << _logPrefix() << "ParameterManager::_ftpDownloadComplete : Parameter file received:" << path;
        if (_parseParamFile(path)) {
            qCDebug(ParameterManagerLog) << _logPrefix() << "ParameterManager::_ftpDownloadComplete : Parsed!";
            _initialListTimer.stop();
            return;
        }
        qCDebug(ParameterManagerLog) << _logPrefix() << "ParameterManager::_ftpDownloadComplete : Error in parameter file";
        // A file that arrived but cannot be parsed is not fetched again; the list request follows
        // at once.
        _ftpFallBack(true);
        return;
    }
    // The error is told apart by its text, so this branch depends on the wording that the download
    // code delivers.
    if (errorText.contains(QLatin1String("File Not Found"))) {
        qCDebug(ParameterManagerLog) << _logPrefix()
                                     << "ParameterManager-ftp: No Parameterfile on vehicle - Start Conventional Parameter Download";
        // On the first attempt the list request goes out at once; after a retry it waits for the
        // timer.
        _ftpFallBack(_listRetryCount == 0);
    } else if (_loadProgress > 0.0001 && _loadProgress < 0.01) {
        // The transfer had begun but broke off below one percent, so another attempt would not be
        // worth its time.
        qCDebug(ParameterManagerLog) << _logPrefix() << "ParameterManager-ftp progress too slow - Start Conventional Parameter Download";
        _ftpFallBack(true);
    } else if (_listRetryCount == 1) {
        qCDebug(ParameterManagerLog) << _logPrefix() << "ParameterManager-ftp: Too many retries - Start Conventional Parameter Download";
        _ftpFallBack(true);
    } else {
        qCDebug(ParameterManagerLog) << _logPrefix() << "ParameterManager-ftp Retry:" << _listRetryCount;
        // When the timer fires, the count becomes 1 and a new download starts. If that one fails
        // too, the branch above ends the attempts.
        _initialListTimer.start();
    }
}

// Decodes the packed file into records first and touches the facts only when the whole file has
// proved complete. A false result therefore leaves the store unchanged, and the caller can fall
// back to the list request.
bool ParameterManager::_parseParamFile(const QString &path)
{
    qCDebug(ParameterManagerLog) << _logPrefix() << "_parseParamFile:" << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(ParameterManagerLog) << "_parseParamFile: Error: Could not open downloaded parameter file.";
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    const qsizetype size = data.size();
    qsizetype pos = 0;
    // Little-endian: the bytes 1B 67 give 0x671B. It does not check the range, so callers must
    // have made sure that two bytes remain.
    const auto u16 = [&](qsizetype at) { return quint16(bytes[at] | (bytes[at + 1] << 8)); };

    // The header is three 16-bit numbers, six bytes, and all are read without further checks.
    if (size < 6) {
        qCDebug(ParameterManagerLog) << "_parseParamFile: Error: Could not read Header";
        return false;
    }
    const quint16 magic = u16(0);
    const quint16 numParams = u16(2);
    const quint16 totalParams = u16(4);
    pos = 6;
    qCDebug(ParameterManagerVerbose2Log) << "_parseParamFile: magic: 0x" << QString::number(magic, 16);
    qCDebug(ParameterManagerVerbose2Log) << "_parseParamFile: num_params:" << numParams << "total_params:" << totalParams;
    // Either magic is accepted, and both are parsed in the same way from here on.
    if (magic != 0x671B && magic != 0x671C) {
        qCDebug(ParameterManagerLog) << "_parseParamFile: Error: File does not start with Magic";
        return false;
    }
    if (totalParams > numParams) {
        qCDebug(ParameterManagerLog) << "_parseParamFile: Error: total_params > num_params";
        return false;
    }
    // A file holding only part of the set is refused, because the load would otherwise end with
    // parameters missing and no index open for them.
    if (totalParams != numParams) {
        qCDebug(ParameterManagerLog) << "_parseParamFile: Error: total_params != num_params";
        return false;
    }

    struct Record
    {
        QString name;
        FactMetaData::ValueType_t type;
        QVariant value;
    };
    QList<Record> records;
    // Kept from one record to the next, because a name may reuse the start of the previous one.
    // After ATC_ANG_PIT_P, a common length of 8 and the new text RLL_P give ATC_ANG_RLL_P. The
    // 17th byte holds the terminating NUL.
    char nameBuffer[17] = {};
    int recordsRead = 0;
    for (;;) {
        // Zero bytes between records are padding. A record cannot start with one, because type 0
        // is not valid.
        while (pos < size && bytes[pos] == 0) {
            ++pos;
        }
        if (pos >= size) {
            // The data may end only between records, and only with the number of records the
            // header promised.
            if (recordsRead == numParams) {
                break;
            }
            qCDebug(ParameterManagerLog) << "_parseParamFile: Error: unexpected EOF" << "number of parameters expected:"
                                         << numParams << "actual:" << recordsRead;
            return false;
        }
        const quint8 typeAndFlags = bytes[pos++];
        // The low half of the byte is the type and the high half the flags: 0x14 is type 4, a
        // float, with flag 1 set.
        const int ptype = typeAndFlags & 0x0f;
        const int flags = (typeAndFlags >> 4) & 0x0f;
        if (pos >= size) {
            qCCritical(ParameterManagerLog) << "_parseParamFile: Error: Unexpected EOF while reading flags";
            return false;
        }
        const quint8 lengths = bytes[pos++];
        // The stored length is one less than the real one, so a record always adds at least one
        // character. A byte of 0x48 means 5 new characters after 8 shared ones.
        const int nameLen = ((lengths >> 4) & 0x0f) + 1;
        const int commonLen = lengths & 0x0f;
        // Must come before the copy: 16 characters and the NUL are all that nameBuffer holds.
        if (nameLen + commonLen > 16) {
            qCCritical(ParameterManagerLog) << "_parseParamFile: Error: common_len + name_len > 16" << nameLen << commonLen;
            return false;
        }
        if (size - pos < nameLen) {
            qCCritical(ParameterManagerLog) << "_parseParamFile: Error: Unexpected EOF while reading parameterName"
                                            << "Expected:" << nameLen << "Actual:" << (size - pos);
            return false;
        }
        std::memcpy(nameBuffer + commonLen, bytes + pos, size_t(nameLen));
        nameBuffer[commonLen + nameLen] = '\0';
        pos += nameLen;
        const QString name = QString::fromLatin1(nameBuffer);

        int width = 0;
        FactMetaData::ValueType_t type = FactMetaData::valueTypeInt32;
        switch (ptype) {
        case 1: width = 1; type = FactMetaData::valueTypeInt8; break;
        case 2: width = 2; type = FactMetaData::valueTypeInt16; break;
        case 3: width = 4; type = FactMetaData::valueTypeInt32; break;
        case 4: width = 4; type = FactMetaData::valueTypeFloat; break;
        default:
            qCDebug(ParameterManagerLog) << "_parseParamFile: Error: type is out of range" << ptype;
            return false;
        }
        // With flag 1 a second value of the same width follows. Only the first is used, but both
        // must be there and both are stepped over: a flagged Int16 takes 4 bytes.
        const int valueBytesNeeded = (flags & 0x01) ? 2 * width : width;
        if (size - pos < valueBytesNeeded) {
            // A value cut off by the end of the file: the file is incomplete.
            qCDebug(ParameterManagerLog) << "_parseParamFile: Error: Unexpected EOF while reading value of" << name;
            return false;
        }
        QVariant value;
        if (ptype == 1) {
            value = int(qint8(bytes[pos]));
        } else if (ptype == 2) {
            value = int(qint16(u16(pos)));
        } else {
            // Put together as unsigned, so that a set top bit is only a bit; the sign or the float
            // pattern is applied afterwards.
            const quint32 bits = quint32(bytes[pos]) | (quint32(bytes[pos + 1]) << 8) | (quint32(bytes[pos + 2]) << 16) |
                                 (quint32(bytes[pos + 3]) << 24);
            if (ptype == 3) {
                value = int(qint32(bits));
            } else {
                float f = 0;
                std::memcpy(&f, &bits, 4);
                value = f;
            }
        }
        pos += valueBytesNeeded;

        // More records than announced also count as a broken file, and the loop stops before it
        // stores the extra one.
        if (++recordsRead > numParams) {
            qCDebug(ParameterManagerLog) << "_parseParamFile: Error: more parameters in file than expected." << "Expected:"
                                         << numParams << "Actual:" << recordsRead;
            return false;
        }
        records.append({name, type, value});
    }

    // Only a complete file reaches the facts.
    for (const Record &record : std::as_const(records)) {
        Fact *fact = _factForUpdate(_ftpComponentId, record.name, record.type);
        _vehicleValues[fact] = record.value;
        fact->containerSetRawValue(record.value, _link->vehicle());
    }
    // Replaces the component's share of the total instead of adding to it. If it held 900 and the
    // new file has 905, the total grows by 5.
    if (!_componentParamCounts.contains(_ftpComponentId)) {
        _parameterTotal += numParams;
    } else {
        _parameterTotal += numParams - _componentParamCounts[_ftpComponentId];
    }
    _componentParamCounts[_ftpComponentId] = numParams;
    // Empty maps mark the component as known with nothing open: _finishInitialLoadIfDone sees no
    // missing index, and _factValueUpdateWorker accepts writes. Requests still open for it are
    // dropped.
    _waitingReadParamIndexMap[_ftpComponentId] = QMap<int, int>();
    _waitingReadParamNameMap[_ftpComponentId] = QMap<QString, int>();
    _waitingWriteParamNameMap[_ftpComponentId] = QMap<QString, int>();
    _finishInitialLoadIfDone();
    // Comes after the end of the load and clears what the download callbacks left in the progress
    // bar.
    _setLoadProgress(0.0);
    return true;
}

// ---- Parameter files

void ParameterManager::_loadOfflineParameterFile()
{
    // Reads the tab-separated form that writeParametersToStream produces. With no file name the
    // store stays empty but still counts as ready.
    const QString fileName = _link->offlineParameterFile();
    if (!fileName.isEmpty()) {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qCWarning(ParameterManagerLog) << "Unable to open offline editing params file" << fileName;
        }
        QTextStream stream(&file);
        while (!stream.atEnd()) {
            const QString line = stream.readLine();
            if (line.startsWith(QLatin1Char('#'))) {
                continue;
            }
            const QStringList fields = line.split(QLatin1Char('\t'));
            // The fields are vehicle, component, name, value and type. The vehicle field is not
            // used, and fields past the fifth are ignored.
            if (fields.size() < 5) {
                if (!line.trimmed().isEmpty()) {
                    qCWarning(ParameterManagerLog) << "Skipping offline parameter line with fewer than five fields" << line;
                }
                continue;
            }
            const int componentId = fields[1].toInt();
            const QString name = fields[2];
            const QString valueText = fields[3];
            const int mavType = fields[4].toInt();
            _link->setOfflineEditingDefaultComponentId(componentId);

            QVariant value;
            switch (mavType) {
            // Small types keep only their low bits: 300 read as UINT8 becomes 44, and 255 read as
            // INT8 becomes -1.
            case MAV_PARAM_TYPE_UINT8: value = int(valueText.toUInt() & 0xff); break;
            case MAV_PARAM_TYPE_INT8: value = int(qint8(valueText.toInt() & 0xff)); break;
            case MAV_PARAM_TYPE_UINT16: value = int(valueText.toUInt() & 0xffff); break;
            case MAV_PARAM_TYPE_INT16: value = int(qint16(valueText.toInt() & 0xffff)); break;
            case MAV_PARAM_TYPE_UINT32: value = valueText.toUInt(); break;
            case MAV_PARAM_TYPE_INT32: value = valueText.toInt(); break;
            case MAV_PARAM_TYPE_REAL32: value = valueText.toFloat(); break;
            // The text carries the full width of the wide types.
            case MAV_PARAM_TYPE_UINT64: value = valueText.toULongLong(); break;
            case MAV_PARAM_TYPE_INT64: value = valueText.toLongLong(); break;
            case MAV_PARAM_TYPE_REAL64: value = valueText.toDouble(); break;
            // An unknown type is read as a 32-bit integer, which agrees with what
            // mavTypeToFactType returns for it just below.
            default:
                qCCritical(ParameterManagerLog) << "Unknown type" << mavType;
                value = valueText.toInt();
                break;
            }

            const FactMetaData::ValueType_t type = mavTypeToFactType(mavType);
            auto *fact = new Fact(componentId, name, type, this);
            if (FactMetaData *metaData = _link->parameterMetaData(componentId, name, type)) {
                fact->setMetaData(metaData, false);
            }
            // If a name occurs twice in the file, the later line wins and the earlier fact is
            // released.
            if (Fact *previous = _factMap[componentId].value(name)) {
                previous->deleteLater();
            }
            // Stored directly and not through _factForUpdate, so the fact has no connection to the
            // write path and editing it offline sends nothing.
            _factMap[componentId][name] = fact;
            _vehicleValues[fact] = value;
            fact->containerSetRawValue(value, _link->vehicle());
        }
    }
    // Set without signals: this runs inside the constructor, before anyone can have connected, so
    // users must read the flags.
    _parametersReady = true;
    _initialLoadDone = true;
    _cacheMismatch.clear();
}

// Full precision: the tab form keeps its fixed 18 decimals when they read back to the same value, otherwise
// (tiny, huge or non-finite values) and in the comma form the shortest text that reads back exactly.
QString ParameterManager::_fullPrecisionText(const Fact *fact, bool tabForm)
{
    const QVariant raw = fact->rawValue();
    // Ample for the shortest exact text of a double, which takes about two dozen characters.
    char buffer[64];
    if (fact->type() == FactMetaData::valueTypeFloat) {
        const float f = raw.toFloat();
        if (tabForm && std::isfinite(f)) {
            const QString fixed = fact->rawValueStringMaxPrecision();
            bool ok = false;
            // Parses the text back and compares. 1e-30 would come out as all zeros in 18 decimals
            // and read back as 0, so it takes the short form 1e-30 instead.
            if (fixed.toFloat(&ok) == f && ok) {
                return fixed;
            }
        }
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
        // to_chars writes no terminating NUL, so the length comes from its end pointer.
        return QString::fromLatin1(buffer, int(result.ptr - buffer));
    }
    if (fact->type() == FactMetaData::valueTypeDouble) {
        const double d = raw.toDouble();
        // A NaN never equals itself and would fail the comparison anyway; non-finite values go
        // straight to the short form.
        if (tabForm && std::isfinite(d)) {
            const QString fixed = fact->rawValueStringMaxPrecision();
            bool ok = false;
            if (fixed.toDouble(&ok) == d && ok) {
                return fixed;
            }
        }
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, d);
        return QString::fromLatin1(buffer, int(result.ptr - buffer));
    }
    return tabForm ? fact->rawValueStringMaxPrecision() : raw.toString();
}

// Writes the format that _loadOfflineParameterFile reads: lines starting with # are skipped there,
// and the five columns keep this order. Changing a column means changing both.
void ParameterManager::writeParametersToStream(QTextStream &stream) const
{
    stream << "# Onboard parameters for Vehicle " << _link->vehicleId() << "\n";
    stream << "#\n";
    stream << "# Stack: " << _link->firmwareTypeString() << "\n";
    stream << "# Vehicle: " << _link->vehicleTypeString() << "\n";
    stream << "# Version: " << _link->firmwareMajorVersion() << "." << _link->firmwareMinorVersion() << "."
           << _link->firmwarePatchVersion() << " " << _link->firmwareVersionTypeString() << "\n";
    stream << "# Git Revision: " << _link->gitHash() << "\n";
    stream << "#\n";
    stream << "# Vehicle-Id Component-Id Name Value Type\n";
    for (auto componentIt = _factMap.cbegin(); componentIt != _factMap.cend(); ++componentIt) {
        for (auto it = componentIt.value().cbegin(); it != componentIt.value().cend(); ++it) {
            const Fact *fact = it.value();
            // The type is written as its MAVLink number, because the loader needs it to choose how
            // to read the value text.
            stream << _link->vehicleId() << "\t" << componentIt.key() << "\t" << it.key() << "\t"
                   << _fullPrecisionText(fact, true) << "\t" << factTypeToMavType(fact->type()) << "\n";
        }
    }
    // Pushes the buffered text to the device, so that the caller can close it right after this
    // returns.
    stream.flush();
}

// Writes one name,value line for each fact of the vehicle's own component, without header or type.
// Other components are left out, and if the own one has no facts, nothing is written.
void ParameterManager::writeParametersToParmStream(QTextStream &stream) const
{
    const int ownComponent = _link->ownComponentId();
    if (_factMap.contains(ownComponent)) {
        const QMap<QString, Fact *> &facts = _factMap[ownComponent];
        for (auto it = facts.cbegin(); it != facts.cend(); ++it) {
            stream << it.key() << "," << _fullPrecisionText(it.value(), false) << "\n";
        }
    }
    stream.flush();
}
