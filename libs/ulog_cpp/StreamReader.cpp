/*
 * Turns a ULog byte stream, fed in chunks, into handler calls. The feed takes the file header,
 * then the flag bits, then loops over messages made of a two-byte size, a type byte and a payload.
 * Whole messages are handled straight from the caller's chunk, while a split one is gathered in
 * _buffer, of which only the first _fill bytes count. A message that cannot be parsed sets
 * _needResync, and the loop then searches for the next plausible header before it goes on. The
 * state only moves forward, and Stopped is final.
 */
#include "StreamReader.h"

#include "Exception.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ulog_cpp {

namespace {

constexpr int32_t kHeaderSize = 16;
constexpr int32_t kFlagBitsSize = 43;
constexpr int32_t kInitialBufferSize = 2048;
// Applies only to the search after corruption; in normal reading the 16-bit size may go up to
// 65535.
constexpr uint16_t kMaxPlausibleMessageSize = 10000;
constexpr uint8_t kMagic[7] = {0x55, 0x4C, 0x6F, 0x67, 0x01, 0x12, 0x35};
constexpr uint8_t kSyncMagic[8] = {0x2F, 0x73, 0x13, 0x20, 0x25, 0x0C, 0xBB, 0x12};

// Little-endian whatever the host, with no alignment needed: bytes 0x10 0x27 give 0x2710, which is
// 10000.
uint16_t readU16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint64_t readU64(const uint8_t *p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; i--) {
        value = (value << 8) | p[i];
    }
    return value;
}

void requireSize(int32_t size, int32_t smallest)
{
    if (size < smallest) {
        throw ParsingException("message too short");
    }
}

std::shared_ptr<Field> keyField(const uint8_t *key, int32_t length)
{
    auto field =
        std::make_shared<Field>(std::string_view(reinterpret_cast<const char *>(key), static_cast<size_t>(length)));
    field->resolveBasic();
    return field;
}

// Key length, key and value, starting offset bytes into the payload (after the message's own leading fields).
template<typename Message>
Message keyValueMessage(const uint8_t *payload, int32_t size, int32_t offset)
{
    // Room for the length byte and at least one byte after it, so payload[offset] is readable.
    requireSize(size, offset + 2);
    const int32_t keyLength = payload[offset];
    // The bound is what follows the length byte, so a key may fill the payload and leave an empty
    // value. With size 20, offset 1 and key length 8, the key is bytes 2 to 9 and the value bytes
    // 10 to 19.
    if (keyLength > size - offset - 1) {
        throw ParsingException("Key too long");
    }
    Message message;
    message.field = keyField(payload + offset + 1, keyLength);
    message.value.assign(payload + offset + 1 + keyLength, payload + size);
    return message;
}

// 'I' and 'P': key length, key, value.
InfoMessage infoMessage(const uint8_t *payload, int32_t size)
{
    return keyValueMessage<InfoMessage>(payload, size, 0);
}

// 'M': continued flag, key length, key, value.
InfoMessage multiInfoMessage(const uint8_t *payload, int32_t size)
{
    InfoMessage info = keyValueMessage<InfoMessage>(payload, size, 1);
    // Needs no check of its own, since keyValueMessage has already thrown on fewer than 3 bytes.
    info.isContinued = payload[0] != 0;
    info.isMulti = true;
    return info;
}

// 'Q': default types, key length, key, value.
ParameterDefaultMessage parameterDefaultMessage(const uint8_t *payload, int32_t size)
{
    ParameterDefaultMessage message = keyValueMessage<ParameterDefaultMessage>(payload, size, 1);
    message.defaultTypes = payload[0];
    return message;
}

// A byte outside '0' to '7' becomes '7' rather than failing the message, so the text is still
// delivered.
char logLevel(uint8_t byte)
{
    return byte >= '0' && byte <= '7' ? static_cast<char>(byte) : '7';
}

