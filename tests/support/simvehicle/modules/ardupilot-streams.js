// ArduPilot's telemetry streams: REQUEST_DATA_STREAM starts (or stops) the messages of a stream group at the
// asked rate. The requests themselves are in the record like every received frame.
'use strict'

const tele = require('./telemetry')

// MAV_DATA_STREAM → the messages this vehicle sends for it.
const STREAMS = {
  1: ['RAW_IMU'],
  2: ['SYS_STATUS', 'GPS_RAW_INT'],
  3: ['RC_CHANNELS'],
  6: ['GLOBAL_POSITION_INT'],
  10: ['ATTITUDE'],
  11: ['VFR_HUD'],
  12: ['BATTERY_STATUS'],
}

module.exports = {
  name: 'ardupilot-streams',
  description: 'ArduPilot REQUEST_DATA_STREAM stream groups',
  usage: `  --ignore-stream-requests  ArduPilot: REQUEST_DATA_STREAM starts nothing (control "streams on|off" too)`,
  options: [
    { flag: '--ignore-stream-requests', apply: s => { s.ignoreStreamRequests = true } },
  ],
  enabled: config => config.autopilot === 3,

  defaults() {
    return { ignoreStreamRequests: false }
  },

  register(sim) {
    const make = tele.builders(sim)
    make.RAW_IMU = () => ({ time_usec: sim.timeUsec(), xacc: 0, yacc: 0, zacc: -1000, xgyro: 0, ygyro: 0, zgyro: 0 })
    const timers = new Map()
    const stop = name => { if (timers.has(name)) { timers.get(name).cancel(); timers.delete(name) } }
    const stopAll = () => { for (const name of [...timers.keys()]) stop(name) }

    sim.onBoot(() => timers.clear())

    sim.on('REQUEST_DATA_STREAM', fields => {
      if (fields.target_system !== sim.config.sysid || sim.config.ignoreStreamRequests) return
      for (const name of STREAMS[fields.req_stream_id] || []) {
        stop(name)
        const hz = fields.req_message_rate
        if (fields.start_stop && hz > 0) timers.set(name, sim.every(1000 / hz, () => sim.send(name, make[name]())))
      }
    })

    sim.control('streams', arg => {
      sim.config.ignoreStreamRequests = arg.trim() === 'off'
      if (sim.config.ignoreStreamRequests) stopAll()
    }, 'on|off', 'ArduPilot: off stops every requested stream and ignores further requests')
  },
}
