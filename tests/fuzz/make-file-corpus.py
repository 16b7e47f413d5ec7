#!/usr/bin/python3
# Writes the seed corpora of the fuzz targets that read files, documents and text feeds: real files from
# ../shared/data cut small where they exist, else small files of each kind. Each seed starts with the byte that
# picks what the target does with it (see the target's source).
# Run from the top of the checkout: tests/fuzz/make-file-corpus.py
import base64
import json
import os
import re
import struct
import zlib

from corpus_frames import crc24q, write

root = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(root, "..", "..", "..", "shared", "data")


def read(*parts):
    with open(os.path.join(data, *parts), "rb") as f:
        return f.read()


def cut_xml(text, element, keep):
    """The document with only its first `keep` elements of that name (each closed on its own)."""
    pattern = re.compile(rb"<%s\b.*?</%s>\s*" % (element, element), re.S)
    found = list(pattern.finditer(text))
    if len(found) <= keep:
        return text
    return text[:found[keep - 1].end()] + text[found[-1].end():]


# sbs1_lines: the lines of a receiver's feed, every message type the station reads.
sbs = (b"MSG,1,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,RYR1AB  ,,,,,,,,,,,0\r\n"
       b"MSG,3,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,35000,,,47.3769,8.5417,,,0,0,0,0\r\n"
       b"MSG,4,1,1,4CA2D6,1,2024/05/01,10:00:00.000,2024/05/01,10:00:00.000,,,420,271,,,-640,,,,,0\r\n")
write("sbs1_lines", "feed", sbs)
write("sbs1_lines", "position-alert", b"MSG,3,1,1,A1B2C3,1,,,,,,1200H,,,-33.9,151.2,,,0,1,0,0\n")
write("sbs1_lines", "long-line", b"MSG,1," + b"X" * 1100 + b"\nMSG,5,1,1,ABCDEF,1,,,,,EZY12   ,9000\r\n")

# firmware_images: the recorded .px4 with its image and metadata cut small, an .apj, a .bin and an .ihx.
px4 = json.loads(read("px4", "px4fmu-v2_default.px4"))
image = bytes(range(256)) * 2
px4["image"] = base64.b64encode(zlib.compress(image)).decode()
px4["image_size"] = len(image)
params = cut_xml(read("px4", "parameters.xml"), b"parameter", 3)
px4["parameter_xml"] = base64.b64encode(zlib.compress(params)).decode()
px4["parameter_xml_size"] = len(params)
airframes = cut_xml(read("px4", "airframes.xml"), b"airframe", 2)
px4["airframe_xml"] = base64.b64encode(zlib.compress(airframes)).decode()
px4["airframe_xml_size"] = len(airframes)
write("firmware_images", "px4", b"\x00" + json.dumps(px4, indent=1).encode())
apj = {"board_id": 9, "magic": "APJFWv1", "description": "Firmware for a STM32F427 board",
       "image": base64.b64encode(zlib.compress(image[:100])).decode(), "image_size": 100, "summary": "fmuv3"}
write("firmware_images", "apj", b"\x81" + json.dumps(apj).encode())
write("firmware_images", "bin", b"\x02" + image[:64])
ihx = b":10010000214601360121470136007EFE09D2190140\r\n:100110002146017E17C20001FF5F16002148011928\r\n" \
      b":04000005000000CD2A\r\n:00000001FF\r\n"
write("firmware_images", "ihx", b"\x03" + ihx)

# kml_shp: a KML polygon and polyline; a SHP polygon and polyline with their WGS 84 .prj.
kml = (b'<?xml version="1.0" encoding="UTF-8"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document>'
       b"<Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>8.54,47.37,0 8.55,47.37,0 8.55,47.38,0 "
       b"8.54,47.38,0 8.54,47.37,0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
       b"</Document></kml>\n")
write("kml_shp", "kml-polygon", b"\x00" + kml)
line = kml.replace(b"<Polygon><outerBoundaryIs><LinearRing>", b"<LineString>").replace(
    b"</LinearRing></outerBoundaryIs></Polygon>", b"</LineString>")
write("kml_shp", "kml-polyline", b"\x02" + line)
prj = (b'GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],'
       b'PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]]')


