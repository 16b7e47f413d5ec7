// Command line and scenario file → one configuration object. Options and scenario keys are applied in the
// order given, on top of the defaults of the core and of each module (which may depend on the flavour).
'use strict'

const fs = require('fs')
const path = require('path')
const util = require('./util')
const { splitHostPort } = require('./links')

function readJsonArgument(text) {
  const value = String(text)
  if (value.startsWith('@')) return JSON.parse(fs.readFileSync(value.slice(1), 'utf8'))
  return JSON.parse(value)
}

function keyValue(text, flag) {
  const at = String(text).indexOf('=')
  if (at <= 0) throw new Error(`${flag} wants KEY=VALUE, got "${text}"`)
  return [text.slice(0, at), text.slice(at + 1)]
}

function setPath(target, dotted, value) {
  const keys = dotted.split('.')
  let node = target
  for (const key of keys.slice(0, -1)) {
    if (!util.isObject(node[key])) node[key] = {}
    node = node[key]
  }
  node[keys[keys.length - 1]] = value
}

function lastUdp(settings) {
  settings.links = settings.links || []
  let link = [...settings.links].reverse().find(l => l.type === 'udp')
  if (!link) settings.links.push(link = { type: 'udp', port: 0, targets: [] })
  link.targets = link.targets || []
  return link
}

// Flags of the core: name → [takes an argument, apply(settings, value)].
const CORE_FLAGS = {
  '--udp': [true, (s, v) => { (s.links = s.links || []).push({ type: 'udp', port: util.parseNumber(v), targets: [] }) }],
  '--udp-target': [true, (s, v) => { lastUdp(s).targets.push(v) }],
  '--tcp': [true, (s, v) => { (s.links = s.links || []).push({ type: 'tcp', port: util.parseNumber(v) }) }],
  '--tcp-connect': [true, (s, v) => {
    const { host, port } = splitHostPort(v)
    ;(s.links = s.links || []).push({ type: 'tcp-connect', host, port })
  }],
  '--bind': [true, (s, v) => { s.bind = v }],
  '--autopilot': [true, (s, v) => { s.autopilot = v }],
  '--type': [true, (s, v) => { s.type = v }],
  '--sysid': [true, (s, v) => { s.sysid = util.parseNumber(v) }],
  '--swarm': [true, (s, v) => { s.swarm = util.parseNumber(v) }],
  '--compid': [true, (s, v) => { s.compid = util.parseNumber(v) }],
  '--mavlink': [true, (s, v) => { s.mavlink = util.parseNumber(v) }],
  '--signing-key': [true, (s, v) => { s.signingKey = v }],
  '--heartbeat-rate': [true, (s, v) => { s.heartbeatRate = util.parseNumber(v) }],
  '--base-mode': [true, (s, v) => { setPath(s, 'state.baseMode', util.parseNumber(v)) }],
  '--custom-mode': [true, (s, v) => { setPath(s, 'state.customMode', util.parseNumber(v)) }],
  '--system-status': [true, (s, v) => { setPath(s, 'state.systemStatus', util.parseNumber(v)) }],
  '--armed': [false, s => { setPath(s, 'state.armed', true) }],
  '--reboot-time': [true, (s, v) => { s.rebootTime = util.parseNumber(v) }],
  '--command': [true, (s, v) => {
    const [key, behaviour] = keyValue(v, '--command')
    setPath(s, `commands.${key}`, behaviour)
  }],
  '--request-message': [true, (s, v) => {
    const [key, behaviour] = keyValue(v, '--request-message')
    setPath(s, `requestMessages.${key}`, behaviour)
  }],
  '--no-autopilot-version': [false, s => { setPath(s, 'requestMessages.AUTOPILOT_VERSION', 'never') }],
  '--loss': [true, (s, v) => { s.loss = util.parseNumber(v) }],
  '--loss-in': [true, (s, v) => { s.lossIn = util.parseNumber(v) }],
  '--loss-messages': [true, (s, v) => { s.lossMessages = v.split(',').map(n => n.trim().toUpperCase()) }],
  '--seed': [true, (s, v) => { s.seed = util.parseNumber(v) }],
  '--delay': [true, (s, v) => { s.delay = util.parseNumber(v) }],
  '--jitter': [true, (s, v) => { s.jitter = util.parseNumber(v) }],
  '--reorder': [true, (s, v) => { s.reorder = util.parseNumber(v) }],
  '--reorder-window': [true, (s, v) => { s.reorderWindow = util.parseNumber(v) }],
  '--log': [true, (s, v) => { s.log = v }],
  '--log-stdout': [false, s => { s.logStdout = true }],
  '--log-tx': [false, s => { s.logTx = true }],
  '--log-raw': [false, s => { s.logRaw = true }],
  '--scenario': [true, (s, v) => { util.deepMerge(s, JSON.parse(fs.readFileSync(v, 'utf8'))) }],
  '--set': [true, (s, v) => {
    const [k, text] = keyValue(v, '--set')
    let value
    try { value = JSON.parse(text) } catch (_) { value = text }
    setPath(s, k, value)
  }],
  '--with': [true, (s, v) => { setPath(s, `modules.${v}`, true) }],
  '--without': [true, (s, v) => { setPath(s, `modules.${v}`, false) }],
  '--no-stdin': [false, s => { s.stdin = false }],
}

