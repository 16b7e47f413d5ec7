// The parameter protocol over a small table: PARAM_REQUEST_LIST, PARAM_REQUEST_READ (by index or name) and
// PARAM_SET, with values in the byte-wise (PX4) or C-cast (ArduPilot) encoding, and for PX4 the
// "_HASH_CHECK" value ahead of the list.
'use strict'

const mav = require('../lib/mavlink')

const TYPES = { UINT8: 1, INT8: 2, UINT16: 3, INT16: 4, UINT32: 5, INT32: 6, UINT64: 7, INT64: 8, REAL32: 9, REAL64: 10 }
// Width of a value in the hash; PARAM_VALUE itself carries four bytes, so the 64-bit types send their low four
// bytes (REAL64 as a single-precision float).
const WIDTH = { 1: 1, 2: 1, 3: 2, 4: 2, 5: 4, 6: 4, 7: 8, 8: 8, 9: 4, 10: 8 }

function parseType(text) {
  if (typeof text === 'number') return text
  const key = String(text).toUpperCase().replace(/^MAV_PARAM_TYPE_/, '')
  if (key in TYPES) return TYPES[key]
  if (/^\d+$/.test(key) && Object.values(TYPES).includes(Number(key))) return Number(key)
  throw new Error(`unsupported parameter type "${text}"`)
}

// The value as the four bytes of the byte-wise (union) encoding, as an unsigned 32-bit number.
function unionBits(type, value) {
  const b = Buffer.alloc(4)
  switch (type) {
    case 1: b.writeUInt8(value & 0xff); break
    case 2: b.writeInt8(((value & 0xff) << 24) >> 24); break
    case 3: b.writeUInt16LE(value & 0xffff); break
    case 4: b.writeInt16LE(((value & 0xffff) << 16) >> 16); break
    case 5: b.writeUInt32LE(value >>> 0); break
    case 6: b.writeInt32LE(value | 0); break
    case 7: b.writeUInt32LE(value >>> 0); break
    case 8: b.writeInt32LE(value | 0); break
    case 9: case 10: b.writeFloatLE(value); break
  }
  return b.readUInt32LE(0)
}

// The value in its full width, little-endian, for the hash.
function hashBytes(type, value) {
  const b = Buffer.alloc(8)
  switch (type) {
    case 7: b.writeBigUInt64LE(BigInt.asUintN(64, BigInt(Math.trunc(value)))); return b
    case 8: b.writeBigInt64LE(BigInt.asIntN(64, BigInt(Math.trunc(value)))); return b
    case 10: b.writeDoubleLE(Math.fround(value)); return b
  }
  b.writeUInt32LE(unionBits(type, value))
  return b.subarray(0, WIDTH[type])
}

function floatBits(value) {
  const b = Buffer.alloc(4)
  b.writeFloatLE(value)
  return b.readUInt32LE(0)
}

function bitsToFloat(bits) {
  const b = Buffer.alloc(4)
  b.writeUInt32LE(bits >>> 0)
  return b.readFloatLE(0)
}

function fromUnionBits(type, bits) {
  const b = Buffer.alloc(4)
  b.writeUInt32LE(bits >>> 0)
  switch (type) {
    case 1: return b.readUInt8(0)
    case 2: return b.readInt8(0)
    case 3: return b.readUInt16LE(0)
    case 4: return b.readInt16LE(0)
    case 5: return b.readUInt32LE(0)
    case 6: return b.readInt32LE(0)
    case 7: return b.readUInt32LE(0)
    case 8: return b.readInt32LE(0)
    default: return b.readFloatLE(0)
  }
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(bytes, crc = 0) {
  for (const b of bytes) crc = (CRC_TABLE[(crc ^ b) & 0xff] ^ (crc >>> 8)) >>> 0
  return crc
}

// Over the names (8-bit) and the values in their own width, little-endian, in name order; from 0, not inverted.
function parameterHash(params) {
  let crc = 0
  for (const p of [...params].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))) {
    crc = crc32(Buffer.from(p.name, 'latin1'), crc)
    crc = crc32(hashBytes(p.type, p.value), crc)
  }
  return crc
}

