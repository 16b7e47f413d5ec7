#include "ULogParser.h"

#include "StreamReader.h"
#include "ULogFullHandler.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <algorithm>

ZVT_LOGGING_CATEGORY(ULogParserLog, "AnalyzeView.ULogParser")

namespace {

constexpr qint64 kChunkSize = 65536;

QString tr(const char *text)
{
    return QCoreApplication::translate("LogFileParser", text);
}

} // namespace

LogParseResult parseULogFile(const QString &filePath, const LogParseProgress &progress, const LogParseCancelFlag &cancel)
{
    LogParseResult result;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errorMessage = tr("Failed to open file");
        return result;
    }
    const qint64 size = file.size();
    if (size <= 0) {
        result.errorMessage = tr("File is empty");
        return result;
    }
    const uchar *data = file.map(0, size);
    if (!data) {
        result.errorMessage = tr("Failed to memory-map file");
        return result;
    }
    if (size <= 3 || std::string_view(reinterpret_cast<const char *>(data), 4) != "ULog") {
        result.errorMessage = tr("File does not appear to be a ULog file (invalid header)");
        file.unmap(const_cast<uchar *>(data));
        return result;
    }

    auto handler = std::make_shared<ULogFullHandler>(result);
    bool cancelled = false;
    {
        ulog_cpp::StreamReader reader(handler);
        try {
            for (qint64 offset = 0; offset < size; offset += kChunkSize) {
                const qint64 length = std::min(kChunkSize, size - offset);
                reader.feed(data + offset, static_cast<int32_t>(length));
                if (cancel && cancel->load()) {
                    cancelled = true;
                    break;
                }
                if (progress) {
                    progress(static_cast<float>(offset + length) / static_cast<float>(size));
                }
            }
        } catch (const std::exception &error) {
            // The handler catches its own read errors; anything else ends the load.
            qCWarning(ULogParserLog) << "ULog reader failed:" << error.what();
            handler->onError(error.what(), false);
        }
    }
    if (!cancelled) {
        if (handler->hasFatalError()) {
            if (result.errorMessage.isEmpty()) {
                result.errorMessage = tr("Fatal error while parsing ULog file");
            }
        } else if (handler->isHeaderComplete()) {
            handler->finalize();
        } else {
            result.errorMessage = tr("ULog file header is incomplete or corrupt");
        }
    }
    file.unmap(const_cast<uchar *>(data));
    return result;
}
