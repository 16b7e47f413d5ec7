#pragma once

#include <QtCore/QtGlobal>

#include <cstddef>
#include <cstdint>

// Multi-call decoder of one .xz stream with integrity checks (CRC-32, CRC-64, SHA-256).
// The caller hands buffers in and out and runs the decoder until it reports StreamEnd or an error.
class ZvtXzDecoder
{
public:
    enum class Result {
        Ok,               ///< progress made; call again with more input or output space
        StreamEnd,        ///< the stream ended and its checks matched
        UnsupportedCheck, ///< the check type cannot be verified; decoding goes on when called again
        MemError,
        MemLimitError,
        FormatError,      ///< not an .xz stream
        OptionsError,     ///< unsupported options in the headers
        DataError,        ///< corrupt data or a failed check
        BufError,         ///< no progress possible: the input ended before the stream did
        ProgError,        ///< misuse of the decoder
    };

    struct Buffer {
        const uint8_t *in = nullptr;
        size_t inPos = 0;
        size_t inSize = 0;
        uint8_t *out = nullptr;
        size_t outPos = 0;
        size_t outSize = 0;
    };

    /// One-time set-up of the check tables; safe to call from several threads.
    static void initCrcTables();

    /// dictMax limits the dictionary (and so the memory) the stream may ask for; UINT32_MAX is no limit.
    explicit ZvtXzDecoder(quint32 dictMax = UINT32_MAX);
    ~ZvtXzDecoder();

    ZvtXzDecoder(const ZvtXzDecoder &) = delete;
    ZvtXzDecoder &operator=(const ZvtXzDecoder &) = delete;

    /// False when the decoder could not be created.
    bool isValid() const { return _stream != nullptr; }

    /// Decodes as much as the buffers allow. inputComplete tells that no more input will follow, so that
    /// a stream cut short ends in BufError instead of waiting for more.
    Result run(Buffer &buffer, bool inputComplete = false);

    static const char *resultName(Result result);

private:
    void *_stream = nullptr; // lzma_stream
};
