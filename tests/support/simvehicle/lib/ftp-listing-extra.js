// Extra entries for the FTP listings of chosen directories, served ahead of the directory's real entries: the
// kinds of entry a real directory tree cannot hold here ("D.", "D..", names with a slash, a file entry without
// its size, other kinds), set with the control "ftp-extra".
'use strict'

const path = require('path')

// "/APM/scripts/", "APM/scripts" and "/APM//scripts" all name "/APM/scripts".
function normalize(vehiclePath) {
  const clean = path.posix.normalize('/' + String(vehiclePath).replace(/\\/g, '/'))
  return clean.length > 1 ? clean.replace(/\/+$/, '') : clean
}

class ListingExtras {
  constructor() { this.byPath = new Map() }

  // {"<vehicle path>": ["<entry>", ...], ...} replaces every earlier setting; {} clears them.
  set(settings) {
    this.byPath.clear()
    for (const [dir, entries] of Object.entries(settings || {})) {
      if (!Array.isArray(entries)) throw new Error(`ftp-extra: the entries of "${dir}" are not a list`)
      this.byPath.set(normalize(dir), entries.map(String))
    }
  }

  entries(vehiclePath) { return this.byPath.get(normalize(vehiclePath)) || [] }
}

module.exports = { ListingExtras, normalize }