module.exports = {
  name: 'params',
  description: 'parameter protocol',
  usage: `  --params JSON|@FILE     the parameter table: [{"name", "type" (UINT8 INT8 UINT16 INT16 UINT32 INT32
                          REAL32), "value", "component"?, "skipInList"?, "neverAnswer"?, "readonly"?,
                          "dropSets"? N, "dropReads"? N, "echo"? VALUE (a PARAM_SET is answered, and kept,
                          with this value instead), "listAfter"? N (the parameter exists only from the
                          N+1-th PARAM_REQUEST_LIST on, as one a firmware adds after a change), "afterSet"?
                          NAME (it exists only once a PARAM_SET of NAME was taken, as a group's parameters
                          a firmware adds when the group is enabled)}]
                          (default: six parameters, one of each kind)
  --param NAME=VALUE[:TYPE]  add or change one parameter (type default REAL32 for new ones)
  --param-table N         N more parameters GEN_0000 ... (types UINT8, INT16, INT32, REAL32 in turn)
  --param-encoding E      bytewise or cast (default: bytewise for PX4, cast for ArduPilot)
  --no-param-hash         no "_HASH_CHECK" value ahead of the list (PX4 sends one by default)
  --param-interval MS     pause between bursts of the list (default 2)
  --param-burst N         values per burst (default 20)
                          Each accepted PARAM_SET is announced as {"event":"param-set","name","component","value"}.`,
  options: [
    { flag: '--params', arg: 'JSON', apply: (s, v) => { s.params = require('../lib/options').readJsonArgument(v) } },
    { flag: '--param', arg: 'NAME=VALUE', apply: (s, v) => {
      const match = /^([^=]+)=([^:]*)(?::(\w+))?$/.exec(v)
      if (!match) throw new Error(`--param wants NAME=VALUE[:TYPE], got "${v}"`)
      s.paramEdits = [...(s.paramEdits || []), { name: match[1], value: Number(match[2]), type: match[3] }]
    } },
    { flag: '--param-table', arg: 'N', apply: (s, v) => { s.paramTable = Number(v) } },
    { flag: '--param-encoding', arg: 'E', apply: (s, v) => { s.paramEncoding = v } },
    { flag: '--no-param-hash', apply: s => { s.paramHash = false } },
    { flag: '--param-interval', arg: 'MS', apply: (s, v) => { s.paramInterval = Number(v) } },
    { flag: '--param-burst', arg: 'N', apply: (s, v) => { s.paramBurst = Number(v) } },
  ],

  defaults(identity) {
    const px4 = identity.autopilot === 12
    return {
      params: [
        { name: 'BAT_CELLS', type: 'UINT8', value: 4 },
        { name: 'TRIM_OFFSET', type: 'INT8', value: -3 },
        { name: 'RTL_ALT_M', type: 'INT16', value: 30 },
        { name: 'LOG_MASK', type: 'UINT32', value: 65535 },
        { name: 'FAILSAFE_ACT', type: 'INT32', value: -1 },
        { name: 'NAV_SPEED', type: 'REAL32', value: 5.5 },
      ],
      paramEdits: [], paramTable: 0, paramEncoding: px4 ? 'bytewise' : 'cast', paramHash: px4, paramInterval: 2, paramBurst: 20,
    }
  },

  register(sim) {
    const config = sim.config
    const table = config.params.map(p => ({ ...p, type: parseType(p.type), component: p.component || config.compid }))
    const generated = ['UINT8', 'INT16', 'INT32', 'REAL32']
    for (let i = 0; i < config.paramTable; i++) {
      const type = parseType(generated[i % 4])
      const value = type === 9 ? i + 0.25 : type === 4 ? -i : i % 200
      table.push({ name: `GEN_${String(i).padStart(4, '0')}`, type, value, component: config.compid })
    }
    for (const edit of config.paramEdits) {
      const existing = table.find(p => p.name === edit.name)
      if (existing) {
        existing.value = edit.value
        if (edit.type) existing.type = parseType(edit.type)
      } else {
        const type = parseType(edit.type || 'REAL32')
        table.push({ name: edit.name, value: edit.value, type, component: config.compid })
      }
    }
    for (const p of table) {
      if (p.name.length > 16) throw new Error(`parameter name longer than 16 characters: ${p.name}`)
      const extra = p.component !== config.compid && !config.extraComponents.includes(p.component)
      if (extra) config.extraComponents.push(p.component)
    }
    const RawValue = mav.withRawField(mav.byName('PARAM_VALUE'), 'param_value')
    const cast = () => config.paramEncoding === 'cast'
    // Lists served so far: a parameter with listAfter N is hidden until the N+1-th list; one with afterSet
    // until that parameter has been set.
    let listsServed = 0
    const setNames = new Set()
    const visible = p => !(p.listAfter > 0 && listsServed <= p.listAfter) && !(p.afterSet && !setNames.has(p.afterSet))
    const ofComponent = component => table.filter(p => p.component === component && visible(p))
    const byName = fields => table.find(p => visible(p) && p.name === fields.param_id &&
      (fields.target_component === 0 || p.component === fields.target_component))
    const indexOf = p => ofComponent(p.component).indexOf(p)
    const counters = new Map()
    const drop = (p, kind) => {
      const limit = p[kind] || 0
      const key = `${kind}/${p.component}/${p.name}`
      const seen = (counters.get(key) || 0) + 1
      counters.set(key, seen)
      return seen <= limit
    }

    const bits = p => (cast() && p.type !== 9 ? floatBits(p.value) : unionBits(p.type, p.value))
    const valueFields = (p, index = indexOf(p)) => ({
      param_id: p.name, param_value: bits(p), param_type: p.type,
      param_count: ofComponent(p.component).length, param_index: index,
    })
    const sendValue = (p, to, fields = valueFields(p)) => {
      const data = mav.fromJson(RawValue, fields)
      sim.send('PARAM_VALUE', fields, { clazz: RawValue, data, compid: p.component, to })
    }

    let listing = null
    // What the listing has still to send: each a { p, index?, fields? }.
    let queue = []
    const stopListing = () => { if (listing) listing.cancel(); listing = null; queue = [] }
    // A station that uses its cache for a component stops that component's list; the other components list on,
    // as separate devices would.
    const stopListingOf = component => {
      queue = queue.filter(entry => entry.p.component !== component)
      if (!queue.length) stopListing()
    }
    sim.onDown(() => { listing = null; queue = [] })

    sim.on('PARAM_REQUEST_LIST', (fields, ctx) => {
      if (!sim.isForMe(fields)) return
      stopListing()
      listsServed++
      const components = [...new Set(table.map(p => p.component))]
        .filter(c => fields.target_component === 0 || c === fields.target_component)
      for (const component of components) {
        const own = ofComponent(component)
        if (config.paramHash) {
          // The hash is sent as its own four bytes in either encoding.
          const hash = { name: '_HASH_CHECK', type: 5, value: parameterHash(own), component }
          queue.push({ p: hash, fields: { ...valueFields(hash, 65535), param_value: hash.value } })
        }
        own.forEach((p, index) => {
          // Read when sent, as a firmware does: a set during the listing is not undone by it.
          if (!p.skipInList && !p.neverAnswer) queue.push({ p, index })
        })
      }
      const burst = () => {
        for (let i = 0; i < Math.max(1, config.paramBurst) && queue.length; i++) {
          const { p, index, fields: value } = queue.shift()
          sendValue(p, ctx, value || valueFields(p, index))
        }
        if (!queue.length) stopListing()
      }
      burst()
      if (queue.length) listing = sim.every(config.paramInterval, burst)
    })

    sim.on('PARAM_REQUEST_READ', (fields, ctx) => {
      if (!sim.isForMe(fields)) return
      let p
      if (fields.param_index >= 0) {
        const component = fields.target_component === 0 ? config.compid : fields.target_component
        p = ofComponent(component)[fields.param_index]
      } else {
        p = byName(fields)
      }
      if (!p || p.neverAnswer || drop(p, 'dropReads')) return
      sendValue(p, ctx)
    })

    sim.on('PARAM_SET', (fields, ctx) => {
      if (!sim.isForMe(fields)) return
      if (fields.param_id === '_HASH_CHECK') {
        if (fields.target_component === 0) stopListing(); else stopListingOf(fields.target_component)
        return
      }
      const p = byName(fields)
      if (!p || p.neverAnswer || drop(p, 'dropSets')) return
      if (p.echo !== undefined) {
        p.value = p.echo
        sim.event({ event: 'param-set', name: p.name, component: p.component, value: p.value, echo: true, t: ctx.t })
      } else if (!p.readonly) {
        const raw = ctx.payload.readUInt32LE(0)
        if (cast()) {
          const value = bitsToFloat(raw)
          p.value = p.type === 9 ? value : Math.round(value)
        } else {
          p.value = fromUnionBits(p.type, raw)
        }
        sim.event({ event: 'param-set', name: p.name, component: p.component, value: p.value, t: ctx.t })
      }
      if (p.echo !== undefined || !p.readonly) setNames.add(p.name)
      sendValue(p, ctx)
    })

    sim.control('param', arg => {
      const [name, value] = arg.split(/\s+/)
      const p = table.find(x => x.name === name && visible(x))
      if (!p) throw new Error(`no parameter ${name}`)
      if (value !== undefined) p.value = Number(value)
      sendValue(p, null)
      return { name: p.name, value: p.value }
    }, 'NAME [VALUE]', 'set a parameter on the vehicle side and send its PARAM_VALUE')

    sim.control('param-add', arg => {
      const [name, value, type] = arg.split(/\s+/)
      if (!name || value === undefined) throw new Error('param-add wants NAME VALUE [TYPE]')
      if (name.length > 16) throw new Error(`parameter name longer than 16 characters: ${name}`)
      if (table.find(x => x.name === name && x.component === config.compid)) throw new Error(`parameter ${name} exists`)
      const p = { name, value: Number(value), type: parseType(type || 'REAL32'), component: config.compid }
      table.push(p)
      sendValue(p, null)
      return { name: p.name, value: p.value }
    }, 'NAME VALUE [TYPE]', 'add a parameter on the vehicle side (as a new firmware would) and send its PARAM_VALUE')
    sim.control('params', () => table.map(p => ({ name: p.name, component: p.component, type: p.type, value: p.value })),
      '', 'the parameter table as it is now')
  },
}

module.exports.parameterHash = parameterHash
