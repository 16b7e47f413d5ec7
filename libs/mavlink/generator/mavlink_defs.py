"""Reads MAVLink message definition XML files into a model for the code emitters.

A dialect file and every file it includes (depth first, each file once) are merged: messages must have
unique ids and names, enums of the same name are joined entry by entry. The wire layout follows the
protocol: base fields sorted by element size (largest first, stable), extension fields after them in
their written order, and CRC_EXTRA is the X.25 checksum of the message name, the base fields' types
and names and their array lengths, folded to one byte.
"""

import os
import re
import xml.etree.ElementTree as ET

TYPE_SIZES = {
    "char": 1, "uint8_t": 1, "int8_t": 1,
    "uint16_t": 2, "int16_t": 2,
    "uint32_t": 4, "int32_t": 4, "float": 4,
    "uint64_t": 8, "int64_t": 8, "double": 8,
}

MAX_PAYLOAD_LEN = 255


class DefinitionError(Exception):
    pass


def x25_accumulate(crc, data):
    for byte in data:
        tmp = byte ^ (crc & 0xFF)
        tmp = (tmp ^ (tmp << 4)) & 0xFF
        crc = ((crc >> 8) ^ (tmp << 8) ^ (tmp << 3) ^ (tmp >> 4)) & 0xFFFF
    return crc


class Field:
    def __init__(self, elem, extension, where):
        self.name = elem.get("name")
        raw_type = elem.get("type")
        if not self.name or not raw_type:
            raise DefinitionError(f"{where}: field without name or type")
        self.raw_type = raw_type
        self.is_mavlink_version = raw_type == "uint8_t_mavlink_version"
        match = re.fullmatch(r"([a-z0-9_]+)(?:\[(\d+)\])?", raw_type)
        if not match:
            raise DefinitionError(f"{where}: field {self.name} has bad type {raw_type}")
        base = "uint8_t" if self.is_mavlink_version else match.group(1)
        if base not in TYPE_SIZES:
            raise DefinitionError(f"{where}: field {self.name} has unknown type {raw_type}")
        self.type = base
        self.array_length = int(match.group(2)) if match.group(2) else 0
        if match.group(2) and self.array_length == 0:
            raise DefinitionError(f"{where}: field {self.name} has an empty array")
        self.type_size = TYPE_SIZES[base]
        self.wire_length = self.type_size * max(1, self.array_length)
        self.extension = extension
        self.units = elem.get("units", "")
        self.enum = elem.get("enum", "")
        self.display = elem.get("display", "")
        self.instance = elem.get("instance", "") == "true"
        self.invalid = elem.get("invalid", "")
        self.description = " ".join((elem.text or "").split())
        self.wire_offset = 0


class Message:
    def __init__(self, elem, source):
        self.source = source
        self.name = elem.get("name", "")
        try:
            self.id = int(elem.get("id", ""), 0)
        except ValueError:
            raise DefinitionError(f"{source}: message {self.name} has a bad id") from None
        if not re.fullmatch(r"[A-Z][A-Z0-9_]*", self.name):
            raise DefinitionError(f"{source}: bad message name {self.name!r}")
        if not 0 <= self.id < (1 << 24):
            raise DefinitionError(f"{source}: message {self.name} id {self.id} out of range")
        self.description = " ".join((elem.findtext("description") or "").split())
        self.deprecated = elem.find("deprecated") is not None
        self.wip = elem.find("wip") is not None
        where = f"{source}: message {self.name}"
        self.fields = []
        extension = False
        for child in elem:
            if child.tag == "extensions":
                extension = True
            elif child.tag == "field":
                self.fields.append(Field(child, extension, where))
        if not self.fields:
            raise DefinitionError(f"{where} has no fields")
        names = set()
        for f in self.fields:
            if f.name in names:
                raise DefinitionError(f"{where}: field {f.name} appears twice")
            names.add(f.name)
        base = [f for f in self.fields if not f.extension]
        ext = [f for f in self.fields if f.extension]
        # sorted() is stable, also with reverse=True: equal sizes keep their written order.
        self.wire_fields = sorted(base, key=lambda f: f.type_size, reverse=True) + ext
        offset = 0
        for f in self.wire_fields:
            f.wire_offset = offset
            offset += f.wire_length
        self.length = offset
        self.min_length = sum(f.wire_length for f in base)
        if self.length > MAX_PAYLOAD_LEN:
            raise DefinitionError(f"{where}: payload of {self.length} bytes exceeds {MAX_PAYLOAD_LEN}")
        self.crc_extra = self._crc_extra(base)
        self.target_system_offset = self._offset_of("target_system")
        self.target_component_offset = self._offset_of("target_component")

    def _crc_extra(self, base):
        ordered = sorted(base, key=lambda f: f.type_size, reverse=True)
        crc = x25_accumulate(0xFFFF, (self.name + " ").encode())
        for f in ordered:
            crc = x25_accumulate(crc, (f.type + " ").encode())
            crc = x25_accumulate(crc, (f.name + " ").encode())
            if f.array_length:
                crc = x25_accumulate(crc, [f.array_length])
        return (crc & 0xFF) ^ (crc >> 8)

    def _offset_of(self, name):
        for f in self.wire_fields:
            if f.name == name and f.type == "uint8_t" and not f.array_length:
                return f.wire_offset
        return None

    @property
    def natural_layout(self):
        """True when a plain C struct has exactly the wire layout (no packing needed)."""
        align = 1
        for f in self.wire_fields:
            if f.wire_offset % f.type_size:
                return False
            align = max(align, f.type_size)
        return self.length % align == 0


