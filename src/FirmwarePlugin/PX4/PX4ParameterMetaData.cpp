/*
 * Turns a PX4 parameter XML file into a table of FactMetaData by parameter name. The load walks
 * the file as a state machine: _startParameter makes an entry, _readParameterElement fills it from
 * the child elements, _endParameter checks the default again. A bad single value is logged and
 * passed over; broken structure ends the load, and what was read before stays. Load before calling
 * metaDataForFact: a generic entry made there takes the name, and the file's details for it are
 * then skipped. readVersionInfo parses separately and leaves the table alone.
 */
#include "PX4ParameterMetaData.h"

#include "ParameterMetaDataReading.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

ZVT_LOGGING_CATEGORY(PX4ParameterMetaDataLog, "PX4ParameterMetaDataLog")

namespace {

// Files older than this stamp use another layout.
constexpr int kLowestVersionStamp = 3;
// Bits above this one do not fit the 32-bit parameter values.
constexpr uint kHighestBit = 30;
// More decimal places than this show nothing but noise, and far more would not fit a text.
constexpr uint kMostDecimalPlaces = 20;

const QString kOverrideFileName = QStringLiteral("PX4ParameterFactMetaData.xml");

// The text of an element; markup inside it is dropped rather than refused.
QString elementText(QXmlStreamReader &xml)
{
    // Leaves the reader on the end tag of the element, so attributes have to be read before this
    // call.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

int decimalInt(const QString &text, bool &ok)
{
    // The whole trimmed text must be a number: " 14 " gives 14, while "14a" gives 0 and clears ok.
    return text.trimmed().toInt(&ok, 10);
}

// A version written "3" or "3.10" (the minor is a number of its own, not a fraction); minor 0 when absent.
bool parseVersionText(const QString &text, int &major, int &minor)
{
    static const QRegularExpression versionExp(QStringLiteral("^(\\d+)(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch match = versionExp.match(text.trimmed());
    if (!match.hasMatch()) {
        return false;
    }
    bool majorOk = false;
    // Starts true because nothing is converted when the minor is absent. The pattern alone does
    // not settle it: "99999999999" matches but overflows an int, so the conversion fails and the
    // text is refused.
    bool minorOk = true;
    major = match.captured(1).toInt(&majorOk, 10);
    minor = match.hasCaptured(2) ? match.captured(2).toInt(&minorOk, 10) : 0;
    return majorOk && minorOk;
}

void reportVersionProblem(const QString &file, const QString &problem, const QString &error)
{
    // All texts go into a single arg() call, so a "%2" within a file name is not taken for a
    // placeholder.
    qWarning().noquote() << QStringLiteral("Internal Error: Parameter meta data file '%1'. %2. error: %3").arg(file, problem, error);
}

} // namespace

PX4ParameterMetaData::PX4ParameterMetaData(QObject *parent)
    : QObject(parent)
{
}

QString PX4ParameterMetaData::overrideMetaDataFile()
{
    // The override lies in the folder of the settings file.
    return QFileInfo(ZvtAppServices::settingsFilePath()).dir().absoluteFilePath(kOverrideFileName);
}

// Both the load and readVersionInfo pass through here, so the version reported belongs to the file
// that is loaded, as long as the override is neither added nor removed in between.
QString PX4ParameterMetaData::_resolvedFile(const QString &metaDataFile)
{
    // Only the built-in file can be replaced; another file is used as named, even when an override
    // exists.
    if (metaDataFile == QLatin1String(kBuiltInMetaDataFile)) {
        const QString overrideFile = overrideMetaDataFile();
        if (QFileInfo::exists(overrideFile)) {
            qCDebug(PX4ParameterMetaDataLog) << "Using the parameter meta data file" << overrideFile << "in place of" << metaDataFile;
            return overrideFile;
        }
    }
    return metaDataFile;
}

void PX4ParameterMetaData::loadParameterFactMetaDataFile(const QString &metaDataFile)
{
    qCDebug(PX4ParameterMetaDataLog) << "PX4ParameterMetaData::loadParameterFactMetaDataFile" << metaDataFile;
    // A second load would find its names taken and treat those parameters as duplicates.
    if (_loaded) {
        qWarning() << "Internal error: parameter meta data loaded more than once";
        return;
    }
    // Set before the file is touched, so a load that fails is not tried again on this object.
    _loaded = true;

    const QString file = _resolvedFile(metaDataFile);
    qCDebug(PX4ParameterMetaDataLog) << "Loading parameter meta data:" << file;
    if (!QFileInfo::exists(file)) {
        qWarning() << "Internal error: metaDataFile mission" << file;
        return;
    }
    QByteArray bytes;
    QString openError;
    if (!ParameterMetaDataReading::readWholeFile(file, bytes, openError)) {
        qWarning() << "Internal error: Unable to open parameter file:" << file << openError;
        return;
    }

    QXmlStreamReader xml(bytes);
    if (xml.hasError()) {
        qWarning() << "Badly formed XML" << xml.errorString();
        return;
    }

    // Holds the reader by reference, so line and name are those at the moment of the call, not of
    // this definition.
    auto badlyFormed = [&xml]() {
        qWarning() << "Badly formed XML" << "line" << xml.lineNumber() << xml.name().toString();
    };

    // The states follow the nesting: parameters, then version, then groups with parameters inside.
    // A start tag is accepted only in the state its predecessor left, which is how misplaced
    // elements are found.
    LoadState state = LoadState::None;
    QString group;
    CurrentParameter current;
    // Details are skipped only for a parameter whose name was taken already: its first entry stays whole.
    bool ignoreDetails = false;

    // Handles one token per turn; text and comments between elements match neither branch. A
    // syntax error also makes atEnd() true, so the loop ends on damaged input.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("parameters")) {
                if (state != LoadState::None) {
                    badlyFormed();
                    return;
                }
                state = LoadState::InParameters;
            } else if (name == QLatin1String("version")) {
                // Accepted once, ahead of the groups: afterwards the state is AfterVersion, so a
                // second version element ends the load.
                if (state != LoadState::InParameters) {
                    badlyFormed();
                    return;
                }
                int major = 0;
                int minor = 0;
                if (!parseVersionText(elementText(xml), major, minor)) {
                    badlyFormed();
                    return;
                }
                // Only the major number decides: "2.9" is skipped, "3" and "4.1" are read.
                if (major < kLowestVersionStamp) {
                    qDebug() << "Parameter version stamp too old, skipping load. Found:" << major
                             << "Want: 3 File:" << file;
                    return;
                }
                state = LoadState::AfterVersion;
            } else if (name == QLatin1String("parameter_version_major") || name == QLatin1String("parameter_version_minor")) {
                // Read by readVersionInfo.
            } else if (name == QLatin1String("group")) {
                // Without a version the layout is not known, so nothing is read from the groups. A
                // group inside a group ends here too.
                if (state != LoadState::AfterVersion) {
                    qDebug() << "Parameter version stamp not found, skipping load" << file;
                    return;
                }
                state = LoadState::InGroup;
                if (!xml.attributes().hasAttribute(QLatin1String("name"))) {
                    badlyFormed();
                    return;
                }
                // Kept until the next group starts; _startParameter writes it into the entries it
                // makes.
                group = xml.attributes().value(QLatin1String("name")).toString();
                qCDebug(PX4ParameterMetaDataLog) << "Found group: " << group;
            } else if (name == QLatin1String("parameter")) {
                if (state != LoadState::InGroup) {
                    badlyFormed();
                    return;
                }
                state = LoadState::InParameter;
                // False means the element cannot be used, and the load ends; entries from earlier
                // parameters remain in the table.
                if (!_startParameter(xml, group, current)) {
                    return;
                }
                // No metaData means the name was taken. _readParameterElement uses the pointer
                // without a test, so this flag has to keep it from being called.
                ignoreDetails = !current.metaData;
            } else {
                // Any other tag counts as a detail and must lie inside a parameter. The state
                // stays InParameter within values and bitmask, so their children arrive here as
                // well.
                if (state != LoadState::InParameter) {
                    badlyFormed();
                    return;
                }
                if (ignoreDetails) {
                    // Skips the element with all its children, so nothing of the second entry
                    // reaches the first.
                    xml.skipCurrentElement();
                } else {
                    _readParameterElement(xml, current);
                }
            }
        } else if (xml.isEndElement()) {
            // Most details are consumed up to their end tag where they are read. The end tags of
            // values and bitmask do arrive here, and match nothing.
            const QStringView name = xml.name();
            if (name == QLatin1String("parameter")) {
                _endParameter(current);
                // Clears the pointer, so that nothing after this parameter can be written into its
                // entry.
                current = CurrentParameter();
                ignoreDetails = false;
                state = LoadState::InGroup;
            } else if (name == QLatin1String("group")) {
                // Back to the state after the version, so another group may follow.
                state = LoadState::AfterVersion;
            } else if (name == QLatin1String("parameters")) {
                state = LoadState::InParameters;
            }
        }
    }

