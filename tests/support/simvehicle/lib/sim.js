// The simulated vehicle's core: links, the send path with loss, delay and reordering, the record of what
// it receives, the heartbeat, the command engine (acknowledgements by configured policy), the dispatch of
// MAV_CMD_REQUEST_MESSAGE to message providers, reboots, and the control channel on stdin.
//
// Modules extend it through the registries:
//   sim.on(messageName, (fields, ctx) => ...)     every received message of that name (several handlers may
//                                                  listen); fields by MAVLink field name, ctx.link/peer/sysid/
//                                                  compid/payload, sim.reply(ctx, ...) answers the sender
//   sim.onCommand(cmd, (command, ctx) => outcome)  COMMAND_LONG / COMMAND_INT with that MAV_CMD (one handler,
//                                                  the last registered); called when the configured behaviour
//                                                  lets the command be accepted. outcome: nothing (accepted),
//                                                  a MAV_RESULT, or { result, before(), after(), silent }
//                                                  with before/after run around an ACCEPTED acknowledgement
//   sim.provideMessage(name, (request, ctx) => fields | [fields] | { result })
//                                                  the answer to MAV_CMD_REQUEST_MESSAGE (request.params[0]
//                                                  is the command's param2)
//   sim.control(word, (argument) => result, args, description)   a control command on stdin
//   sim.onBoot(fn), sim.onDown(fn), sim.every(ms, fn), sim.after(ms, fn)
//                                                  boot and reboot hooks; timers that stop at a reboot
//   sim.scaled(ms)                                 an interval that paces the station's time-outs (the
//                                                  heartbeat, a reboot) shortened as ZVT_TIMER_SCALE shortens
//                                                  the station's own timers in the same test
'use strict'

const fs = require('fs')
const readline = require('readline')
const mav = require('./mavlink')
const util = require('./util')
const { createLink } = require('./links')

// The factor the station under test runs its protocol timers with (1 unless a test shortens them).
const TIMER_SCALE = (() => {
  const value = Number(process.env.ZVT_TIMER_SCALE)
  return Number.isFinite(value) && value >= 0.01 && value <= 1 ? value : 1
})()

const MAV_CMD_REQUEST_MESSAGE = 512
const MAV_RESULT_ACCEPTED = 0
const MAV_RESULT_UNSUPPORTED = 3
const MAV_RESULT_IN_PROGRESS = 5

// "denied,drop=2,progress=1" → { result: 2, drop: 2, progress: 1 }
function parseCommandPolicy(text) {
  if (util.isObject(text)) {
    const policy = { ...text }
    if (policy.result !== undefined) policy.result = util.parseResult(policy.result)
    return policy
  }
  const policy = {}
  for (const token of String(text).split(',').map(t => t.trim()).filter(Boolean)) {
    const [key, value] = token.split(/[=:]/)
    switch (key) {
      case 'drop': policy.drop = util.parseNumber(value); break
      case 'times': policy.times = util.parseNumber(value); break
      case 'never': policy.never = true; break
      case 'progress': policy.progress = value === undefined ? 1 : util.parseNumber(value); break
      case 'interval': policy.interval = util.parseNumber(value); break
      case 'delay': policy.delay = util.parseNumber(value); break
      case 'param2': policy.resultParam2 = util.parseNumber(value); break
      case 'ack-only': policy.ackOnly = true; break
      case 'before-ack': policy.beforeAck = true; break
      default: {
        const result = util.parseResult(token)
        if (result === undefined) throw new Error(`unknown command behaviour "${token}"`)
        policy.result = result
      }
    }
  }
  return policy
}

