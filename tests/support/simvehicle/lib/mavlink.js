// MAVLink message classes of node-mavlink by name and id, the few messages it lacks, and conversions
// between message objects and plain JSON (field names as in the MAVLink definitions, e.g. target_system).
'use strict'

const mavlink = require('node-mavlink')

const DIALECTS = ['minimal', 'common', 'standard', 'ardupilotmega']
const BY_ID = new Map()
const BY_NAME = new Map()
for (const dialect of DIALECTS) {
  for (const clazz of Object.values(mavlink[dialect].REGISTRY)) {
    if (!BY_ID.has(clazz.MSG_ID)) register(clazz)
  }
}
const MAGIC_NUMBERS = { ...mavlink.MSG_ID_MAGIC_NUMBER }

function register(clazz) {
  BY_ID.set(clazz.MSG_ID, clazz)
  BY_NAME.set(clazz.MSG_NAME, clazz)
}

const TYPE_SIZE = {
  char: 1, int8_t: 1, uint8_t: 1, int16_t: 2, uint16_t: 2, int32_t: 4, uint32_t: 4, float: 4,
  int64_t: 8, uint64_t: 8, double: 8,
}

function x25(bytes, crc = 0xffff) {
  for (const b of bytes) {
    let t = (b ^ (crc & 0xff)) & 0xff
    t = (t ^ (t << 4)) & 0xff
    crc = ((crc >> 8) ^ (t << 8) ^ (t << 3) ^ (t >> 4)) & 0xffff
  }
  return crc
}

function camel(source) {
  return source.replace(/_([a-z0-9])/g, (_, c) => c.toUpperCase())
}

// Makes a message class from its definition: fields as [type, name] in definition order ("uint8_t[8]" for
// arrays), with the string '...' before the extension fields. Wire order and CRC extra follow the MAVLink rules.
function defineMessage(id, name, definition) {
  const parsed = []
  let extension = false
  for (const entry of definition) {
    if (entry === '...') { extension = true; continue }
    const [type, source] = entry
    const match = /^(\w+)(?:\[(\d+)\])?$/.exec(type)
    const base = match[1]
    parsed.push({ base, source, length: match[2] ? Number(match[2]) : 0, extension, size: TYPE_SIZE[base] })
  }
  const core = parsed.filter(f => !f.extension)
  const ordered = core.map((f, i) => ({ f, i })).sort((a, b) => b.f.size - a.f.size || a.i - b.i).map(x => x.f)
    .concat(parsed.filter(f => f.extension))
  const bytes = [...Buffer.from(`${name} `)]
  for (const f of ordered.filter(x => !x.extension)) {
    bytes.push(...Buffer.from(`${f.base} ${f.source} `))
    if (f.length) bytes.push(f.length)
  }
  const crc = x25(bytes)
  let offset = 0
  const fields = ordered.map(f => {
    const field = new mavlink.MavLinkPacketField(f.source, camel(f.source), offset, f.extension, f.size,
      f.length ? `${f.base}[]` : f.base, '', f.length)
    offset += f.size * (f.length || 1)
    return field
  })
  const clazz = class extends mavlink.MavLinkData {}
  Object.defineProperty(clazz, 'name', { value: name })
  clazz.MSG_ID = id
  clazz.MSG_NAME = name
  clazz.PAYLOAD_LENGTH = offset
  clazz.MAGIC_NUMBER = (crc & 0xff) ^ (crc >> 8)
  clazz.FIELDS = fields
  register(clazz)
  MAGIC_NUMBERS[id] = clazz.MAGIC_NUMBER
  return clazz
}

// Not in node-mavlink 2.3.0 (its mappings dropped it), still requested by stations.
defineMessage(300, 'PROTOCOL_VERSION', [
  ['uint16_t', 'version'], ['uint16_t', 'min_version'], ['uint16_t', 'max_version'],
  ['uint8_t[8]', 'spec_version_hash'], ['uint8_t[8]', 'library_version_hash'],
])

// Component metadata and the event protocol (development messages node-mavlink lacks), in wire order.
defineMessage(397, 'COMPONENT_METADATA', [
  ['uint32_t', 'time_boot_ms'], ['uint32_t', 'file_crc'], ['char[100]', 'uri'],
])
defineMessage(410, 'EVENT', [
  ['uint32_t', 'id'], ['uint32_t', 'event_time_boot_ms'], ['uint16_t', 'sequence'],
  ['uint8_t', 'destination_component'], ['uint8_t', 'destination_system'], ['uint8_t', 'log_levels'],
  ['uint8_t[40]', 'arguments'],
])
defineMessage(411, 'CURRENT_EVENT_SEQUENCE', [['uint16_t', 'sequence'], ['uint8_t', 'flags']])
defineMessage(412, 'REQUEST_EVENT', [
  ['uint16_t', 'first_sequence'], ['uint16_t', 'last_sequence'], ['uint8_t', 'target_system'],
  ['uint8_t', 'target_component'],
])
defineMessage(413, 'RESPONSE_EVENT_ERROR', [
  ['uint16_t', 'sequence'], ['uint16_t', 'sequence_oldest_available'], ['uint8_t', 'target_system'],
  ['uint8_t', 'target_component'], ['uint8_t', 'reason'],
])

