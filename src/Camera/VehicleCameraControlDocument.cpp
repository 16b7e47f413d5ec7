// VehicleCameraControl: reading the camera definition document into settings.
#include "VehicleCameraControl.h"

#include "Fact.h"
#include "FactMetaData.h"
#include "ZvtCameraOptionExclusion.h"
#include "ZvtCameraOptionRange.h"
#include "ZvtCameraParamIO.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QMetaEnum>
#include <QtQml/QQmlEngine>
#include <QtXml/QDomDocument>

namespace {

// Gives the enumerator's name for log messages.
QString typeName(FactMetaData::ValueType_t type)
{
    return QString::fromLatin1(QMetaEnum::fromType<FactMetaData::ValueType_t>().valueToKey(type));
}

// A flag attribute: false only for the text "0".
bool readFlag(const QDomNamedNodeMap &attributes, const QString &name, bool absent)
{
    // Any other text counts as true, "false" and the empty string included. The value of absent is
    // used only when the attribute is missing altogether.
    const QDomNode node = attributes.namedItem(name);
    return node.isNull() ? absent : node.nodeValue() != QLatin1String("0");
}

QDomElement firstDescendant(const QDomNode &node, const QString &name)
{
    // The search covers all depths, not just direct children. Without a match the result is a null
    // element, on which further lookups give empty lists, so callers can chain calls without a
    // check.
    return node.toElement().elementsByTagName(name).item(0).toElement();
}

bool parseDocument(const QByteArray &bytes, QDomDocument &document)
{
    QString errorMsg;
    int errorLine = 0;
    if (!document.setContent(bytes, false, &errorMsg, &errorLine)) {
        qCCritical(CameraControlLog) << "Unable to parse camera definition file on line:" << errorLine;
        qCCritical(CameraControlLog) << errorMsg;
        return false;
    }
    return true;
}

} // namespace

// Works in a fixed order: parse, translate, take over version, model and vendor, build the
// settings, and write the cache last. A document that fails at any step is therefore never cached.
// Returns false on failure, with the reason in the log.
bool VehicleCameraControl::_loadDefinition(const QByteArray &bytes)
{
    const QByteArray original = bytes;
    QDomDocument document;
    if (!parseDocument(bytes, document) || !_localizeDefinition(document)) {
        return false;
    }
    const QDomElement definition = document.elementsByTagName(QStringLiteral("definition")).item(0).toElement();
    const QDomNode versionNode = definition.isNull() ? QDomNode() : definition.attributes().namedItem(QStringLiteral("version"));
    const QDomElement model = definition.firstChildElement(QStringLiteral("model"));
    const QDomElement vendor = definition.firstChildElement(QStringLiteral("vendor"));
    // Each value found is taken over before the joint check below, so a false return can still
    // have changed _version, _modelName or _vendor. A version that is not a number becomes 0.
    if (!versionNode.isNull()) {
        _version = versionNode.nodeValue().toInt();
    }
    if (!model.isNull()) {
        _modelName = model.text();
    }
    if (!vendor.isNull()) {
        _vendor = vendor.text();
    }
    if (definition.isNull() || versionNode.isNull() || model.isNull() || vendor.isNull()) {
        qCWarning(CameraControlLog) << "Unable to load camera constants from camera definition";
        return false;
    }
    const QDomNodeList parameters = document.elementsByTagName(QStringLiteral("parameters"));
    if (parameters.isEmpty()) {
        qCDebug(CameraControlLog) << "No parameters to load from camera";
        return false;
    }
    if (!_loadParameters(parameters)) {
        qCWarning(CameraControlLog) << "Unable to load camera parameters from camera definition";
        return false;
    }
    // The bytes as received are stored, not the translated document, so the cached file can still
    // be translated into another language on a later load.
    _saveCache(original);
    return true;
}

