/*
 * Turns ArduPilot's parameter documentation XML into raw records and builds typed metadata for
 * single facts from them. Loading walks the XML with a stack of states that _startElement and
 * _endElement push and pop, while _readParamFields reads the whole inside of a param. Records go
 * into _parametersByCategory, by block and then by name, with limits, codes and bit numbers still
 * as text, because the type is known only when metaDataForFact is called. Loading has to come
 * first: until then every name gets generic metadata. Badly formed XML ends the reading, but the
 * records stored up to that point stay in use.
 */
#include "APMParameterMetaData.h"

#include "APMFactMetaDataRaw.h"
#include "ParameterMetaDataReading.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

// Messages about single elements go mostly to the verbose category below, so that this one can be
// switched on without a line for every parameter.
ZVT_LOGGING_CATEGORY(APMParameterMetaDataLog, "zvt.firmwareplugin.apm.apmparametermetadata")
ZVT_LOGGING_CATEGORY(APMParameterMetaDataVerboseLog, "zvt.firmwareplugin.apm.apmparametermetadata:verbose")

namespace {

// Translations are looked up under this context, so the catalogue entries for the metadata texts
// have to use the same string.
constexpr const char *kTranslationContext = "APMParameterMetaData";

// The text from the XML is itself the lookup key. Without a matching translation Qt returns it
// unchanged, so the fact then shows the text of the file.
QString translated(const QString &text)
{
    return QCoreApplication::translate(kTranslationContext, text.toUtf8().constData());
}

// A missing attribute gives an empty string, the same as an empty one. Callers that must tell the
// two apart test hasAttribute first.
QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

// The one bit as the fact's integer type, so that the top bit of a signed type is its negative limit.
QVariant bitValue(FactMetaData::ValueType_t type, uint bit)
{
    const quint32 mask = quint32(1) << (bit % 32);
    // The narrowing casts produce the sign: bit 7 is the mask 128, which as qint8 is -128, while
    // for an unsigned type it stays 128.
    switch (type) {
    case FactMetaData::valueTypeInt8:
        return QVariant(int(qint8(mask)));
    case FactMetaData::valueTypeInt16:
        return QVariant(int(qint16(mask)));
    case FactMetaData::valueTypeInt32:
    case FactMetaData::valueTypeInt64:
        return QVariant(qint32(mask));
    case FactMetaData::valueTypeUint8:
    case FactMetaData::valueTypeUint16:
    case FactMetaData::valueTypeUint32:
    case FactMetaData::valueTypeUint64:
        return QVariant(mask);
    // The remaining types, float and double among them, have no bits to name and give an invalid
    // QVariant.
    default:
        return QVariant();
    }
}

} // namespace

APMParameterMetaData::APMParameterMetaData(QObject *parent)
    : QObject(parent)
{
}

// A name without "_" is taken whole before its digits go, so RC10 gives RC. Digits inside the
// prefix stay, as only those at its end match.
QString APMParameterMetaData::groupFromParameterName(const QString &name)
{
    static const QRegularExpression trailingDigits(QStringLiteral("[0-9]*$"));
    QString group = name.section(QLatin1Char('_'), 0, 0);
    return group.remove(trailingDigits);
}

// The strings returned are keys of _parametersByCategory and have to match the names accepted in
// _startParameters. An empty result matches no block, so _rawFor then finds library parameters
// only.
QString APMParameterMetaData::vehicleGroupName(MAV_TYPE vehicleType)
{
    switch (int(vehicleType)) {
    case 1:
    case 19: case 20: case 21: case 22: case 23: case 24: case 25:
        return QStringLiteral("ArduPlane");
    case 2: case 3: case 4: case 13: case 14: case 15: case 29: case 35:
        return QStringLiteral("ArduCopter");
    case 5:
        return QStringLiteral("AntennaTracker");
    case 10:
    case 11:
        return QStringLiteral("Rover");
    case 12:
        return QStringLiteral("ArduSub");
    default:
        return QString();
    }
}

