#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

class FactMetaData;

// Steps that the autopilots' parameter metadata readers share.
namespace ParameterMetaDataReading {

/// The whole file in memory; false with the reason when it cannot be opened.
bool readWholeFile(const QString &path, QByteArray &bytes, QString &errorString);

/// Converts value to the fact's type, within the limits it has now, and sets it as the minimum or maximum.
/// On failure nothing changes and errorString says why.
bool setRawLimit(FactMetaData *metaData, const QVariant &value, bool isMax, QString &errorString);

/// A raw increment written as a decimal number, surrounding spaces allowed.
bool parseIncrement(const QString &text, double &increment);

} // namespace ParameterMetaDataReading