class Sim {
  constructor(config) {
    this.config = config
    this.handlers = new Map()
    this.commandHandlers = new Map()
    this.providers = new Map()
    this.controls = new Map()
    this.bootHooks = []
    this.downHooks = []
    this.timers = new Set()
    this.links = []
    this.startedAt = process.hrtime.bigint()
    this.rxCount = 0
    this.seq = new Map()
    this.controlCount = 0
    this.receipts = new Map()
    this.down_ = false
    this.stats = { sent: {}, received: {}, droppedIn: {} }
    this.rngLoss = util.makeRandom(config.seed, 'loss')
    this.rngLossIn = util.makeRandom(config.seed, 'loss-in')
    this.rngDelay = util.makeRandom(config.seed, 'delay')
    this.rngReorder = util.makeRandom(config.seed, 'reorder')
    this.logFile = config.log ? fs.openSync(config.log, 'w') : null
    this.on('COMMAND_LONG', (fields, ctx) => this._command(fields, ctx, false))
    this.on('COMMAND_INT', (fields, ctx) => this._command(fields, ctx, true))
    this.onCommand(MAV_CMD_REQUEST_MESSAGE,
      (command, ctx) => this.requestMessage(command.params[0], command.params.slice(1), ctx))
    this._coreControls()
  }

  // --- registries -------------------------------------------------------------------------------

  on(name, handler) {
    const key = String(name).toUpperCase()
    if (!mav.byName(key)) throw new Error(`node-mavlink does not know message ${name}`)
    if (!this.handlers.has(key)) this.handlers.set(key, [])
    this.handlers.get(key).push(handler)
  }

  onCommand(command, handler) {
    const id = util.parseCommand(command)
    if (Number.isNaN(id)) throw new Error(`unknown command ${command}`)
    this.commandHandlers.set(id, handler)
  }

  provideMessage(name, provider) {
    const clazz = mav.lookup(name)
    if (!clazz) throw new Error(`unknown message ${name}`)
    this.providers.set(clazz.MSG_NAME, provider)
  }

  control(word, fn, args = '', description = '') { this.controls.set(word, { fn, args, description }) }
  onBoot(fn) { this.bootHooks.push(fn) }
  onDown(fn) { this.downHooks.push(fn) }

  every(ms, fn) {
    const handle = { cancel: () => { clearInterval(handle.id); this.timers.delete(handle) } }
    handle.id = setInterval(() => this._guarded(fn), Math.max(1, ms))
    this.timers.add(handle)
    return handle
  }

  scaled(ms) { return Math.max(1, Math.round(ms * TIMER_SCALE)) }

  after(ms, fn) {
    const handle = { cancel: () => { clearTimeout(handle.id); this.timers.delete(handle) } }
    handle.id = setTimeout(() => { this.timers.delete(handle); this._guarded(fn) }, Math.max(0, ms))
    this.timers.add(handle)
    return handle
  }

  _guarded(fn) {
    try {
      fn()
    } catch (error) {
      this.warn(error.stack || String(error))
    }
  }

  // --- time, output -----------------------------------------------------------------------------

  now() { return Number(process.hrtime.bigint() - this.startedAt) / 1e6 }
  timeBootMs() { return Math.floor(this.now() - this.bootAt) >>> 0 }
  timeUsec() { return BigInt(Date.now()) * 1000n }
  isDown() { return this.down_ }
  random(name) { return util.makeRandom(this.config.seed, name) }

  event(object) { if (!this.config.quiet) process.stdout.write(JSON.stringify(object) + '\n') }
  warn(text) { process.stderr.write(`simvehicle: ${text}\n`) }

  _record(entry) {
    const line = JSON.stringify(entry) + '\n'
    if (this.config.logStdout) process.stdout.write(line)
    if (this.logFile !== null) fs.writeSync(this.logFile, line)
  }

  // --- links ------------------------------------------------------------------------------------

  async open() {
    const counts = {}
    for (const setup of this.config.links) {
      const index = counts[setup.type] = (counts[setup.type] || 0)
      counts[setup.type]++
      const name = setup.name || `${setup.type === 'tcp-connect' ? 'tcpc' : setup.type}${index}`
      const link = createLink(this, setup, name)
      await link.open()
      this.links.push(link)
    }
  }

