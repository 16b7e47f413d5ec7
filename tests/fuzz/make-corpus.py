#!/usr/bin/python3
# Writes the seed corpora of the fuzz targets whose inputs are records rather than files: MAVLink frames cut from
# the recorded telemetry log in ../shared/data, and small exchanges of the plan, FTP and parameter protocols.
# Run from the top of the checkout: tests/fuzz/make-corpus.py
import os
import struct
import sys

from corpus_frames import crc24q, write

root = os.path.dirname(os.path.abspath(__file__))
tlog = os.path.join(root, "..", "..", "..", "shared", "data", "tlog", "vtol.tlog")


def tlog_frames(path):
    """(compid, msgid, payload) of every MAVLink 1 frame of the log."""
    data = open(path, "rb").read()
    pos = 0
    while pos + 8 + 8 <= len(data):
        pos += 8
        if data[pos] != 0xFE:
            break
        length = data[pos + 1]
        compid, msgid = data[pos + 4], data[pos + 5]
        yield compid, msgid, data[pos + 6:pos + 6 + length]
        pos += 6 + length + 2


def vehicle_record(compid, msgid, payload):
    return bytes([compid]) + struct.pack("<I", msgid)[:3] + bytes([len(payload)]) + payload


frames = list(tlog_frames(tlog))
if not frames:
    sys.exit("no frames in " + tlog)

# vehicle_messages: the log's first frames, then a few frames of each kind of message it holds.
write("vehicle_messages", "tlog-start", b"".join(vehicle_record(*f) for f in frames[:40]))
by_id = {}
for f in frames:
    by_id.setdefault(f[1], []).append(f)
for msgid, group in sorted(by_id.items()):
    write("vehicle_messages", "tlog-msg-%d" % msgid, b"".join(vehicle_record(*f) for f in group[:3]))
# Raw bytes too: two frames of the log as they were on the wire, split in the middle.
raw = open(tlog, "rb").read()[8:8 + 60]
write("vehicle_messages", "raw-split", b"\x00" + bytes([25]) + raw[:25] + b"\x00" + bytes([35]) + raw[25:60])

# parameter_values: PARAM_VALUE (22) payloads of the log, as the parameter manager's stream.
params = [f for f in frames if f[1] == 22]
for i in range(3):
    chunk = params[i * 20:(i + 1) * 20]
    write("parameter_values", "tlog-params-%d" % i, b"".join(bytes([c, len(p)]) + p for c, _, p in chunk))


# mission_replies: the first byte picks the plan (0 mission, 1 fence, 2 rally; 0x80 an upload), records are
# (index of the reply, length, payload).
def mission_count(count, plan):
    return struct.pack("<HBBB", count, 255, 190, plan)


def mission_item_int(seq, plan, lat, lon):
    return struct.pack("<ffffiifHHBBBBBB", 0, 0, 0, 0, lat, lon, 50.0, seq, 16, 255, 190, 3, 0, 1, plan)


def mission_request_int(seq, plan):
    return struct.pack("<HBBB", seq, 255, 190, plan)


def mission_ack(result, plan):
    return struct.pack("<BBBB", 255, 190, result, plan)


def rec(index, payload):
    return bytes([index, len(payload)]) + payload


for plan in (0, 1, 2):
    items = b"".join(rec(1, mission_item_int(s, plan, 470000000 + s * 1000, 80000000)) for s in range(3))
    write("mission_replies", "download-%d" % plan, bytes([plan]) + rec(0, mission_count(3, plan)) + items)
write("mission_replies", "upload-mission",
      b"\x80" + b"".join(rec(3, mission_request_int(s, 0)) for s in range(3)) + rec(5, mission_ack(0, 0)))
write("mission_replies", "upload-refused", b"\x80" + rec(3, mission_request_int(0, 0)) + rec(5, mission_ack(4, 0)))


# ftp_replies: the first byte picks the operation (0 download, 1 listing, 2 upload, 3 CRC); records are (flags,
# length, FTP payload from its sequence number on; the number is filled in).
def ftp(opcode, req_opcode, data=b"", session=1, offset=0, burst=0):
    return struct.pack("<HBBBBBBI", 0, session, opcode, len(data), req_opcode, burst, 0, offset) + data


def frec(payload):
    return bytes([0, len(payload)]) + payload


ACK, NAK = 128, 129
content = b"a settings file of 40 bytes, all there."
write("ftp_replies", "download",
      b"\x00" + frec(ftp(ACK, 4, struct.pack("<I", len(content))))
      + frec(ftp(ACK, 15, content[:20], burst=0)) + frec(ftp(ACK, 15, content[20:], offset=20, burst=1))
      + frec(ftp(ACK, 1)))
