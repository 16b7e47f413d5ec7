#include "ParameterMetaDataReading.h"

#include "FactMetaData.h"

#include <QtCore/QFile>

namespace ParameterMetaDataReading {

bool readWholeFile(const QString &path, QByteArray &bytes, QString &errorString)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errorString = file.errorString();
        return false;
    }
    bytes = file.readAll();
    return true;
}

bool setRawLimit(FactMetaData *metaData, const QVariant &value, bool isMax, QString &errorString)
{
    QVariant typedValue;
    if (!metaData->convertAndValidateRaw(value, false /* convertOnly */, typedValue, errorString)) {
        return false;
    }
    if (isMax) {
        metaData->setRawMax(typedValue);
    } else {
        metaData->setRawMin(typedValue);
    }
    return true;
}

bool parseIncrement(const QString &text, double &increment)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok) {
        increment = value;
    }
    return ok;
}

} // namespace ParameterMetaDataReading
