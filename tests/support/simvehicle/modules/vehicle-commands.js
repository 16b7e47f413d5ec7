// What accepted commands do to the vehicle: arm and disarm, flight mode changes (MAV_CMD_DO_SET_MODE and the
// SET_MODE message), reboot, and a simple take-off and landing of the reported altitude.
'use strict'

module.exports = {
  name: 'vehicle-commands',
  description: 'arming, mode changes, reboot, take-off and landing',
  usage: '',

  register(sim) {
    const px4 = () => sim.config.autopilot === 12
    // The vehicle keeps its own base mode flags; a mode change only marks the custom mode as in use.
    const setMode = customMode => {
      sim.state.baseMode |= 1
      sim.state.customMode = customMode >>> 0
      sim.state.intendedCustomMode = customMode >>> 0
    }

    sim.onCommand('COMPONENT_ARM_DISARM', command => ({
      after: () => {
        sim.state.armed = command.params[0] >= 0.5
        if (!sim.state.armed) { sim.state.relativeAlt = 0; sim.state.climb = 0; sim.state.throttle = 0 }
        sim.sendHeartbeat()
      },
    }))

    // PX4 carries main and sub mode in param2 and param3, ArduPilot the mode number in param2.
    sim.onCommand('DO_SET_MODE', command => ({
      after: () => {
        const [, p2, p3] = command.params
        setMode(px4() ? ((Math.trunc(p2) << 16) | (Math.trunc(p3) << 24)) : Math.trunc(p2))
        sim.sendHeartbeat()
      },
    }))

    sim.on('SET_MODE', fields => {
      if (fields.target_system !== sim.config.sysid) return
      setMode(fields.custom_mode)
      sim.sendHeartbeat()
    })

    // param1 1 (reboot) or 3 (reboot and stay in the boot loader) of the autopilot.
    sim.onCommand('PREFLIGHT_REBOOT_SHUTDOWN', command => {
      const action = Math.trunc(command.params[0])
      if (action !== 1 && action !== 3) return {}
      return { after: () => setImmediate(() => sim.reboot()) }
    })

    sim.onCommand('NAV_TAKEOFF', command => {
      if (!sim.state.armed) return 4
      return {
        after: () => {
          sim.state.relativeAlt = command.params[6] > 0 ? command.params[6] : 10
          sim.state.throttle = 50
        },
      }
    })
    sim.onCommand('NAV_LAND', () => ({ after: () => { sim.state.relativeAlt = 0; sim.state.throttle = 0 } }))
  },
}