// Translates the visible texts (descriptions, option names) of the parsed document. Names, values and conditions
// are never touched, so a translation cannot rename a setting.
bool VehicleCameraControl::_localizeDefinition(QDomDocument &document)
{
    // Lower case and underscores make the spellings comparable: "pt-BR" and "pt_BR" both become
    // "pt_br".
    const QString locale = QLocale().name().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    qCDebug(CameraControlLog) << "Current locale:" << locale;
    // For this locale the document's own texts are shown untranslated. Every return in this method
    // is true: a missing or unmatched translation leaves the original texts and never stops the
    // load.
    if (locale == QLatin1String("en_us")) {
        return true;
    }
    const QDomElement localization = document.elementsByTagName(QStringLiteral("localization")).item(0).toElement();
    if (localization.isNull()) {
        return true;
    }
    const QDomNodeList locales = localization.elementsByTagName(QStringLiteral("locale"));
    QDomElement chosen;
    // The first pass wants the full locale and stops at the first match. Entries without a name
    // are logged here, and the second pass skips them silently.
    for (int i = 0; i < locales.count() && chosen.isNull(); i++) {
        const QDomElement element = locales.item(i).toElement();
        if (!element.hasAttribute(QStringLiteral("name"))) {
            qCWarning(CameraControlLog) << "Localization entry is missing its name attribute";
            continue;
        }
        if (element.attribute(QStringLiteral("name")).toLower().replace(QLatin1Char('-'), QLatin1Char('_')) == locale) {
            chosen = element;
        }
    }
    // The fallback goes by the first three characters, which for a two-letter language include the
    // underscore: "de_at" gives "de_" and so accepts an entry named "de_DE". The first such entry
    // in document order wins. This loop does not run at all if the first pass found a match.
    const QString prefix = locale.left(3);
    for (int i = 0; i < locales.count() && chosen.isNull(); i++) {
        const QDomElement element = locales.item(i).toElement();
        if (element.hasAttribute(QStringLiteral("name"))
            && element.attribute(QStringLiteral("name")).toLower().startsWith(prefix)) {
            chosen = element;
        }
    }
    if (chosen.isNull()) {
        qCWarning(CameraControlLog) << "No match for" << QLocale().name() << "in camera definition file";
        return true;
    }

    QHash<QString, QString> translations;
    const QDomNodeList strings = chosen.elementsByTagName(QStringLiteral("strings"));
    for (int i = 0; i < strings.count(); i++) {
        const QDomElement element = strings.item(i).toElement();
        // The first translation of a text wins, and entries lacking either attribute are skipped.
        if (element.hasAttribute(QStringLiteral("original")) && element.hasAttribute(QStringLiteral("translated"))
            && !translations.contains(element.attribute(QStringLiteral("original")))) {
            translations.insert(element.attribute(QStringLiteral("original")),
                                element.attribute(QStringLiteral("translated")));
        }
    }
    if (translations.isEmpty()) {
        return true;
    }
    const QDomNodeList descriptions = document.elementsByTagName(QStringLiteral("description"));
    for (int i = 0; i < descriptions.count(); i++) {
        QDomElement element = descriptions.item(i).toElement();
        // The whole text must match an original exactly, white space included; otherwise the
        // description stays as it is.
        const auto found = translations.constFind(element.text());
        if (found != translations.constEnd()) {
            // All children are removed first because the text may be spread over several nodes.
            // Appending without this would show the original and the translation together.
            while (element.hasChildNodes()) {
                (void)element.removeChild(element.firstChild());
            }
            (void)element.appendChild(document.createTextNode(found.value()));
        }
    }
    for (const QString &tag : {QStringLiteral("option"), QStringLiteral("roption")}) {
        const QDomNodeList options = document.elementsByTagName(tag);
        for (int i = 0; i < options.count(); i++) {
            QDomElement element = options.item(i).toElement();
            const auto found = translations.constFind(element.attribute(QStringLiteral("name")));
            // The attribute check keeps a nameless option nameless. Setting a name here would hide
            // the error that _readOptionNameValue or _readOptionRanges reports for it later.
            if (element.hasAttribute(QStringLiteral("name")) && found != translations.constEnd()) {
                element.setAttribute(QStringLiteral("name"), found.value());
            }
        }
    }
    return true;
}

