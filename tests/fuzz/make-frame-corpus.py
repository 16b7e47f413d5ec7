#!/usr/bin/python3
# Writes the seed corpora of the bus and radio targets, which have no recorded files: DroneCAN transfers of a node
# on the vehicle's CAN bus (dronecan_frames) and remote-ID broadcasts over Bluetooth and Wi-Fi (remoteid_beacons),
# each laid out as its target reads its input.
# Run from the top of the checkout: tests/fuzz/make-frame-corpus.py
import struct

from corpus_frames import write


class Bits:
    """Fields in the DroneCAN serialisation: whole bytes least significant first, the rest MSB first."""

    def __init__(self):
        self.data = bytearray()
        self.count = 0

    def _push(self, length, value):
        for i in range(length - 1, -1, -1):
            if self.count % 8 == 0:
                self.data.append(0)
            if (value >> i) & 1:
                self.data[self.count // 8] |= 0x80 >> (self.count % 8)
            self.count += 1

    def bits(self, length, value):
        value &= (1 << length) - 1
        done = 0
        while done + 8 <= length:
            self._push(8, (value >> done) & 0xFF)
            done += 8
        if done < length:
            self._push(length - done, value >> done)
        return self

    def raw(self, data):
        for b in data:
            self.bits(8, b)
        return self

    def result(self):
        return bytes(self.data)


# ---- dronecan_frames: records of a kind byte (0 CAN_FRAME payload, 1 CANFD_FRAME payload, 2 a transfer,
# 3 an operator's step) and its fields.

NODE_STATUS, NODE_INFO, GET_SET, BAD_CRC = 0, 1, 2, 4


def node_status(uptime, health=0, mode=0):
    return Bits().bits(32, uptime).bits(2, health).bits(3, mode).bits(3, 0).bits(16, 0).result()


def node_info(name, major=1, minor=2):
    b = Bits().raw(node_status(10)).bits(8, major).bits(8, minor).bits(8, 1).bits(32, 0xABC123).bits(64, 0xDEADBEEF)
    return b.bits(8, 3).bits(8, 4).raw(bytes(range(16))).bits(8, 0).raw(name).result()


def value(tag, v=0):
    """A uavcan.protocol.param.Value after its 5 void bits."""
    b = Bits().bits(5, 0).bits(3, tag)
    if tag == 1:
        b.bits(64, v)
    elif tag == 2:
        b.bits(32, struct.unpack("<I", struct.pack("<f", v))[0])
    elif tag == 3:
        b.bits(8, v)
    elif tag == 4:
        b.bits(8, len(v)).raw(v)
    return b


def get_set(name, tag, v=0, numeric=True):
    b = value(tag, v)
    # The default value, then maximum and minimum (NumericValue, after 6 void bits each).
    b.bits(5, 0).bits(3, 0)
    for limit in (100, 0):
        if numeric and tag == 1:
            b.bits(6, 0).bits(2, 1).bits(64, limit)
        else:
            b.bits(6, 0).bits(2, 0)
    return b.raw(name).result()


def transfer(kind, source, tid, payload):
    return bytes([2, kind, source, tid, len(payload)]) + payload


def can_frame(identifier, data, bus=0):
    body = data.ljust(8, b"\0")
    return bytes([0]) + struct.pack("<IBBBB", identifier | 0x80000000, 255, 0, bus, len(data)) + body


def step(pick):
    return bytes([3, pick])


status = b"".join(transfer(NODE_STATUS, n, t, node_status(3725 + t, t % 4, t % 8)) for t, n in enumerate((20, 22, 23)))
write("dronecan_frames", "node-status", status)
write("dronecan_frames", "node-info",
      transfer(NODE_STATUS, 20, 0, node_status(10)) + transfer(NODE_INFO, 20, 0, node_info(b"net.telkaro.vexa-pro"))
      + transfer(NODE_STATUS, 22, 1, node_status(11, 3, 2)) + step(4)
      + transfer(NODE_INFO, 22, 1, node_info(b"org.example.other", 2, 7)))
params = [get_set(b"GNSS_MODE", 1, 5), get_set(b"BRD_RATE", 2, 2.5), get_set(b"ENABLE", 3, 1),
          get_set(b"TEXT", 4, b"abc"), get_set(b"EMPTY", 0), get_set(b"", 0)]
write("dronecan_frames", "parameters",
      transfer(NODE_STATUS, 20, 0, node_status(10)) + transfer(NODE_INFO, 20, 0, node_info(b"net.telkaro.vexa-pro"))
      + step(0) + step(1) + b"".join(transfer(GET_SET, 20, i, p) for i, p in enumerate(params))
      + step(2) + step(3) + step(4))
# The same node status as raw frames (single-frame: payload and tail byte), a frame of another bus, a CAN FD frame.
ns = node_status(99)
write("dronecan_frames", "raw-frames",
      can_frame((24 << 24) | (341 << 8) | 20, ns + bytes([0xC0]))
      + can_frame((24 << 24) | (341 << 8) | 21, ns + bytes([0xC1]), bus=1)
      + bytes([1]) + struct.pack("<IBBBB", 0x80000000 | (341 << 8) | 20, 255, 0, 0, 8) + (ns + bytes([0xC2])).ljust(64, b"\0"))
# A multi-frame answer cut by hand: its first frame, a frame with the wrong toggle, then one with a spoiled CRC.
info = node_info(b"net.telkaro.vexa-pro")
svc = (24 << 24) | (1 << 16) | (127 << 8) | 0x80 | 20
write("dronecan_frames", "broken-transfers",
      can_frame(svc, b"\x12\x34" + info[:5] + bytes([0x83])) + can_frame(svc, info[5:12] + bytes([0x03]))
      + transfer(NODE_INFO | BAD_CRC, 20, 4, info) + transfer(GET_SET | BAD_CRC, 20, 5, params[0]))

# ---- remoteid_beacons: a transport byte (0 Bluetooth sections, 1 a Qt Bluetooth device, 2 nl80211 scan results,
# 3 beacon elements), then records of a transmitter pick, a 16-bit length and the bytes.


def astm(kind, body):
    return (bytes([(kind << 4) | 0x02]) + body[:24]).ljust(25, b"\0")


def basic_id(id_type, ua_type, uas_id):
    return astm(0, bytes([(id_type << 4) | ua_type]) + uas_id.ljust(20, b"\0"))


def location(status, lat, lon, alt=100.0, direction=0, speed=0):
    body = bytes([status << 4, direction, speed, 0]) + struct.pack("<iiHHH", round(lat * 1e7), round(lon * 1e7), 2000,
                                                                   round((alt + 1000) * 2), 2000)
    return astm(1, body + bytes([0x3B, 0x0A, 0x10, 0x27, 0x00]))


def self_id(kind, text):
    return astm(3, bytes([kind]) + text.ljust(23, b"\0"))


def system(lat, lon):
    return astm(4, bytes([0x05]) + struct.pack("<iiHBBHHI", round(lat * 1e7), round(lon * 1e7), 1, 10, 0x12, 2100, 2200,
                                               100000000) + bytes([0]))


def operator_id(text):
    return astm(5, bytes([0]) + text.ljust(20, b"\0"))


def pack(messages):
    return bytes([0xF2, 25, len(messages)]) + b"".join(messages)


def gb_aircraft(sn, uas_id, lat, lon, alt):
    fields = sn.ljust(20, b"\0") + uas_id.ljust(8, b"\0") + struct.pack("<iih", round(lon * 1e7), round(lat * 1e7),
                                                                        round((alt + 1000) * 2))
    return bytes([0xFF, 0x01, len(fields)]) + bytes.fromhex("c184") + fields


def counter(payload, n=7):
    return bytes([n]) + payload


def record(pick, data):
    return bytes([pick]) + struct.pack("<H", len(data)) + data


def section(kind, data):
    return bytes([len(data) + 1, kind]) + data


def service_data(frame):
    return section(0x16, bytes.fromhex("faff0d") + frame)


def vendor_element(frame, vendor_type=0x0D):
    body = bytes.fromhex("fa0bbc") + bytes([vendor_type]) + frame
    return bytes([221, len(body)]) + body


def attribute(kind, data):
    padded = data + b"\0" * ((4 - len(data) % 4) % 4)
    return struct.pack("<HH", 4 + len(data), kind) + padded


def scan_result(bssid, elements, beacon=None, command=34):
    bss = attribute(1, bssid) + attribute(6, elements)
    if beacon is not None:
        bss += attribute(11, beacon)
    body = struct.pack("<BBH", command, 0, 0) + attribute(3, struct.pack("<I", 3)) + attribute(47, bss)
    return struct.pack("<IHHII", 16 + len(body), 28, 0, 0, 0) + body


own = pack([basic_id(1, 2, b"OWN-1"), location(2, 30.0, 120.0)])
near = pack([basic_id(1, 2, b"SN-NEAR"), location(2, 30.0001, 120.0001), self_id(0, b"survey"),
             system(30.0, 120.0), operator_id(b"OP-7")])
flags = section(0x01, b"\x06")
write("remoteid_beacons", "bluetooth-sections",
      b"\x00" + record(1, flags + service_data(counter(own))) + record(2, flags + service_data(counter(near, 8)))
      + record(2, service_data(counter(basic_id(2, 1, b"REG-2"))) + service_data(counter(location(3, 30, 120, 50))))
      + record(3, service_data(counter(self_id(1, b"emergency")))))
write("remoteid_beacons", "bluetooth-device",
      b"\x01" + record(1, bytes.fromhex("faff") + b"\x0d" + counter(own))
      + record(0x02, bytes.fromhex("faff") + b"\x0d" + counter(operator_id(b"OP-7")))
      + record(0x14, bytes.fromhex("4c00") + b"\x02\x15" + bytes(21)))
ssid = bytes([0, 4]) + b"RID0"
write("remoteid_beacons", "wifi-scan-results",
      b"\x02" + record(0, scan_result(bytes.fromhex("0a1b2c3d4e01"), ssid + vendor_element(counter(own))))
      + record(0, scan_result(bytes.fromhex("0a1b2c3d4e02"), ssid, ssid + vendor_element(counter(near))))
      + record(0, scan_result(bytes.fromhex("0a1b2c3d4e03"), vendor_element(counter(gb_aircraft(b"GB-SN-1", b"U1", 30, 120, 80))))))
write("remoteid_beacons", "wifi-elements",
      b"\x03" + record(4, ssid + vendor_element(counter(pack([basic_id(1, 2, b"SN-A"), basic_id(3, 2, b"REG-A")]))))
      + record(5, vendor_element(counter(gb_aircraft(b"GB-SN-2", b"U2", 30.0002, 120.0, 90)))
               + vendor_element(counter(location(2, 30.0002, 120.0)))))
