#pragma once

#include "EventDefinitions.h"

#include <nlohmann/json_fwd.hpp>

#include <QtCore/QString>

#include <array>
#include <memory>
#include <set>

namespace events::parser {

class ParsedEvent;

// The store of event definitions read from events definitions JSON files, and the binding of received events
// to them. Loading only adds; the first definition of an enum key or event id stays.
class DefinitionParser
{
public:
    static constexpr int kArgumentBytes = 40;
    using NavigationModeGroups = std::map<int, std::set<uint32_t>>;

    DefinitionParser() = default;
    DefinitionParser(const DefinitionParser &) = delete;
    DefinitionParser &operator=(const DefinitionParser &) = delete;

    /// False for an unreadable file, a JSON syntax error or a document that fails to load.
    bool loadDefinitionsFile(const QString &path);
    /// False when the document is refused or fails part-way; what was read before a failure stays.
    bool loadDefinitions(const nlohmann::json &document);

    /// Only "dev" and "normal" are taken.
    void setProfile(const std::string &profile);
    void setFormatters(const Formatters &formatters) { _config.formatters = formatters; }
    const ParserConfig &config() const { return _config; }

    bool hasDefinitions() const { return !_events.empty(); }
    /// A new parsed event bound to the definition of id; null when there is none.
    std::unique_ptr<ParsedEvent> parse(uint32_t id, uint8_t logLevels, const std::array<uint8_t, kArgumentBytes> &arguments) const;
    NavigationModeGroups navigationModeGroups(uint8_t componentId) const;
    const std::set<std::string> supportedProtocols(uint8_t componentId) const;
    const EnumDefinition *findEnum(const std::string &eventNamespace, const std::string &typeText) const;

private:
    void _loadEnums(const std::string &eventNamespace, const nlohmann::json &component);
    void _loadEvents(uint8_t componentId, const std::string &eventNamespace, const nlohmann::json &component);

    std::map<std::string, std::unique_ptr<EnumDefinition>> _enums;
    std::map<uint32_t, std::unique_ptr<EventDefinition>> _events;
    std::map<uint8_t, std::set<std::string>> _supportedProtocols;
    std::map<uint8_t, NavigationModeGroups> _navigationModeGroups;
    ParserConfig _config;
};

} // namespace events::parser
