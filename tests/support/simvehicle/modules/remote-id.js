// A remote-ID transmitter on the vehicle: OPEN_DRONE_ID_ARM_STATUS at a steady rate from its own component.
// What the station sends it (OPEN_DRONE_ID_SYSTEM, _SELF_ID, _OPERATOR_ID) is in the record like every
// received frame. Off unless --with remote-id.
'use strict'

module.exports = {
  name: 'remote-id',
  description: 'OPEN_DRONE_ID_ARM_STATUS from a remote-ID transmitter',
  enabled: false,
  usage: `  --rid-compid N          the transmitter's component (default 236)
  --rid-rate HZ           OPEN_DRONE_ID_ARM_STATUS rate (default 1; 0 sends none)
  --rid-status N          status: 0 good to arm (default), 1 failure
  --rid-error TEXT        the failure text (default empty); the control rid-status changes all four`,
  options: [
    { flag: '--rid-compid', arg: 'N', apply: (s, v) => { s.remoteId = { ...s.remoteId, compid: Number(v) } } },
    { flag: '--rid-rate', arg: 'HZ', apply: (s, v) => { s.remoteId = { ...s.remoteId, rate: Number(v) } } },
    { flag: '--rid-status', arg: 'N', apply: (s, v) => { s.remoteId = { ...s.remoteId, status: Number(v) } } },
    { flag: '--rid-error', arg: 'TEXT', apply: (s, v) => { s.remoteId = { ...s.remoteId, error: v } } },
  ],

  defaults() {
    return { remoteId: { compid: 236, rate: 1, status: 0, error: '' } }
  },

  register(sim) {
    let timer = null
    const config = () => sim.config.remoteId
    const sendStatus = () => {
      sim.send('OPEN_DRONE_ID_ARM_STATUS', { status: config().status, error: config().error }, { compid: config().compid })
    }
    const schedule = () => {
      if (timer) { timer.cancel(); timer = null }
      if (config().rate > 0) {
        sendStatus()
        // The station's time-out for these runs shortened with its other protocol timers.
        timer = sim.every(sim.scaled(1000 / config().rate), sendStatus)
      }
    }

    sim.onBoot(schedule)

    sim.control('rid-status', arg => {
      sim.config.remoteId = { ...config(), ...JSON.parse(arg) }
      schedule()
    }, 'JSON', 'change {"status", "error", "compid", "rate"} of the arm status (rate 0 stops it) and send it now')
  },
}