// Goes over the parameters twice. The first pass checks the names and collects _settings, so a
// nameless entry rejects the document before any fact is created. The second pass builds metadata,
// options and facts. Only the first "parameters" element is read.
bool VehicleCameraControl::_loadParameters(const QDomNodeList &parametersList)
{
    const QDomNodeList parameters = parametersList.item(0).toElement().elementsByTagName(QStringLiteral("parameter"));
    for (int i = 0; i < parameters.count(); i++) {
        const QDomNamedNodeMap attributes = parameters.item(i).attributes();
        const QDomNode nameNode = attributes.namedItem(QStringLiteral("name"));
        if (nameNode.isNull()) {
            qCCritical(CameraControlLog) << "Parameter entry missing parameter name";
            return false;
        }
        // A parameter with control="0" stays out of _settings but still gets its fact in the
        // second pass, so conditions can refer to it.
        if (readFlag(attributes, QStringLiteral("control"), true)) {
            _settings.append(nameNode.nodeValue());
        }
    }

    for (int i = 0; i < parameters.count(); i++) {
        const QDomNode parameterNode = parameters.item(i);
        const QDomElement parameter = parameterNode.toElement();
        const QDomNamedNodeMap attributes = parameterNode.attributes();
        const QString factName = attributes.namedItem(QStringLiteral("name")).nodeValue();
        const QDomNode typeNode = attributes.namedItem(QStringLiteral("type"));
        if (typeNode.isNull()) {
            qCCritical(CameraControlLog) << QStringLiteral("Parameter %1 missing parameter type").arg(factName);
            return false;
        }
        const bool readOnly = readFlag(attributes, QStringLiteral("readonly"), false);
        const bool writeOnly = readFlag(attributes, QStringLiteral("writeonly"), false);
        if (readOnly && writeOnly) {
            qCCritical(CameraControlLog)
                << QStringLiteral("Parameter %1 cannot be both read only and write only").arg(factName);
        }
        bool unknownType = false;
        const FactMetaData::ValueType_t factType = FactMetaData::stringToType(typeNode.nodeValue(), unknownType);
        if (unknownType) {
            qCCritical(CameraControlLog) << QStringLiteral("Unknown type for parameter %1").arg(factName);
            return false;
        }
        const QDomElement description = parameter.firstChildElement(QStringLiteral("description"));
        if (description.isNull()) {
            qCCritical(CameraControlLog) << QStringLiteral("Parameter %1 missing parameter description").arg(factName);
            return false;
        }
        // Keeps, under this parameter's name, the names listed in its "updates" element. A
        // parameter that lists none gets no entry.
        const QStringList updates = _readParameterUpdates(parameterNode);
        if (!updates.isEmpty()) {
            qCDebug(CameraControlVerboseLog) << "Parameter" << factName << "requires updates for:" << updates;
            _requestUpdates[factName] = updates;
        }

        auto *metaData = new FactMetaData(factType, factName, this);
        // The object has a C++ parent. Explicit C++ ownership keeps the QML engine's garbage
        // collector from deleting it once it has been handed to QML; the same holds for the
        // exclusions, ranges and facts below.
        QQmlEngine::setObjectOwnership(metaData, QQmlEngine::CppOwnership);
        metaData->setShortDescription(description.text());
        metaData->setLongDescription(description.text());
        // A custom type never gets a control, whatever its attribute says.
        metaData->setHasControl(factType != FactMetaData::valueTypeCustom
                                && readFlag(attributes, QStringLiteral("control"), true));
        metaData->setReadOnly(readOnly);
        metaData->setWriteOnly(writeOnly);

        // The tag name must match in full, so the "roption" entries nested in an option's ranges
        // are not picked up here.
        const QDomNodeList options = firstDescendant(parameterNode, QStringLiteral("options"))
                                         .elementsByTagName(QStringLiteral("option"));
        for (int j = 0; j < options.count(); j++) {
            const QDomNode option = options.item(j);
            QString optName;
            QString optValue;
            QVariant optVariant;
            if (!_readOptionNameValue(option, factName, metaData, optName, optValue, optVariant)) {
                // The metadata is not yet in _nameToFactMetaDataMap at this point, so it is
                // deleted by hand on each failure exit.
                delete metaData;
                return false;
            }
            metaData->addEnumInfo(optName, optVariant);
            // The two lists grow together: the same index in both means the same option, in
            // document order.
            _originalOptNames[factName].append(optName);
            _originalOptValues[factName].append(optVariant);
            const QStringList exclusions = _readOptionExclusions(option);
            if (!exclusions.isEmpty()) {
                qCDebug(CameraControlVerboseLog) << "New exclusions:" << factName << optValue << exclusions;
                // The exclusion is tied to the option by its value as text, not by the converted
                // variant.
                auto *exclusion = new ZvtCameraOptionExclusion(this, factName, optValue, exclusions);
                QQmlEngine::setObjectOwnership(exclusion, QQmlEngine::CppOwnership);
                _valueExclusions.append(exclusion);
            }
            if (!_readOptionRanges(option, factName, optValue)) {
                delete metaData;
                return false;
            }
        }

        // Builds the common end of the warnings below. It captures by reference, so it must not
        // outlive this pass of the loop.
        const auto convertTail = [&](const QString &text, const QString &error) {
            return QStringLiteral("%1 type: %2 value: %3 error: %4").arg(factName, typeName(factType), text, error);
        };
        const QDomNode defaultNode = attributes.namedItem(QStringLiteral("default"));
        if (!defaultNode.isNull()) {
            QVariant value;
            QString error;
            // A default that does not convert is only logged, and the parameter is still loaded
            // without it.
            if (metaData->convertAndValidateRaw(defaultNode.nodeValue(), false, value, error)) {
                metaData->setRawDefaultValue(value);
            } else {
                qCWarning(CameraControlLog).noquote() << "Invalid default value for" << convertTail(defaultNode.nodeValue(), error);
            }
        }
        // The first entry with a name keeps its metadata and fact. For a later one the new
        // metadata is dropped before a second fact can be made.
        if (_nameToFactMetaDataMap.contains(factName)) {
            qCWarning(CameraControlLog) << "Duplicate fact name:" << factName;
            delete metaData;
            continue;
        }
        // Converts one optional attribute and hands the result to the given setter. If the
        // attribute is absent or does not convert, the setter is not called and the metadata keeps
        // what it had.
        const auto convertOnly = [&](const char *attribute, const char *label, const std::function<void(const QVariant &)> &apply) {
            const QDomNode node = attributes.namedItem(QLatin1String(attribute));
            if (node.isNull()) {
                return;
            }
            QVariant value;
            QString error;
            if (metaData->convertAndValidateRaw(node.nodeValue(), true, value, error)) {
                apply(value);
            } else {
                qCWarning(CameraControlLog).noquote() << label << convertTail(node.nodeValue(), error);
            }
        };
        convertOnly("min", "Invalid min value for", [&](const QVariant &v) { metaData->setRawMin(v); });
        convertOnly("max", "Invalid max value for", [&](const QVariant &v) { metaData->setRawMax(v); });
        convertOnly("step", "Invalid step value for", [&](const QVariant &v) { metaData->setRawIncrement(v.toDouble()); });
        convertOnly("decimalPlaces", "Invalid decimal places value for",
                    [&](const QVariant &v) { metaData->setDecimalPlaces(v.toInt()); });
        const QDomNode unitNode = attributes.namedItem(QStringLiteral("unit"));
        if (!unitNode.isNull()) {
            metaData->setRawUnits(unitNode.nodeValue());
        }
        qCDebug(CameraControlLog) << "New parameter:" << factName << (readOnly ? "ReadOnly" : "Writable")
                                  << (writeOnly ? "WriteOnly" : "Readable");

        _nameToFactMetaDataMap[factName] = metaData;
        auto *fact = new Fact(_compID, factName, factType, this);
        QQmlEngine::setObjectOwnership(fact, QQmlEngine::CppOwnership);
        // The metadata is attached before the value is set, and the fact starts out with the
        // default value from it.
        fact->setMetaData(metaData);
        fact->containerSetRawValue(metaData->rawDefaultValue());
        auto *paramIO = new ZvtCameraParamIO(this, fact, _vehicle);
        // An entry here is also what makes the parameter usable in conditions:
        // _processConditionTest rejects names that are not in _paramIO.
        _paramIO[factName] = paramIO;
        _addFact(fact, factName);
    }

    // A "parameters" element without a single parameter counts as a failure.
    if (_nameToFactMetaDataMap.isEmpty()) {
        return false;
    }
    _addFactGroup(this, QStringLiteral("camera"));
    // This waits until the loop is done because a range names its target parameter only as text,
    // and the target may be defined further down in the document than the option that limits it.
    _convertRangeValues();
    // At the start all collected settings are active; the signal follows once the list is
    // complete.
    _activeSettings = _settings;
    emit activeSettingsChanged();
    return true;
}