void APMParameterMetaData::loadParameterFactMetaDataFile(const QString &metaDataFile)
{
    if (_loaded) {
        return;
    }
    // Set before the file is opened, so a file that can't be read is not tried again by a later
    // call, and loaded() tells that a load was attempted, not that it succeeded.
    _loaded = true;
    qCDebug(APMParameterMetaDataLog) << "Loading parameter meta data:" << metaDataFile;

    QByteArray bytes;
    QString openError;
    if (!ParameterMetaDataReading::readWholeFile(metaDataFile, bytes, openError)) {
        qCWarning(APMParameterMetaDataLog) << "Unable to open parameter meta data file:" << metaDataFile << openError;
        return;
    }

    QXmlStreamReader xml(bytes);
    // The position lives only as long as this call; what outlasts it are the records in
    // _parametersByCategory.
    ReadState read;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name().isEmpty()) {
                continue;
            }
            // False means the document's structure can't be followed any further. The loop ends,
            // and the blocks read so far are kept.
            if (!_startElement(xml, read)) {
                break;
            }
        } else if (xml.isEndElement()) {
            _endElement(xml, read);
        }
    }
    // This covers errors of the XML syntax itself. Elements in the wrong place were already
    // reported by the method that met them.
    if (xml.hasError()) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, reading stopped at line" << xml.lineNumber()
                                           << xml.errorString();
    }
}

// Checks that an element may appear in the current state and pushes the state it opens. Each push
// needs its matching end tag to reach _endElement, so an element that is skipped whole must not
// push anything.
bool APMParameterMetaData::_startElement(QXmlStreamReader &xml, ReadState &read)
{
    const QStringView element = xml.name();
    const XmlState state = read.states.isEmpty() ? XmlState::None : read.states.top();

    if (element == QLatin1String("paramfile")) {
        // A misplaced paramfile is only reported and reading goes on, unlike the elements below,
        // which stop it.
        if (state != XmlState::None) {
            qCWarning(APMParameterMetaDataLog) << "Badly formed XML, paramfile matched";
        }
        read.states.push(XmlState::ParamFile);
    } else if (element == QLatin1String("vehicles")) {
        if (state != XmlState::ParamFile) {
            qCWarning(APMParameterMetaDataLog) << "Badly formed XML, vehicles matched";
            return false;
        }
        read.states.push(XmlState::Vehicles);
    } else if (element == QLatin1String("libraries")) {
        if (state != XmlState::ParamFile) {
            qCWarning(APMParameterMetaDataLog) << "Badly formed XML, libraries matched";
            return false;
        }
        // All parameters elements inside libraries share this one block, so its name is set here.
        // In vehicles each parameters element sets its own.
        read.blockName = QString::fromLatin1(kLibrariesBlock);
        read.states.push(XmlState::Libraries);
    } else if (element == QLatin1String("parameters")) {
        return _startParameters(xml, read);
    } else if (element == QLatin1String("param")) {
        return _startParam(xml, read);
    } else {
        // Every element of a param is read by _readParamFields, so anything met here is out of place.
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, while reading parameter fields wrong state"
                                           << element.toString();
        return false;
    }
    return true;
}

// Decides whether a parameters element is read or skipped. Skipping consumes its end tag too, so
// the state stays at Vehicles or Libraries, ready for the next sibling.
bool APMParameterMetaData::_startParameters(QXmlStreamReader &xml, ReadState &read)
{
    static const QRegularExpression vehicleNames(QStringLiteral("ArduCopter|ArduPlane|APMrover2|Rover|ArduSub|AntennaTracker"));

    const XmlState state = read.states.isEmpty() ? XmlState::None : read.states.top();
    if (state != XmlState::Vehicles && state != XmlState::Libraries) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, parameters matched"
                                           << "but we don't have proper vehicle or libraries yet";
        return false;
    }
    if (!xml.attributes().hasAttribute(QLatin1String("name"))) {
        xml.skipCurrentElement();
        return !xml.hasError();
    }
    const QString name = attribute(xml, "name");
    // The pattern is not anchored, so a known name anywhere in the attribute is enough. Only the
    // matched part becomes the key: "ArduCopter-x" would be stored under "ArduCopter".
    const QRegularExpressionMatch match = vehicleNames.match(name);
    if (state == XmlState::Libraries) {
        // Library blocks are shared by every vehicle, whatever their names contain.
        read.states.push(XmlState::Parameters);
    } else if (match.hasMatch()) {
        read.blockName = match.captured(0);
        read.states.push(XmlState::Parameters);
    } else {
        qCDebug(APMParameterMetaDataVerboseLog) << "not interested in this block of parameters, skipping:" << name;
        xml.skipCurrentElement();
        // A skipped block is still enclosed by vehicles and paramfile, so reaching the end of the
        // document here means that their end tags are missing.
        if (xml.atEnd() || xml.hasError()) {
            qCWarning(APMParameterMetaDataLog) << "something wrong with the xml, skip of the xml failed";
            return false;
        }
    }
    return true;
}

