/*
 * Wraps liblzma's stream decoder behind a Buffer of positions and sizes. The constructor creates
 * the lzma_stream, run translates the Buffer into liblzma's pointers and counters and back again,
 * and the destructor releases the stream. State between calls lives in that stream, so one object
 * decodes one stream from start to end.
 */
#include "ZvtXzDecoder.h"

#include <lzma.h>

#include <mutex>

void ZvtXzDecoder::initCrcTables()
{
    // liblzma builds its tables statically; the once-flag keeps the set-up step explicit and cheap.
    static std::once_flag s_once;
    std::call_once(s_once, [] {});
}

ZvtXzDecoder::ZvtXzDecoder(quint32 dictMax)
{
    auto *stream = new lzma_stream;
    *stream = LZMA_STREAM_INIT;
    // Widened to 64 bits before doubling, so a large dictMax cannot wrap. A dictMax of 1 MiB gives
    // a limit of 3 MiB.
    const uint64_t memLimit = (dictMax == UINT32_MAX) ? UINT64_MAX : uint64_t(dictMax) * 2 + (1u << 20);
    // On failure _stream stays null, which isValid reports and run answers with ProgError.
    if (lzma_stream_decoder(stream, memLimit, LZMA_TELL_UNSUPPORTED_CHECK) != LZMA_OK) {
        lzma_end(stream);
        delete stream;
        return;
    }
    _stream = stream;
}

ZvtXzDecoder::~ZvtXzDecoder()
{
    if (_stream) {
        auto *stream = static_cast<lzma_stream *>(_stream);
        lzma_end(stream);
        delete stream;
    }
}

ZvtXzDecoder::Result ZvtXzDecoder::run(Buffer &buffer, bool inputComplete)
{
    // A position beyond its size would make the unsigned subtractions below wrap to huge counts.
    if (!_stream || buffer.inPos > buffer.inSize || buffer.outPos > buffer.outSize) {
        return Result::ProgError;
    }
    auto *stream = static_cast<lzma_stream *>(_stream);
    // Pointers are rebuilt on each call, so a caller may move or enlarge its buffers between runs,
    // as decodeXz does.
    stream->next_in = buffer.in + buffer.inPos;
    stream->avail_in = buffer.inSize - buffer.inPos;
    stream->next_out = buffer.out + buffer.outPos;
    stream->avail_out = buffer.outSize - buffer.outPos;

    // liblzma expects LZMA_FINISH to be repeated until the end, so inputComplete must not go back
    // to false.
    const lzma_ret ret = lzma_code(stream, inputComplete ? LZMA_FINISH : LZMA_RUN);

    // Positions are updated on errors too, so output produced before a failure is still counted.
    buffer.inPos = buffer.inSize - stream->avail_in;
    buffer.outPos = buffer.outSize - stream->avail_out;

    switch (ret) {
    case LZMA_OK:
    case LZMA_NO_CHECK:
    case LZMA_GET_CHECK:
        return Result::Ok;
    case LZMA_STREAM_END:
        return Result::StreamEnd;
    case LZMA_UNSUPPORTED_CHECK:
        return Result::UnsupportedCheck;
    case LZMA_MEM_ERROR:
        return Result::MemError;
    case LZMA_MEMLIMIT_ERROR:
        return Result::MemLimitError;
    case LZMA_FORMAT_ERROR:
        return Result::FormatError;
    case LZMA_OPTIONS_ERROR:
        return Result::OptionsError;
    case LZMA_DATA_ERROR:
        return Result::DataError;
    case LZMA_BUF_ERROR:
        return Result::BufError;
    default:
        return Result::ProgError;
    }
}

const char *ZvtXzDecoder::resultName(Result result)
{
    switch (result) {
    case Result::Ok: return "XZ_OK";
    case Result::StreamEnd: return "XZ_STREAM_END";
    case Result::UnsupportedCheck: return "XZ_UNSUPPORTED_CHECK";
    case Result::MemError: return "XZ_MEM_ERROR";
    case Result::MemLimitError: return "XZ_MEMLIMIT_ERROR";
    case Result::FormatError: return "XZ_FORMAT_ERROR";
    case Result::OptionsError: return "XZ_OPTIONS_ERROR";
    case Result::DataError: return "XZ_DATA_ERROR";
    case Result::BufError: return "XZ_BUF_ERROR";
    case Result::ProgError: return "XZ_PROG_ERROR";
    }
    return "XZ_PROG_ERROR";
}
