// Streamed telemetry with values that look like a vehicle standing or hovering at its position (the battery's
// charge state from state.battery.chargeState, the radio from state.radio, the RC receiver from state.rc, the servo
// outputs and motor-output sensor as lib/servo-outputs.js), message rates changed by
// MAV_CMD_SET_MESSAGE_INTERVAL, and MESSAGE_INTERVAL / HOME_POSITION on request or streamed.
'use strict'

const mav = require('../lib/mavlink')
const servoOutputs = require('../lib/servo-outputs')

const DEFAULT_STREAMS = ['ATTITUDE', 'GLOBAL_POSITION_INT', 'SYS_STATUS', 'GPS_RAW_INT', 'VFR_HUD', 'BATTERY_STATUS']

function builders(sim) {
  const s = () => sim.state
  const seconds = () => sim.timeBootMs() / 1000
  const cruise = () => [1, 19, 20, 21, 22, 24].includes(sim.config.type)
  return {
    ATTITUDE: () => {
      const t = seconds()
      return {
        time_boot_ms: sim.timeBootMs(), roll: 0.02 * Math.sin(t * 0.7), pitch: 0.015 * Math.cos(t * 0.5),
        yaw: ((s().heading * Math.PI / 180 + Math.PI) % (2 * Math.PI)) - Math.PI,
        rollspeed: 0.014 * Math.cos(t * 0.7), pitchspeed: -0.0075 * Math.sin(t * 0.5), yawspeed: 0,
      }
    },
    GLOBAL_POSITION_INT: () => ({
      time_boot_ms: sim.timeBootMs(), lat: Math.round(s().lat * 1e7), lon: Math.round(s().lon * 1e7),
      alt: Math.round((s().alt + s().relativeAlt) * 1000), relative_alt: Math.round(s().relativeAlt * 1000),
      vx: 0, vy: 0, vz: Math.round(-s().climb * 100), hdg: Math.round(s().heading * 100) % 36000,
    }),
    SYS_STATUS: () => {
      // gyro, accelerometer, magnetometer, absolute pressure, GPS, motor outputs (as state.motorOutputs), battery
      const sensors = servoOutputs.withMotorOutputs(0x1 | 0x2 | 0x4 | 0x8 | 0x20 | 0x8000 | 0x2000000, s())
      return {
        onboard_control_sensors_present: sensors.present, onboard_control_sensors_enabled: sensors.enabled,
        onboard_control_sensors_health: sensors.health, load: 250,
        voltage_battery: Math.round(s().battery.voltage * 1000), current_battery: Math.round(s().battery.current * 100),
        battery_remaining: s().battery.remaining, drop_rate_comm: 0, errors_comm: 0,
      }
    },
    GPS_RAW_INT: () => ({
      time_usec: sim.timeUsec(), fix_type: s().gps.fix, lat: Math.round(s().lat * 1e7), lon: Math.round(s().lon * 1e7),
      alt: Math.round((s().alt + s().relativeAlt) * 1000), eph: s().gps.eph, epv: s().gps.epv,
      vel: Math.round(s().groundspeed * 100), cog: Math.round(s().heading * 100) % 36000,
      satellites_visible: s().gps.satellites, alt_ellipsoid: Math.round((s().alt + s().relativeAlt + 48) * 1000),
      h_acc: 800, v_acc: 1200, vel_acc: 200, hdg_acc: 0, yaw: 0,
    }),
    VFR_HUD: () => ({
      airspeed: cruise() && s().armed ? Math.max(s().airspeed, 14) : s().airspeed, groundspeed: s().groundspeed,
      alt: s().alt + s().relativeAlt, climb: s().climb, heading: Math.round(s().heading) % 360, throttle: s().throttle,
    }),
    BATTERY_STATUS: () => {
      const cells = 4
      const cell = Math.round(s().battery.voltage * 1000 / cells)
      return {
        id: 0, battery_function: 1, type: 3, temperature: 2850,
        voltages: [cell, cell, cell, cell, 65535, 65535, 65535, 65535, 65535, 65535],
        current_battery: Math.round(s().battery.current * 100), current_consumed: s().battery.consumed,
        energy_consumed: -1, battery_remaining: s().battery.remaining, time_remaining: 0,
        charge_state: s().battery.chargeState === undefined ? 1 : s().battery.chargeState,
        voltages_ext: [0, 0, 0, 0], mode: 0, fault_bitmask: 0,
      }
    },
    // The telemetry radio: rssi and noise as signed dBm bytes, or state.radio.
    RADIO_STATUS: () => {
      const radio = s().radio || {}
      const byte = v => (v < 0 ? 256 + v : v) & 0xff
      return {
        rssi: byte(radio.rssi === undefined ? -60 : radio.rssi), remrssi: byte(radio.remrssi === undefined ? -65 : radio.remrssi),
        txbuf: 100, noise: byte(-95), remnoise: byte(-96), rxerrors: radio.rxerrors || 0, fixed: 0,
      }
    },
    // The receiver's channels: state.rc (PWM values, one per channel; 65535 for a channel without value),
    // eight centred channels by default.
    RC_CHANNELS: () => {
      const values = s().rc || [1500, 1500, 1500, 1500, 1500, 1500, 1500, 1500]
      const rc = { time_boot_ms: sim.timeBootMs(), chancount: values.length, rssi: s().rcRssi === undefined ? 254 : s().rcRssi }
      for (let i = 1; i <= 18; i++) rc[`chan${i}_raw`] = i <= values.length ? values[i - 1] : 65535
      return rc
    },
    SERVO_OUTPUT_RAW: () => servoOutputs.servoFields(s().servos, { time_usec: Number(sim.timeUsec() & 0xffffffffn) }),
    HOME_POSITION: () => ({
      latitude: Math.round(s().lat * 1e7), longitude: Math.round(s().lon * 1e7),
      altitude: Math.round(s().alt * 1000), q: [1, 0, 0, 0], time_usec: sim.timeUsec(),
    }),
  }
}

