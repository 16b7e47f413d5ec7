#!/usr/bin/python3
# Writes the seed corpora of the fuzz targets for map and image files (osm_xml, jpeg_exif, tile_sets): small OSM
# files, small JPEG and TIFF images whose EXIF block exiftool writes (ImageMagick makes the pictures) and tile-set
# files of the cache's schema. ../shared/data has none of these kinds. Each jpeg_exif and tile_sets seed starts
# with the byte that picks what the target does with it (see the target's source).
# Run from the top of the checkout: tests/fuzz/make-map-file-corpus.py
import os
import sqlite3
import subprocess
import tempfile

from corpus_frames import write


# osm_xml: buildings with each kind of height, a courtyard made of two ways, and a file without bounds.
def osm(body, bounds=True):
    head = b'<?xml version="1.0" encoding="UTF-8"?>\n<osm version="0.6" generator="zvt">\n'
    if bounds:
        head += b' <bounds minlat="47.3967" minlon="8.5446" maxlat="47.3987" maxlon="8.5466"/>\n'
    return head + body + b"</osm>\n"


def nodes(first, points):
    return b"".join(b' <node id="%d" lat="%.7f" lon="%.7f"/>\n' % (first + i, lat, lon) for i, (lat, lon) in enumerate(points))


def way(id_, refs, tags):
    text = b' <way id="%d">\n' % id_
    text += b"".join(b'  <nd ref="%d"/>\n' % r for r in refs)
    text += b"".join(b'  <tag k="%s" v="%s"/>\n' % (k, v) for k, v in tags)
    return text + b" </way>\n"


square = [(47.3975, 8.5454), (47.3975, 8.5458), (47.3979, 8.5458), (47.3979, 8.5454)]
inner = [(47.3976, 8.5455), (47.3976, 8.5457), (47.3978, 8.5457), (47.3978, 8.5455)]
lshape = [(47.3970, 8.5450), (47.3970, 8.5453), (47.3971, 8.5453), (47.3971, 8.5451), (47.3973, 8.5451), (47.3973, 8.5450)]
write("osm_xml", "heights", osm(
    nodes(1, square) + nodes(11, lshape)
    + way(100, [1, 2, 3, 4, 1], [(b"building", b"yes"), (b"height", b"12.5")])
    + way(101, [11, 12, 13, 14, 15, 16, 11], [(b"building:levels", b"3")])
    + way(102, [4, 3, 2], [(b"building", b"shed")])
    + way(103, [1, 3, 11, 13], [(b"leisure", b"stadium")])))
write("osm_xml", "courtyard", osm(
    nodes(1, square) + nodes(5, inner)
    + way(200, [1, 2, 3, 4, 1], [])
    + way(201, [5, 6, 7, 8, 5], [])
    + b' <relation id="300">\n  <member type="way" ref="200" role="outer"/>\n'
      b'  <member type="way" ref="201" role="inner"/>\n  <member type="node" ref="1" role=""/>\n'
      b'  <tag k="type" v="multipolygon"/>\n  <tag k="building" v="apartments"/>\n </relation>\n'))
write("osm_xml", "no-bounds", osm(nodes(1, square) + way(100, [1, 2, 3, 4], [(b"building", b"kiosk")]), bounds=False))


# jpeg_exif: pictures with a capture time and GPS tags in either byte order, one without a time, and a TIFF.
def tool(*arguments):
    subprocess.run(arguments, check=True, stdout=subprocess.DEVNULL)


def image(extension, assignments, size="16x16"):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed." + extension)
        tool("convert", "-size", size, "gradient:navy-orange", "-quality", "60", path)
        tool("exiftool", "-q", "-overwrite_original", *assignments, path)
        with open(path, "rb") as f:
            return f.read()