  // Another vehicle of the same process (--swarm) on this vehicle's links: it hears every frame they receive
  // and sends through them with its own ids.
  shareLinks(other) {
    this.links = other.links
    for (const link of this.links) link.receivers.push(this)
  }

  link(name) {
    const link = this.links.find(l => l.name === name)
    if (!link) throw new Error(`no link "${name}"`)
    return link
  }

  // --- receiving --------------------------------------------------------------------------------

  onPacket(link, peer, packet) {
    const header = packet.header
    const clazz = mav.byId(header.msgid)
    const name = clazz ? clazz.MSG_NAME : null
    const entry = {
      event: 'rx', n: ++this.rxCount, t: Math.round(this.now() * 1000) / 1000, link: link.name, peer: peer.key,
      version: packet.protocol instanceof mav.mavlink.MavLinkProtocolV1 ? 1 : 2, signed: !!packet.signature,
      seq: header.seq, sysid: header.sysid, compid: header.compid, msgid: header.msgid, name,
    }
    if (this.config.logRaw && packet.buffer) entry.bytes = Buffer.from(packet.buffer).toString('hex')
    let data = null
    if (clazz) {
      try {
        data = packet.protocol.data(packet.payload, clazz)
        entry.fields = mav.toJson(clazz, data)
      } catch (error) {
        entry.error = error.message
      }
    }
    const key = name || String(header.msgid)
    let refused = false
    if (this.config.signingKey) {
      if (!packet.signature) entry.unsigned = refused = true
      else if (!packet.signature.matches(this._signingKey())) entry.badSignature = refused = true
    }
    const dropped = refused || (this.config.lossIn > 0 && this.rngLossIn() < this.config.lossIn)
    if (dropped) {
      entry.dropped = true
      this.stats.droppedIn[key] = (this.stats.droppedIn[key] || 0) + 1
    } else {
      this.stats.received[key] = (this.stats.received[key] || 0) + 1
    }
    if (this.down_) entry.rebooting = true
    this._record(entry)
    if (dropped || this.down_ || !data || !this.state) return
    const ctx = {
      link, peer, sysid: header.sysid, compid: header.compid, seq: header.seq, name, data, packet,
      payload: packet.payload, version: entry.version, n: entry.n, t: entry.t,
    }
    for (const handler of this.handlers.get(name) || []) {
      try {
        handler(entry.fields, ctx)
      } catch (error) {
        this.warn(`handler of ${name}: ${error.stack || error}`)
      }
    }
  }

  // Ids this vehicle answers for: its own component and the components its scenario adds.
  components() {
    return [this.config.compid, ...(this.config.extraComponents || [])]
  }

  // True when a message with these target fields is meant for this vehicle (0 means any).
  isForMe(fields, component = null) {
    const system = fields.target_system
    if (system !== undefined && system !== 0 && system !== this.config.sysid) return false
    const target = fields.target_component
    if (target === undefined || target === 0) return true
    return component === null ? this.components().includes(target) : target === component
  }

  // --- sending ----------------------------------------------------------------------------------

  // Sends a message (JSON fields) on every link to every peer, or only to `opts.to` (a receive context,
  // or { link, peer }) or on `opts.link` (a link name). opts.sysid / opts.compid override the sender.
  send(name, fields = {}, opts = {}) {
    const clazz = opts.clazz || mav.lookup(name)
    if (!clazz) throw new Error(`unknown message ${name}`)
    const data = opts.data || mav.fromJson(clazz, fields)
    const sysid = opts.sysid === undefined ? this.config.sysid : opts.sysid
    const compid = opts.compid === undefined ? this.config.compid : opts.compid
    let targets
    if (opts.to) targets = [{ link: opts.to.link, peer: opts.to.peer }]
    else if (opts.link) targets = [{ link: this.link(opts.link), peer: null }]
    else targets = this.links.map(link => ({ link, peer: null }))
    const version = opts.version || (this.config.mavlink === 1 && clazz.MSG_ID < 256 ? 1 : 2)
    for (const { link, peer } of targets) {
      const seqKey = `${link.name}/${sysid}/${compid}`
      const seq = this.seq.get(seqKey) || 0
      this.seq.set(seqKey, (seq + 1) & 255)
      let buffer
      if (version === 1) {
        const v1 = Object.setPrototypeOf({ ...data }, mav.v1Class(data.constructor).prototype)
        buffer = new mav.mavlink.MavLinkProtocolV1(sysid, compid).serialize(v1, seq)
      } else {
        buffer = this.config.signingKey
          ? this._sign(new mav.mavlink.MavLinkProtocolV2(sysid, compid, mav.mavlink.MavLinkProtocolV2.IFLAG_SIGNED)
            .serialize(data, seq))
          : new mav.mavlink.MavLinkProtocolV2(sysid, compid).serialize(data, seq)
      }
      this._transmit(link, peer, buffer, { name: clazz.MSG_NAME, seq, sysid, compid, data, clazz })
    }
  }