module.exports = {
  name: 'telemetry',
  description: 'streamed telemetry, message intervals, home position',
  usage: `  --rate HZ               rate of every telemetry stream (default 4; 0 streams nothing)
  --telemetry NAMES       the streams, comma separated (default ${DEFAULT_STREAMS.join(',')})
  --home LAT,LON,ALT      position (degrees, metres above sea level)`,
  options: [
    { flag: '--rate', arg: 'HZ', apply: (s, v) => { s.telemetryRate = Number(v) } },
    { flag: '--telemetry', arg: 'NAMES', apply: (s, v) => {
      s.telemetry = v.split(',').map(n => n.trim().toUpperCase()).filter(Boolean)
    } },
    { flag: '--home', arg: 'LAT,LON,ALT', apply: (s, v) => {
      const [lat, lon, alt] = v.split(',').map(Number)
      s.state = { ...s.state, lat, lon, alt }
    } },
  ],

  defaults() {
    // rates: NAME → Hz, overriding telemetryRate for one stream.
    return { telemetryRate: 4, telemetry: DEFAULT_STREAMS, rates: {} }
  },

  register(sim) {
    servoOutputs.register(sim)
    const make = builders(sim)
    const timers = new Map()
    // Intervals set by MAV_CMD_SET_MESSAGE_INTERVAL since boot: name → microseconds (-1 off).
    let intervals = new Map()

    const rateOf = name => {
      if (intervals.has(name)) {
        const us = intervals.get(name)
        return us < 0 ? 0 : 1e6 / us
      }
      if (sim.config.rates && sim.config.rates[name] !== undefined) return sim.config.rates[name]
      return sim.config.telemetry.includes(name) ? sim.config.telemetryRate : 0
    }

    const schedule = name => {
      if (timers.has(name)) { timers.get(name).cancel(); timers.delete(name) }
      const hz = rateOf(name)
      if (!(hz > 0)) return
      const clazz = mav.byName(name)
      const build = make[name]
      if (!build && !clazz) return
      timers.set(name, sim.every(1000 / hz, () => sim.send(name, build ? build() : {})))
    }

    const streamed = () => new Set([...sim.config.telemetry, ...Object.keys(sim.config.rates || {}), ...intervals.keys()])

    sim.onBoot(() => {
      intervals = new Map()
      timers.clear()
      for (const name of streamed()) schedule(name)
    })

    sim.onCommand('SET_MESSAGE_INTERVAL', command => {
      const clazz = mav.byId(command.params[0])
      if (!clazz) return 2
      const us = command.params[1]
      if (us === 0) intervals.delete(clazz.MSG_NAME)
      else intervals.set(clazz.MSG_NAME, us)
      return { after: () => schedule(clazz.MSG_NAME) }
    })

    const intervalOf = msgid => {
      const clazz = mav.byId(msgid)
      const hz = clazz ? rateOf(clazz.MSG_NAME) : 0
      return { message_id: msgid, interval_us: hz > 0 ? Math.round(1e6 / hz) : -1 }
    }
    sim.provideMessage('MESSAGE_INTERVAL', request => intervalOf(request.params[0]))
    sim.onCommand('GET_MESSAGE_INTERVAL', (command, ctx) => ({
      after: () => sim.reply(ctx, 'MESSAGE_INTERVAL', intervalOf(command.params[0])),
    }))

    sim.provideMessage('HOME_POSITION', () => ({
      latitude: Math.round(sim.state.lat * 1e7), longitude: Math.round(sim.state.lon * 1e7),
      altitude: Math.round(sim.state.alt * 1000), q: [1, 0, 0, 0], time_usec: sim.timeUsec(),
    }))

    sim.control('rate', arg => {
      const [name, hz] = arg.split(/\s+/)
      sim.config.rates = { ...sim.config.rates, [name.toUpperCase()]: Number(hz) }
      intervals.delete(name.toUpperCase())
      schedule(name.toUpperCase())
    }, 'NAME HZ', 'stream NAME at HZ from now on (0 stops it)')
  },
}

// The message builders, for modules that stream the same messages by other requests.
module.exports.builders = builders