// Finds or creates the record of one parameter, fills it from the attributes and then from the
// child elements. When it returns true the param is finished, end tag included, and the state is
// back at Parameters.
bool APMParameterMetaData::_startParam(QXmlStreamReader &xml, ReadState &read)
{
    const XmlState state = read.states.isEmpty() ? XmlState::None : read.states.top();
    if (state != XmlState::Parameters) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, element param matched"
                                           << "while we are not yet in parameters";
        return false;
    }
    // A param without a name can't be stored, and it ends the reading of the file, whereas a
    // parameters element without a name is merely skipped.
    if (!xml.attributes().hasAttribute(QLatin1String("name"))) {
        qCWarning(APMParameterMetaDataLog) << "Badly formed XML, parameter attribute name missing";
        return false;
    }
    read.states.push(XmlState::Param);

    // Names may carry a prefix ended by a colon; the last section is the parameter's own name.
    // "ArduCopter:ACRO_YAW_P" gives "ACRO_YAW_P", and a name without a colon stays as it is.
    const QString name = attribute(xml, "name").section(QLatin1Char(':'), -1);
    const QString group = groupFromParameterName(name);
    // operator[] creates the block on its first parameter. It must be a reference, or the insert
    // below would go into a copy.
    RawByName &block = _parametersByCategory[read.blockName];
    APMFactMetaDataRaw *raw = block.value(name);
    // A parameter can occur more than once in a block. The existing record is updated in place,
    // and its name is not added to groupMembers again, because a second entry would make a lone
    // member look like a group of two.
    if (raw) {
        qCDebug(APMParameterMetaDataLog) << "Duplicate parameter found:" << name;
    } else {
        raw = new APMFactMetaDataRaw(this);
        block.insert(name, raw);
        read.groupMembers[group].append(name);
    }
    qCDebug(APMParameterMetaDataVerboseLog) << "parameter:" << name << "group:" << group;

    raw->name = name;
    const QString category = attribute(xml, "user");
    // A repeated element without a user attribute leaves the earlier category alone, while the
    // group and both descriptions are always overwritten.
    if (!category.isEmpty()) {
        raw->category = category;
    }
    raw->group = group;
    raw->shortDescription = attribute(xml, "humanName");
    raw->longDescription = attribute(xml, "documentation");
    read.current = raw;

    _readParamFields(xml, raw);
    // _readParamFields stops on the param's end tag, and the next readNext of the loading loop
    // moves past it. The state therefore has to be popped here, or the following param would be
    // met in state Param and refused. After an XML error there is no end tag and nothing is
    // popped.
    if (xml.isEndElement() && xml.name() == QLatin1String("param")) {
        _endElement(xml, read);
    }
    return !xml.hasError();
}

// Pops a state only if the end tag fits it. Nothing pops Libraries, so vehicles has to come before
// libraries in the file: a vehicles element met later would not find ParamFile on top.
void APMParameterMetaData::_endElement(QXmlStreamReader &xml, ReadState &read)
{
    const QStringView element = xml.name();
    const XmlState state = read.states.isEmpty() ? XmlState::None : read.states.top();

    if (element == QLatin1String("param") && state == XmlState::Param) {
        qCDebug(APMParameterMetaDataVerboseLog) << "done loading parameter";
        read.current = nullptr;
        read.states.pop();
    } else if (element == QLatin1String("parameters") && state == XmlState::Parameters) {
        qCDebug(APMParameterMetaDataVerboseLog) << "end of parameters for category: " << read.blockName;
        // The groups can be judged only now that all parameters of this element are known. The
        // counts are cleared afterwards, so that the next element starts afresh and equal prefixes
        // in two elements are not added up.
        _moveLoneGroupMembersToMisc(_parametersByCategory[read.blockName], read.groupMembers);
        read.groupMembers.clear();
        read.states.pop();
    } else if (element == QLatin1String("vehicles") && state == XmlState::Vehicles) {
        qCDebug(APMParameterMetaDataVerboseLog) << "vehicles end here, libraries will follow";
        read.states.pop();
    }
}

