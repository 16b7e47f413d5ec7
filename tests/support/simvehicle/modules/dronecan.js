// A DroneCAN bus behind the autopilot's CAN forwarding: MAV_CMD_CAN_FORWARD (param1 the 1-based bus, 0 stops)
// selects the bus whose frames travel as CAN_FRAME; scripted nodes on it send NodeStatus once a second and answer
// GetNodeInfo, GetSet (read by index or name, write) and ExecuteOpcode. Written from the DroneCAN frame format:
// tail byte (start, end, toggle, transfer id), multi-frame transfers with a CRC-16-CCITT-FALSE seeded by the data
// type signature. Every request a node receives is announced as {"event":"dronecan-request","node","type",
// "index","name","value" (a written value or null),"transferId","t" (ms)}. Off unless --with dronecan.
'use strict'

const SIGNATURES = {
  1: 0xEE468A8121C46A9En, 5: 0x569E05394A3017F0n, 10: 0x3B131AC5EB69D2CDn, 11: 0xA7B622F939D1A4D5n,
  341: 0x0F0868D0C1A7C6F1n,
}

function crc16(bytes, crc = 0xffff) {
  for (const b of bytes) {
    crc ^= b << 8
    for (let i = 0; i < 8; i++) crc = crc & 0x8000 ? ((crc << 1) ^ 0x1021) & 0xffff : (crc << 1) & 0xffff
  }
  return crc
}

function signatureBytes(signature) {
  const b = Buffer.alloc(8)
  b.writeBigUInt64LE(signature)
  return b
}

// The frames of one transfer: [{ data: [...] }] with the tail byte last.
function splitTransfer(payload, signature, transferId, corruptCrc) {
  const tid = transferId & 31
  if (payload.length <= 7) return [[...payload, 0xc0 | tid]]
  let crc = crc16(payload, crc16(signatureBytes(signature)))
  if (corruptCrc) crc ^= 0x0101
  const bytes = [crc & 0xff, crc >> 8, ...payload]
  const frames = []
  let toggle = 0
  for (let offset = 0; offset < bytes.length; offset += 7) {
    const chunk = bytes.slice(offset, offset + 7)
    const start = offset === 0 ? 0x80 : 0
    const end = offset + 7 >= bytes.length ? 0x40 : 0
    frames.push([...chunk, start | end | (toggle << 5) | tid])
    toggle ^= 1
  }
  return frames
}

function int64Bytes(value) {
  const b = Buffer.alloc(8)
  b.writeBigInt64LE(BigInt.asIntN(64, BigInt(value)))
  return [...b]
}

function floatBytes(value) {
  const b = Buffer.alloc(4)
  b.writeFloatLE(value)
  return [...b]
}

// uavcan.protocol.param.Value after 5 void bits: the tag in the low 3 bits of a byte, then the body.
function valueBytes(type, value) {
  if (value === undefined || value === null) return [0]
  switch (type) {
    case 'int': return [1, ...int64Bytes(value)]
    case 'real': return [2, ...floatBytes(value)]
    case 'bool': return [3, value ? 1 : 0]
    case 'string': {
      const text = [...Buffer.from(String(value), 'utf8')]
      return [4, text.length, ...text]
    }
  }
  return [0]
}

// uavcan.protocol.param.NumericValue after 6 void bits.
function numericBytes(type, value) {
  if (value === undefined || value === null) return [0]
  if (type === 'int') return [1, ...int64Bytes(value)]
  if (type === 'real') return [2, ...floatBytes(value)]
  return [0]
}

function getSetResponse(param) {
  if (!param) return [0, 0, 0, 0]
  return [
    ...valueBytes(param.type, param.value), ...valueBytes(param.type, param.default),
    ...numericBytes(param.type, param.max), ...numericBytes(param.type, param.min),
    ...Buffer.from(param.name, 'utf8'),
  ]
}

function nodeStatusBytes(node, uptime) {
  const b = Buffer.alloc(7)
  b.writeUInt32LE(uptime >>> 0, 0)
  b[4] = ((node.health & 3) << 6) | ((node.mode & 7) << 3) | (node.subMode & 7)
  b.writeUInt16LE(node.vendorCode & 0xffff, 5)
  return [...b]
}

