// The sending side of the event protocol: EVENT messages sent on control (each with the next sequence number
// and kept in a history), REQUEST_EVENT answered from the history or with RESPONSE_EVENT_ERROR when a
// sequence has left it, and CURRENT_EVENT_SEQUENCE on control or at a rate.
'use strict'

const util = require('../lib/util')

// Arguments as a byte array, a hex string, or a list of { type, value } packed little-endian.
function packArguments(args) {
  const bytes = Buffer.alloc(40)
  if (typeof args === 'string') Buffer.from(args, 'hex').copy(bytes)
  else if (Array.isArray(args) && args.every(a => typeof a === 'number')) Buffer.from(args).copy(bytes)
  else if (Array.isArray(args)) {
    let offset = 0
    for (const { type, value } of args) {
      switch (type) {
        case 'uint8_t': bytes.writeUInt8(value, offset); offset += 1; break
        case 'int8_t': bytes.writeInt8(value, offset); offset += 1; break
        case 'uint16_t': bytes.writeUInt16LE(value, offset); offset += 2; break
        case 'int16_t': bytes.writeInt16LE(value, offset); offset += 2; break
        case 'uint32_t': bytes.writeUInt32LE(value >>> 0, offset); offset += 4; break
        case 'int32_t': bytes.writeInt32LE(value, offset); offset += 4; break
        case 'uint64_t': bytes.writeBigUInt64LE(BigInt(value), offset); offset += 8; break
        case 'int64_t': bytes.writeBigInt64LE(BigInt(value), offset); offset += 8; break
        case 'float': bytes.writeFloatLE(value, offset); offset += 4; break
        default: throw new Error(`unknown argument type "${type}"`)
      }
    }
  }
  return [...bytes]
}

module.exports = {
  name: 'events',
  description: 'EVENT, CURRENT_EVENT_SEQUENCE, answers to REQUEST_EVENT',
  usage: `  --event-sequence N      sequence number of the first event (default 0)
  --event-history N       events kept for re-sending (default 100)
  --event-sequence-rate HZ  send CURRENT_EVENT_SEQUENCE at HZ (default 0)
  --events-ignore-requests  never answer REQUEST_EVENT`,
  options: [
    { flag: '--event-sequence', arg: 'N', apply: (s, v) => { s.events = { ...s.events, sequence: util.parseNumber(v) } } },
    { flag: '--event-history', arg: 'N', apply: (s, v) => { s.events = { ...s.events, history: util.parseNumber(v) } } },
    {
      flag: '--event-sequence-rate', arg: 'HZ',
      apply: (s, v) => { s.events = { ...s.events, sequenceRate: util.parseNumber(v) } },
    },
    { flag: '--events-ignore-requests', apply: s => { s.events = { ...s.events, ignoreRequests: true } } },
  ],

  defaults() {
    return { events: { sequence: 0, history: 100, sequenceRate: 0, ignoreRequests: false } }
  },

  register(sim) {
    const config = () => sim.config.events
    let next = config().sequence & 0xffff
    const history = new Map() // sequence → fields, in sending order

    const current = () => (next - 1) & 0xffff
    const sendEvent = spec => {
      const fields = {
        id: spec.id >>> 0, event_time_boot_ms: spec.time === undefined ? sim.timeBootMs() : spec.time >>> 0,
        sequence: spec.sequence === undefined ? next : spec.sequence & 0xffff,
        destination_component: spec.destination_component || 0, destination_system: spec.destination_system || 0,
        log_levels: spec.log_levels === undefined ? 6 : spec.log_levels, arguments: packArguments(spec.args || []),
      }
      if (spec.sequence === undefined) next = (next + 1) & 0xffff
      history.set(fields.sequence, fields)
      while (history.size > config().history) history.delete(history.keys().next().value)
      if (!spec.drop) sim.send('EVENT', fields)
      return fields.sequence
    }

    sim.on('REQUEST_EVENT', (fields, ctx) => {
      if (!sim.isForMe(fields) || config().ignoreRequests) return
      for (let seq = fields.first_sequence; ; seq = (seq + 1) & 0xffff) {
        const event = history.get(seq)
        if (event) sim.reply(ctx, 'EVENT', event)
        else {
          const oldest = history.size ? history.keys().next().value : next
          sim.reply(ctx, 'RESPONSE_EVENT_ERROR', {
            sequence: seq, sequence_oldest_available: oldest, target_system: ctx.sysid, target_component: ctx.compid,
            reason: 0,
          })
          break
        }
        if (seq === fields.last_sequence) break
      }
    })

    sim.onBoot(() => {
      const rate = config().sequenceRate
      if (rate > 0) sim.every(1000 / rate, () => sim.send('CURRENT_EVENT_SEQUENCE', { sequence: current(), flags: 0 }))
    })

    sim.control('send-event', arg => sendEvent(JSON.parse(arg)), 'JSON',
      'send one EVENT {"id", "args"? (bytes, hex or [{type, value}]), "log_levels"?, "time"?, "sequence"?,\n' +
      '"destination_system"?, "destination_component"?, "drop"? (kept for requests, not sent)}; the result is its sequence')
    sim.control('send-events', arg => JSON.parse(arg).map(sendEvent), 'JSON', 'send-event for each element of an array')
    sim.control('current-event-sequence', arg => {
      const flags = arg ? util.parseNumber(arg) : 0
      sim.send('CURRENT_EVENT_SEQUENCE', { sequence: current(), flags })
      return current()
    }, '[FLAGS]', 'send CURRENT_EVENT_SEQUENCE with the last sequence sent')
    sim.control('forget-events', arg => {
      const count = arg ? util.parseNumber(arg) : history.size
      for (let i = 0; i < count && history.size; i++) history.delete(history.keys().next().value)
      return history.size
    }, '[N]', 'drop the N oldest events from the history (all without N)')
    sim.control('event-config', arg => { Object.assign(config(), JSON.parse(arg)) }, 'JSON', 'change the events options')
  },
}
