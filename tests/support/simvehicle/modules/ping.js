// PING requests to every system (target 0/0), now on control or at a rate; the station's answers are in the
// record of received frames.
'use strict'

module.exports = {
  name: 'ping',
  description: 'PING requests',
  usage: `  --ping-rate HZ          send a PING to everybody at HZ (default 0: only on control "send-ping")`,
  options: [
    { flag: '--ping-rate', arg: 'HZ', apply: (s, v) => { s.pingRate = Number(v) } },
  ],

  defaults() {
    return { pingRate: 0 }
  },

  register(sim) {
    let seq = 0
    // options: {seq, target_system, target_component, link}; the sent request is the control's result.
    const sendPing = (options = {}) => {
      const fields = {
        time_usec: sim.timeUsec(), seq: options.seq === undefined ? seq++ : options.seq,
        target_system: options.target_system || 0, target_component: options.target_component || 0,
      }
      sim.send('PING', fields, { link: options.link })
      return { ...fields, time_usec: String(fields.time_usec) }
    }
    sim.onBoot(() => {
      if (sim.config.pingRate > 0) sim.every(1000 / sim.config.pingRate, () => sendPing())
    })
    sim.control('send-ping', arg => sendPing(arg ? JSON.parse(arg) : {}), '[JSON]',
      'send one PING {"seq"?, "target_system"?, "target_component"?, "link"?}; the result is what was sent')
  },
}
