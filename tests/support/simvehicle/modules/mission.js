// Plan lists (mission, geofence, rally points) held by the vehicle and moved with the MAVLink mission protocol:
// MISSION_REQUEST_LIST / MISSION_COUNT / MISSION_REQUEST_INT / MISSION_ITEM_INT / MISSION_ACK, MISSION_CLEAR_ALL.
// An upload is driven by the vehicle: it requests the items in order and asks again for an item that does not
// come. Loss and reordering of the protocol's own frames are options.
'use strict'

const util = require('../lib/util')

const MAV_MISSION_ACCEPTED = 0
const MAV_MISSION_ERROR = 1
const MAV_MISSION_INVALID_SEQUENCE = 13
const TYPES = { mission: 0, fence: 1, rally: 2 }
// Paced as the station's time-outs are (sim.scaled): a reordered frame is held back at most HOLD_MS, repeated
// final acknowledgements go ACK_REPEAT_MS apart, and --mission-resend asks again after its interval.
const HOLD_MS = 50
const ACK_REPEAT_MS = 20
const PROTOCOL = new Set(['MISSION_REQUEST_LIST', 'MISSION_COUNT', 'MISSION_REQUEST_INT', 'MISSION_REQUEST',
  'MISSION_ITEM_INT', 'MISSION_ACK', 'MISSION_CLEAR_ALL'])

function planType(text) {
  if (TYPES[text] !== undefined) return TYPES[text]
  const n = util.parseNumber(text)
  if (![0, 1, 2].includes(n)) throw new Error(`unknown plan type "${text}" (mission, fence, rally)`)
  return n
}

function waypoints(count) {
  const items = []
  for (let i = 0; i < count; i++) {
    items.push({ command: 16, frame: 6, param1: 0, param2: 0, param3: 0, param4: 0,
      x: Math.round((46.5 + i * 1e-4) * 1e7), y: Math.round((6.5 + i * 1e-4) * 1e7), z: 20 + (i % 50), autocontinue: 1 })
  }
  return items
}

// A stored NaN parameter reads as null (JSON), which is sent as NaN again; an absent one is 0.
const orZero = value => (value === undefined ? 0 : value)
const set = (s, key, value) => { s.mission = { ...(s.mission || {}), [key]: value } }