  _signingKey() {
    if (!this.signingKeyBytes) this.signingKeyBytes = mav.mavlink.MavLinkPacketSignature.key(this.config.signingKey)
    return this.signingKeyBytes
  }

  // The frame with its signature (link id 0); time stamps in 10 us units since 2015, rising frame by frame.
  _sign(frame) {
    const signed = Buffer.concat([frame, Buffer.alloc(mav.mavlink.MavLinkPacketSignature.SIGNATURE_LENGTH)])
    const signature = new mav.mavlink.MavLinkPacketSignature(signed)
    const now = (Date.now() - mav.mavlink.MavLinkProtocolV2.SIGNATURE_START_TIME) * 100
    this.signingTimestamp = Math.max(now, (this.signingTimestamp || 0) + 1)
    signature.linkId = 0
    signature.timestamp = this.signingTimestamp
    signature.signature = signature.calculate(this._signingKey())
    return signed
  }

  reply(ctx, name, fields = {}, opts = {}) { this.send(name, fields, { ...opts, to: ctx }) }

  // Raw bytes on a link, past loss and delay (for malformed-input tests).
  sendRaw(buffer, linkName) {
    for (const link of linkName ? [this.link(linkName)] : this.links) link.write(buffer, null)
  }

  _transmit(link, peer, buffer, meta) {
    const config = this.config
    if (!this.stats.sent[meta.name]) this.stats.sent[meta.name] = { attempted: 0, dropped: 0, suppressed: 0, written: 0 }
    const stat = this.stats.sent[meta.name]
    stat.attempted++
    const lossy = config.loss > 0 &&
      (!config.lossMessages || config.lossMessages.some(n => String(n).toUpperCase() === meta.name))
    let fate = 'sent'
    if (this.down_ || link.silenced) fate = 'suppressed'
    else if (lossy && this.rngLoss() < config.loss) fate = 'dropped'
    if (config.logTx) {
      this._record({
        event: 'tx', t: Math.round(this.now() * 1000) / 1000, link: link.name, peer: peer ? peer.key : '*',
        seq: meta.seq, sysid: meta.sysid, compid: meta.compid, msgid: meta.clazz.MSG_ID, name: meta.name,
        fields: mav.toJson(meta.clazz, meta.data), ...(fate === 'sent' ? {} : { [fate]: true }),
        ...(config.logRaw ? { bytes: Buffer.from(buffer).toString('hex') } : {}),
      })
    }
    if (fate !== 'sent') { stat[fate]++; return }
    stat.written++
    const delay = config.delay + (config.jitter > 0 ? this.rngDelay() * config.jitter : 0)
    if (delay > 0) {
      const timer = setTimeout(() => { link.pending.delete(timer); this._deliver(link, peer, buffer) }, delay)
      link.pending = link.pending || new Set()
      link.pending.add(timer)
    } else {
      this._deliver(link, peer, buffer)
    }
  }