when = "-ExifIFD:CreateDate=2024:05:01 10:00:00"
write("jpeg_exif", "jpeg-time", b"\x00" + image("jpg", [when, "-Make=Zvt"]))
write("jpeg_exif", "jpeg-gps", b"\x00" + image("jpg", [when, "-GPSLatitude=47.5", "-GPSLatitudeRef=N", "-GPSLongitude=8.5",
                                                         "-GPSLongitudeRef=E", "-GPSAltitude=410", "-GPSVersionID=2.3.0.0"]))
write("jpeg_exif", "jpeg-motorola", b"\x00" + image("jpg", ["-ExifByteOrder=Big-endian", when, "-Artist=Pilot"]))
write("jpeg_exif", "jpeg-no-time", b"\x00" + image("jpg", ["-Make=Zvt"]))
write("jpeg_exif", "tiff-time", b"\x01" + image("tif", [when], size="4x4"))


# tile_sets: files of the cache's schema, as an export writes them, merged and put in place of the cache.
schema = [
    "CREATE TABLE Tiles (tileID INTEGER PRIMARY KEY NOT NULL, hash TEXT NOT NULL UNIQUE, format TEXT NOT NULL, "
    "tile BLOB NULL, size INTEGER, type INTEGER, date INTEGER DEFAULT 0)",
    "CREATE INDEX hash ON Tiles ( hash, size, type )",
    "CREATE TABLE TileSets (setID INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL UNIQUE, typeStr TEXT, "
    "topleftLat REAL DEFAULT 0.0, topleftLon REAL DEFAULT 0.0, bottomRightLat REAL DEFAULT 0.0, "
    "bottomRightLon REAL DEFAULT 0.0, minZoom INTEGER DEFAULT 3, maxZoom INTEGER DEFAULT 3, type INTEGER DEFAULT -1, "
    "numTiles INTEGER DEFAULT 0, defaultSet INTEGER DEFAULT 0, date INTEGER DEFAULT 0)",
    "CREATE TABLE SetTiles (setID INTEGER, tileID INTEGER)",
    "CREATE TABLE TilesDownload (setID INTEGER, hash TEXT NOT NULL UNIQUE, type INTEGER, x INTEGER, y INTEGER, "
    "z INTEGER, state INTEGER DEFAULT 0)",
]


def tile_set(statements):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "set.db")
        db = sqlite3.connect(path)
        db.execute("PRAGMA page_size = 512")
        for statement in schema + statements:
            db.execute(statement)
        db.commit()
        db.execute("VACUUM")
        db.close()
        with open(path, "rb") as f:
            return f.read()


tiles = ("INSERT INTO Tiles(hash, format, tile, size, type, date) VALUES"
         " ('h1', 'png', x'89504E470D0A1A0A01', 9, 'CustomURL Custom', 5),"
         " ('h2', 'jpg', x'FFD8FF02', 4, 'Bing Road', 5),"
         " ('h3', 'png', x'89504E470D0A1A0A03', 9, 'Copernicus', 5)")
sets = ("INSERT INTO TileSets(setID, name, typeStr, topleftLat, topleftLon, bottomRightLat, bottomRightLon, minZoom,"
        " maxZoom, type, numTiles, defaultSet, date) VALUES"
        " (1, 'Default Tile Set', NULL, 0, 0, 0, 0, 3, 3, -1, 1, 1, 5),"
        " (2, 'Field', 'CustomURL Custom', 47.5, 8.0, 47.0, 8.5, 10, 11, 1, 2, 0, 5)")
links = "INSERT INTO SetTiles(setID, tileID) VALUES (1, 3), (2, 1), (2, 2)"
download = "INSERT INTO TilesDownload(setID, hash, type, x, y, z, state) VALUES (2, 'h9', 1, 536, 358, 10, 0)"
full = tile_set([tiles, sets, links, download])
write("tile_sets", "merge", b"\x00" + full)
write("tile_sets", "replace", b"\x01" + full)
write("tile_sets", "replace-empty", b"\x01" + tile_set([]))
