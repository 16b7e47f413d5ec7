/*
 * Reads event definitions out of JSON and answers lookups that bind a received event id to its
 * definition. Each load walks the document twice, enums before events, because an argument of an
 * event may name an enum and keeps a plain pointer to it. The small helpers check the JSON shape
 * and throw LoadError, which loadDefinitions turns into a false result without undoing what was
 * stored. The maps own the definitions and nothing here erases an entry, so pointers handed out
 * stay good as long as the parser lives.
 */
#include "DefinitionParser.h"

#include "ParsedEvent.h"

#include <nlohmann/json.hpp>

#include <QtCore/QFile>

#include <stdexcept>

namespace events::parser {

namespace {

using json = nlohmann::json;

// A broken document ends the load; the store keeps what it had read.
struct LoadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Hands back a reference into the document, so the result must not outlive it. A missing key ends
// the whole load, in contrast to optionalText.
const json &required(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end()) {
        throw LoadError(std::string("missing ") + key);
    }
    return *it;
}

// Checks the type by hand, so a number such as 5 is refused and never turned into the text "5".
std::string text(const json &value)
{
    if (!value.is_string()) {
        throw LoadError("not a text");
    }
    return value.get<std::string>();
}

// Gives back the very object it was given, not a copy. Callers rely on this when they compare an
// iterator found through the result with end() of the original value.
const json &objectValue(const json &value)
{
    if (!value.is_object()) {
        throw LoadError("not an object");
    }
    return value;
}

const json &arrayValue(const json &value)
{
    if (!value.is_array()) {
        throw LoadError("not an array");
    }
    return value;
}

// The fallback covers a missing key only; a key that is present with a value other than a string
// still throws.
std::string optionalText(const json &object, const char *key, const std::string &fallback = {})
{
    const auto it = object.find(key);
    return it == object.end() ? fallback : text(*it);
}

// Digits only: no sign, blanks or trailing characters, and no value above 64 bits.
uint64_t decimal(const std::string &key)
{
    // The highest 64-bit value, 18446744073709551615, has 20 digits, so longer keys are refused
    // early, including ones padded with zeros.
    if (key.empty() || key.size() > 20) {
        throw LoadError("not a decimal key");
    }
    uint64_t value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') {
            throw LoadError("not a decimal key");
        }
        const uint64_t digit = uint64_t(c - '0');
        // Tests before multiplying, since unsigned overflow would wrap silently. With value
        // 1844674407370955161 the digit 5 still fits, because the limit works out to that same
        // number; the digit 6 lowers the limit by one and throws.
        if (value > (UINT64_MAX - digit) / 10) {
            throw LoadError("decimal key out of range");
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

BaseType baseTypeFromString(const std::string &text)
{
    // Built once, on the first call, and shared by later ones. A type added here also needs its
    // case in baseTypeSize.
    static const std::map<std::string, BaseType> types = {
        {"uint8_t", BaseType::Uint8},   {"int8_t", BaseType::Int8},   {"uint16_t", BaseType::Uint16},
        {"int16_t", BaseType::Int16},   {"uint32_t", BaseType::Uint32}, {"int32_t", BaseType::Int32},
        {"uint64_t", BaseType::Uint64}, {"int64_t", BaseType::Int64}, {"float", BaseType::Float},
    };
    const auto it = types.find(text);
    return it == types.end() ? BaseType::Invalid : it->second;
}

int baseTypeSize(BaseType type)
{
    // There is no default case, so that a compiler can warn when a new enumerator is left out. The
    // return after the switch covers a value outside the enumerators.
    switch (type) {
    case BaseType::Uint8:
    case BaseType::Int8:
        return 1;
    case BaseType::Uint16:
    case BaseType::Int16:
        return 2;
    case BaseType::Uint32:
    case BaseType::Int32:
    case BaseType::Float:
        return 4;
    case BaseType::Uint64:
    case BaseType::Int64:
        return 8;
    case BaseType::Invalid:
        return 0;
    }
    return 0;
}

bool DefinitionParser::loadDefinitionsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    // The last argument turns parse exceptions off: a syntax error gives a discarded value, tested
    // below, instead of a throw that nothing in this method would catch.
    const json document = json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded()) {
        return false;
    }
    return loadDefinitions(document);
}

