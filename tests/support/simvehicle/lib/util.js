// Small helpers shared by the core and the modules: seeded random numbers and the names of MAVLink enums.
'use strict'

const { mavlink } = require('./mavlink')

// mulberry32: one independent, repeatable stream per (seed, name).
function makeRandom(seed, name = '') {
  let state = (Number(seed) >>> 0) ^ 0x9e3779b9
  for (const c of name) state = Math.imul(state ^ c.charCodeAt(0), 0x01000193) >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

const RESULTS = {
  accepted: 0, 'temporarily-rejected': 1, denied: 2, unsupported: 3, failed: 4, 'in-progress': 5, cancelled: 6,
  'command-long-only': 7, 'command-int-only': 8, 'unsupported-frame': 9, 'not-in-control': 10,
}

// A MAV_RESULT from a name ("denied", "MAV_RESULT_DENIED", "temporarily_rejected") or a number; undefined if neither.
function parseResult(text) {
  if (text === undefined || text === null) return undefined
  if (typeof text === 'number') return text
  const key = String(text).toLowerCase().replace(/^mav_result_/, '').replace(/_/g, '-')
  if (key in RESULTS) return RESULTS[key]
  if (/^\d+$/.test(key)) return Number(key)
  return undefined
}

function resultName(value) {
  const entry = Object.entries(RESULTS).find(([, v]) => v === value)
  return entry ? entry[0] : String(value)
}

const COMMAND_ENUMS = [mavlink.common.MavCmd, mavlink.ardupilotmega.MavCmd, mavlink.development.MavCmd].filter(Boolean)

// A MAV_CMD number from a number or a name with or without the MAV_CMD_ prefix; NaN when unknown.
function parseCommand(text) {
  if (typeof text === 'number') return text
  const key = String(text).trim()
  if (/^\d+$/.test(key)) return Number(key)
  const name = key.toUpperCase().replace(/^MAV_CMD_/, '')
  for (const e of COMMAND_ENUMS) if (typeof e[name] === 'number') return e[name]
  return NaN
}

function commandName(value) {
  for (const e of COMMAND_ENUMS) if (typeof e[value] === 'string') return e[value]
  return `MAV_CMD(${value})`
}

const MAV_TYPES = {
  generic: 0, fixedwing: 1, plane: 1, quadrotor: 2, quad: 2, coaxial: 3, helicopter: 4, rover: 10,
  boat: 11, sub: 12, submarine: 12, hexarotor: 13, octorotor: 14, tricopter: 15, airship: 7,
  vtol: 22, 'vtol-tailsitter': 20, 'vtol-tiltrotor': 21, 'vtol-fixedrotor': 22, 'vtol-tiltwing': 24,
}

function parseVehicleType(text) {
  const key = String(text).toLowerCase().replace(/[_ ]/g, '-').replace(/^mav-type-/, '')
  if (/^\d+$/.test(key)) return Number(key)
  const compact = key.replace(/-/g, '')
  if (key in MAV_TYPES) return MAV_TYPES[key]
  if (compact in MAV_TYPES) return MAV_TYPES[compact]
  throw new Error(`unknown vehicle type "${text}"`)
}

const AUTOPILOTS = { px4: 12, ardupilot: 3, ardupilotmega: 3, apm: 3, generic: 0 }

function parseAutopilot(text) {
  const key = String(text).toLowerCase()
  if (/^\d+$/.test(key)) return Number(key)
  if (key in AUTOPILOTS) return AUTOPILOTS[key]
  throw new Error(`unknown autopilot "${text}"`)
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
}

// Copies `source` into `target` in depth: objects merge, everything else (arrays too) replaces.
function deepMerge(target, source) {
  for (const [key, value] of Object.entries(source)) {
    if (isObject(value) && isObject(target[key])) deepMerge(target[key], value)
    else target[key] = value
  }
  return target
}

function parseNumber(text) {
  const value = Number(text)
  if (!Number.isFinite(value)) throw new Error(`not a number: "${text}"`)
  return value
}

module.exports = {
  makeRandom, parseResult, resultName, parseCommand, commandName, parseVehicleType, parseAutopilot,
  deepMerge, isObject, parseNumber, RESULTS,
}