// 'L': level, timestamp, text; 'C' (tagged): level, tag, timestamp, text.
LoggingMessage loggingMessage(const uint8_t *payload, int32_t size, bool tagged)
{
    // Bytes before the text: 1 for the level and 8 for the timestamp, plus 2 for a tag. The
    // timestamp ends this head, so head - 8 finds it at 1 or 3. At least one byte of text is
    // required.
    const int32_t head = tagged ? 11 : 9;
    requireSize(size, head + 1);
    LoggingMessage logging;
    logging.logLevel = logLevel(payload[0]);
    if (tagged) {
        logging.tag = readU16(payload + 1);
        logging.hasTag = true;
    }
    logging.timestamp = readU64(payload + head - 8);
    logging.message.assign(reinterpret_cast<const char *>(payload + head), static_cast<size_t>(size - head));
    return logging;
}

} // namespace

// 'R' and 'B' have no case in the dispatchers, but listing them lets the search settle on such a
// message, which is then stepped over by its size.
const std::set<uint8_t> &knownMessageTypes()
{
    static const std::set<uint8_t> types = {'F', 'D', 'I', 'M', 'P', 'Q', 'A', 'R', 'S', 'O', 'L', 'C', 'B'};
    return types;
}

StreamReader::StreamReader(std::shared_ptr<DataHandlerInterface> handler)
    : _handler(std::move(handler))
    , _buffer(kInitialBufferSize)
{
}

// The state is set before the handler is told, so a handler that asks sees Stopped. The false
// marks an error that ends reading; the calls that pass true let it go on.
void StreamReader::_stop(const char *message)
{
    _state = State::Stopped;
    _handler->onError(message, false);
}

// Messages may be split anywhere between chunks, but the 16 header bytes must come in one piece,
// and so must the first 43 bytes after them. The first chunk is therefore either exactly 16 bytes,
// with at least 43 in the next non-empty one, or at least 59 bytes; anything else stops the
// reader.
void StreamReader::feed(const uint8_t *data, int32_t length)
{
    if (_state == State::Stopped || !data || length < 0) {
        return;
    }
    int32_t position = 0;
    if (_state == State::ExpectHeader) {
        if (length < kHeaderSize) {
            _stop("Not enough data to read file magic");
            return;
        }
        if (std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
            _stop("Invalid file format (incorrect header bytes)");
            return;
        }
        std::memcpy(_header.data(), data, kHeaderSize);
        position = kHeaderSize;
        _state = State::ExpectFlagBits;
    }
    if (_state == State::ExpectFlagBits) {
        if (position == length) {
            return;
        }
        const int32_t consumed = _readFlagBits(data + position, length - position);
        if (consumed < 0) {
            return;
        }
        position += consumed;
    }
    if (_skip > 0) {
        const int32_t skipped = static_cast<int32_t>(std::min<int64_t>(_skip, length - position));
        position += skipped;
        _skip -= skipped;
    }
    _messageLoop(data + position, length - position);
}

int32_t StreamReader::_readFlagBits(const uint8_t *data, int32_t length)
{
    if (length < kFlagBitsSize) {
        _stop("Not enough data to read file flags");
        return -1;
    }
    LogFileHeader header;
    std::memcpy(header.magic.data(), _header.data(), header.magic.size());
    header.version = _header[7];
    header.timestamp = readU64(_header.data() + 8);
    // Flag bits are optional: returning 0 leaves these bytes to the message loop, which reads them
    // as an ordinary first message.
    if (data[2] != 'B') {
        _handler->onFileHeader(header);
        _state = State::Definitions;
        return 0;
    }
    header.flagBitsMsgSize = readU16(data);
    header.flagBitsMsgType = data[2];
    std::memcpy(header.compatFlags.data(), data + 3, 8);
    std::memcpy(header.incompatFlags.data(), data + 11, 8);
    for (int i = 0; i < 3; i++) {
        header.appendedOffsets[static_cast<size_t>(i)] = readU64(data + 19 + 8 * i);
    }
    header.hasFlagBits = true;
    if (header.appendedOffsets[0] != 0) {
        _handler->onError("File contains appended offsets - this is not supported", true);
    }
    // Only bit 0 of the first byte is tolerated. A 0x02 there, or a nonzero value in one of the
    // other seven bytes, stops the reader before onFileHeader is called.
    bool unknownIncompat = (header.incompatFlags[0] & ~0x01) != 0;
    for (size_t i = 1; i < header.incompatFlags.size(); i++) {
        unknownIncompat = unknownIncompat || header.incompatFlags[i] != 0;
    }
    if (unknownIncompat) {
        _stop("Unknown incompatible flag set: cannot parse the log");
        return -1;
    }
    _handler->onFileHeader(header);
    _state = State::Definitions;
    // Never past the chunk: the rest of a longer flag-bits message is passed over in the next chunks.
    const int64_t total = static_cast<int64_t>(header.flagBitsMsgSize) + 3;
    const int32_t consumed = static_cast<int32_t>(std::min<int64_t>(total, length));
    // With 50 bytes left in the chunk and a message of 63, 50 are consumed and 13 remain to skip;
    // without that they would be read as a message header.
    _skip = total - consumed;
    return consumed;
}