function nodeInfoBytes(node, uptime) {
  const out = nodeStatusBytes(node, uptime)
  const commit = Buffer.alloc(4)
  commit.writeUInt32LE(node.vcsCommit >>> 0)
  const image = Buffer.alloc(8)
  image.writeBigUInt64LE(BigInt(node.imageCrc))
  out.push(node.swMajor, node.swMinor, 0, ...commit, ...image, node.hwMajor, node.hwMinor)
  out.push(...Array(16).fill(0), 0) // unique id, empty certificate
  out.push(...Buffer.from(node.name, 'utf8'))
  return out
}

// GetSet request: 13-bit index and the value tag in the first two bytes, the value's body, the name to the end.
function parseGetSet(bytes) {
  const index = bytes[0] | ((bytes[1] >> 3) << 8)
  const tag = bytes[1] & 7
  let offset = 2
  let value = null
  if (tag === 1) { value = Number(Buffer.from(bytes.slice(2, 10)).readBigInt64LE()); offset = 10 }
  else if (tag === 2) { value = Buffer.from(bytes.slice(2, 6)).readFloatLE(); offset = 6 }
  else if (tag === 3) { value = bytes[2] !== 0; offset = 3 }
  else if (tag === 4) { const n = bytes[2]; value = Buffer.from(bytes.slice(3, 3 + n)).toString('utf8'); offset = 3 + n }
  return { index, tag, value, name: Buffer.from(bytes.slice(offset)).toString('utf8') }
}

function nodeDefaults(node) {
  return {
    bus: 1, name: '', silent: false, corruptCrc: false, health: 0, mode: 0, subMode: 0, vendorCode: 0, uptime: 0,
    swMajor: 1, swMinor: 0, vcsCommit: 0, imageCrc: 0, hwMajor: 1, hwMinor: 0, params: [], ...node,
  }
}

