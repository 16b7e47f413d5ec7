#!/usr/bin/env node
// Reads a telemetry log with node-mavlink's tlog splitter and parser and prints one JSON line per frame:
// {msgid, sysid, compid, seq, length}, then {summary: {frames, invalid, unknown}}.
//
//   mavlink-tlog.js FILE
'use strict'

const { PassThrough } = require('stream')
const fs = require('fs')
const mavlink = require('node-mavlink')

const file = process.argv[2]
if (!file) {
  process.stderr.write('usage: mavlink-tlog.js FILE\n')
  process.exit(2)
}
const source = new PassThrough()
const splitter = new mavlink.MavLinkTLogPacketSplitter()
const lines = []
source.pipe(splitter).pipe(new mavlink.MavLinkPacketParser()).on('data', packet => {
  lines.push(JSON.stringify({
    msgid: packet.header.msgid, sysid: packet.header.sysid, compid: packet.header.compid,
    seq: packet.header.seq, length: packet.header.payloadLength,
  }))
}).on('end', () => {
  lines.push(JSON.stringify({
    summary: { frames: lines.length, invalid: splitter.invalidPackages, unknown: splitter.unknownPackagesCount },
  }))
  process.stdout.write(lines.join('\n') + '\n')
})
source.end(fs.readFileSync(file))