function coreDefaults(identity) {
  const px4 = identity.autopilot === 12
  return {
    bind: '127.0.0.1', links: [], sysid: 1, compid: 1, mavlink: 2, signingKey: null, heartbeatRate: 1, rebootTime: 2000,
    commands: {}, requestMessages: {}, extraComponents: [],
    loss: 0, lossIn: 0, lossMessages: null, seed: 1, delay: 0, jitter: 0, reorder: 0, reorderWindow: 50,
    log: null, logStdout: false, logTx: false, logRaw: false, stdin: true, modules: {}, swarm: 1, quiet: false,
    // base mode without the armed bit: custom mode enabled, stabilised, manual input.
    state: {
      armed: false, baseMode: 81, customMode: px4 ? 0x10000 : 0, systemStatus: null,
      lat: 46.5191, lon: 6.5668, alt: 402.0, relativeAlt: 0, heading: 90,
      groundspeed: 0, airspeed: 0, climb: 0, throttle: 0,
      battery: { voltage: 16.2, current: 1.5, remaining: 82, consumed: 420 },
      gps: { fix: 3, satellites: 14, eph: 80, epv: 120 },
    },
  }
}

// Returns { config, help } for argv (without the node and script names).
function parse(argv, modules) {
  const flags = { ...CORE_FLAGS }
  for (const module of modules) {
    for (const option of module.options || []) flags[option.flag] = [!!option.arg, option.apply]
  }
  const settings = {}
  let help = false
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i]
    if (arg === '--help' || arg === '-h') { help = true; continue }
    let flag = arg
    let value
    const eq = arg.indexOf('=')
    if (eq > 0 && flags[arg.slice(0, eq)] && flags[arg.slice(0, eq)][0]) {
      flag = arg.slice(0, eq)
      value = arg.slice(eq + 1)
    }
    const entry = flags[flag]
    if (!entry) throw new Error(`unknown option "${arg}" (see --help)`)
    if (entry[0] && value === undefined) {
      if (i + 1 >= argv.length) throw new Error(`${flag} needs a value`)
      value = argv[++i]
    }
    entry[1](settings, value)
  }
  if (help) return { help: true }

  const identity = {
    autopilot: util.parseAutopilot(settings.autopilot === undefined ? 'px4' : settings.autopilot),
    type: util.parseVehicleType(settings.type === undefined ? 'quadrotor' : settings.type),
    sysid: settings.sysid === undefined ? 1 : settings.sysid,
    compid: settings.compid === undefined ? 1 : settings.compid,
  }
  const config = coreDefaults(identity)
  for (const module of modules) if (module.defaults) util.deepMerge(config, module.defaults(identity))
  util.deepMerge(config, settings)
  Object.assign(config, identity)
  if (!config.links.length) throw new Error('no link: give --udp, --udp-target, --tcp or --tcp-connect (see --help)')
  return { config }
}

// The modules in modules/, every file one module, in file name order.
function loadModules() {
  const dir = path.join(__dirname, '..', 'modules')
  return fs.readdirSync(dir).filter(f => f.endsWith('.js')).sort().map(f => {
    const module = require(path.join(dir, f))
    if (!module.name) module.name = path.basename(f, '.js')
    return module
  })
}

// The modules to register: enabled by default or by --with, not by --without, and not replaced by another
// enabled module.
function enabledModules(modules, config) {
  const wanted = modules.filter(m => {
    const choice = config.modules[m.name]
    if (choice !== undefined) return !!choice
    return typeof m.enabled === 'function' ? !!m.enabled(config) : m.enabled !== false
  })
  const replaced = new Set(wanted.flatMap(m => m.replaces || []))
  return wanted.filter(m => !replaced.has(m.name))
}

module.exports = { parse, loadModules, enabledModules, readJsonArgument }