  // With reordering, a frame may be held back and written right after the next one.
  _deliver(link, peer, buffer) {
    if (link.held) {
      const held = link.held
      link.held = null
      clearTimeout(held.timer)
      link.write(buffer, peer)
      link.write(held.buffer, held.peer)
      return
    }
    if (this.config.reorder > 0 && this.rngReorder() < this.config.reorder) {
      const held = { buffer, peer }
      held.timer = setTimeout(() => { if (link.held === held) { link.held = null; link.write(buffer, peer) } },
        this.config.reorderWindow)
      link.held = held
      return
    }
    link.write(buffer, peer)
  }

  // --- heartbeat and state ----------------------------------------------------------------------

  baseMode() {
    return (this.state.baseMode & ~128) | (this.state.armed ? 128 : 0)
  }

  systemStatus() {
    if (this.state.systemStatus !== null && this.state.systemStatus !== undefined) return this.state.systemStatus
    return this.state.armed ? 4 : 3
  }

  sendHeartbeat() {
    this.send('HEARTBEAT', {
      type: this.config.type, autopilot: this.config.autopilot, base_mode: this.baseMode(),
      custom_mode: this.state.customMode, system_status: this.systemStatus(), mavlink_version: 3,
    })
  }

  // --- commands ---------------------------------------------------------------------------------

  commandPolicy(command) {
    const commands = this.config.commands || {}
    const base = commands.default ? parseCommandPolicy(commands.default) : {}
    let own = {}
    for (const [key, value] of Object.entries(commands)) {
      if (key !== 'default' && util.parseCommand(key) === command) own = parseCommandPolicy(value)
    }
    return { drop: 0, progress: 0, interval: 100, delay: 0, ...base, ...own }
  }

  ack(ctx, command, result, extra = {}) {
    this.reply(ctx, 'COMMAND_ACK', {
      command, result, progress: extra.progress || 0, result_param2: extra.resultParam2 || 0,
      target_system: ctx.sysid, target_component: ctx.compid,
    }, { compid: extra.compid })
  }

  _command(fields, ctx, isInt) {
    if (!this.isForMe(fields)) return
    const id = fields.command
    const policy = this.commandPolicy(id)
    const count = (this.receipts.get(id) || 0) + 1
    this.receipts.set(id, count)
    if (count <= policy.drop) return
    // After `times` answered receipts the command gets the answer of a vehicle without a configured behaviour.
    if (policy.times !== undefined && count - policy.drop > policy.times) {
      delete policy.result
      delete policy.never
    }
    const command = {
      command: id, isInt, frame: isInt ? fields.frame : 0, confirmation: isInt ? 0 : fields.confirmation,
      params: [fields.param1, fields.param2, fields.param3, fields.param4, isInt ? fields.x : fields.param5,
        isInt ? fields.y : fields.param6, isInt ? fields.z : fields.param7],
      fields, receipt: count,
    }
    const from = fields.target_component && fields.target_component !== 0 ? fields.target_component : this.config.compid
    for (let i = 1; i <= policy.progress; i++) {
      this.after(i * policy.interval, () => this.ack(ctx, id, MAV_RESULT_IN_PROGRESS,
        { progress: Math.round(100 * i / (policy.progress + 1)), compid: from }))
    }
    const finish = () => {
      if (policy.never) return
      let outcome = {}
      if (policy.result === undefined || policy.result === MAV_RESULT_ACCEPTED) {
        const handler = this.commandHandlers.get(id)
        if (handler) {
          try {
            const value = handler(command, ctx)
            outcome = typeof value === 'number' ? { result: value } : (value || {})
          } catch (error) {
            this.warn(`command ${util.commandName(id)}: ${error.stack || error}`)
            outcome = { result: 4 }
          }
        }
      }
      if (outcome.silent) return
      const result = policy.result !== undefined ? policy.result
        : (outcome.result !== undefined ? util.parseResult(outcome.result) : MAV_RESULT_ACCEPTED)
      if (result === MAV_RESULT_ACCEPTED && outcome.before) outcome.before()
      this.ack(ctx, id, result, { resultParam2: policy.resultParam2 ?? outcome.resultParam2, compid: from })
      if (result === MAV_RESULT_ACCEPTED && outcome.after) outcome.after()
    }
    const wait = policy.progress * policy.interval + policy.delay
    if (wait > 0) this.after(wait, finish)
    else finish()
  }