bool VehicleCameraControl::_readOptionNameValue(const QDomNode &option, const QString &paramName,
                                                FactMetaData *metaData, QString &optName, QString &optValue,
                                                QVariant &optVariant)
{
    const QDomNamedNodeMap attributes = option.attributes();
    const QDomNode nameNode = attributes.namedItem(QStringLiteral("name"));
    // A missing name or value makes the caller give up on the whole document. An attribute that is
    // present but empty passes this check.
    if (nameNode.isNull()) {
        qCCritical(CameraControlLog) << QStringLiteral("Malformed option for parameter %1").arg(paramName);
        return false;
    }
    const QDomNode valueNode = attributes.namedItem(QStringLiteral("value"));
    if (valueNode.isNull()) {
        qCCritical(CameraControlLog) << QStringLiteral("Malformed value for parameter %1").arg(paramName);
        return false;
    }
    optName = nameNode.nodeValue();
    optValue = valueNode.nodeValue();
    QString error;
    // A value that does not convert is milder than a missing one: it is logged, the method still
    // returns true, and the caller adds the option.
    if (!metaData->convertAndValidateRaw(optValue, false, optVariant, error)) {
        qCWarning(CameraControlLog).noquote()
            << "Invalid option value, name:"
            << QStringLiteral("%1 type: %2 value: %3 error: %4").arg(paramName, typeName(metaData->type()), optValue, error);
    }
    return true;
}