// The buffer grows to fit and is not shrunk here, so its size is capacity and _fill the count of
// bytes held. The source must lie outside _buffer, since resize may move it.
void StreamReader::_append(const uint8_t *data, int32_t count)
{
    if (count <= 0) {
        return;
    }
    if (static_cast<size_t>(_fill) + static_cast<size_t>(count) > _buffer.size()) {
        _buffer.resize(static_cast<size_t>(_fill) + static_cast<size_t>(count));
    }
    std::memcpy(_buffer.data() + _fill, data, static_cast<size_t>(count));
    _fill += count;
}

void StreamReader::_messageLoop(const uint8_t *data, int32_t length)
{
    int32_t position = 0;
    while (_state != State::Stopped) {
        if (_needResync) {
            // The search can end with messages held in _buffer and input still unread, so the loop
            // carries on with both.
            position += _resynchronise(data + position, length - position);
            if (_needResync) {
                return;
            }
            continue;
        }
        const int32_t remaining = length - position;
        if (_fill == 0) {
            if (remaining <= 0) {
                return;
            }
            if (remaining > 3) {
                const int32_t total = readU16(data + position) + 3;
                // _buffer is empty here, so a message that lies whole in the chunk is handled in
                // place without a copy.
                if (total <= remaining) {
                    _processMessage(data + position, total);
                    position += total;
                    continue;
                }
            }
            const int32_t count = std::min<int32_t>(remaining, static_cast<int32_t>(_buffer.size()));
            _append(data + position, count);
            position += count;
            continue;
        }
        // The size cannot be read before the header is complete. Taking just the missing bytes,
        // here and below, leaves the next message in the chunk, where it may be handled in place.
        if (_fill < 3) {
            if (remaining <= 0) {
                return;
            }
            const int32_t count = std::min<int32_t>(3 - _fill, remaining);
            _append(data + position, count);
            position += count;
            continue;
        }
        const int32_t total = readU16(_buffer.data()) + 3;
        if (_fill < total) {
            if (remaining <= 0) {
                return;
            }
            const int32_t count = std::min<int32_t>(total - _fill, remaining);
            _append(data + position, count);
            position += count;
            continue;
        }
        // Complete messages in the buffer are handed on even when the input has ended.
        _processMessage(_buffer.data(), total);
        // The bytes may move only now, because a DataMessage handed out by the call above points
        // into them. After a search the buffer can hold several messages, so the remainder is
        // kept.
        std::memmove(_buffer.data(), _buffer.data() + total, static_cast<size_t>(_fill - total));
        _fill -= total;
    }
}

// Tops up the buffer, scans it for a header and drops what lies before the match, round by round.
// When the input ends without a match, _needResync stays set and the next chunk continues the
// search.
int32_t StreamReader::_resynchronise(const uint8_t *data, int32_t length)
{
    int32_t position = 0;
    while (true) {
        const int32_t count = std::min<int32_t>(static_cast<int32_t>(_buffer.size()) - _fill, length - position);
        _append(data + position, count);
        position += count;
        if (_fill < 3) {
            if (position >= length) {
                return position;
            }
            continue;
        }
        int32_t i = 0;
        bool found = false;
        // A start is tested only when a fourth byte follows it. With _fill at 10, i runs from 0 to
        // 6; without a match, bytes 7 to 9 are kept, as a header may begin there.
        for (; i + 3 < _fill; i++) {
            const uint16_t size = readU16(_buffer.data() + i);
            const uint8_t type = _buffer[static_cast<size_t>(i) + 2];
            if (size != 0 && size < kMaxPlausibleMessageSize && type != 0 && knownMessageTypes().count(type) != 0) {
                found = true;
                break;
            }
        }
        std::memmove(_buffer.data(), _buffer.data() + i, static_cast<size_t>(_fill - i));
        _fill -= i;
        if (found) {
            _needResync = false;
            return position;
        }
        if (position >= length) {
            return position;
        }
    }
}

