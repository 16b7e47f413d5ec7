#!/usr/bin/env node
// MAVLink peer on node-mavlink for the interoperability tests: one process handles a whole batch.
//
//   mavlink-peer.js registry           the messages node-mavlink knows: id, name, CRC extra, fields
//   mavlink-peer.js encode KEYHEX      for every known message one MAVLink 2 frame, one MAVLink 1 frame
//                                      (ids below 256) and one signed MAVLink 2 frame, filled with
//                                      deterministic values; prints one JSON line per frame
//   mavlink-peer.js decode KEYHEX      reads hex frames (one per line) from stdin, runs them as one stream
//                                      through the splitter and parser, prints one JSON line per packet
//   mavlink-peer.js tlog FILE          counts the frames of a telemetry log with the tlog splitter
//
// With --definitions DIR (before or after the mode) the peer uses the message classes that
// mavlink-definitions.js generated in DIR, and their CRC extras, instead of those node-mavlink ships.
//
// Values are printed in a form both sides can compare exactly: integers up to 32 bits as numbers,
// 64-bit integers as decimal strings, float and double as the hex of their IEEE bits, char arrays as text.
'use strict'

const fs = require('fs')
const path = require('path')
const { PassThrough } = require('stream')
const mavlink = require('node-mavlink')

const DIALECTS = ['minimal', 'common', 'standard', 'ardupilotmega', 'uavionix', 'icarous', 'asluav',
  'development', 'ualberta', 'storm32']

const args = process.argv.slice(2)
const definitionsAt = args.indexOf('--definitions')
const definitionsDir = definitionsAt >= 0 ? args.splice(definitionsAt, 2)[1] : null

function generatedRegistry(dir) {
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'manifest.json'), 'utf8'))
  const result = {}
  for (const file of manifest.files) {
    if (!file.loaded) continue
    Object.assign(result, require(path.resolve(dir, file.module + '.js')).REGISTRY)
  }
  return result
}

let cachedRegistry = null
function registry() {
  if (cachedRegistry) return cachedRegistry
  const result = {}
  if (definitionsDir) {
    Object.assign(result, generatedRegistry(definitionsDir))
  } else {
    for (const name of DIALECTS) {
      for (const [id, clazz] of Object.entries(mavlink[name].REGISTRY)) result[id] = clazz
    }
  }
  cachedRegistry = result
  return result
}

// Splitter options: the CRC extras of the generated classes when they are used, node-mavlink's own otherwise.
function splitterOptions() {
  if (!definitionsDir) return {}
  const magicNumbers = {}
  for (const [id, clazz] of Object.entries(registry())) magicNumbers[id] = clazz.MAGIC_NUMBER
  return { magicNumbers }
}

function elementType(field) {
  return field.type.replace('[]', '').replace('uint8_t_mavlink_version', 'uint8_t')
}

function canonicalElement(type, value) {
  switch (type) {
    case 'char': return typeof value === 'string' ? (value.length ? value.charCodeAt(0) : 0) : value
    case 'uint64_t': case 'int64_t': return BigInt(value).toString()
    case 'float': {
      const b = Buffer.alloc(4); b.writeFloatLE(value); return b.readUInt32LE(0).toString(16).padStart(8, '0')
    }
    case 'double': {
      const b = Buffer.alloc(8); b.writeDoubleLE(value); return b.readBigUInt64LE(0).toString(16).padStart(16, '0')
    }
    default: return value
  }
}

function canonicalValues(clazz, data) {
  const values = {}
  for (const field of clazz.FIELDS) {
    const type = elementType(field)
    const value = data[field.name]
    if (field.length && type === 'char') values[field.source] = value
    else if (field.length) values[field.source] = value.map(v => canonicalElement(type, v))
    else values[field.source] = canonicalElement(type, value)
  }
  return values
}

// xorshift32: the same sequence on every run.
function makeRandom(seed) {
  let state = (seed * 2654435761 + 12345) >>> 0 || 1
  return () => {
    state ^= state << 13; state >>>= 0
    state ^= state >>> 17
    state ^= state << 5; state >>>= 0
    return state
  }
}

function randomElement(type, next) {
  switch (type) {
    case 'char': return 32 + next() % 95
    case 'uint8_t': return next() & 0xff
    case 'int8_t': return (next() & 0xff) - 128
    case 'uint16_t': return next() & 0xffff
    case 'int16_t': return (next() & 0xffff) - 32768
    case 'uint32_t': return next() >>> 0
    case 'int32_t': return next() | 0
    case 'uint64_t': return (BigInt(next()) << 32n) | BigInt(next())
    case 'int64_t': return BigInt.asIntN(64, (BigInt(next()) << 32n) | BigInt(next()))
    // Values exactly representable in their type, so the bits survive every conversion.
    case 'float': return ((next() % (1 << 24)) - (1 << 23)) / 2 ** (next() % 16)
    case 'double': return ((next() % (1 << 30)) * 4096 + (next() % 4096) - 2 ** 41) / 2 ** (next() % 30)
    default: throw new Error(`unknown type ${type}`)
  }
}