QStringList VehicleCameraControl::_readOptionExclusions(const QDomNode &option)
{
    QStringList exclusions;
    // Without an "exclusions" element the list is simply empty, which the caller takes as no
    // exclusions. Empty entries are left out.
    const QDomNodeList excludes = firstDescendant(option, QStringLiteral("exclusions")).elementsByTagName(QStringLiteral("exclude"));
    for (int i = 0; i < excludes.count(); i++) {
        const QString name = excludes.item(i).toElement().text();
        if (!name.isEmpty()) {
            exclusions.append(name);
        }
    }
    return exclusions;
}

QStringList VehicleCameraControl::_readParameterUpdates(const QDomNode &parameter)
{
    QStringList names;
    // Works like the exclusions, but searches from the parameter itself and takes the first
    // "updates" element found at any depth below it.
    const QDomNodeList updates = firstDescendant(parameter, QStringLiteral("updates")).elementsByTagName(QStringLiteral("update"));
    for (int i = 0; i < updates.count(); i++) {
        const QString name = updates.item(i).toElement().text();
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    return names;
}

bool VehicleCameraControl::_readOptionRanges(const QDomNode &option, const QString &paramName, const QString &optValue)
{
    const QDomElement ranges = firstDescendant(option, QStringLiteral("parameterranges"));
    // Having no ranges is normal and gives true. False is kept for malformed entries and makes the
    // caller reject the document.
    if (ranges.isNull()) {
        return true;
    }
    const QDomNodeList rangeList = ranges.elementsByTagName(QStringLiteral("parameterrange"));
    for (int i = 0; i < rangeList.count(); i++) {
        const QDomNode range = rangeList.item(i);
        const QDomNode targetNode = range.attributes().namedItem(QStringLiteral("parameter"));
        if (targetNode.isNull()) {
            qCCritical(CameraControlLog) << QStringLiteral("Malformed option range for parameter %1").arg(paramName);
            return false;
        }
        // The condition is optional. A missing attribute gives an empty string, which
        // _processCondition evaluates as true.
        const QString condition = range.attributes().namedItem(QStringLiteral("condition")).nodeValue();
        QStringList optNames;
        QStringList optValues;
        const QDomNodeList roptions = range.toElement().elementsByTagName(QStringLiteral("roption"));
        for (int j = 0; j < roptions.count(); j++) {
            const QDomNamedNodeMap attributes = roptions.item(j).attributes();
            const QDomNode nameNode = attributes.namedItem(QStringLiteral("name"));
            if (nameNode.isNull()) {
                qCCritical(CameraControlLog) << QStringLiteral("Malformed roption for parameter %1").arg(paramName);
                return false;
            }
            const QDomNode valueNode = attributes.namedItem(QStringLiteral("value"));
            if (valueNode.isNull()) {
                qCCritical(CameraControlLog) << QStringLiteral("Malformed rvalue for parameter %1").arg(paramName);
                return false;
            }
            // Both lists are filled in step, so an index stands for the same roption in each.
            optNames.append(nameNode.nodeValue());
            optValues.append(valueNode.nodeValue());
        }
        // A range without any roption is dropped without a message.
        if (!optNames.isEmpty()) {
            // Example: option value "1" of MODE has a range with parameter="ISO", condition="WB=0"
            // and the roptions Auto/0 and Low/100. The record then holds MODE, "1", ISO, "WB=0",
            // the names Auto and Low and the values "0" and "100". All of it is still text, and
            // whether ISO exists is not checked here.
            auto *record = new ZvtCameraOptionRange(this, paramName, optValue, targetNode.nodeValue(), condition,
                                                    optNames, optValues);
            QQmlEngine::setObjectOwnership(record, QQmlEngine::CppOwnership);
            _optionRanges.append(record);
            qCDebug(CameraControlVerboseLog) << "New range limit:" << paramName << optValue << targetNode.nodeValue()
                                             << condition << optNames << optValues;
        }
    }
    return true;
}

bool VehicleCameraControl::_processCondition(const QString &condition)
{
    qCDebug(CameraControlVerboseLog) << "_processCondition(" + condition + ")";
    // Spaces separate the tests from the words between them, so a test must be written without
    // spaces: "A=1", not "A = 1". An empty condition is true.
    const QStringList pieces = condition.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return true;
    }
    bool result = _processConditionTest(pieces.at(0));
    // Evaluates strictly from left to right, without giving AND precedence. With A=1 and C=0, "A=1
    // OR B=2 AND C=3" goes true, stays true at OR without testing B, and then turns false at AND.
    // A trailing word with no test after it is ignored.
    for (int i = 1; i + 1 < pieces.size(); i += 2) {
        // Any word other than AND, in upper or lower case, acts as OR.
        const bool isAnd = pieces.at(i).compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
        // The next test runs only if it can change the result: after true for AND, after false for
        // OR. Otherwise the result carries over to the next pair.
        if (isAnd ? result : !result) {
            result = _processConditionTest(pieces.at(i + 1));
        }
    }
    return result;
}

