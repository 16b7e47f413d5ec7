#pragma once

#include "EventDefinitions.h"

#include <array>
#include <string>

namespace events::parser {

// One received event bound to its definition: the argument values and the formatted texts. Refers into the
// store that made it, which must outlive it.
class ParsedEvent
{
public:
    static constexpr int kArgumentBytes = 40;
    /// More decimals than this are not shown, whatever a template asks for.
    static constexpr int kMaxPrecision = 30;

    ParsedEvent(uint32_t id, uint8_t logLevels, const std::array<uint8_t, kArgumentBytes> &arguments,
                const ParserConfig &config, const EventDefinition &definition);

    uint32_t id() const { return _id; }
    uint8_t logLevels() const { return _logLevels; }
    const EventDefinition &eventDefinition() const { return _definition; }
    const std::string &eventNamespace() const { return _definition.eventNamespace; }
    const std::string &group() const { return _definition.group; }
    const std::string &type() const { return _definition.type; }
    const std::string &name() const { return _definition.name; }
    int instanceArgIndex() const { return _definition.instanceArgIndex; }
    int numArguments() const { return int(_definition.arguments.size()); }

    /// The argument's bytes in the low bytes; all 0 when it lies past the 40 bytes.
    std::array<uint8_t, 8> argumentBytes(int index) const;
    /// Widened to 64 bits: signed types sign-extended, floats truncated; 0 for an index out of range.
    uint64_t argumentValue(int index) const;
    std::string argumentValueString(int index, int precision, const std::string &unit) const;

    std::string message() const { return processMessage(_definition.message); }
    std::string description() const { return processMessage(_definition.description); }
    std::string processMessage(const std::string &messageTemplate) const;

private:
    std::string _number(int index, int precision) const;
    std::string _enumText(const ArgumentDefinition &argument, uint64_t value) const;

    uint32_t _id;
    uint8_t _logLevels;
    std::array<uint8_t, kArgumentBytes> _arguments;
    const ParserConfig &_config;
    const EventDefinition &_definition;
};

} // namespace events::parser