write("ftp_replies", "download-missing", b"\x00" + frec(ftp(NAK, 4, bytes([10]))))
write("ftp_replies", "listing",
      b"\x01" + frec(ftp(ACK, 3, b"Fparams.bin\t40\x00Dlogs\x00Sskip\x00")) + frec(ftp(NAK, 3, bytes([6]))))
write("ftp_replies", "upload",
      b"\x02" + frec(ftp(ACK, 6)) + frec(ftp(ACK, 7)) + frec(ftp(ACK, 1)))
write("ftp_replies", "crc", b"\x03" + frec(ftp(ACK, 14, struct.pack("<I", 0x12345678))))

# settings_card: card files as a station writes them (the vehicle's serial, then its groups), the older layout
# without the serial level, and files the reader must refuse.
try:
    import cbor2
except ImportError:
    sys.exit("settings_card needs python3-cbor2 (tools/setup)")
groups = {"Gimbal": {"port": 7, "mode": "follow"}, "Battery": {"cells": 3, "warn": 3.55},
          "lastUpdateTime": "2030-01-01 00:00:00.000"}
write("settings_card", "card", cbor2.dumps({"0000000000000000": groups}))
write("settings_card", "older-layout", cbor2.dumps({"Gimbal": {"port": 7}, "list": [1, 2.5, None, True, "x"]}))
write("settings_card", "empty-map", cbor2.dumps({}))
write("settings_card", "nested", b"\x81" * 70 + b"\x00")
write("settings_card", "tagged-bytes", cbor2.dumps({"a": cbor2.CBORTag(1, 0), "b": b"\x00\x01"}))
write("settings_card", "indefinite", b"\xbf\x61a\x9f\x01\x02\xff\xff")


# flight_logs: the first byte picks the extension (0 ULog, 1 DataFlash). ULog: the start of the recorded PX4 logs
# (header, formats, parameters and the first samples); DataFlash: a small log of the station's own making.
def ulog_cut(name, length):
    with open(os.path.join(root, "..", "..", "..", "shared", "data", "ulog", name), "rb") as log:
        return log.read(length)


write("flight_logs", "ulog-small-16k", b"\x00" + ulog_cut("sample_log_small.ulg", 16384))
write("flight_logs", "ulog-small-48k", b"\x00" + ulog_cut("sample_log_small.ulg", 49152))
write("flight_logs", "ulog-tagged-24k", b"\x00" + ulog_cut("sample_logging_tagged_and_default_params.ulg", 24576))


def df_fmt(type_, name, fmt, columns, length):
    return (b"\xa3\x95\x80" + struct.pack("<BB", type_, length) + name.encode().ljust(4, b"\0")
            + fmt.encode().ljust(16, b"\0") + columns.encode().ljust(64, b"\0"))


def df(type_, data):
    return b"\xa3\x95" + bytes([type_]) + data