    // A file that is cut short gets here too. Parameters read before the break stay usable.
    if (xml.hasError()) {
        qWarning() << "Badly formed XML" << xml.errorString() << "line" << xml.lineNumber();
    }
}

// Returns false only where the load has to stop: no name, no type, or a type that is not known. A
// duplicate returns true with current.metaData left null, which tells the caller to skip its
// details.
bool PX4ParameterMetaData::_startParameter(QXmlStreamReader &xml, const QString &group, CurrentParameter &current)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (!attributes.hasAttribute(QLatin1String("name")) || !attributes.hasAttribute(QLatin1String("type"))) {
        qWarning() << "Badly formed XML" << "line" << xml.lineNumber() << "parameter without name or type";
        return false;
    }
    const QString name = attributes.value(QLatin1String("name")).toString();
    const QString type = attributes.value(QLatin1String("type")).toString();
    // An absent attribute reads as an empty text, which further down means that there is no
    // default.
    const QString defaultValue = attributes.value(QLatin1String("default")).toString();
    QString category = attributes.value(QLatin1String("category")).toString();
    if (category.isEmpty()) {
        category = QStringLiteral("Standard");
    }
    const bool isVolatile = attributes.value(QLatin1String("volatile")) == QLatin1String("true");
    // A volatile parameter is read-only even if the file says readonly="false".
    const bool readOnly = isVolatile || attributes.value(QLatin1String("readonly")) == QLatin1String("true");
    qCDebug(PX4ParameterMetaDataLog) << "Found parameter name:" << name << " type:" << type << " default:" << defaultValue;

    bool unknownType = false;
    const FactMetaData::ValueType_t valueType = FactMetaData::stringToType(type, unknownType);
    if (unknownType) {
        qWarning() << "Parameter meta data with bad type:" << type << " name:" << name;
        return false;
    }

    // Starts from a blank record, so metaData stays null unless a new entry is made below.
    current = CurrentParameter();
    current.name = name;
    current.type = type;
    if (_metaDataByName.contains(name)) {
        qCWarning(PX4ParameterMetaDataLog) << "Duplicate parameter found:" << name;
        return true;
    }

    // Owned by this object through its parent; the table holds plain pointers.
    FactMetaData *metaData = new FactMetaData(valueType, this);
    _metaDataByName[name] = metaData;
    current.metaData = metaData;
    metaData->setName(name);
    metaData->setCategory(category);
    metaData->setGroup(group);
    metaData->setReadOnly(readOnly);
    metaData->setVolatileValue(isVolatile);

    if (!defaultValue.isEmpty()) {
        QVariant typedValue;
        QString errorString;
        // The limits are child elements and not read yet, so this catches what does not fit the
        // type, such as "abc" for an integer. _endParameter repeats the check with the limits.
        if (metaData->convertAndValidateRaw(defaultValue, false /* convertOnly */, typedValue, errorString)) {
            metaData->setRawDefaultValue(typedValue);
        } else {
            qCWarning(PX4ParameterMetaDataLog) << "Invalid default value, name:" << name << " type:" << type
                                               << " default:" << defaultValue << " error:" << errorString;
        }
    }
    return true;
}