  // --- requested messages -----------------------------------------------------------------------

  requestPolicy(clazz, id) {
    const all = this.config.requestMessages || {}
    const base = all.default ? parseCommandPolicy(all.default) : {}
    let own = {}
    for (const [key, value] of Object.entries(all)) {
      if (key === 'default') continue
      const match = /^\d+$/.test(key) ? Number(key) === id : (clazz && key.toUpperCase() === clazz.MSG_NAME)
      if (match) own = parseCommandPolicy(value)
    }
    return { ...base, ...own }
  }

  // The outcome for MAV_CMD_REQUEST_MESSAGE (or the older request commands) of message `id` with the
  // further parameters `params` (params[0] is the command's param2).
  requestMessage(id, params, ctx) {
    const msgid = Math.trunc(id)
    const clazz = mav.byId(msgid)
    const policy = this.requestPolicy(clazz, msgid)
    const key = `request/${msgid}`
    const count = (this.receipts.get(key) || 0) + 1
    this.receipts.set(key, count)
    if (policy.never || count <= (policy.drop || 0)) return { silent: true }
    if (policy.result !== undefined && policy.result !== MAV_RESULT_ACCEPTED) return { result: policy.result }
    const provider = clazz && this.providers.get(clazz.MSG_NAME)
    if (!provider) return { result: policy.result !== undefined ? policy.result : MAV_RESULT_UNSUPPORTED }
    const answer = provider({ msgid, params }, ctx)
    if (answer && !Array.isArray(answer) && answer.result !== undefined) return { result: answer.result }
    const messages = answer === undefined || answer === null ? [] : (Array.isArray(answer) ? answer : [answer])
    const sendAll = () => { for (const fields of messages) this.reply(ctx, clazz.MSG_NAME, fields) }
    if (policy.ackOnly) return { result: MAV_RESULT_ACCEPTED }
    if (policy.beforeAck) return { result: MAV_RESULT_ACCEPTED, before: sendAll }
    if (policy.delay) return { result: MAV_RESULT_ACCEPTED, after: () => this.after(policy.delay, sendAll) }
    return { result: MAV_RESULT_ACCEPTED, after: sendAll }
  }

  // --- life cycle -------------------------------------------------------------------------------

  boot() {
    this.down_ = false
    this.bootAt = this.now()
    this.seq = new Map()
    this.state = JSON.parse(JSON.stringify(this.config.state))
    for (const hook of this.bootHooks) hook()
    if (this.config.heartbeatRate > 0) {
      this.sendHeartbeat()
      this.every(this.scaled(1000 / this.config.heartbeatRate), () => this.sendHeartbeat())
    }
    this.event({ event: 'boot', t: Math.round(this.now() * 1000) / 1000 })
  }

  reboot(ms = this.scaled(this.config.rebootTime)) {
    if (this.down_) return
    this.down_ = true
    for (const timer of [...this.timers]) timer.cancel()
    for (const hook of this.downHooks) hook()
    for (const link of this.links) {
      for (const timer of link.pending || []) clearTimeout(timer)
      link.pending = new Set()
      if (link.held) { clearTimeout(link.held.timer); link.held = null }
      link.down()
    }
    this.event({ event: 'down', t: Math.round(this.now() * 1000) / 1000 })
    setTimeout(async () => {
      for (const link of this.links) await link.up()
      this.boot()
    }, ms)
  }

  quit(code = 0) {
    for (const link of this.links) link.close()
    if (this.logFile !== null) fs.closeSync(this.logFile)
    process.exit(code)
  }

  // --- control channel --------------------------------------------------------------------------