// Reads up to the end tag of the param and leaves the reader on it. Only values raises depth,
// because field, value and unknown elements are consumed together with their end tags. An end tag
// at depth 0 is therefore the param's own.
void APMParameterMetaData::_readParamFields(QXmlStreamReader &xml, APMFactMetaDataRaw *raw)
{
    // The values of this param element; a later element of the same parameter replaces them only with its own.
    APMFactMetaDataRaw::Pairs values;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (depth == 0) {
                return;
            }
            depth--;
            continue;
        }
        if (!xml.isStartElement() || xml.name().isEmpty()) {
            continue;
        }
        const QStringView element = xml.name();
        if (element == QLatin1String("field")) {
            // The attribute has to be read before the text: readElementText moves the reader to
            // the end tag, which has no attributes.
            const QString fieldName = attribute(xml, "name");
            // Markup inside the text is read as part of it; with Qt's default behaviour a child
            // element would raise an error and end the whole load.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.hasError()) {
                return;
            }
            qCDebug(APMParameterMetaDataVerboseLog) << "field:" << fieldName << text;
            if (fieldName == QLatin1String("Range")) {
                _readRange(text, raw);
            } else if (fieldName == QLatin1String("Increment")) {
                raw->increment = text;
            } else if (fieldName == QLatin1String("Units")) {
                raw->units = text;
            } else if (fieldName == QLatin1String("ReadOnly")) {
                // Once true the flag stays true, so a repeated param element can set it but not
                // clear it. RebootRequired works the same way.
                raw->readOnly = raw->readOnly || text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (fieldName == QLatin1String("RebootRequired")) {
                raw->rebootRequired = raw->rebootRequired || text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (fieldName == QLatin1String("Bitmask")) {
                _readBitmask(text, raw);
            }
        } else if (element == QLatin1String("values")) {
            depth++;
        } else if (element == QLatin1String("value")) {
            const QString code = attribute(xml, "code");
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.hasError()) {
                return;
            }
            qCDebug(APMParameterMetaDataVerboseLog) << "value:" << code << text;
            values.append({code, text});
            // Stored after each value, so a param without any value element never touches the list
            // left by an earlier one.
            raw->values = values;
        } else {
            qCWarning(APMParameterMetaDataLog) << "Unknown parameter element in XML: " << element.toString();
            xml.skipCurrentElement();
        }
    }
}

// Accepts "0 100", "0 to 100" and "0-100". The space is tried first, so "-10 10" keeps its minus
// sign. A text that no separator cuts into exactly two parts leaves the record's limits as they
// were.
void APMParameterMetaData::_readRange(const QString &text, APMFactMetaDataRaw *raw)
{
    const QString trimmed = text.trimmed();
    QStringList parts = trimmed.split(QLatin1Char(' '));
    if (parts.size() != 2) {
        parts = trimmed.split(QStringLiteral("to"));
    }
    if (parts.size() != 2) {
        parts = trimmed.split(QLatin1Char('-'));
    }
    if (parts.size() != 2) {
        qCWarning(APMParameterMetaDataLog) << "something wrong with range, all three separators have failed" << text;
        return;
    }
    // Drops what follows the number, such as a unit: "0 to 100 cm" is cut at "to" into "0" and
    // "100 cm", and the second part becomes "100".
    for (QString &part : parts) {
        part = part.trimmed();
        part = part.section(QLatin1Char(' '), 0, 0);
    }
    // The first range is taken as it is. Later ranges for the same parameter can only widen it: 0
    // to 100 followed by 10 to 200 ends as 0 to 200.
    if (raw->min.isEmpty() || raw->max.isEmpty()) {
        raw->min = parts[0];
        raw->max = parts[1];
        return;
    }
    if (parts[0].toFloat() < raw->min.toFloat()) {
        raw->min = parts[0];
    }
    if (parts[1].toFloat() > raw->max.toFloat()) {
        raw->max = parts[1];
    }
}

// Cuts "0:Roll,1:Pitch" into the pairs (0, Roll) and (1, Pitch). One entry without exactly one
// colon drops the complete list, so a partial bitmask is never kept. The bit numbers are checked
// later, in _setBitmask.
void APMParameterMetaData::_readBitmask(const QString &text, APMFactMetaDataRaw *raw)
{
    const QStringList items = text.split(QLatin1Char(','));
    for (const QString &item : items) {
        const QStringList pair = item.split(QLatin1Char(':'));
        if (pair.size() != 2) {
            qCDebug(APMParameterMetaDataLog) << "parse error: bitmask:" << text << "pair count:" << pair.size();
            raw->bitmask.clear();
            return;
        }
        raw->bitmask.append({pair[0].trimmed(), pair[1].trimmed()});
    }
}