bool DefinitionParser::loadDefinitions(const json &document)
{
    try {
        if (!document.is_object()) {
            return false;
        }
        const auto version = document.find("version");
        // The version has to be a JSON integer of at least 1; 1.0 is stored as a float and is
        // refused, as is the string "1".
        if (version == document.end() || !version->is_number_integer() || version->get<int64_t>() < 1) {
            return false;
        }
        const auto components = document.find("components");
        // A document without components is valid and simply adds nothing, so success does not mean
        // that there are events; hasDefinitions tells that.
        if (components == document.end()) {
            return true;
        }
        objectValue(*components);
        // First pass, over all components: events of one component may use enums from the
        // namespace of another, so every enum has to be stored before the first event is read.
        for (const auto &[key, component] : components->items()) {
            objectValue(component);
            if (component.contains("namespace")) {
                _loadEnums(text(component["namespace"]), component);
            }
        }
        for (const auto &[key, component] : components->items()) {
            // The key is checked even for a component without a namespace, so a key that is not
            // decimal ends the load here, after the enums were stored. Only the low 8 bits make
            // the id.
            const uint8_t componentId = uint8_t(decimal(key) & 0xff);
            if (component.contains("namespace")) {
                _loadEvents(componentId, text(component["namespace"]), component);
            }
        }
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Stores the enums of one component under namespace and name. The members are checked in order,
// and a malformed one throws before its enum reaches the map.
void DefinitionParser::_loadEnums(const std::string &eventNamespace, const json &component)
{
    const auto enums = component.find("enums");
    if (enums == component.end()) {
        return;
    }
    for (const auto &[name, enumJson] : objectValue(*enums).items()) {
        objectValue(enumJson);
        auto definition = std::make_unique<EnumDefinition>();
        definition->name = name;
        definition->eventNamespace = eventNamespace;
        definition->type = baseTypeFromString(text(required(enumJson, "type")));
        definition->description = optionalText(enumJson, "description");
        if (const auto bitfield = enumJson.find("is_bitfield"); bitfield != enumJson.end()) {
            if (!bitfield->is_boolean()) {
                throw LoadError("is_bitfield is not a bool");
            }
            definition->isBitfield = bitfield->get<bool>();
        }
        // The member's own default serves as the fallback, so a bitfield without a separator keeps
        // "|".
        definition->separator = optionalText(enumJson, "separator", definition->separator);
        // An enum with an unknown underlying type is skipped, not treated as an error, and its
        // entries are not looked at. Thus an enum that findEnum returns has a valid type.
        if (definition->type == BaseType::Invalid) {
            continue;
        }
        if (const auto entries = enumJson.find("entries"); entries != enumJson.end()) {
            for (const auto &[value, entry] : objectValue(*entries).items()) {
                objectValue(entry);
                // Keys are compared as numbers: "01" and "1" are both 1, and the one met first
                // stays.
                definition->entries.emplace(decimal(value), EnumEntry{text(required(entry, "name")), text(required(entry, "description"))});
            }
        }
        // A repeated key leaves the stored enum untouched, which matters because arguments of
        // loaded events may already point to it.
        _enums.emplace(eventNamespace + "::" + name, std::move(definition));
    }
}

// Reads the events, then the protocols, then the mode groups of one component. A throw in an
// earlier section leaves the later ones unread.
void DefinitionParser::_loadEvents(uint8_t componentId, const std::string &eventNamespace, const json &component)
{
    if (const auto groups = component.find("event_groups"); groups != component.end()) {
        for (const auto &[groupName, group] : objectValue(*groups).items()) {
            const auto events = objectValue(group).find("events");
            if (events == group.end()) {
                continue;
            }
            for (const auto &[subId, eventJson] : objectValue(*events).items()) {
                objectValue(eventJson);
                auto definition = std::make_unique<EventDefinition>();
                definition->eventNamespace = eventNamespace;
                // The component id fills the top 8 bits and the event's own number the lower 24.
                // Component 1 with key "5" gives 0x01000005, which is 16777221; parse expects ids
                // in this combined form.
                definition->id = (uint32_t(componentId) << 24) | uint32_t(decimal(subId) & 0xffffff);
                definition->group = groupName;
                definition->name = text(required(eventJson, "name"));
                definition->message = text(required(eventJson, "message"));
                definition->type = optionalText(eventJson, "type");
                definition->description = optionalText(eventJson, "description");
                if (const auto index = eventJson.find("instance_arg_index"); index != eventJson.end()) {
                    if (!index->is_number_integer()) {
                        throw LoadError("instance_arg_index is not an integer");
                    }
                    definition->instanceArgIndex = index->get<int>();
                }
                // An argument whose type is neither a base type nor a known enum drops this event
                // alone. The loop still runs on, so a malformed argument after it ends the load
                // all the same.
                bool usable = true;
                if (const auto arguments = eventJson.find("arguments"); arguments != eventJson.end()) {
                    for (const json &argumentJson : arrayValue(*arguments)) {
                        objectValue(argumentJson);
                        ArgumentDefinition argument;
                        argument.name = text(required(argumentJson, "name"));
                        const std::string typeText = text(required(argumentJson, "type"));
                        argument.description = optionalText(argumentJson, "description");
                        argument.type = baseTypeFromString(typeText);
                        if (argument.type == BaseType::Invalid) {
                            // Base types are tried first, so an enum named like one, for example
                            // "float", cannot be reached from here.
                            argument.enumDefinition = findEnum(eventNamespace, typeText);
                            if (argument.enumDefinition) {
                                argument.type = argument.enumDefinition->type;
                            } else {
                                usable = false;
                            }
                        }
                        definition->arguments.push_back(std::move(argument));
                    }
                }
                if (usable) {
                    // The id is copied out first, so the map key does not depend on the object
                    // whose ownership emplace takes over.
                    const uint32_t id = definition->id;
                    _events.emplace(id, std::move(definition));
                }
            }
        }
    }

    if (const auto protocols = component.find("supported_protocols"); protocols != component.end()) {
        for (const json &protocol : arrayValue(*protocols)) {
            _supportedProtocols[componentId].insert(text(protocol));
        }
    }

    if (const auto modes = component.find("navigation_mode_groups"); modes != component.end()) {
        // Creates the component's entry even when no groups follow; a second load adds to the same
        // entry.
        NavigationModeGroups &groups = _navigationModeGroups[componentId];
        if (const auto groupsJson = objectValue(*modes).find("groups"); groupsJson != modes->end()) {
            for (const auto &[groupId, modeList] : objectValue(*groupsJson).items()) {
                const uint64_t id = decimal(groupId);
                // Group ids become int keys, so 2147483647 is the highest accepted. They are never
                // negative, which leaves -1 free as the "none" answer of
                // EventHandler::getModeGroup.
                if (id > uint64_t(INT32_MAX)) {
                    throw LoadError("group id out of range");
                }
                std::set<uint32_t> customModes;
                for (const json &mode : arrayValue(modeList)) {
                    // Unsigned has to be tested before integer, because the library's integer test
                    // is true for both kinds.
                    if (mode.is_number_unsigned()) {
                        customModes.insert(uint32_t(mode.get<uint64_t>()));
                    } else if (mode.is_number_integer()) {
                        // A negative mode wraps to its 32-bit pattern: -1 is stored as 4294967295.
                        // getModeGroup casts its argument in the same way, so the two still match.
                        customModes.insert(uint32_t(mode.get<int64_t>()));
                    } else if (mode.is_number_float()) {
                        const double value = mode.get<double>();
                        // Converting a double outside the target range is undefined in C++, hence
                        // the test first. 3.7 becomes 3, while a negative or too large value
                        // becomes 0.
                        customModes.insert(value >= 0 && value <= double(UINT32_MAX) ? uint32_t(value) : 0);
                    } else if (mode.is_boolean()) {
                        customModes.insert(mode.get<bool>() ? 1 : 0);
                    } else {
                        throw LoadError("custom mode is not a number");
                    }
                }
                groups.emplace(int(id), std::move(customModes));
            }
        }
    }
}

void DefinitionParser::setProfile(const std::string &profile)
{
    // Any other text leaves the current profile as it was, which is "dev" on a new parser.
    if (profile == "dev" || profile == "normal") {
        _config.profile = profile;
    }
}

std::unique_ptr<ParsedEvent> DefinitionParser::parse(uint32_t id, uint8_t logLevels,
                                                     const std::array<uint8_t, kArgumentBytes> &arguments) const
{
    const auto it = _events.find(id);
    if (it == _events.end()) {
        return nullptr;
    }
    return std::make_unique<ParsedEvent>(id, logLevels, arguments, _config, *it->second);
}

DefinitionParser::NavigationModeGroups DefinitionParser::navigationModeGroups(uint8_t componentId) const
{
    // Uses find, not the index operator, which would add an entry and is not allowed in a const
    // method. An unknown component gets an empty map.
    const auto it = _navigationModeGroups.find(componentId);
    return it == _navigationModeGroups.end() ? NavigationModeGroups() : it->second;
}

const std::set<std::string> DefinitionParser::supportedProtocols(uint8_t componentId) const
{
    const auto it = _supportedProtocols.find(componentId);
    return it == _supportedProtocols.end() ? std::set<std::string>() : it->second;
}

// Resolves a type name from an argument. A plain name is sought in the event's own namespace; a
// qualified one is cut at the first "::", so "a::b::c" means name "b::c" in namespace "a".
const EnumDefinition *DefinitionParser::findEnum(const std::string &eventNamespace, const std::string &typeText) const
{
    std::string enumNamespace = eventNamespace;
    std::string name = typeText;
    const size_t separator = typeText.find("::");
    if (typeText.size() > 1 && separator != std::string::npos) {
        enumNamespace = typeText.substr(0, separator);
        name = typeText.substr(separator + 2);
    }
    // Compares both parts separately, as the joined map key does not show where the namespace
    // ends. This walks all enums, but within this class only loading calls it.
    for (const auto &[key, definition] : _enums) {
        if (definition->eventNamespace == enumNamespace && definition->name == name) {
            return definition.get();
        }
    }
    return nullptr;
}

} // namespace events::parser
