#!/usr/bin/python3
# Writes the seed corpora of the fuzz targets fed by a service's answers: the operation-management service
# (uom_answers) and the update-check and simulator manifests (manifests). ../shared/data holds none of these.
# Run from the top of the checkout: tests/fuzz/make-service-corpus.py
import hashlib

from corpus_frames import write


# uom_answers: the request (0 verify, 1 activate, 2 deactivate, 3 cancel activation and registration, 4 remote-ID
# record, 5 clock) with the status's index (200, 200, 200, 200, 201, 302, 404, 500) in the upper three bits, the
# "Date" header's length and text, then the body.
STATUS = {200: 0, 201: 4, 302: 5, 404: 6, 500: 7}


def answer(request, body, status=200, date=b""):
    return bytes([request | (STATUS[status] << 5), len(date)]) + date + body


uom = {
    "verify-registered": answer(0, b'{"code":200,"body":{"value":0}}'),
    "verify-deactivated": answer(0, b'{"code":200,"body":{"value":3}}'),
    "verify-unregistered-text": answer(0, b'{"code":200,"body":{"value":"99"}}'),
    "verify-refused": answer(0, b'{"code":500,"msg":"busy","result":"r"}'),
    "verify-not-json": answer(0, b"<html>busy</html>", 200),
    "verify-404": answer(0, b"Not Found", 404),
    "activate": answer(1, b'{"code":200,"body":{"value":1,"token":"tok-1"}}'),
    "deactivate": answer(2, b'{"code":200,"body":{"value":2,"token":"tok-2"}}'),
    "cancel-and-register": answer(3, b'{"code":200,"body":{"value":0,"token":"tok-3"}}'),
    "cancel-refused": answer(3, b'{"code":401,"result":"no key"}'),
    "rid-ok": answer(4, b'{"code":200,"msg":"ok"}'),
    "rid-created-refused": answer(4, b'{"code":401,"result":"no key"}', 201),
    "rid-500": answer(4, b'{"code":500,"msg":"busy"}', 500),
    "clock": answer(5, b"", 200, b"Sun, 06 Nov 1994 08:49:37 GMT"),
    "clock-bad-date": answer(5, b"", 200, b"Sun, 31 Feb 1994 25:49:37 GMT"),
    "clock-no-date": answer(5, b"<html></html>"),
}
for name, data in uom.items():
    write("uom_answers", name, data)


# manifests: the manifest (0 version file, 1 build listing, 2 vehicle information, 3 digest manifest), 404 (bit 2),
# the helicopter's stable set or the automatic check (bit 3), then the manifest.
def build(name):
    return b"build of " + name


listing = b"""<table><tr><th>Name</th><th>Size</th></tr>
<tr><td><a href="ArduCopter.elf">ArduCopter.elf</a></td><td>900</td></tr>
<tr><td><a href="cygwin1.dll"><b>cygwin1.dll</b></a></td><td>100</td></tr>
<tr><td><a href="CopterStable/">CopterStable</a></td><td>-</td></tr></table>"""
info = b"""# the autopilot's vehicle information
class VehicleInfo(object):
    def __init__(self):
        self.options = {
    "ArduCopter": {
        "frames": {
            "quad": {
                "default_params_filename": ["default_params/copter.parm", "default_params/copter-quad.parm"],
                "external": False,  # comment
            },
            "hexa": { "default_params_filename": "default_params/copter.parm", "sitl": True, },
        },
    },
    "ArduPlane": { "frames": { "plane": { "default_params_filename": "default_params/plane.parm", }, }, },
    "Helicopter": { "frames": { "heli": { "default_params_filename": "default_params/copter-heli.parm" } } },
}
"""
names = [b"ArduCopter.elf", b"cygwin1.dll", b"CopterStable/ArduHeli.elf"]
sums = b"".join(hashlib.sha256(build(n)).hexdigest().encode() + b"  " + n + b"\n" for n in names)
manifests = {
    "version-newer": bytes([0]) + b"v9.9.9\n",
    "version-auto-beta": bytes([8]) + b"v1.2.3-beta4\r\nsecond line\n",
    "version-older": bytes([0]) + b"0.0.1",
    "version-404": bytes([4]) + b"Not Found",
    "listing": bytes([1]) + listing,
    "listing-stable": bytes([9]) + b'<table><tr><td><a href="ArduHeli.elf">ArduHeli.elf</a></td><td>50</td></tr></table>',
    "listing-without-table": bytes([1]) + b"<html><body>moved</body></html>",
    "vehicleinfo": bytes([2]) + info,
    "vehicleinfo-stable": bytes([10]) + info,
    "vehicleinfo-404": bytes([6]) + b"Not Found",
    "sums": bytes([3]) + sums,
    "sums-stable-star": bytes([11]) + sums.replace(b"  CopterStable", b" *CopterStable"),
    "sums-short": bytes([3]) + sums[:100],
}
for name, data in manifests.items():
    write("manifests", name, data)