// Changes only the group stored in the record. The parameter keeps its name and its key in the
// block, so lookups are not affected.
void APMParameterMetaData::_moveLoneGroupMembersToMisc(RawByName &block, const QHash<QString, QStringList> &groupMembers)
{
    for (auto it = groupMembers.constBegin(); it != groupMembers.constEnd(); ++it) {
        if (it.value().size() != 1) {
            continue;
        }
        if (APMFactMetaDataRaw *raw = block.value(it.value().constFirst())) {
            raw->group = QStringLiteral("Misc");
        }
    }
}

// The vehicle's own block wins over the libraries, so a vehicle can document a shared name
// differently. The maps are copied here, but the records they point to belong to this object, so
// the returned pointer stays good. Null means the name is unknown.
APMFactMetaDataRaw *APMParameterMetaData::_rawFor(const QString &name, MAV_TYPE vehicleType) const
{
    const QString libraries = QString::fromLatin1(kLibrariesBlock);
    auto lookUp = [&](const QString &blockName) -> APMFactMetaDataRaw * {
        if (APMFactMetaDataRaw *raw = _parametersByCategory.value(blockName).value(name)) {
            return raw;
        }
        return _parametersByCategory.value(libraries).value(name);
    };
    const QString blockName = vehicleGroupName(vehicleType);
    APMFactMetaDataRaw *raw = lookUp(blockName);
    // The pattern for vehicle blocks accepts two names for rovers. The older-style key is tried
    // only if neither "Rover" nor the libraries know the parameter.
    if (!raw && blockName == QLatin1String("Rover")) {
        raw = lookUp(QStringLiteral("APMrover2"));
    }
    return raw;
}

// Converts the raw record into the fact's type. Parts that fail to convert are logged and left
// out, so the caller gets an object in every case. Each call adds another child to this object, so
// callers should keep the result instead of asking repeatedly.
FactMetaData *APMParameterMetaData::metaDataForFact(const QString &name, MAV_TYPE vehicleType, FactMetaData::ValueType_t type)
{
    const APMFactMetaDataRaw *raw = _rawFor(name, vehicleType);
    FactMetaData *metaData = new FactMetaData(type, this);
    metaData->setName(name);

    // The generic case sets only name, category and group; limits, descriptions and the decimal
    // places for PID terms below are not applied.
    if (!raw) {
        metaData->setCategory(QStringLiteral("Advanced"));
        metaData->setGroup(groupFromParameterName(name));
        qCDebug(APMParameterMetaDataLog) << "No metaData for" << name << "using generic metadata";
        return metaData;
    }

    metaData->setName(raw->name);
    if (!raw->category.isEmpty()) {
        metaData->setCategory(raw->category);
    }
    metaData->setGroup(raw->group);
    metaData->setVehicleRebootRequired(raw->rebootRequired);
    metaData->setReadOnly(raw->readOnly);
    if (!raw->shortDescription.isEmpty()) {
        metaData->setShortDescription(translated(raw->shortDescription));
    }
    if (!raw->longDescription.isEmpty()) {
        metaData->setLongDescription(translated(raw->longDescription));
    }
    if (!raw->units.isEmpty()) {
        metaData->setRawUnits(raw->units);
    }
    _setLimits(metaData, raw);
    _setEnumeration(metaData, raw);
    _setBitmask(metaData, raw);

    if (!raw->increment.isEmpty()) {
        double increment = 0;
        // Increment is free text in the file, so it may not be a number. In that case no increment
        // is set.
        if (ParameterMetaDataReading::parseIncrement(raw->increment, increment)) {
            metaData->setRawIncrement(increment);
        } else {
            qCDebug(APMParameterMetaDataLog) << "Invalid value for increment, name:" << name << " increment:" << raw->increment;
        }
    }

    // Gains are often very small, so the floating-point ones get six decimals: ATC_RAT_RLL_P as a
    // float shows 0.000135 in full. An integer parameter with such an ending is left alone.
    const bool pidTerm = name.endsWith(QLatin1String("_P")) || name.endsWith(QLatin1String("_I")) || name.endsWith(QLatin1String("_D"));
    if (pidTerm && (type == FactMetaData::valueTypeFloat || type == FactMetaData::valueTypeDouble)) {
        metaData->setDecimalPlaces(6);
    }
    return metaData;
}

