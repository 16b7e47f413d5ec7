// What accepted commands do to the vehicle: arm and disarm, flight mode changes (MAV_CMD_DO_SET_MODE and the
// SET_MODE message), reboot, a simple take-off and landing of the reported altitude, and for PX4 the
// repositioning that puts the vehicle into Hold.
'use strict'

// PX4 custom modes: main mode << 16 | sub mode << 24.
const PX4_TAKEOFF = ((4 << 16) | (2 << 24)) >>> 0
const PX4_HOLD = ((4 << 16) | (3 << 24)) >>> 0

module.exports = {
  name: 'vehicle-commands',
  description: 'arming, mode changes, reboot, take-off, landing and repositioning',
  usage: `  --ignore-set-mode       the vehicle keeps its mode whatever SET_MODE or MAV_CMD_DO_SET_MODE asks (the
                          command is still acknowledged as configured); config ignoreModes [custom modes]
                          ignores only the requests for these modes
                          PX4: MAV_CMD_NAV_TAKEOFF is accepted disarmed, switches to Takeoff (param7 the AMSL
                          altitude) and climbs once armed; MAV_CMD_DO_REPOSITION with param2 bit 1 switches to
                          Hold, a param7 while armed sets the altitude (AMSL).`,
  options: [
    { flag: '--ignore-set-mode', apply: s => { s.ignoreSetMode = true } },
  ],

  defaults() {
    return { ignoreSetMode: false, ignoreModes: [] }
  },

  register(sim) {
    const px4 = () => sim.config.autopilot === 12
    // The vehicle keeps its own base mode flags; a mode change only marks the custom mode as in use.
    const setMode = customMode => {
      sim.state.baseMode |= 1
      sim.state.customMode = customMode >>> 0
      sim.state.intendedCustomMode = customMode >>> 0
    }
    const ignored = customMode => sim.config.ignoreSetMode || (sim.config.ignoreModes || []).includes(customMode >>> 0)
    const requestedMode = customMode => { if (!ignored(customMode)) setMode(customMode) }
    // A PX4 take-off asked for while disarmed: the height above home it climbs to once armed.
    let pendingClimb = null
    const climb = height => { sim.state.relativeAlt = height; sim.state.throttle = 50 }

    sim.onCommand('COMPONENT_ARM_DISARM', command => ({
      after: () => {
        sim.state.armed = command.params[0] >= 0.5
        if (!sim.state.armed) { sim.state.relativeAlt = 0; sim.state.climb = 0; sim.state.throttle = 0 }
        if (sim.state.armed && pendingClimb !== null) { climb(pendingClimb); pendingClimb = null }
        sim.sendHeartbeat()
      },
    }))

    // PX4 carries main and sub mode in param2 and param3, ArduPilot the mode number in param2.
    sim.onCommand('DO_SET_MODE', command => ({
      after: () => {
        const [, p2, p3] = command.params
        requestedMode(px4() ? ((Math.trunc(p2) << 16) | (Math.trunc(p3) << 24)) : Math.trunc(p2))
        sim.sendHeartbeat()
      },
    }))

    sim.on('SET_MODE', fields => {
      if (fields.target_system !== sim.config.sysid) return
      requestedMode(fields.custom_mode)
      sim.sendHeartbeat()
    })

    // param1 1 (reboot) or 3 (reboot and stay in the boot loader) of the autopilot.
    sim.onCommand('PREFLIGHT_REBOOT_SHUTDOWN', command => {
      const action = Math.trunc(command.params[0])
      if (action !== 1 && action !== 3) return {}
      return { after: () => setImmediate(() => sim.reboot()) }
    })

    sim.onCommand('NAV_TAKEOFF', command => {
      if (px4()) {
        const target = command.params[6]
        return {
          after: () => {
            const height = Number.isFinite(target) ? Math.max(target - sim.state.alt, 0) : 2.5
            setMode(PX4_TAKEOFF)
            if (sim.state.armed) climb(height)
            else pendingClimb = height
            sim.sendHeartbeat()
          },
        }
      }
      if (!sim.state.armed) return 4
      return { after: () => climb(command.params[6] > 0 ? command.params[6] : 10) }
    })
    sim.onCommand('NAV_LAND', () => ({ after: () => { sim.state.relativeAlt = 0; sim.state.throttle = 0 } }))

    sim.onCommand('DO_REPOSITION', command => {
      if (!px4()) return {}
      const [, flags, , , , , alt] = command.params
      return {
        after: () => {
          if (Math.trunc(flags) & 1) setMode(PX4_HOLD)
          if (sim.state.armed && Number.isFinite(alt)) sim.state.relativeAlt = Math.max(alt - sim.state.alt, 0)
          sim.sendHeartbeat()
        },
      }
    })
  },
}