module.exports = {
  name: 'dronecan',
  description: 'a DroneCAN bus with scripted nodes behind MAV_CMD_CAN_FORWARD and CAN_FRAME',
  enabled: false,
  usage: `  --dronecan JSON|@FILE   the nodes: [{"id", "bus" (1-based, default 1), "name", "silent" (answers nothing),
                          "corruptCrc" (multi-frame answers with a bad CRC), "health", "mode", "uptime" (s, as sent),
                          "swMajor", "swMinor", "vcsCommit", "imageCrc", "hwMajor", "hwMinor",
                          "params": [{"name", "type" int|real|bool|string, "value", "default", "min", "max"}]}]
  --rid-module JSON       adds the remote-ID module (lib/remote-id-module.js) with these overrides ({} for none)
  the control dronecan replaces the nodes with its JSON list; dronecan-state answers {"forwardBus", "nodes"};
  a node keeps the parameters it was told to save (ExecuteOpcode 0) across reboots`,
  options: [
    { flag: '--dronecan', arg: 'JSON', apply: (s, v) => { s.dronecan = require('../lib/options').readJsonArgument(v) } },
    {
      flag: '--rid-module', arg: 'JSON', apply: (s, v) => {
        const { remoteIdModule } = require('../lib/remote-id-module')
        s.dronecan = [...(s.dronecan || []), remoteIdModule(require('../lib/options').readJsonArgument(v))]
      },
    },
  ],

  defaults() {
    return { dronecan: [] }
  },

  register(sim) {
    let forwardBus = 0
    let nodes = []
    const statusIds = new Map()
    const partial = new Map()

    const load = list => {
      nodes = (list || []).map(nodeDefaults)
      for (const node of nodes) node.params = node.params.map(p => ({ ...p }))
    }
    const uptime = node => node.uptime

    const sendFrames = (node, identifier, frames) => {
      for (const data of frames) {
        sim.send('CAN_FRAME', {
          target_system: 0, target_component: 0, bus: node.bus - 1, len: data.length,
          id: (identifier | 0x80000000) >>> 0, data,
        })
      }
    }

    const broadcastStatus = () => {
      for (const node of nodes) {
        if (node.bus !== forwardBus) continue
        const tid = statusIds.get(node.id) || 0
        statusIds.set(node.id, (tid + 1) & 31)
        sendFrames(node, (16 << 24) | (341 << 8) | node.id, splitTransfer(nodeStatusBytes(node, uptime(node)), 0n, tid))
      }
    }

    const respond = (node, type, destination, transferId, payload) => {
      const identifier = (((16 << 24) | (type << 16) | (destination << 8) | 0x80 | node.id) >>> 0)
      sendFrames(node, identifier, splitTransfer(payload, SIGNATURES[type], transferId, node.corruptCrc))
    }

    const serve = (node, type, source, transferId, payload) => {
      const event = {
        event: 'dronecan-request', t: Math.round(sim.now()), node: node.id, type, transferId, index: null, name: null,
        value: null,
      }
      let answer = null
      if (type === 1) {
        answer = nodeInfoBytes(node, uptime(node))
      } else if (type === 11) {
        const request = parseGetSet(payload)
        Object.assign(event, { index: request.index, name: request.name, value: request.value })
        const param = request.name ? node.params.find(p => p.name === request.name) : node.params[request.index]
        if (param && request.tag !== 0) param.value = request.value
        answer = getSetResponse(param)
      } else if (type === 10) {
        event.value = payload[0]
        answer = [...payload.slice(1, 7), 0x80] // the argument back and ok
        // Save: the node's configuration keeps the values, so that they survive a reboot.
        const stored = payload[0] === 0 && (sim.config.dronecan || []).find(n => n.id === node.id && (n.bus || 1) === node.bus)
        if (stored) stored.params = node.params.map(p => ({ ...p }))
      }
      sim.event(event)
      if (answer && !node.silent) respond(node, type, source, transferId, answer)
    }

    // Reassembles the station's transfers, per identifier.
    const receive = fields => {
      if (forwardBus === 0 || fields.bus !== forwardBus - 1) return
      const id = fields.id & 0x1fffffff
      if (!(id & 0x80) || !(id & 0x8000)) return // only requests are served
      const data = fields.data.slice(0, fields.len)
      if (!data.length) return
      const tail = data[data.length - 1]
      const body = data.slice(0, -1)
      const type = (id >> 16) & 0xff
      const destination = (id >> 8) & 0x7f
      const source = id & 0x7f
      let payload = null
      if (tail & 0x80 && tail & 0x40) {
        payload = body
      } else if (tail & 0x80) {
        partial.set(id, { crc: body[0] | (body[1] << 8), bytes: body.slice(2), toggle: 1 })
        return
      } else {
        const state = partial.get(id)
        if (!state || ((tail >> 5) & 1) !== state.toggle) { partial.delete(id); return }
        state.bytes.push(...body)
        state.toggle ^= 1
        if (!(tail & 0x40)) return
        partial.delete(id)
        if (crc16(state.bytes, crc16(signatureBytes(SIGNATURES[type] || 0n))) !== state.crc) return
        payload = state.bytes
      }
      const node = nodes.find(n => n.id === destination && n.bus === forwardBus)
      if (node) serve(node, type, source, tail & 31, payload)
    }

    sim.onCommand(32000, command => {
      forwardBus = Math.trunc(command.params[0])
      return 0
    })
    sim.on('CAN_FRAME', fields => receive(fields))
    sim.onBoot(() => {
      load(sim.config.dronecan)
      forwardBus = 0
      sim.every(sim.scaled(1000), broadcastStatus)
    })

    sim.control('dronecan', arg => {
      sim.config.dronecan = JSON.parse(arg || '[]')
      load(sim.config.dronecan)
    }, 'JSON', 'replace the DroneCAN nodes with this list')
    sim.control('dronecan-state', () => ({
      forwardBus, nodes: nodes.map(n => ({ id: n.id, bus: n.bus, params: n.params })),
    }), '', 'the bus being forwarded and the nodes with their parameters')
  },
}
