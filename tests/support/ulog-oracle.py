#!/usr/bin/env python3
"""An independent reader of ULog files for the tests, written from the file format: prints, as JSON, the log
texts, parameters, parameter defaults, the field names of every subscribed topic, the number of data messages and
the time range of the timestamped ones."""
import json
import struct
import sys

TYPES = {'int8_t': ('b', 1), 'uint8_t': ('B', 1), 'int16_t': ('h', 2), 'uint16_t': ('H', 2), 'int32_t': ('i', 4),
         'uint32_t': ('I', 4), 'int64_t': ('q', 8), 'uint64_t': ('Q', 8), 'float': ('f', 4), 'double': ('d', 8),
         'char': ('c', 1), 'bool': ('?', 1)}


def parse_key(key):
    type_part, name = key.split(' ', 1)
    length = None
    if '[' in type_part:
        type_part, rest = type_part.split('[', 1)
        length = int(rest[:-1])
    return type_part, length, name


def read_value(type_name, data):
    code, size = TYPES[type_name]
    return struct.unpack('<' + code, data[:size])[0]


def main(path):
    data = open(path, 'rb').read()
    assert data[:7] == b'ULog\x01\x12\x35'
    pos = 16
    formats, subscriptions = {}, {}
    out = {'messages': [], 'parameters': [], 'defaults': [], 'fields': set(), 'dataCount': 0,
           'minTime': -1, 'maxTime': -1}
    in_data = False

    def size_of(type_name):
        if type_name in TYPES:
            return TYPES[type_name][1]
        return sum(size_of(t) * (n if n is not None else 1) for t, n, _ in formats[type_name])

    while pos + 3 <= len(data):
        size, kind = struct.unpack_from('<HB', data, pos)
        payload = data[pos + 3:pos + 3 + size]
        pos += 3 + size
        if len(payload) < size:
            break
        kind = chr(kind)
        if kind in 'ALC':
            in_data = True
        if kind == 'F':
            name, fields = payload.decode().split(':', 1)
            formats[name] = [parse_key(f) for f in fields.split(';') if f]
        elif kind == 'P':
            k = payload[0]
            type_name, _, name = parse_key(payload[1:1 + k].decode())
            out['parameters'].append({'name': name, 'value': read_value(type_name, payload[1 + k:])})
        elif kind == 'Q':
            k = payload[1]
            type_name, _, name = parse_key(payload[2:2 + k].decode())
            out['defaults'].append({'name': name, 'bits': payload[0], 'value': read_value(type_name, payload[2 + k:])})
        elif kind == 'A' and in_data:
            multi, msg_id = struct.unpack_from('<BH', payload, 0)
            subscriptions[msg_id] = (payload[3:].decode(), multi)
        elif kind == 'D' and in_data:
            msg_id = struct.unpack_from('<H', payload, 0)[0]
            if msg_id not in subscriptions or subscriptions[msg_id][0] not in formats:
                continue
            topic, multi = subscriptions[msg_id]
            prefix = topic + ('[%d].' % multi if multi else '.')
            offset, time = 0, -1
            for type_name, length, name in formats[topic]:
                if name == 'timestamp':
                    time = struct.unpack_from('<Q', payload, 2 + offset)[0] / 1e6
                elif not name.startswith('_padding'):
                    out['fields'].add(prefix + name)
                offset += size_of(type_name) * (length if length is not None else 1)
            out['dataCount'] += 1
            if time >= 0:
                out['minTime'] = time if out['minTime'] < 0 else min(out['minTime'], time)
                out['maxTime'] = max(out['maxTime'], time)
        elif kind in 'LC' and in_data:
            level = chr(payload[0])
            if kind == 'L':
                tag, (timestamp,), text = None, struct.unpack_from('<Q', payload, 1), payload[9:]
            else:
                tag, timestamp = struct.unpack_from('<HQ', payload, 1)
                text = payload[11:]
            out['messages'].append({'level': level, 'tag': tag, 'time': timestamp / 1e6, 'text': text.decode()})
    out['fields'] = sorted(out['fields'])
    json.dump(out, sys.stdout)


if __name__ == '__main__':
    main(sys.argv[1])