void PX4ParameterMetaData::_endParameter(const CurrentParameter &current)
{
    FactMetaData *metaData = current.metaData;
    // Nothing to check for a duplicate, which has no entry, or for a parameter without a usable
    // default.
    if (!metaData || !metaData->defaultValueAvailable()) {
        return;
    }
    // Checked again now that the limits are known; the default stays as it is.
    QVariant typedValue;
    QString errorString;
    const QVariant defaultValue = metaData->rawDefaultValue();
    // This only logs: a default of 50 with a maximum of 40 gives a warning and remains 50.
    if (!metaData->convertAndValidateRaw(defaultValue, false /* convertOnly */, typedValue, errorString)) {
        qCWarning(PX4ParameterMetaDataLog) << "Invalid default value, name:" << current.name << " type:" << current.type
                                           << " default:" << defaultValue << " error:" << errorString;
    }
}

// Expects the reader on a start tag and current.metaData not null. Apart from the two containers,
// a branch has to consume its element to the end tag; otherwise children inside it would come back
// to the load loop as details of their own.
void PX4ParameterMetaData::_readParameterElement(QXmlStreamReader &xml, const CurrentParameter &current)
{
    FactMetaData *metaData = current.metaData;
    const QStringView element = xml.name();

    if (element == QLatin1String("short_desc")) {
        // Line breaks in the file are only layout: "first\nsecond" becomes "first second".
        const QString text = elementText(xml).replace(QLatin1Char('\n'), QLatin1Char(' '));
        qCDebug(PX4ParameterMetaDataLog) << "Short description:" << text;
        metaData->setShortDescription(text);
    } else if (element == QLatin1String("long_desc")) {
        const QString text = elementText(xml).replace(QLatin1Char('\n'), QLatin1Char(' '));
        qCDebug(PX4ParameterMetaDataLog) << "Long description:" << text;
        metaData->setLongDescription(text);
    } else if (element == QLatin1String("min")) {
        _readLimit(elementText(xml), false, current);
    } else if (element == QLatin1String("max")) {
        _readLimit(elementText(xml), true, current);
    } else if (element == QLatin1String("unit")) {
        const QString text = elementText(xml);
        qCDebug(PX4ParameterMetaDataLog) << "Unit:" << text;
        metaData->setRawUnits(text);
    } else if (element == QLatin1String("decimal")) {
        const QString text = elementText(xml);
        qCDebug(PX4ParameterMetaDataLog) << "Decimal:" << text;
        bool ok = false;
        // Read as unsigned, so "-1" fails to convert. "3" is taken; "21" converts but is over the
        // limit and is refused.
        const uint decimals = text.trimmed().toUInt(&ok, 10);
        if (ok && decimals <= kMostDecimalPlaces) {
            metaData->setDecimalPlaces(static_cast<int>(decimals));
        } else {
            qCWarning(PX4ParameterMetaDataLog) << "Invalid decimals value, name:" << current.name << " type:" << current.type
                                               << " decimals:" << text << " error: invalid number";
        }
    } else if (element == QLatin1String("reboot_required")) {
        const QString text = elementText(xml);
        qCDebug(PX4ParameterMetaDataLog) << "RebootRequired:" << text;
        // Any other text leaves the setting as it is, so "1" or "yes" does not ask for a reboot.
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            metaData->setVehicleRebootRequired(true);
        }
    } else if (element == QLatin1String("values") || element == QLatin1String("bitmask")) {
        // Containers of the value and bit elements below.
    } else if (element == QLatin1String("value")) {
        // Taken before elementText, which moves the reader off the start tag and its attributes.
        const QString code = xml.attributes().value(QLatin1String("code")).toString();
        const QString text = elementText(xml);
        qCDebug(PX4ParameterMetaDataLog) << "parameter value:" << "value desc:" << text << "code:" << code;
        QVariant typedValue;
        QString errorString;
        // Checked against the limits read so far: with a maximum of 3 already known, code 5 is
        // left out of the list. The order of the elements in the file therefore matters.
        if (metaData->convertAndValidateRaw(code, false /* convertOnly */, typedValue, errorString)) {
            metaData->addEnumInfo(text, typedValue);
        } else {
            qCDebug(PX4ParameterMetaDataLog) << "Invalid enum value, name:" << current.name << " type:" << current.type
                                             << " value:" << code << " error:" << errorString;
        }
    } else if (element == QLatin1String("increment")) {
        const QString text = elementText(xml);
        double increment = 0;
        if (ParameterMetaDataReading::parseIncrement(text, increment)) {
            metaData->setRawIncrement(increment);
        } else {
            qCWarning(PX4ParameterMetaDataLog) << "Invalid value for increment, name:" << current.name << " increment:" << text;
        }
    } else if (element == QLatin1String("boolean")) {
        // The presence of the element is what counts; its content is not used.
        xml.skipCurrentElement();
        const std::pair<QString, int> entries[] = {{tr("Enabled"), 1}, {tr("Disabled"), 0}};
        for (const auto &[text, value] : entries) {
            QVariant typedValue;
            QString errorString;
            // Converted without applying the limits, so both choices are offered whatever min and
            // max say.
            if (metaData->convertAndValidateRaw(value, true /* convertOnly */, typedValue, errorString)) {
                metaData->addEnumInfo(text, typedValue);
            }
        }
    } else if (element == QLatin1String("bit")) {
        _readBit(xml, current);
    } else {
        qCDebug(PX4ParameterMetaDataLog) << "Unknown element in XML: " << element.toString();
        // An unknown element is passed over with its children, so a file with additional tags
        // still loads.
        xml.skipCurrentElement();
    }
}