module.exports = {
  name: 'mission',
  description: 'mission, geofence and rally lists over the mission protocol',
  enabled: false,
  replaces: ['mission-empty'],
  usage: `  --mission-items N       the mission starts with N waypoints (default 0)
  --mission-plans FILE    JSON {"mission":[items],"fence":[...],"rally":[...]}, items with the MISSION_ITEM_INT
                          fields command, frame, param1..4, x, y (degrees x 1e7), z, autocontinue
  --mission-loss P        drop each mission-protocol frame, received or sent, with probability P
  --mission-reorder P     hold a sent protocol frame back with probability P until after the next one
  --mission-result R      MAV_MISSION_RESULT of the final acknowledgement of every upload (default 0)
  --mission-nack TYPE[=R] refuse every upload of this plan list (mission, fence or rally) with result R
                          (default 1, MAV_MISSION_ERROR); repeat it for more lists
  --mission-ack-repeat N  send the final acknowledgement of an upload N times (default 1); the event
                          mission-acks-sent follows the last one
  --mission-resend MS     ask again for an upload item that did not come after MS (default 250; 0: never)
  --mission-ardupilot-home send an unsolicited item 0 (the home position) before the end of every upload
  --mission-lose-item SEQ every MISSION_ITEM_INT of item SEQ the vehicle sends, in any list, is lost
  --mission-current       stream MISSION_CURRENT (4 Hz): the current item, 0 after each accepted upload, set by
                          MAV_CMD_DO_SET_MISSION_CURRENT, MISSION_SET_CURRENT or the control set-current N`,
  options: [
    { flag: '--mission-items', arg: true, apply: (s, v) => set(s, 'items', util.parseNumber(v)) },
    { flag: '--mission-plans', arg: true, apply: (s, v) => set(s, 'plansFile', v) },
    { flag: '--mission-loss', arg: true, apply: (s, v) => set(s, 'loss', util.parseNumber(v)) },
    { flag: '--mission-reorder', arg: true, apply: (s, v) => set(s, 'reorder', util.parseNumber(v)) },
    { flag: '--mission-result', arg: true, apply: (s, v) => set(s, 'result', util.parseNumber(v)) },
    { flag: '--mission-nack', arg: true, apply: (s, v) => {
      const [type, result] = String(v).split('=')
      s.mission = s.mission || {}
      s.mission.nacks = { ...s.mission.nacks, [planType(type)]: result === undefined ? MAV_MISSION_ERROR : util.parseNumber(result) }
    } },
    { flag: '--mission-ack-repeat', arg: true, apply: (s, v) => set(s, 'ackRepeat', util.parseNumber(v)) },
    { flag: '--mission-resend', arg: true, apply: (s, v) => set(s, 'resend', util.parseNumber(v)) },
    { flag: '--mission-ardupilot-home', arg: false, apply: s => set(s, 'homeItem', true) },
    { flag: '--mission-lose-item', arg: true, apply: (s, v) => set(s, 'loseItem', util.parseNumber(v)) },
    { flag: '--mission-current', arg: false, apply: s => set(s, 'current', true) },
  ],
  defaults: () => ({ mission: { items: 0, plansFile: null, loss: 0, reorder: 0, result: 0, nacks: {}, ackRepeat: 1,
    resend: 250, homeItem: false, loseItem: null, current: false } }),

  register(sim) {
    const config = () => sim.config.mission
    const plans = { 0: waypoints(config().items), 1: [], 2: [] }
    if (config().plansFile) {
      const file = JSON.parse(require('fs').readFileSync(config().plansFile, 'utf8'))
      for (const [name, items] of Object.entries(file)) plans[planType(name)] = items
    }
    const lossIn = sim.random('mission-loss-in')
    const lossOut = sim.random('mission-loss-out')
    const reorder = sim.random('mission-reorder')
    let held = null
    // The mission item the vehicle flies to next, as MISSION_CURRENT tells it.
    let current = 0
    const uploads = new Map() // plan type → { count, items, next, ctx, timer, done }

    const transmit = (ctx, name, fields) => {
      if (config().loss > 0 && lossOut() < config().loss) return
      const send = () => sim.reply(ctx, name, { target_system: ctx.sysid, target_component: ctx.compid, ...fields })
      if (held) {
        const previous = held
        held = null
        previous.timer.cancel()
        send()
        previous.send()
        return
      }
      if (config().reorder > 0 && reorder() < config().reorder) {
        held = { send, timer: sim.after(sim.scaled(HOLD_MS), () => { if (held && held.send === send) { held = null; send() } }) }
        return
      }
      send()
    }
    const heard = (fields) => sim.isForMe(fields) && !(config().loss > 0 && lossIn() < config().loss)
    const on = (name, fn) => sim.on(name, (fields, ctx) => { if (heard(fields)) fn(fields, ctx) })

    // The final result of an upload of this plan type: its own refusal, else the one for every upload.
    const uploadResult = (type) => {
      const nack = config().nacks[type]
      return nack === undefined ? config().result : nack
    }

    const request = (upload) => {
      if (upload.timer) upload.timer.cancel()
      transmit(upload.ctx, 'MISSION_REQUEST_INT', { seq: upload.next, mission_type: upload.type })
      if (config().resend > 0) upload.timer = sim.after(sim.scaled(config().resend), () => request(upload))
    }
    const finish = (upload) => {
      if (upload.timer) upload.timer.cancel()
      upload.timer = null
      upload.done = true
      const result = uploadResult(upload.type)
      if (result === MAV_MISSION_ACCEPTED) plans[upload.type] = upload.items
      if (result === MAV_MISSION_ACCEPTED && upload.type === 0) current = 0
      if (config().homeItem && upload.type === 0 && result === MAV_MISSION_ACCEPTED) {
        // ArduPilot tells its new home position as an unsolicited item 0 (here 0.001 degrees off its position).
        transmit(upload.ctx, 'MISSION_ITEM_INT', {
          seq: 0, command: 16, frame: 0, current: 0, autocontinue: 1, mission_type: 0,
          x: Math.round((sim.config.state.lat + 0.001) * 1e7), y: Math.round(sim.config.state.lon * 1e7),
          z: sim.config.state.alt,
        })
      }
      const repeats = Math.max(1, config().ackRepeat)
      for (let i = 0; i < repeats; i++) {
        sim.after(i * sim.scaled(ACK_REPEAT_MS), () => transmit(upload.ctx, 'MISSION_ACK', { type: result, mission_type: upload.type }))
      }
      // Once every acknowledgement is out (or lost), a held one included.
      sim.after((repeats - 1) * sim.scaled(ACK_REPEAT_MS) + sim.scaled(HOLD_MS) + 1,
        () => sim.event({ event: 'mission-acks-sent', mission_type: upload.type, t: Math.round(sim.now() * 1000) / 1000 }))
    }

    on('MISSION_REQUEST_LIST', (fields, ctx) => {
      transmit(ctx, 'MISSION_COUNT', { count: plans[fields.mission_type].length, mission_type: fields.mission_type })
    })
    const sendItem = (fields, ctx) => {
      const list = plans[fields.mission_type]
      if (fields.seq >= list.length) {
        transmit(ctx, 'MISSION_ACK', { type: MAV_MISSION_INVALID_SEQUENCE, mission_type: fields.mission_type })
        return
      }
      if (fields.seq === config().loseItem) return
      const item = list[fields.seq]
      transmit(ctx, 'MISSION_ITEM_INT', {
        seq: fields.seq, command: item.command, frame: item.frame, current: fields.seq === 0 ? 1 : 0,
        autocontinue: item.autocontinue === undefined ? 1 : item.autocontinue, param1: orZero(item.param1),
        param2: orZero(item.param2), param3: orZero(item.param3), param4: orZero(item.param4), x: item.x || 0,
        y: item.y || 0,
        z: orZero(item.z), mission_type: fields.mission_type,
      })
    }
    on('MISSION_REQUEST_INT', sendItem)
    on('MISSION_ACK', () => {})

    on('MISSION_COUNT', (fields, ctx) => {
      const type = fields.mission_type
      const previous = uploads.get(type)
      if (previous && previous.timer) previous.timer.cancel()
      const upload = { type, count: fields.count, items: [], next: 0, ctx, timer: null, done: false }
      uploads.set(type, upload)
      if (fields.count === 0) finish(upload)
      else request(upload)
    })
    on('MISSION_ITEM_INT', (fields, ctx) => {
      const upload = uploads.get(fields.mission_type)
      if (!upload) return
      if (upload.done) {
        // Our acknowledgement went missing: say it again.
        if (fields.seq === upload.count - 1) transmit(ctx, 'MISSION_ACK', { type: uploadResult(upload.type), mission_type: upload.type })
        return
      }
      if (fields.seq !== upload.next) { request(upload); return }
      upload.items.push({
        command: fields.command, frame: fields.frame, param1: fields.param1, param2: fields.param2,
        param3: fields.param3, param4: fields.param4, x: fields.x, y: fields.y, z: fields.z,
        autocontinue: fields.autocontinue, current: fields.current,
      })
      upload.next++
      if (upload.next >= upload.count) finish(upload)
      else request(upload)
    })
    // ArduPilot's guided-mode item: current 2 (go to) or 3 (change altitude), answered at once.
    on('MISSION_ITEM', (fields, ctx) => {
      if (fields.current === 2 || fields.current === 3) {
        transmit(ctx, 'MISSION_ACK', { type: MAV_MISSION_ACCEPTED, mission_type: 0 })
      }
    })
    on('MISSION_CLEAR_ALL', (fields, ctx) => {
      plans[fields.mission_type] = []
      transmit(ctx, 'MISSION_ACK', { type: MAV_MISSION_ACCEPTED, mission_type: fields.mission_type })
    })
    if (config().current) {
      const report = () => sim.send('MISSION_CURRENT', { seq: current, total: plans[0].length, mission_state: 0, mission_mode: 0 })
      sim.onBoot(() => sim.every(250, report))
      sim.onCommand('DO_SET_MISSION_CURRENT', command => {
        const seq = Math.trunc(command.params[0])
        if (!(seq >= 0 && seq < plans[0].length)) return 2
        return { after: () => { current = seq; report() } }
      })
      on('MISSION_SET_CURRENT', fields => { if (fields.seq < plans[0].length) { current = fields.seq; report() } })
      sim.control('set-current', arg => { current = util.parseNumber(arg); report(); return current }, 'N',
        'make item N the current one')
    }
    sim.onDown(() => { for (const u of uploads.values()) if (u.timer) u.timer.cancel(); uploads.clear() })

    sim.control('plan', arg => plans[planType((arg || 'mission').trim())], 'TYPE',
      'the items of a plan list (mission, fence or rally) as the vehicle holds them')
    sim.control('set-plan', arg => {
      const at = arg.indexOf(' ')
      const type = planType(at < 0 ? arg : arg.slice(0, at))
      plans[type] = at < 0 ? [] : JSON.parse(arg.slice(at + 1))
      return plans[type].length
    }, 'TYPE JSON', 'replace a plan list with these items')
    sim.control('send-item', arg => {
      const item = JSON.parse(arg)
      sim.send('MISSION_ITEM_INT', { target_system: 0, target_component: 0, ...item })
    }, 'JSON', 'send one unsolicited MISSION_ITEM_INT to every peer')
  },
}