// Each limit is handled on its own, so a bad minimum is logged and the maximum is still tried.
void APMParameterMetaData::_setLimits(FactMetaData *metaData, const APMFactMetaDataRaw *raw) const
{
    const std::pair<const QString *, bool> limits[] = {{&raw->min, false}, {&raw->max, true}};
    for (const auto &[text, isMax] : limits) {
        if (text->isEmpty()) {
            continue;
        }
        QString errorString;
        if (!ParameterMetaDataReading::setRawLimit(metaData, *text, isMax, errorString)) {
            qCDebug(APMParameterMetaDataLog) << (isMax ? "Invalid max value, name:" : "Invalid min value, name:") << raw->name
                                             << " type:" << metaData->type() << " value:" << *text << " error:" << errorString;
        }
    }
    // The user range is set only if the file gave both ends. It is copied from the limits held by
    // metaData and not parsed from the text again.
    if (!raw->min.isEmpty() && !raw->max.isEmpty()) {
        metaData->setRawUserMin(metaData->rawMin());
        metaData->setRawUserMax(metaData->rawMax());
    }
}

// All or nothing: with the codes 0, 1 and x, the x ends the method before setEnumInfo and the fact
// has no enumeration at all. strings and values are filled in step, because entry i of one
// describes entry i of the other.
void APMParameterMetaData::_setEnumeration(FactMetaData *metaData, const APMFactMetaDataRaw *raw) const
{
    QStringList strings;
    QVariantList values;
    for (const auto &[code, description] : raw->values) {
        QVariant typedValue;
        QString errorString;
        if (!metaData->convertAndValidateRaw(code, false /* convertOnly */, typedValue, errorString)) {
            qCDebug(APMParameterMetaDataLog) << "Invalid enum value, name:" << raw->name << " type:" << metaData->type()
                                             << " value:" << code << " error:" << errorString;
            return;
        }
        strings.append(translated(description));
        values.append(typedValue);
    }
    if (!strings.isEmpty()) {
        metaData->setEnumInfo(strings, values);
    }
}

// The file gives bit numbers, but the fact needs the value of each bit: "3" becomes 8. As with
// enumerations, a bit that can't be parsed or converted leaves the fact without bitmask
// information.
void APMParameterMetaData::_setBitmask(FactMetaData *metaData, const APMFactMetaDataRaw *raw) const
{
    QStringList strings;
    QVariantList values;
    for (const auto &[bitText, description] : raw->bitmask) {
        bool ok = false;
        const uint bit = bitText.toUInt(&ok, 10);
        if (!ok) {
            qCDebug(APMParameterMetaDataLog) << "Invalid bitmask value, name:" << raw->name << " type:" << metaData->type()
                                             << " value:" << bitText << " error: toUInt failed";
            return;
        }
        const QVariant value = bitValue(metaData->type(), bit);
        if (!value.isValid()) {
            qCDebug(APMParameterMetaDataLog) << "Invalid type for bitmask, name:" << raw->name << " type:" << metaData->type();
        }
        QVariant typedValue;
        QString errorString;
        if (!metaData->convertAndValidateRaw(value, false /* convertOnly */, typedValue, errorString)) {
            qCDebug(APMParameterMetaDataLog) << "Invalid bitmask value, name:" << raw->name << " type:" << metaData->type()
                                             << " value:" << value << " error:" << errorString;
            return;
        }
        strings.append(translated(description));
        values.append(typedValue);
    }
    if (!strings.isEmpty()) {
        metaData->setBitmaskInfo(strings, values);
    }
}

// Needs no loaded file, only the name. "x.4.5.xml" gives 4 and 5; "x.4.10.xml" gives -1 and -1, as
// each part must be a single digit. Both outputs are set on every path.
void APMParameterMetaData::metaDataVersionFromFileName(const QString &metaDataFile, int &majorVersion, int &minorVersion)
{
    static const QRegularExpression versionExp(QStringLiteral(".*\\.(\\d)\\.(\\d)\\.xml$"));
    const QRegularExpressionMatch match = versionExp.match(metaDataFile);
    if (match.hasMatch()) {
        majorVersion = match.captured(1).toInt();
        minorVersion = match.captured(2).toInt();
        return;
    }
    majorVersion = -1;
    minorVersion = -1;
    qCWarning(APMParameterMetaDataLog) << "Unable to parse version from parameter meta data file name:" << metaDataFile;
}
