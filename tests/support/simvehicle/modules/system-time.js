// The vehicle's clocks as SYSTEM_TIME: time since boot and UTC, streamed and on request. The time since boot
// can be set (the vehicle has been up that long); a reboot starts it from 0 again. Every time_boot_ms the
// vehicle sends follows the same clock.
'use strict'

module.exports = {
  name: 'system-time',
  description: 'SYSTEM_TIME with a settable time since boot',
  usage: `  --system-time-rate HZ   send SYSTEM_TIME at HZ (default 0: only on MAV_CMD_REQUEST_MESSAGE)
  --time-since-boot MS    the time since boot at the first boot (default 0); a reboot starts from 0`,
  options: [
    { flag: '--system-time-rate', arg: 'HZ', apply: (s, v) => { s.systemTimeRate = Number(v) } },
    { flag: '--time-since-boot', arg: 'MS', apply: (s, v) => { s.timeSinceBoot = Number(v) } },
  ],

  defaults() {
    return { systemTimeRate: 0, timeSinceBoot: 0 }
  },

  register(sim) {
    // What the time since boot is ahead of the core's own clock since this boot.
    let offset = 0
    let booted = false
    const own = sim.timeBootMs.bind(sim)
    sim.timeBootMs = () => (own() + offset) >>> 0

    const fields = () => ({ time_unix_usec: sim.timeUsec(), time_boot_ms: sim.timeBootMs() })
    const send = () => sim.send('SYSTEM_TIME', fields())

    sim.onBoot(() => {
      offset = booted ? 0 : Math.max(0, Math.trunc(sim.config.timeSinceBoot || 0))
      booted = true
      if (sim.config.systemTimeRate > 0) {
        send()
        sim.every(1000 / sim.config.systemTimeRate, send)
      }
    })
    sim.provideMessage('SYSTEM_TIME', () => fields())

    sim.control('time-since-boot', arg => {
      const ms = Number(arg)
      if (!Number.isFinite(ms) || ms < 0) throw new Error('time-since-boot wants MS (0 or more)')
      offset = Math.trunc(ms) - own()
      send()
      return { time_boot_ms: sim.timeBootMs() }
    }, 'MS', 'the vehicle has been up MS from now on; one SYSTEM_TIME goes out at once')
    sim.control('system-time', () => { send(); return { time_boot_ms: sim.timeBootMs() } },
      '', 'send one SYSTEM_TIME now')
  },
}