// The ground-station control status (a development message node-mavlink lacks).
defineMessage(512, 'CONTROL_STATUS', [['uint8_t', 'flags'], ['uint8_t', 'gcs_main'], ['uint8_t[10]', 'gcs_secondary']])

// A class with the layout and CRC of `clazz` whose field `source` is carried as raw uint32 bits
// (parameter values in either encoding).
function withRawField(clazz, source) {
  const raw = class extends mavlink.MavLinkData {}
  Object.defineProperty(raw, 'name', { value: `${clazz.name}Raw` })
  for (const key of ['MSG_ID', 'MSG_NAME', 'PAYLOAD_LENGTH', 'MAGIC_NUMBER']) raw[key] = clazz[key]
  raw.FIELDS = clazz.FIELDS.map(f => f.source !== source ? f
    : new mavlink.MavLinkPacketField(f.source, f.name, f.offset, f.extension, 4, 'uint32_t', f.units, 0))
  return raw
}

// The class for MAVLink 1 frames of `clazz`: the same fields without the extensions, which MAVLink 1 leaves out.
const V1_CLASSES = new Map()
function v1Class(clazz) {
  if (!clazz.FIELDS.some(f => f.extension)) return clazz
  if (!V1_CLASSES.has(clazz)) {
    const v1 = class extends mavlink.MavLinkData {}
    Object.defineProperty(v1, 'name', { value: `${clazz.name}V1` })
    for (const key of ['MSG_ID', 'MSG_NAME', 'MAGIC_NUMBER']) v1[key] = clazz[key]
    v1.FIELDS = clazz.FIELDS.filter(f => !f.extension)
    v1.PAYLOAD_LENGTH = v1.FIELDS.reduce((end, f) => Math.max(end, f.offset + f.size * (f.length || 1)), 0)
    V1_CLASSES.set(clazz, v1)
  }
  return V1_CLASSES.get(clazz)
}

function byName(name) { return BY_NAME.get(String(name).toUpperCase()) || null }
function byId(id) { return BY_ID.get(Number(id)) || null }

function lookup(nameOrId) {
  if (nameOrId === undefined || nameOrId === null) return null
  if (typeof nameOrId === 'number' || /^\d+$/.test(String(nameOrId))) return byId(Number(nameOrId))
  return byName(nameOrId)
}

function elementType(field) {
  return field.type.replace('[]', '').replace('uint8_t_mavlink_version', 'uint8_t')
}

function jsonValue(value) {
  if (typeof value === 'bigint') return value.toString()
  if (typeof value === 'number' && !Number.isFinite(value)) return null
  if (Array.isArray(value)) return value.map(jsonValue)
  return value
}

function toJson(clazz, data) {
  const out = {}
  for (const field of clazz.FIELDS) out[field.source] = jsonValue(data[field.name])
  return out
}

function coerce(type, value) {
  switch (type) {
    case 'uint64_t': case 'int64_t': return BigInt(value === null || value === undefined ? 0 : value)
    case 'float': case 'double': return value === null ? NaN : Number(value)
    case 'char': return typeof value === 'string' ? (value.length ? value.charCodeAt(0) : 0) : Number(value)
    default: return Math.trunc(Number(value))
  }
}

// A message object of `clazz` from JSON fields; missing fields are zero (empty for text).
function fromJson(clazz, fields = {}) {
  const data = new clazz()
  for (const field of clazz.FIELDS) {
    const type = elementType(field)
    let value = fields[field.source]
    if (value === undefined) value = fields[field.name]
    if (field.length && type === 'char') {
      data[field.name] = value === undefined || value === null ? '' : String(value)
    } else if (field.length) {
      const list = Array.isArray(value) ? value : []
      data[field.name] = Array.from({ length: field.length }, (_, i) => coerce(type, list[i] === undefined ? 0 : list[i]))
    } else {
      data[field.name] = coerce(type, value === undefined ? 0 : value)
    }
  }
  return data
}

module.exports = {
  mavlink, MAGIC_NUMBERS, byName, byId, lookup, defineMessage, withRawField, v1Class, toJson, fromJson, jsonValue, x25,
  names: () => [...BY_NAME.keys()],
}