void PX4ParameterMetaData::_readLimit(const QString &text, bool isMax, const CurrentParameter &current)
{
    FactMetaData *metaData = current.metaData;
    qCDebug(PX4ParameterMetaDataLog) << (isMax ? "Max:" : "Min:") << text;
    QString errorString;
    // A limit that cannot be set costs a warning; the parameter and the rest of the file are still
    // read.
    if (!ParameterMetaDataReading::setRawLimit(metaData, text, isMax, errorString)) {
        qCWarning(PX4ParameterMetaDataLog) << (isMax ? "Invalid max value, name:" : "Invalid min value, name:") << current.name
                                           << " type:" << current.type << (isMax ? " max:" : " min:") << text
                                           << " error:" << errorString;
    }
}

void PX4ParameterMetaData::_readBit(QXmlStreamReader &xml, const CurrentParameter &current)
{
    FactMetaData *metaData = current.metaData;
    bool ok = false;
    // Read before the text, as the reader then leaves the start tag. A missing, negative or
    // non-numeric index clears ok.
    const uint index = xml.attributes().value(QLatin1String("index")).toUInt(&ok, 10);
    if (!ok) {
        xml.skipCurrentElement();
        return;
    }
    // Comes before the range test, so that a refused bit is consumed to its end tag as well.
    const QString text = elementText(xml);
    qCDebug(PX4ParameterMetaDataLog) << "parameter value:" << "index:" << index << "description:" << text;
    // Tested before any narrowing, so that a large index cannot wrap round to a small bit.
    if (index > kHighestBit) {
        qCWarning(PX4ParameterMetaDataLog) << "Invalid value for bitmask, bit:" << index;
        return;
    }
    // Shifted in 64 bits and then converted to the parameter's own type: index 3 gives 8, index 30
    // gives 1073741824.
    const qint64 bitValue = qint64(1) << index;
    QVariant typedValue;
    QString errorString;
    // The limits are not applied, since they concern the whole value: with a minimum of 3, bit 0
    // with its value 1 is still a valid part of it.
    if (metaData->convertAndValidateRaw(bitValue, true /* convertOnly */, typedValue, errorString)) {
        metaData->addBitmaskInfo(text, typedValue);
    } else {
        qCDebug(PX4ParameterMetaDataLog) << "Invalid bitmask value, name:" << current.name << " type:" << current.type
                                         << " value:" << bitValue << " error:" << errorString;
    }
}