log = df_fmt(128, "FMT", "BBnNZ", "Type,Length,Name,Format,Columns", 89)
log += df_fmt(64, "PARM", "QNf", "TimeUS,Name,Value", 31)
log += df_fmt(65, "MODE", "QMBB", "TimeUS,Mode,ModeNum,Rsn", 14)
log += df_fmt(66, "GPS", "QBLLf", "TimeUS,Status,Lat,Lng,Alt", 24)
log += df_fmt(67, "MSG", "QZ", "TimeUS,Message", 75)
log += df(67, struct.pack("<Q", 1000) + b"ArduCopter V4.5.0".ljust(64, b"\0"))
log += df(64, struct.pack("<Q16sf", 2000, b"FRAME_CLASS", 1.0))
log += df(64, struct.pack("<Q16sf", 2000, b"WPNAV_SPEED", 500.0))
for i in range(20):
    t = 100000 * (i + 1)
    if i % 7 == 0:
        log += df(65, struct.pack("<QBBB", t, [0, 5, 3][i // 7 % 3], [0, 5, 3][i // 7 % 3], 1))
    log += df(66, struct.pack("<QBiif", t, 3, 473977420 + i * 100, 85455940 + i * 50, 488.0 + i))
write("flight_logs", "dataflash", b"\x01" + log)

# plan_files: the first byte picks the extension (0 .plan, 1 .mission, 2 .waypoints).
import json
items = [{"type": "SimpleItem", "autoContinue": True, "command": 22, "doJumpId": 1, "frame": 3,
          "params": [0, 0, 0, None, 47.0, 8.0, 25], "AMSLAltAboveTerrain": None, "Altitude": 25, "AltitudeMode": 1}]
for i in range(2, 5):
    items.append({"type": "SimpleItem", "autoContinue": True, "command": 16, "doJumpId": i, "frame": 3,
                  "params": [0, 0, 0, None, 47.0 + i * 0.001, 8.0, 30], "Altitude": 30, "AltitudeMode": 1})
items.append({"type": "SimpleItem", "autoContinue": True, "command": 177, "doJumpId": 5, "frame": 2,
              "params": [2, 1, 0, 0, 0, 0, 0]})
mission = {"version": 2, "firmwareType": 12, "vehicleType": 2, "cruiseSpeed": 15, "hoverSpeed": 5,
           "globalPlanAltitudeMode": 1, "items": items, "plannedHomePosition": [47.0, 8.0, 400]}
plan = {"fileType": "Plan", "version": 1, "groundStation": "Zavolta", "mission": mission,
        "geoFence": {"version": 2, "circles": [{"circle": {"center": [47.0, 8.0], "radius": 300}, "inclusion": True,
                                                "version": 1}],
                     "polygons": [{"inclusion": False, "version": 1,
                                   "polygon": [[47.001, 8.001], [47.002, 8.001], [47.002, 8.002]]}]},
        "rallyPoints": {"version": 2, "points": [[47.003, 8.003, 50]]}}
write("plan_files", "plan", b"\x00" + json.dumps(plan).encode())
write("plan_files", "mission", b"\x01" + json.dumps(dict(mission, fileType="Mission", groundStation="Zavolta")).encode())
write("plan_files", "waypoints", b"\x02" + b"Zvt WPL 110\n0\t1\t0\t16\t0\t0\t0\t0\t47.0\t8.0\t400\t1\n"
      b"1\t0\t3\t22\t0\t0\t0\t0\t47.001\t8.001\t25\t1\n2\t0\t3\t16\t0\t0\t0\t0\t47.002\t8.002\t30\t1\n"
      b"3\t0\t3\t177\t2\t1\t0\t0\t0\t0\t0\t1\n")


# gnss_streams: the first byte picks the driver (0 u-blox, 1 Septentrio, 2 Ashtech, 3 Femtomes); the rest is the
# receiver's stream.
def ubx(cls, id_, payload):
    body = bytes([cls, id_]) + struct.pack("<H", len(payload)) + payload
    a = b = 0
    for byte in body:
        a = (a + byte) & 0xFF
        b = (b + a) & 0xFF
    return b"\xb5\x62" + body + bytes([a, b])


def nmea(sentence):
    checksum = 0
    for ch in sentence.encode():
        checksum ^= ch
    return ("$%s*%02X\r\n" % (sentence, checksum)).encode()


def rtcm(payload):
    frame = b"\xd3" + struct.pack(">H", len(payload)) + payload
    return frame + struct.pack(">I", crc24q(frame))[1:]


def crc16_ccitt(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def sbf(block, body):
    length = 8 + len(body)
    length += (-length) % 4
    body = body.ljust(length - 8, b"\0")
    rest = struct.pack("<HH", block, length) + body
    return b"$@" + struct.pack("<H", crc16_ccitt(rest)) + rest


pvt = bytearray(92)
struct.pack_into("<IHBBBBBBIiBBBB", pvt, 0, 100000, 2024, 5, 1, 10, 0, 0, 0x37, 20, 0, 3, 0x01, 0, 14)
struct.pack_into("<iiii", pvt, 24, 85455940, 473977420, 488000, 440000)
stream_ubx = ubx(0x01, 0x07, bytes(pvt)) + ubx(0x01, 0x3B, bytes(40)) + rtcm(bytes(range(20))) \
    + ubx(0x0A, 0x04, b"ROM 1.0".ljust(30, b"\0") + b"00190000".ljust(10, b"\0") + b"MOD=ZED-F9P".ljust(30, b"\0"))
write("gnss_streams", "ubx", b"\x00" + stream_ubx)
geodetic = struct.pack("<IHBBddd", 100000, 2300, 4, 0, 0.8272, 0.1491, 488.0).ljust(88, b"\0")
write("gnss_streams", "sbf", b"\x01" + sbf(4007, geodetic) + sbf(4006, bytes(84)) + rtcm(bytes(12)))
gga = nmea("GPGGA,100000.00,4723.8645,N,00832.7356,E,4,14,0.8,488.0,M,47.0,M,1.0,0000")
rmc = nmea("GPRMC,100000.00,A,4723.8645,N,00832.7356,E,0.1,90.0,010524,,,D")
gsv = nmea("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45")
write("gnss_streams", "ashtech", b"\x02" + gga + rmc + gsv + nmea("PASHR,POS,0,10,100000.00,4723.8645,N,00832.7356,E,488.0,,0.0,0.0,0.0,0.0,0.8,0.8,0.8,0.8,ASHTECH"))
write("gnss_streams", "femto", b"\x03" + gga + nmea("GPHDT,123.4,T") + gsv + rtcm(bytes(30)))
# The configured u-blox base station (4): its stream with survey-in status and RTCM.
write("gnss_streams", "ubx-base", b"\x04" + stream_ubx + ubx(0x01, 0x3B, bytes(40)) + rtcm(bytes(range(40))))
