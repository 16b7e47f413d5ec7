// The telemetry of a vehicle on a high-latency link: HIGH_LATENCY2 (or HIGH_LATENCY) built from the vehicle
// state in place of the normal streams, in the units of the message. state.failureFlags gives the
// HL_FAILURE_FLAG bits, state.wind {direction, speed} and state.temperatureAir the environment, and
// state.highLatency (raw message fields) overrides whatever it names.
'use strict'

const int8 = v => { const b = Math.round(v) & 0xff; return b > 127 ? b - 256 : b }
const clampByte = v => Math.max(0, Math.min(255, Math.round(v)))

function highLatency2(sim) {
  const s = sim.state
  const px4 = sim.config.autopilot === 12
  const wind = s.wind || {}
  return {
    timestamp: sim.timeBootMs(), type: sim.config.type, autopilot: sim.config.autopilot,
    // PX4 sends the main and sub mode (the upper half of its custom mode); ArduPilot its mode number and,
    // in custom0, its base mode with the armed bit.
    custom_mode: (px4 ? s.customMode >>> 16 : s.customMode) & 0xffff,
    latitude: Math.round(s.lat * 1e7), longitude: Math.round(s.lon * 1e7),
    altitude: Math.round(s.alt + s.relativeAlt), target_altitude: 0, target_distance: 0, wp_num: 0,
    failure_flags: s.failureFlags || 0,
    heading: clampByte((((s.heading % 360) + 360) % 360) / 2), target_heading: 0,
    throttle: clampByte(s.throttle), airspeed: clampByte(s.airspeed * 5), airspeed_sp: 0,
    groundspeed: clampByte(s.groundspeed * 5), windspeed: clampByte((wind.speed || 0) * 5),
    wind_heading: clampByte((wind.direction || 0) / 2), eph: clampByte(s.gps.eph / 10), epv: clampByte(s.gps.epv / 10),
    temperature_air: int8(s.temperatureAir === undefined ? 20 : s.temperatureAir), climb_rate: int8(s.climb * 10),
    battery: int8(s.battery.remaining), custom0: px4 ? 0 : int8(sim.baseMode()), custom1: 0, custom2: 0,
  }
}

function highLatency(sim) {
  const s = sim.state
  return {
    base_mode: sim.baseMode(), custom_mode: s.customMode >>> 0, landed_state: s.relativeAlt > 0 ? 2 : 1,
    roll: 0, pitch: 0, heading: Math.round((((s.heading % 360) + 360) % 360) * 100), throttle: Math.round(s.throttle),
    heading_sp: 0, latitude: Math.round(s.lat * 1e7), longitude: Math.round(s.lon * 1e7),
    altitude_amsl: Math.round(s.alt + s.relativeAlt), altitude_sp: 0, airspeed: clampByte(s.airspeed), airspeed_sp: 0,
    groundspeed: clampByte(s.groundspeed), climb_rate: int8(s.climb), gps_nsat: s.gps.satellites,
    gps_fix_type: s.gps.fix, battery_remaining: clampByte(s.battery.remaining), temperature: 30,
    temperature_air: int8(s.temperatureAir === undefined ? 20 : s.temperatureAir), failsafe: 0, wp_num: 0,
    wp_distance: 0,
  }
}

module.exports = {
  name: 'high-latency',
  description: 'HIGH_LATENCY2 / HIGH_LATENCY in place of the telemetry streams (off unless --high-latency)',
  usage: `  --high-latency V        stream HIGH_LATENCY2 (V 2) or HIGH_LATENCY (V 1) instead of the telemetry module
  --high-latency-rate HZ  their rate (default 1); control "high-latency" sends one now`,
  options: [
    { flag: '--high-latency', arg: 'V', apply: (s, v) => { s.highLatency = Number(v) } },
    { flag: '--high-latency-rate', arg: 'HZ', apply: (s, v) => { s.highLatencyRate = Number(v) } },
  ],
  enabled: config => config.highLatency === 1 || config.highLatency === 2,
  replaces: ['telemetry'],

  defaults() {
    return { highLatency: 0, highLatencyRate: 1 }
  },

  register(sim) {
    const sendOne = () => {
      const v1 = sim.config.highLatency === 1
      const fields = v1 ? highLatency(sim) : highLatency2(sim)
      sim.send(v1 ? 'HIGH_LATENCY' : 'HIGH_LATENCY2', { ...fields, ...(sim.state.highLatency || {}) })
    }
    sim.onBoot(() => {
      if (sim.config.highLatencyRate > 0) sim.every(1000 / sim.config.highLatencyRate, sendOne)
    })
    sim.control('high-latency', () => sendOne(), '', 'send one HIGH_LATENCY2 (or HIGH_LATENCY) now')
  },
}
