#!/usr/bin/env node
// Signed and unsigned frames made by node-mavlink for the signing tests.
//
//   mavlink-sign.js KEYTEXT WRONGTEXT   prints one JSON line per frame: {name, frame (hex)}
//
// Keys are the SHA-256 digest of the texts. Frames come from system 42, component 1, link id 3, with
// signing time stamps taken from the clock, one step apart.
'use strict'

const mavlink = require('node-mavlink')

const [keyText, wrongText] = process.argv.slice(2)
if (keyText === undefined || wrongText === undefined) {
  process.stderr.write('usage: mavlink-sign.js KEYTEXT WRONGTEXT\n')
  process.exit(2)
}
const key = mavlink.MavLinkPacketSignature.key(keyText)
const wrongKey = mavlink.MavLinkPacketSignature.key(wrongText)

const heartbeat = new mavlink.minimal.Heartbeat()
heartbeat.type = 2
heartbeat.autopilot = 12
heartbeat.baseMode = 81
heartbeat.customMode = 0
heartbeat.systemStatus = 4
heartbeat.mavlinkVersion = 3

const radio = new mavlink.common.RadioStatus()
radio.rssi = 200
radio.remrssi = 190
radio.txbuf = 90
radio.noise = 10
radio.remnoise = 11
radio.rxerrors = 0
radio.fixed = 0

let seq = 0
let timestamp = Date.now()
const out = []
const unsigned = (name, data) => {
  const frame = new mavlink.MavLinkProtocolV2(42, 1).serialize(data, seq++ & 255)
  out.push(JSON.stringify({ name, frame: frame.toString('hex') }))
}
const signed = (name, data, signingKey) => {
  const protocol = new mavlink.MavLinkProtocolV2(42, 1, mavlink.MavLinkProtocolV2.IFLAG_SIGNED)
  const frame = protocol.sign(protocol.serialize(data, seq++ & 255), 3, signingKey, timestamp++)
  out.push(JSON.stringify({ name, frame: frame.toString('hex') }))
}

signed('heartbeat signed', heartbeat, key)
unsigned('heartbeat unsigned', heartbeat)
unsigned('radio unsigned', radio)
signed('heartbeat wrong key', heartbeat, wrongKey)
signed('radio wrong key', radio, wrongKey)
signed('heartbeat signed again', heartbeat, key)
process.stdout.write(out.join('\n') + '\n')
