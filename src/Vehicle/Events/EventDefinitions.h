#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What an events definitions file says: argument and enum types, enums, and events with their templates.
namespace events::parser {

enum class BaseType { Invalid, Uint8, Int8, Uint16, Int16, Uint32, Int32, Uint64, Int64, Float };

/// The type named by text ("uint8_t" ... "float", compared exactly); Invalid for any other text.
BaseType baseTypeFromString(const std::string &text);
/// Size in bytes; 0 for Invalid.
int baseTypeSize(BaseType type);

struct EnumEntry
{
    std::string name;
    std::string description;
};

struct EnumDefinition
{
    std::string name;
    std::string eventNamespace;
    BaseType type = BaseType::Invalid;
    std::string description;
    bool isBitfield = false;
    std::string separator = "|";
    std::map<uint64_t, EnumEntry> entries;
};

struct ArgumentDefinition
{
    std::string name;
    BaseType type = BaseType::Invalid;
    const EnumDefinition *enumDefinition = nullptr; ///< null for a plain base type
    std::string description;
};

struct EventDefinition
{
    std::string eventNamespace;
    uint32_t id = 0;
    std::string group;
    std::string type;
    int instanceArgIndex = -1;
    std::string name;
    std::string message;
    std::string description;
    std::vector<ArgumentDefinition> arguments;
};

/// The text callbacks of message formatting; the defaults change nothing.
struct Formatters
{
    std::function<std::string(const std::string &name)> param = [](const std::string &name) { return name; };
    std::function<std::string(const std::string &content, const std::string &link)> url =
        [](const std::string &content, const std::string &) { return content; };
    std::function<std::string(const std::string &text)> escape = [](const std::string &text) { return text; };
};

struct ParserConfig
{
    std::string profile = "dev";
    Formatters formatters;
};

} // namespace events::parser