class EnumEntry:
    def __init__(self, elem, where):
        self.name = elem.get("name", "")
        value = elem.get("value")
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", self.name):
            raise DefinitionError(f"{where}: bad enum entry name {self.name!r}")
        if value is None:
            self.value = None
        else:
            try:
                self.value = int(value, 0)
            except ValueError:
                raise DefinitionError(f"{where}: entry {self.name} has bad value {value!r}") from None
        self.description = " ".join((elem.findtext("description") or "").split())
        self.deprecated = elem.find("deprecated") is not None


class Enum:
    def __init__(self, name, source):
        self.name = name
        self.source = source
        self.bitmask = False
        self.description = ""
        self.entries = []
        self._by_name = {}

    def add(self, elem, source):
        where = f"{source}: enum {self.name}"
        if elem.get("bitmask") == "true":
            self.bitmask = True
        if not self.description:
            self.description = " ".join((elem.findtext("description") or "").split())
        for child in elem.findall("entry"):
            entry = EnumEntry(child, where)
            if entry.value is None:
                entry.value = (self.entries[-1].value + 1) if self.entries else 0
            known = self._by_name.get(entry.name)
            if known is not None:
                if known.value != entry.value:
                    raise DefinitionError(f"{where}: entry {entry.name} redefined with another value")
                continue
            self._by_name[entry.name] = entry
            self.entries.append(entry)

    @property
    def end_value(self):
        return max((e.value for e in self.entries), default=-1) + 1


class Dialect:
    def __init__(self, definitions_dir, dialect):
        self.definitions_dir = definitions_dir
        self.name = dialect
        self.files = []          # every file read, in include order (dependencies first)
        self.version = None
        self.messages = []
        self.enums = []
        self._enums = {}
        self._seen = set()
        self._read(dialect + ".xml", [])
        self._check()
        self.messages.sort(key=lambda m: m.id)

    def _read(self, filename, stack):
        path = os.path.join(self.definitions_dir, filename)
        key = os.path.normcase(os.path.abspath(path))
        if key in stack:
            raise DefinitionError(f"{filename}: include cycle through {' -> '.join(stack)}")
        if key in self._seen:
            return
        try:
            root = ET.parse(path).getroot()
        except FileNotFoundError:
            raise DefinitionError(f"{filename}: file not found in {self.definitions_dir}") from None
        except ET.ParseError as error:
            raise DefinitionError(f"{filename}: {error}") from None
        for inc in root.findall("include"):
            self._read((inc.text or "").strip(), stack + [key])
        self._seen.add(key)
        self.files.append(path)
        source = os.path.splitext(os.path.basename(filename))[0]
        version = root.findtext("version")
        if version is not None and not stack:
            self.version = int(version)
        elif version is not None and self.version is None and self._first_version is None:
            self._first_version = int(version)
        for enums in root.findall("enums"):
            for elem in enums.findall("enum"):
                name = elem.get("name", "")
                enum = self._enums.get(name)
                if enum is None:
                    enum = Enum(name, source)
                    self._enums[name] = enum
                    self.enums.append(enum)
                enum.add(elem, source)
        for messages in root.findall("messages"):
            for elem in messages.findall("message"):
                self.messages.append(Message(elem, source))

    _first_version = None

    def _check(self):
        if self.version is None:
            self.version = self._first_version if self._first_version is not None else 0
        by_id, by_name = {}, {}
        for m in self.messages:
            if m.id in by_id:
                raise DefinitionError(f"message id {m.id} of {m.name} ({m.source}) already used by "
                                      f"{by_id[m.id].name} ({by_id[m.id].source})")
            if m.name in by_name:
                raise DefinitionError(f"message {m.name} defined in {m.source} and {by_name[m.name].source}")
            by_id[m.id] = m
            by_name[m.name] = m
        entry_owner = {}
        for e in self.enums:
            for entry in e.entries:
                other = entry_owner.get(entry.name)
                if other is not None:
                    raise DefinitionError(f"enum entry {entry.name} is in {other} and {e.name}")
                entry_owner[entry.name] = e.name

    @property
    def sources(self):
        """Source file stems in include order, each once."""
        return [os.path.splitext(os.path.basename(p))[0] for p in self.files]