bool VehicleCameraControl::compareConditionValues(const QString &current, const QString &op, const QString &value)
{
    bool currentIsNumber = false;
    bool valueIsNumber = false;
    const double currentNumber = current.toDouble(&currentIsNumber);
    const double valueNumber = value.toDouble(&valueIsNumber);
    int order = 0;
    // Two numbers are compared by value, so "1.0" equals "1" and "10" is greater than "9", which a
    // text comparison would get the other way round. If either side is not a number, both are
    // compared as text, with regard to case.
    if (currentIsNumber && valueIsNumber) {
        order = currentNumber < valueNumber ? -1 : (currentNumber > valueNumber ? 1 : 0);
    } else {
        order = current.compare(value);
    }
    if (op == QLatin1String("=")) {
        return order == 0;
    }
    if (op == QLatin1String("!=")) {
        return order != 0;
    }
    if (op == QLatin1String(">")) {
        return order > 0;
    }
    // What remains is "<". _processConditionTest passes only its four operators, so one added
    // there needs its own branch here, or it would be evaluated as "<".
    return order < 0;
}

bool VehicleCameraControl::_processConditionTest(const QString &test)
{
    qCDebug(CameraControlVerboseLog) << "_processConditionTest(" + test + ")";
    QString op;
    // "!=" has to come before "=", which it contains: otherwise "A!=1" would be split into "A!"
    // and "1". There is no ">=": "A>=5" is split at "=", which gives the name "A>", and the lookup
    // below then rejects it unless a parameter has that name.
    for (const char *candidate : {"!=", "=", ">", "<"}) {
        if (test.contains(QLatin1String(candidate))) {
            op = QLatin1String(candidate);
            break;
        }
    }
    const QStringList parts = op.isEmpty() ? QStringList() : test.split(op, Qt::SkipEmptyParts);
    // Exactly one name and one value are needed. "A=" gives one part and "A=1=2" gives three; both
    // are logged and count as false.
    if (parts.size() != 2) {
        qCWarning(CameraControlLog) << "Invalid condition" << test;
        return false;
    }
    // An unknown parameter makes the test false, not the condition as a whole: in "X=1 OR A=1" the
    // second test still decides.
    if (!_paramIO.contains(parts.at(0))) {
        qCWarning(CameraControlLog) << "Invalid condition parameter:" << parts.at(0) << "in" << test;
        return false;
    }
    // The fact's current raw value is read on each call, so the same condition can give another
    // result after the setting changes.
    Fact *fact = getFact(parts.at(0));
    return fact && compareConditionValues(fact->rawValueString(), op, parts.at(1));
}