// The handler hears of corruption once per reader, yet each further bad message starts a new
// search.
void StreamReader::_corruption()
{
    if (!_corruptionReported) {
        _corruptionReported = true;
        _handler->onError("Message corruption detected", true);
    }
    _needResync = true;
}

void StreamReader::_processMessage(const uint8_t *message, int32_t total)
{
    const int32_t size = total - 3;
    const uint8_t type = message[2];
    if (size == 0 || type == 0) {
        _corruption();
        return;
    }
    // A ParsingException thrown by the handler is caught too and counts as corruption of this
    // message.
    try {
        if (_state == State::Definitions) {
            _dispatchDefinition(type, message + 3, size);
        }
        // Deliberately no else: when the definition step has just moved to Data, the same message
        // is dispatched again here. Otherwise the first 'A', 'L' or 'C' would be lost.
        if (_state == State::Data) {
            _dispatchData(type, message + 3, size);
        }
    } catch (const ParsingException &) {
        _corruption();
    }
}

void StreamReader::_dispatchDefinition(uint8_t type, const uint8_t *payload, int32_t size)
{
    switch (type) {
    case 'F':
        requireSize(size, 1);
        _handler->onFormatTaken(MessageFormat(reinterpret_cast<const char *>(payload), static_cast<size_t>(size)));
        break;
    case 'A':
    case 'L':
    case 'C':
        // Set before the call, so onHeaderComplete is not repeated even if the handler throws.
        _state = State::Data;
        _handler->onHeaderComplete();
        break;
    default:
        _dispatchKeyValue(type, payload, size);
        break;
    }
}

void StreamReader::_dispatchKeyValue(uint8_t type, const uint8_t *payload, int32_t size)
{
    switch (type) {
    case 'I':
        _handler->onInfo(infoMessage(payload, size));
        break;
    case 'M':
        _handler->onInfo(multiInfoMessage(payload, size));
        break;
    case 'P':
        _handler->onParameter(infoMessage(payload, size));
        break;
    case 'Q':
        _handler->onParameterDefault(parameterDefaultMessage(payload, size));
        break;
    // Types without a case are ignored, not treated as corruption: a 'D' before the data section
    // or an 'F' within it ends here.
    default:
        break;
    }
}

void StreamReader::_dispatchData(uint8_t type, const uint8_t *payload, int32_t size)
{
    switch (type) {
    case 'A': {
        requireSize(size, 4);
        Subscription subscription;
        subscription.multiId = payload[0];
        subscription.msgId = readU16(payload + 1);
        subscription.messageName.assign(reinterpret_cast<const char *>(payload + 3), static_cast<size_t>(size - 3));
        _handler->onSubscription(subscription);
        break;
    }
    case 'D': {
        requireSize(size, 3);
        DataMessage data;
        data.msgId = readU16(payload);
        data.data = payload + 2;
        data.size = static_cast<size_t>(size - 2);
        _handler->onData(data);
        break;
    }
    case 'L':
        _handler->onLogging(loggingMessage(payload, size, false));
        break;
    case 'C':
        _handler->onLogging(loggingMessage(payload, size, true));
        break;
    case 'O': {
        requireSize(size, 2);
        DropoutMessage dropout;
        dropout.durationMs = readU16(payload);
        _handler->onDropout(dropout);
        break;
    }
    case 'S':
        requireSize(size, 8);
        // A mismatch is thrown so that it leads to a search; bytes after the first 8 are not
        // looked at.
        if (std::memcmp(payload, kSyncMagic, sizeof(kSyncMagic)) != 0) {
            throw ParsingException("Invalid sync magic bytes");
        }
        _handler->onSync(SyncMessage {});
        break;
    default:
        _dispatchKeyValue(type, payload, size);
        break;
    }
}

} // namespace ulog_cpp