def shapefile(shape_type, points):
    """The .shx and the .shp of one shape."""
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    box = struct.pack("<4d", min(xs), min(ys), max(xs), max(ys))
    content = struct.pack("<i", shape_type) + box + struct.pack("<ii", 1, len(points)) + struct.pack("<i", 0)
    content += b"".join(struct.pack("<2d", *p) for p in points)
    record = struct.pack(">ii", 1, len(content) // 2) + content

    def header(length):
        return (struct.pack(">i5ii", 9994, 0, 0, 0, 0, 0, length // 2) + struct.pack("<ii", 1000, shape_type)
                + box + struct.pack("<4d", 0, 0, 0, 0))

    index = header(108) + struct.pack(">ii", 50, len(content) // 2)
    return index, header(100 + len(record)) + record


ring = [(8.54, 47.37), (8.54, 47.38), (8.55, 47.38), (8.55, 47.37), (8.54, 47.37)]
for name, pick, shape_type, points in (("shp-polygon", 1, 5, ring), ("shp-polyline", 3, 3, ring[:3])):
    index, shapes = shapefile(shape_type, points)
    write("kml_shp", name, bytes([pick, len(prj)]) + prj + bytes([len(index)]) + index + shapes)

# parameter_files: saved parameter files of both forms, the recorded metadata files cut small, a packed file.
write("parameter_files", "params",
      b"\x00# Onboard parameters for Vehicle 1\n#\n# Vehicle-Id Component-Id Name Value Type\n"
      b"1\t1\tMPC_XY_VEL_MAX\t12.000000000000000000\t9\n1\t1\tCOM_RC_LOSS_T\t0.500000000000000000\t9\n"
      b"1\t1\tSYS_AUTOSTART\t4001\t6\n")
write("parameter_files", "param", b"\x01SERVO1_FUNCTION,33\nARMING_CHECK,1\n")
write("parameter_files", "px4-parameters", b"\x02" + cut_xml(read("px4", "parameters.xml"), b"parameter", 6))
write("parameter_files", "px4-airframes", b"\x03" + cut_xml(read("px4", "airframes.xml"), b"airframe", 3))
write("parameter_files", "apm-pdef", b"\x04" + cut_xml(read("ardupilot", "apm.pdef.xml"), b"param", 6))
packed = struct.pack("<HHH", 0x671B, 2, 2)
for name, ptype, value in ((b"ARMING_CHECK", 2, struct.pack("<h", 1)), (b"WPNAV_SPEED", 4, struct.pack("<f", 500.0))):
    packed += bytes([ptype | 0, (len(name) - 1) << 4]) + name + value
write("parameter_files", "packed", b"\x05" + packed)

# component_information: a general document, parameter metadata and event definitions.
general = {"version": 1, "metadataTypes": [
    {"type": 1, "uri": "mftp://etc/extras/parameters.json.xz", "fileCrc": 1234},
    {"type": 4, "uri": "mftp://etc/extras/events.json.xz", "fileCrc": 5678},
    {"type": 5, "uri": "mftp://etc/extras/actuators.json.xz", "fileCrc": 9012}]}
write("component_information", "general", b"\x00" + json.dumps(general).encode())
param_json = {"version": 1, "parameters": [
    {"name": "MPC_XY_VEL_MAX", "type": "Float", "shortDesc": "Maximum horizontal velocity", "min": 0, "max": 20,
     "default": 12, "units": "m/s", "group": "Multicopter Position Control", "decimalPlaces": 1},
    {"name": "COM_FLTMODE1", "type": "Int32", "shortDesc": "First flightmode slot", "default": -1,
     "values": [{"value": -1, "description": "Unassigned"}, {"value": 0, "description": "Manual"}]},
    {"name": "SYS_HAS_MAG", "type": "Int32", "shortDesc": "Magnetometer count", "default": 1,
     "bitmask": [{"index": 0, "description": "first"}]}]}
write("component_information", "parameters", b"\x01" + json.dumps(param_json).encode())
events = {"version": 2, "components": {"1": {"namespace": "px4", "enums": {"arming_state": {
    "type": "uint8_t", "entries": {"0": {"name": "init", "description": "Init"}}}},
    "event_groups": {"default": {"events": {"1234567": {"name": "arming_denied", "message": "Arming denied: {1}",
                                                        "arguments": [{"type": "arming_state", "name": "state"}]}}}}}}}
write("component_information", "events", b"\x02" + json.dumps(events).encode())

# ntrip_streams: a caster's source table, and a mount point's answers with RTCM 3 frames.


def rtcm(number, length):
    payload = bytearray((i * 7) & 0xFF for i in range(length))
    payload[0] = number >> 4
    payload[1] = ((number & 0x0F) << 4) | (payload[1] & 0x0F)
    frame = bytes([0xD3, (length >> 8) & 3, length & 0xFF]) + bytes(payload)
    return frame + crc24q(frame).to_bytes(3, "big")


write("ntrip_streams", "source-table",
      b"\x00SOURCETABLE 200 OK\r\nServer: caster\r\nContent-Type: text/plain\r\n\r\n"
      b"CAS;caster.example;2101;Example;Org;0;DEU;52.5;13.4;0.0.0.0;0;http://example/\r\n"
      b"NET;EXAMPLE;Org;B;N;http://example;none;mail@example;none\r\n"
      b"STR;FIRST;Berlin;RTCM 3.2;1005(10),1077(1);2;GPS+GLO;EXAMPLE;DEU;52.52;13.40;1;0;sNTRIP;none;B;N;9600;\r\n"
      b"STR;SECOND;Paris;RTCM 3.3;1006(10);2;GPS;EXAMPLE;FRA;48.85;2.35;0;0;sNTRIP;none;N;N;2400;\r\n"
      b"ENDSOURCETABLE\r\n")
write("ntrip_streams", "stream-icy", b"\x01ICY 200 OK\r\n" + rtcm(1005, 19) + rtcm(1077, 60) + rtcm(1230, 8))
write("ntrip_streams", "stream-http", b"\x01HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n\r\n"
      + b"\xD3\x00\x05junk" + rtcm(1006, 21) + rtcm(1087, 400))
write("ntrip_streams", "refused", b"\x01HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic\r\n\r\n")

# tlog_replay: the recorded log's first records, and a few records spread over a minute.
tlog = read("tlog", "vtol.tlog")
records = []
pos = 0
while pos + 8 + 8 <= len(tlog) and len(records) < 400:
    length = tlog[pos + 9]
    end = pos + 8 + 6 + length + 2
    records.append(tlog[pos:end])
    pos = end
write("tlog_replay", "start", b"".join(records[:120]))
write("tlog_replay", "spread", b"".join(records[::40]))

# tile_replies: a small PNG tile, an elevation carpet, a server's refusal.


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\x00" + bytes([200, 30, 30]) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


write("tile_replies", "png", b"\x00" + png(8, 8))
write("tile_replies", "carpet",
      b'\x01{"status": "success", "data": {"bounds": {"sw": [47.0, 8.0], "ne": [47.01, 8.01]},'
      b' "stats": {"min": 400, "max": 430, "avg": 415}, "carpet": [[400, 410], [420, 430]]}}')
write("tile_replies", "not-found", b"\x04<html>Not found</html>")
