#!/usr/bin/env python3
"""Generates the C headers of one MAVLink dialect from its message definition XML.

    mavlink_gen_c.py --definitions DIR --dialect all --output OUTDIR [--test-thunks FILE]

Writes OUTDIR/<dialect>/mavlink.h (entry), mavlink_enums.h, mavlink_messages.h and mavlink_msg_info.h.
Output depends only on the definitions (no dates, no paths), and files whose content did not change are
left untouched, so builds and compiler caches see no change either.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # run from the build: leave the source tree untouched
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mavlink_defs  # noqa: E402

HEADER_NOTE = "Generated from the MAVLink message definitions by libs/mavlink/generator. Do not edit."

TYPE_ENUM = {
    "char": "MAVLINK_TYPE_CHAR", "uint8_t": "MAVLINK_TYPE_UINT8_T", "int8_t": "MAVLINK_TYPE_INT8_T",
    "uint16_t": "MAVLINK_TYPE_UINT16_T", "int16_t": "MAVLINK_TYPE_INT16_T",
    "uint32_t": "MAVLINK_TYPE_UINT32_T", "int32_t": "MAVLINK_TYPE_INT32_T",
    "uint64_t": "MAVLINK_TYPE_UINT64_T", "int64_t": "MAVLINK_TYPE_INT64_T",
    "float": "MAVLINK_TYPE_FLOAT", "double": "MAVLINK_TYPE_DOUBLE",
}

RESERVED = set("""
alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires restrict return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq system_id component_id chan msg packet_
""".split())


def comment(text, limit=160):
    text = text.replace("*/", "* /").replace("/*", "/ *")
    if len(text) > limit:
        cut = text.rfind(" ", 0, limit)
        text = text[: cut if cut > 40 else limit] + " ..."
    return text


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Writer:
    def __init__(self):
        self.lines = []

    def __call__(self, line=""):
        self.lines.append(line)

    def text(self):
        return "\n".join(self.lines) + "\n"


def check_names(dialect):
    for m in dialect.messages:
        for f in m.fields:
            if f.name in RESERVED:
                raise mavlink_defs.DefinitionError(
                    f"{m.source}: message {m.name} field {f.name} collides with a C/C++ name")


def field_decl(f):
    suffix = f"[{f.array_length}]" if f.array_length else ""
    return f"{f.type} {f.name}{suffix}"


def pack_params(m):
    params = []
    for f in m.fields:
        if f.is_mavlink_version:
            continue
        if f.array_length:
            params.append(f"const {f.type} *{f.name}")
        else:
            params.append(f"{f.type} {f.name}")
    return params


def pack_args(m, prefix=""):
    return [prefix + f.name for f in m.fields if not f.is_mavlink_version]


def emit_entry(dialect):
    w = Writer()
    w(f"/* MAVLink dialect {dialect.name}: {len(dialect.messages)} messages, {len(dialect.enums)} enums. */")
    w(f"/* {HEADER_NOTE} */")
    w("#pragma once")
    w()
    w(f"#define MAVLINK_DIALECT_{dialect.name.upper()} 1")
    w(f"#define MAVLINK_VERSION {dialect.version}")
    w('#define MAVLINK_WIRE_PROTOCOL_VERSION "2.0"')
    w(f"#define MAVLINK_DIALECT_MESSAGE_COUNT {len(dialect.messages)}")
    w(f"#define MAVLINK_MAX_DIALECT_PAYLOAD_SIZE {max(m.length for m in dialect.messages)}")
    w()
    w("/* {msgid, crc_extra, min length, max length, flags, target_system offset, target_component offset} */")
    w("#define MAVLINK_MESSAGE_CRCS { \\")
    for m in dialect.messages:
        flags = []
        if m.target_system_offset is not None:
            flags.append("MAV_MSG_ENTRY_FLAG_HAVE_TARGET_SYSTEM")
        if m.target_component_offset is not None:
            flags.append("MAV_MSG_ENTRY_FLAG_HAVE_TARGET_COMPONENT")
        w(f"    {{{m.id}, {m.crc_extra}, {m.min_length}, {m.length}, {'|'.join(flags) or '0'}, "
          f"{m.target_system_offset or 0}, {m.target_component_offset or 0}}}, \\")
    w("}")
    w()
    w('#include "mavlink_protocol.h"')
    w('#include "mavlink_enums.h"')
    w('#include "mavlink_messages.h"')
    w()
    w("/* Field tables for inspectors and log tools: include mavlink_msg_info.h where they are needed. */")
    return w.text()


def underlying_type(e, names):
    """A fixed type wide enough for every value a peer can send: a field value outside the listed entries stays a
    valid value of the enum. It promotes as the enum did before (int where the values fit)."""
    values = [entry.value for entry in e.entries]
    if f"{e.name}_ENUM_END" not in names:
        values.append(e.end_value)
    low, high = min(values, default=0), max(values, default=0)
    if low < 0:
        return "int" if low >= -2**31 and high < 2**31 else "long long"
    if high < 2**31:
        return "int"
    return "unsigned int" if high < 2**32 else "unsigned long long"


def emit_enums(dialect):
    w = Writer()
    w(f"/* Enums of the MAVLink dialect {dialect.name}. {HEADER_NOTE} */")
    w("#pragma once")
    for e in dialect.enums:
        w()
        kind = " (bit mask)" if e.bitmask else ""
        w(f"/* {e.name}{kind}, {e.source}.xml: {comment(e.description)} */")
        w(f"#ifndef HAVE_ENUM_{e.name}")
        w(f"#define HAVE_ENUM_{e.name}")
        names = {entry.name for entry in e.entries}
        w(f"typedef enum {e.name} : {underlying_type(e, names)} {{")
        for entry in e.entries:
            note = f" /* {comment(entry.description, 100)} */" if entry.description else ""
            w(f"    {entry.name} = {entry.value},{note}")
        if f"{e.name}_ENUM_END" not in names:
            w(f"    {e.name}_ENUM_END = {e.end_value}")
        w(f"}} {e.name};")
        w("#endif")
    return w.text()


def emit_message(w, m):
    lower = m.name.lower()
    struct = f"mavlink_{lower}_t"
    base = f"mavlink_msg_{lower}"
    upper = f"MAVLINK_MSG_ID_{m.name}"
    w()
    w(f"/* {m.name} ({m.id}), {m.source}.xml: {comment(m.description)} */")
    w(f"#define {upper} {m.id}")
    w(f"#define {upper}_LEN {m.length}")
    w(f"#define {upper}_MIN_LEN {m.min_length}")
    w(f"#define {upper}_CRC {m.crc_extra}")
    w(f"#define MAVLINK_MSG_ID_{m.id}_LEN {m.length}")
    w(f"#define MAVLINK_MSG_ID_{m.id}_MIN_LEN {m.min_length}")
    w(f"#define MAVLINK_MSG_ID_{m.id}_CRC {m.crc_extra}")
    for f in m.wire_fields:
        if f.array_length:
            w(f"#define MAVLINK_MSG_{m.name}_FIELD_{f.name.upper()}_LEN {f.array_length}")
    w(f"typedef struct __{struct} {{")
    for f in m.wire_fields:
        units = f" [{f.units}]" if f.units else ""
        ext = " (extension)" if f.extension else ""
        w(f"    {field_decl(f)}; /*<{units}{ext} {comment(f.description, 100)} */")
    w(f"}} {struct};")
    w(f"MAVLINK_ASSERT_LENGTH({struct}, {m.length})")
    w()
    params = "".join(", " + p for p in pack_params(m))
    w(f"MAVLINK_HELPER uint16_t {base}_pack_chan(uint8_t system_id, uint8_t component_id, uint8_t chan, "
      f"mavlink_message_t *msg{params})")
    w("{")
    w(f"    {struct} packet_;")
    for f in m.wire_fields:
        if f.is_mavlink_version:
            w(f"    packet_.{f.name} = MAVLINK_VERSION;")
        elif f.array_length and f.type == "char":
            w(f"    mav_array_assign_char(packet_.{f.name}, {f.name}, {f.array_length});")
        elif f.array_length:
            w(f"    mav_array_memcpy(packet_.{f.name}, {f.name}, sizeof({f.type}) * {f.array_length});")
        else:
            w(f"    packet_.{f.name} = {f.name};")
    w(f"    memcpy(_MAV_PAYLOAD_NON_CONST(msg), &packet_, {upper}_LEN);")
    w(f"    msg->msgid = {upper};")
    w(f"    return mavlink_finalize_message_chan(msg, system_id, component_id, chan, {upper}_MIN_LEN, {upper}_LEN, "
      f"{upper}_CRC);")
    w("}")
    args = "".join(", " + a for a in pack_args(m))
    w(f"MAVLINK_HELPER uint16_t {base}_pack(uint8_t system_id, uint8_t component_id, mavlink_message_t *msg"
      f"{params})")
    w("{")
    w(f"    return {base}_pack_chan(system_id, component_id, MAVLINK_COMM_0, msg{args});")
    w("}")
    struct_args = "".join(", " + a for a in pack_args(m, f"{lower}->"))
    w(f"MAVLINK_HELPER uint16_t {base}_encode_chan(uint8_t system_id, uint8_t component_id, uint8_t chan, "
      f"mavlink_message_t *msg, const {struct} *{lower})")
    w("{")
    w(f"    return {base}_pack_chan(system_id, component_id, chan, msg{struct_args});")
    w("}")
    w(f"MAVLINK_HELPER uint16_t {base}_encode(uint8_t system_id, uint8_t component_id, mavlink_message_t *msg, "
      f"const {struct} *{lower})")
    w("{")
    w(f"    return {base}_encode_chan(system_id, component_id, MAVLINK_COMM_0, msg, {lower});")
    w("}")
    for f in m.fields:
        if f.array_length:
            w(f"MAVLINK_HELPER uint16_t {base}_get_{f.name}(const mavlink_message_t *msg, {f.type} *{f.name})")
            w(f"{{ return mavlink_payload_get_array(msg, {f.wire_offset}, {f.name}, {f.array_length}, "
              f"sizeof({f.type})); }}")
        else:
            w(f"MAVLINK_HELPER {f.type} {base}_get_{f.name}(const mavlink_message_t *msg)")
            w(f"{{ return mavlink_payload_get_{f.type}(msg, {f.wire_offset}); }}")
    w(f"MAVLINK_HELPER void {base}_decode(const mavlink_message_t *msg, {struct} *{lower})")
    w(f"{{ mavlink_payload_decode(msg, {lower}, {upper}_LEN); }}")


def emit_messages(dialect):
    w = Writer()
    w(f"/* Messages of the MAVLink dialect {dialect.name}, in id order. {HEADER_NOTE} */")
    w("/* Structures hold the fields in wire order (largest types first, extensions last) and are packed. */")
    w("#pragma once")
    w("#pragma pack(push, 1)")
    for m in dialect.messages:
        emit_message(w, m)
    w("#pragma pack(pop)")
    return w.text()


def emit_info(dialect):
    w = Writer()
    w(f"/* Field tables of the MAVLink dialect {dialect.name}. {HEADER_NOTE} */")
    w("#pragma once")
    w(f"#ifndef MAVLINK_DIALECT_{dialect.name.upper()}")
    w(f'#error "Include {dialect.name}/mavlink.h (or the project wrapper) before mavlink_msg_info.h"')
    w("#endif")
    w()
    w("/* All messages in id order; count receives their number. */")
    w("MAVLINK_HELPER const mavlink_message_info_t *mavlink_get_message_info_table(uint16_t *count)")
    w("{")
    w("    static const mavlink_field_info_t fields[] = {")
    starts = []
    index = 0
    for m in dialect.messages:
        starts.append(index)
        for f in m.wire_fields:
            flags = []
            if f.extension:
                flags.append("MAVLINK_FIELD_FLAG_EXTENSION")
            if f.display == "bitmask":
                flags.append("MAVLINK_FIELD_FLAG_BITMASK")
            if f.instance:
                flags.append("MAVLINK_FIELD_FLAG_INSTANCE")
            w(f"        {{{c_string(f.name)}, {c_string(f.units)}, {c_string(f.enum)}, {TYPE_ENUM[f.type]}, "
              f"{f.array_length}, {f.wire_offset}, {'|'.join(flags) or '0'}}},")
            index += 1
    w("    };")
    w("    static const mavlink_message_info_t messages[] = {")
    for m, start in zip(dialect.messages, starts):
        w(f"        {{{m.id}, {c_string(m.name)}, {m.crc_extra}, {m.min_length}, {m.length}, {len(m.wire_fields)}, "
          f"&fields[{start}]}},")
    w("    };")
    w("    if (count)")
    w(f"        *count = {len(dialect.messages)};")
    w("    return messages;")
    w("}")
    w()
    w("/* The message of an id, or null. */")
    w("MAVLINK_HELPER const mavlink_message_info_t *mavlink_get_message_info_by_id(uint32_t msgid)")
    w("{")
    w("    uint16_t count = 0;")
    w("    const mavlink_message_info_t *table = mavlink_get_message_info_table(&count);")
    w("    uint16_t low = 0, high = count;")
    w("    while (low < high) {")
    w("        uint16_t mid = (uint16_t)(low + (high - low) / 2);")
    w("        if (table[mid].msgid < msgid)")
    w("            low = (uint16_t)(mid + 1);")
    w("        else if (table[mid].msgid > msgid)")
    w("            high = mid;")
    w("        else")
    w("            return &table[mid];")
    w("    }")
    w("    return NULL;")
    w("}")
    w()
    by_name = sorted(range(len(dialect.messages)), key=lambda i: dialect.messages[i].name)
    w("/* The message of a name such as \"HEARTBEAT\", or null. */")
    w("MAVLINK_HELPER const mavlink_message_info_t *mavlink_get_message_info_by_name(const char *name)")
    w("{")
    w("    static const uint16_t by_name[] = {")
    for i in range(0, len(by_name), 16):
        w("        " + ", ".join(str(x) for x in by_name[i:i + 16]) + ",")
    w("    };")
    w("    const mavlink_message_info_t *table = mavlink_get_message_info_table(NULL);")
    w("    uint16_t low = 0, high = (uint16_t)(sizeof(by_name) / sizeof(by_name[0]));")
    w("    while (low < high) {")
    w("        uint16_t mid = (uint16_t)(low + (high - low) / 2);")
    w("        int order = strcmp(table[by_name[mid]].name, name);")
    w("        if (order < 0)")
    w("            low = (uint16_t)(mid + 1);")
    w("        else if (order > 0)")
    w("            high = mid;")
    w("        else")
    w("            return &table[by_name[mid]];")
    w("    }")
    w("    return NULL;")
    w("}")
    w()
    w("MAVLINK_HELPER const mavlink_message_info_t *mavlink_get_message_info(const mavlink_message_t *msg)")
    w("{")
    w("    return mavlink_get_message_info_by_id(msg->msgid);")
    w("}")
    w()
    w("/* A field of a message by name, or null. */")
    w("MAVLINK_HELPER const mavlink_field_info_t *mavlink_get_field_info_by_name(const mavlink_message_info_t *info,")
    w("                                                                      const char *name)")
    w("{")
    w("    for (uint8_t i = 0; info && i < info->num_fields; i++)")
    w("        if (strcmp(info->fields[i].name, name) == 0)")
    w("            return &info->fields[i];")
    w("    return NULL;")
    w("}")
    return w.text()


def emit_test_thunks(dialect):
    """Per-message function pointers and structure offsets, so tests can drive every message from tables."""
    w = Writer()
    w(f"/* Test tables of the MAVLink dialect {dialect.name}. {HEADER_NOTE} */")
    w("#pragma once")
    w(f'#include "{dialect.name}/mavlink.h"')
    w(f'#include "{dialect.name}/mavlink_msg_info.h"')
    w("#include <stddef.h>")
    w()
    w("typedef struct {")
    w("    uint32_t msgid;")
    w("    uint16_t struct_size;")
    w("    uint16_t (*pack)(uint8_t system_id, uint8_t component_id, mavlink_message_t *msg, const void *values);")
    w("    uint16_t (*encode_chan)(uint8_t system_id, uint8_t component_id, uint8_t chan, mavlink_message_t *msg,")
    w("                            const void *values);")
    w("    void (*decode)(const mavlink_message_t *msg, void *values);")
    w("    void (*get_fields)(const mavlink_message_t *msg, void *values);")
    w("    const uint16_t *struct_offsets; /* offsetof of each field, in wire order */")
    w("} mavlink_test_thunk_t;")
    for m in dialect.messages:
        lower = m.name.lower()
        struct = f"mavlink_{lower}_t"
        base = f"mavlink_msg_{lower}"
        args = "".join(", " + a for a in pack_args(m, "p->"))
        w()
        w(f"static uint16_t mavlink_test_pack_{lower}(uint8_t s, uint8_t c, mavlink_message_t *m, const void *v)")
        w(f"{{ const {struct} *p = (const {struct} *)v; return {base}_pack(s, c, m{args}); }}")
        w(f"static uint16_t mavlink_test_encode_{lower}(uint8_t s, uint8_t c, uint8_t ch, mavlink_message_t *m, "
          f"const void *v)")
        w(f"{{ return {base}_encode_chan(s, c, ch, m, (const {struct} *)v); }}")
        w(f"static void mavlink_test_decode_{lower}(const mavlink_message_t *m, void *v)")
        w(f"{{ {base}_decode(m, ({struct} *)v); }}")
        w(f"static void mavlink_test_get_{lower}(const mavlink_message_t *m, void *v)")
        w("{")
        w(f"    {struct} *p = ({struct} *)v;")
        w("    memset(p, 0, sizeof(*p));")
        for f in m.fields:
            if f.array_length:
                w(f"    {base}_get_{f.name}(m, p->{f.name});")
            else:
                w(f"    p->{f.name} = {base}_get_{f.name}(m);")
        w("}")
        offsets = ", ".join(f"offsetof({struct}, {f.name})" for f in m.wire_fields)
        w(f"static const uint16_t mavlink_test_offsets_{lower}[] = {{{offsets}}};")
    w()
    w("static const mavlink_test_thunk_t mavlink_test_thunks[] = {")
    for m in dialect.messages:
        lower = m.name.lower()
        w(f"    {{{m.id}, sizeof(mavlink_{lower}_t), mavlink_test_pack_{lower}, mavlink_test_encode_{lower}, "
          f"mavlink_test_decode_{lower}, mavlink_test_get_{lower}, mavlink_test_offsets_{lower}}},")
    w("};")
    return w.text()


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--definitions", required=True, help="directory of the message definition XML files")
    parser.add_argument("--dialect", required=True, help="dialect file name without .xml, for example all")
    parser.add_argument("--output", help="directory that receives <dialect>/*.h")
    parser.add_argument("--test-thunks", help="also write the test tables header to this file")
    args = parser.parse_args()
    try:
        dialect = mavlink_defs.Dialect(args.definitions, args.dialect)
        check_names(dialect)
    except mavlink_defs.DefinitionError as error:
        print(f"mavlink_gen_c: {error}", file=sys.stderr)
        return 1
    if args.output:
        out = os.path.join(args.output, dialect.name)
        write_if_changed(os.path.join(out, "mavlink.h"), emit_entry(dialect))
        write_if_changed(os.path.join(out, "mavlink_enums.h"), emit_enums(dialect))
        write_if_changed(os.path.join(out, "mavlink_messages.h"), emit_messages(dialect))
        write_if_changed(os.path.join(out, "mavlink_msg_info.h"), emit_info(dialect))
    if args.test_thunks:
        write_if_changed(args.test_thunks, emit_test_thunks(dialect))
    return 0


if __name__ == "__main__":
    sys.exit(main())