function fill(clazz, seed) {
  const next = makeRandom(seed)
  const data = new clazz()
  for (const field of clazz.FIELDS) {
    const type = elementType(field)
    if (field.length && type === 'char') {
      const length = next() % (field.length + 1)
      let text = ''
      for (let i = 0; i < length; i++) text += String.fromCharCode(32 + next() % 95)
      data[field.name] = text
    } else if (field.length) {
      data[field.name] = Array.from({ length: field.length }, () => randomElement(type, next))
    } else {
      data[field.name] = randomElement(type, next)
    }
  }
  return data
}

function encode(key) {
  const reg = registry()
  const out = []
  const sysid = 7
  const compid = 9
  let seq = 0
  // A fixed start time keeps the frames, and so the tests that scan them, the same on every run.
  let timestamp = 1700000000000
  for (const id of Object.keys(reg).map(Number).sort((a, b) => a - b)) {
    const clazz = reg[id]
    const data = fill(clazz, id + 1)
    const values = canonicalValues(clazz, data)
    const emit = (variant, frame, extra = {}) =>
      out.push(JSON.stringify({ variant, msgid: id, name: clazz.MSG_NAME, frame: frame.toString('hex'), values, ...extra }))
    emit('v2', new mavlink.MavLinkProtocolV2(sysid, compid).serialize(data, seq++ & 255))
    if (id < 256) emit('v1', new mavlink.MavLinkProtocolV1(sysid, compid).serialize(data, seq++ & 255))
    const protocol = new mavlink.MavLinkProtocolV2(sysid, compid, mavlink.MavLinkProtocolV2.IFLAG_SIGNED)
    const signedFrame = protocol.sign(protocol.serialize(data, seq++ & 255), 5, key, timestamp++)
    emit('signed', signedFrame, { linkId: 5 })
  }
  process.stdout.write(out.join('\n') + '\n')
}

function decode(key, input) {
  const reg = registry()
  const bytes = Buffer.from(input.split(/\s+/).filter(Boolean).join(''), 'hex')
  const source = new PassThrough()
  const splitter = new mavlink.MavLinkPacketSplitter({}, splitterOptions())
  const lines = []
  source.pipe(splitter).pipe(new mavlink.MavLinkPacketParser()).on('data', packet => {
    const clazz = reg[packet.header.msgid]
    const record = {
      msgid: packet.header.msgid,
      sysid: packet.header.sysid,
      compid: packet.header.compid,
      version: packet.protocol instanceof mavlink.MavLinkProtocolV1 ? 1 : 2,
      length: packet.header.payloadLength,
      signed: !!packet.signature,
    }
    if (packet.signature) {
      record.signatureOk = packet.signature.matches(key)
      record.linkId = packet.signature.linkId
      record.timestamp = packet.signature.timestamp
    }
    if (clazz) record.values = canonicalValues(clazz, packet.protocol.data(packet.payload, clazz))
    lines.push(JSON.stringify(record))
  }).on('end', () => {
    lines.push(JSON.stringify({
      summary: { valid: splitter.validPackages, invalid: splitter.invalidPackages, unknown: splitter.unknownPackagesCount },
    }))
    process.stdout.write(lines.join('\n') + '\n')
  })
  source.end(bytes)
}

function describeRegistry() {
  const reg = registry()
  const messages = Object.keys(reg).map(Number).sort((a, b) => a - b).map(id => {
    const clazz = reg[id]
    return {
      id, name: clazz.MSG_NAME, crcExtra: clazz.MAGIC_NUMBER, length: clazz.PAYLOAD_LENGTH,
      fields: clazz.FIELDS.map(f => ({ name: f.source, type: elementType(f), length: f.length, offset: f.offset, extension: f.extension })),
    }
  })
  process.stdout.write(JSON.stringify({ messages }) + '\n')
}

const [mode, keyHex] = args
const key = Buffer.from(keyHex || '', 'hex')
if (mode === 'registry') {
  describeRegistry()
} else if (mode === 'encode') {
  encode(key)
} else if (mode === 'decode') {
  const chunks = []
  process.stdin.on('data', c => chunks.push(c)).on('end', () => decode(key, Buffer.concat(chunks).toString()))
} else if (mode === 'tlog') {
  const splitter = new mavlink.MavLinkTLogPacketSplitter({}, splitterOptions())
  const source = new PassThrough()
  let frames = 0
  source.pipe(splitter).on('data', () => { frames++ }).on('end', () => {
    process.stdout.write(JSON.stringify({ frames, invalid: splitter.invalidPackages, unknown: splitter.unknownPackagesCount }) + '\n')
  })
  source.end(fs.readFileSync(keyHex))
} else {
  process.stderr.write('usage: mavlink-peer.js [--definitions DIR] registry | encode KEYHEX | decode KEYHEX | tlog FILE\n')
  process.exit(2)
}
