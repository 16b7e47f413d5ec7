#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

// The shared reading of a component metadata file: parse, check "version" (1) and the named array.
namespace CompInfoJson {

/// False, with the failure logged as a warning in category, when the file cannot be used.
bool readVersionedArray(const QString &fileName, const char *arrayKey, uint8_t compId, QJsonArray &array,
                        const QLoggingCategory &category);

} // namespace CompInfoJson
