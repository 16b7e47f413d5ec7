#!/usr/bin/env node
// Another ground station on node-mavlink: uploads a mission to the simulated vehicle over UDP, as a second
// station changing the vehicle's mission behind the station under test.
//
//   other-station.js PORT ITEMS_JSON     ITEMS_JSON: [{command, frame, param1..4, x, y (degrees x 1e7), z}]
//
// Prints {"event":"done"} and exits 0 when the vehicle accepted the mission; exits 1 on a rejection or after
// 20 s without an answer.
'use strict'

const dgram = require('dgram')
const mav = require('./lib/mavlink')

const SYSID = 254
const COMPID = 190
const [port, itemsText] = process.argv.slice(2)
const items = JSON.parse(itemsText || '[]')
const socket = dgram.createSocket('udp4')
const splitter = new mav.mavlink.MavLinkPacketSplitter({}, { magicNumbers: mav.MAGIC_NUMBERS })
const parser = new mav.mavlink.MavLinkPacketParser()
splitter.pipe(parser)
let seq = 0

function send(name, fields) {
  const data = mav.fromJson(mav.byName(name), { target_system: 1, target_component: 1, mission_type: 0, ...fields })
  const buffer = new mav.mavlink.MavLinkProtocolV2(SYSID, COMPID).serialize(data, seq)
  seq = (seq + 1) & 255
  socket.send(buffer, Number(port), '127.0.0.1')
}

function finish(code, event) {
  process.stdout.write(JSON.stringify(event) + '\n')
  socket.close()
  process.exit(code)
}

parser.on('data', packet => {
  const clazz = mav.byId(packet.header.msgid)
  if (!clazz) return
  const fields = mav.toJson(clazz, packet.protocol.data(packet.payload, clazz))
  if (fields.target_system !== undefined && fields.target_system !== SYSID) return
  if (clazz.MSG_NAME === 'MISSION_REQUEST_INT' || clazz.MSG_NAME === 'MISSION_REQUEST') {
    const item = items[fields.seq]
    if (!item) return
    send('MISSION_ITEM_INT', {
      seq: fields.seq, frame: item.frame === undefined ? 3 : item.frame, command: item.command,
      current: 0, autocontinue: 1, param1: item.param1 || 0, param2: item.param2 || 0, param3: item.param3 || 0,
      param4: item.param4 || 0, x: item.x, y: item.y, z: item.z,
    })
  } else if (clazz.MSG_NAME === 'MISSION_ACK') {
    finish(fields.type === 0 ? 0 : 1, { event: fields.type === 0 ? 'done' : 'error', result: fields.type })
  }
})

socket.on('message', chunk => splitter.write(chunk))
socket.bind(0, '127.0.0.1', () => {
  send('HEARTBEAT', { type: 6, autopilot: 8, base_mode: 0, custom_mode: 0, system_status: 4, mavlink_version: 3 })
  send('MISSION_COUNT', { count: items.length })
})
setTimeout(() => finish(1, { event: 'error', reason: 'timeout' }), 20000)