  _coreControls() {
    const linkOrAll = name => name ? [this.link(name)] : this.links
    this.control('silence', arg => { for (const l of linkOrAll(arg)) l.silenced = true },
      '[LINK]', 'stop sending (on every link, or on LINK); received messages are still recorded')
    this.control('resume', arg => { for (const l of linkOrAll(arg)) l.silenced = false },
      '[LINK]', 'send again')
    this.control('reboot', arg => this.reboot(arg ? util.parseNumber(arg) : this.config.rebootTime),
      '[MS]', 'go quiet for MS (default --reboot-time), drop TCP connections, boot again')
    this.control('send', arg => {
      const message = JSON.parse(arg)
      if (message.raw) return this.sendRaw(Buffer.from(message.raw, 'hex'), message.link)
      this.send(message.name, message.fields || {}, {
        sysid: message.sysid, compid: message.compid, link: message.link, version: message.version,
      })
    }, 'JSON', 'send {"name": "STATUSTEXT", "fields": {...}, "compid"?, "sysid"?, "link"?, "version"?},\n' +
       'or write {"raw": "HEX", "link"?} as it is')
    this.control('config', arg => { util.deepMerge(this.config, JSON.parse(arg)) },
      'JSON', 'merge JSON into the configuration (same keys as a scenario file)')
    this.control('state', arg => { util.deepMerge(this.state, JSON.parse(arg)) },
      'JSON', 'merge JSON into the vehicle state (armed, customMode, lat, lon, ...) until the next boot')
    this.control('heartbeat', () => this.sendHeartbeat(), '', 'send one HEARTBEAT now')
    this.control('stats', () => ({
      sent: this.stats.sent, received: this.stats.received, droppedIn: this.stats.droppedIn,
      invalid: this.links.reduce((s, l) => s + l.counters.invalid, 0),
      unknown: this.links.reduce((s, l) => s + l.counters.unknown, 0),
    }), '', 'counts of sent, dropped, suppressed and received messages')
    this.control('peers', () => this.links.map(l => ({ link: l.name, peers: l.peers().map(p => p.key) })),
      '', 'the peers of every link')
    this.control('ping', arg => arg || null, '[TEXT]', 'answer at once with TEXT (a barrier for earlier commands)')
    this.control('quit', () => { setImmediate(() => this.quit(0)) }, '', 'stop the vehicle and exit')
  }

  controlHelp() {
    return [...this.controls.entries()].map(([word, c]) => {
      const lines = c.description.split('\n')
      const first = `  ${`${word} ${c.args}`.padEnd(22)}${lines[0]}`
      return [first, ...lines.slice(1).map(l => `${' '.repeat(24)}${l}`)].join('\n')
    }).join('\n')
  }

  runControl(line) {
    const text = line.trim()
    if (!text) return
    const seq = ++this.controlCount
    const space = text.indexOf(' ')
    const word = space < 0 ? text : text.slice(0, space)
    const arg = space < 0 ? '' : text.slice(space + 1).trim()
    const entry = this.controls.get(word)
    try {
      if (!entry) throw new Error(`unknown control command "${word}"`)
      const result = entry.fn(arg)
      this.event({ event: 'done', seq, command: word, ...(result === undefined ? {} : { result }) })
    } catch (error) {
      this.event({ event: 'error', seq, command: word, message: error.message })
    }
  }

  // Control lines come from a pipe or socket, whose end means the process that drives the vehicle is gone, or
  // from a file, read to its end. A vehicle started by hand has a terminal or /dev/null there: it reads
  // nothing (a background read of a terminal would stop the process, and /dev/null ends at once).
  listenStdin() {
    let stat
    try { stat = fs.fstatSync(0) } catch (error) { return }
    const driven = stat.isFIFO() || stat.isSocket()
    if (!driven && !stat.isFile()) return
    const rl = readline.createInterface({ input: process.stdin })
    rl.on('line', line => this.runControl(line))
    if (driven) rl.on('close', () => this.quit(0))
  }
}

module.exports = { Sim, parseCommandPolicy }
