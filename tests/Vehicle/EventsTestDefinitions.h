/*
 * Supplies a JSON document of event definitions as a string literal, plus helpers that build ids
 * and raw argument bytes to match it. An event for a test takes its id from eventId() with a
 * number used as a key in the JSON, and its bytes from arguments() with values in the order and
 * widths of that event's argument list.
 */
#pragma once

#include <QtCore/QByteArray>

#include <cstdint>

// Event definitions of a small autopilot component for the event tests: a health and arming check burst
// (summaries and two problems), a plain event and navigation mode groups.
namespace EventsTest {

// A raw string, so the \n in the GPS description reaches the JSON parser as an escape and only
// there becomes a line break. Group numbers are bit positions of the bitfield: group 3 belongs to
// the entry 8, which is 1 << 3. Message placeholders count from 1, so {3} of event 102 is its
// third argument, value.
constexpr const char *kDefinitions = R"({
  "version": 2,
  "components": {
    "1": {
      "namespace": "px4",
      "enums": {
        "health_component_t": {"type": "uint64_t", "is_bitfield": true, "entries": {
          "1": {"name": "gps", "description": "GPS"}, "2": {"name": "baro", "description": "Barometer"}}},
        "navigation_mode_group_t": {"type": "uint32_t", "is_bitfield": true, "entries": {
          "1": {"name": "manual", "description": "Manual"}, "2": {"name": "position", "description": "Position"},
          "8": {"name": "mission", "description": "Mission"}}}
      },
      "event_groups": {
        "arming_check": {"events": {
          "100": {"name": "arming_check_summary", "type": "summary", "message": "Arming checks", "arguments": [
            {"name": "report_id", "type": "uint16_t"}, {"name": "error", "type": "health_component_t"},
            {"name": "warning", "type": "health_component_t"}, {"name": "can_arm", "type": "navigation_mode_group_t"},
            {"name": "can_run", "type": "navigation_mode_group_t"}]},
          "101": {"name": "check_gps", "message": "GPS not ready & waiting", "description": "Wait for a fix\nor move", "arguments": [
            {"name": "modes", "type": "navigation_mode_group_t"}, {"name": "health_component_index", "type": "uint8_t"}]},
          "102": {"name": "check_baro", "message": "Baro stale {3}", "arguments": [
            {"name": "modes", "type": "navigation_mode_group_t"}, {"name": "health_component_index", "type": "uint8_t"},
            {"name": "value", "type": "uint8_t"}]}
        }},
        "health": {"events": {
          "200": {"name": "health_summary", "type": "summary", "message": "Health", "arguments": [
            {"name": "report_id", "type": "uint16_t"}, {"name": "present", "type": "health_component_t"},
            {"name": "error", "type": "health_component_t"}, {"name": "warning", "type": "health_component_t"}]}
        }},
        "default": {"events": {
          "300": {"name": "hello", "message": "Hello {1} <param>SYS_AUTOSTART</param>", "arguments": [
            {"name": "n", "type": "uint8_t"}]}
        }}
      },
      "supported_protocols": ["health_and_arming_check"],
      "navigation_mode_groups": {"groups": {"0": [1], "1": [2], "3": [3]}}
    }
  }
})";

/// The id of an event of component 1.
constexpr uint32_t eventId(uint32_t subId)
{
    // The component goes into the top byte: eventId(100) is 0x01000064. A subId of 2^24 or more
    // would run into the component bits.
    return (1u << 24) | subId;
}

/// Event arguments: the values' bytes one after the other, as the vehicle packs them.
template<typename... T>
QByteArray arguments(T... values)
{
    // The width comes from each value's C++ type, so callers must pass the declared type:
    // uint16_t(1), uint8_t(2) gives 3 bytes, while a plain 1 would add 4. The comma fold keeps the
    // values in call order.
    QByteArray bytes;
    (bytes.append(reinterpret_cast<const char *>(&values), sizeof(values)), ...);
    return bytes;
}

} // namespace EventsTest