// Does not return null: an unknown name gets a generic entry of the given type. The type counts
// only then; for a name already in the table the stored entry is returned as it is. The entries
// belong to this object, so callers must not delete them.
FactMetaData *PX4ParameterMetaData::metaDataForFact(const QString &name, MAV_TYPE /*vehicleType*/, FactMetaData::ValueType_t type)
{
    // value() gives null for an absent name and, unlike operator[], adds no row.
    if (FactMetaData *metaData = _metaDataByName.value(name)) {
        return metaData;
    }
    qCDebug(PX4ParameterMetaDataLog) << "No metaData for " << name << "using generic metadata";
    FactMetaData *metaData = new FactMetaData(type, this);
    // Stored, so that later calls for this name get the same pointer instead of one more object.
    _metaDataByName[name] = metaData;
    return metaData;
}

void PX4ParameterMetaData::readVersionInfo(const QString &metaDataFile, int &majorVersion, int &minorVersion)
{
    // -1 stands for not found; both stay so if the file is absent or cannot be opened.
    majorVersion = -1;
    minorVersion = -1;

    const QString file = _resolvedFile(metaDataFile);
    if (!QFileInfo::exists(file)) {
        reportVersionProblem(file, QStringLiteral("Does not exist"), QString());
        return;
    }
    QByteArray bytes;
    QString openError;
    if (!ParameterMetaDataReading::readWholeFile(file, bytes, openError)) {
        reportVersionProblem(file, QStringLiteral("Unable to open file"), openError);
        return;
    }
    QXmlStreamReader xml(bytes);
    if (xml.hasError()) {
        reportVersionProblem(file, QStringLiteral("Badly formed XML"), xml.errorString());
        return;
    }

    // Stops once both numbers are known, in whichever order they come, so the rest of a large file
    // is not parsed.
    while (!xml.atEnd() && (majorVersion == -1 || minorVersion == -1)) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        // Settled before elementText moves the reader on; the result then picks both the output
        // and the message.
        const bool isMajor = xml.name() == QLatin1String("parameter_version_major");
        if (!isMajor && xml.name() != QLatin1String("parameter_version_minor")) {
            continue;
        }
        bool ok = false;
        const int value = decimalInt(elementText(xml), ok);
        (isMajor ? majorVersion : minorVersion) = value;
        if (!ok) {
            reportVersionProblem(file,
                                 isMajor ? QStringLiteral("Unable to convert parameter_version_major value to int")
                                         : QStringLiteral("Unable to convert parameter_version_minor value to int"),
                                 QString());
            // Ends here, so the checks after the loop do not report the other number as missing
            // merely because it was not reached.
            return;
        }
    }

    // A syntax error is reported only if it kept a number from being found.
    if (xml.hasError() && (majorVersion == -1 || minorVersion == -1)) {
        reportVersionProblem(file, QStringLiteral("Badly formed XML"), xml.errorString());
    }
    // Tested separately from the minor, so a file with neither gets two messages.
    if (majorVersion == -1) {
        reportVersionProblem(file, QStringLiteral("parameter_version_major is missing"), QString());
    }
    if (minorVersion == -1) {
        reportVersionProblem(file, QStringLiteral("parameter_version_minor tag is missing"), QString());
    }
}
