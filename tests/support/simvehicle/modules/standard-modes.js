// The standard-modes messages: AVAILABLE_MODES on request (param2 = index from 1, 0 = all), CURRENT_MODE
// streamed and on request, AVAILABLE_MODES_MONITOR when asked for, and MAV_CMD_DO_SET_STANDARD_MODE.
'use strict'

const PX4_MODES = [
  { name: 'Manual', standardMode: 0, customMode: 1 << 16, properties: 0 },
  { name: 'Altitude', standardMode: 4, customMode: 2 << 16, properties: 0 },
  { name: 'Position', standardMode: 1, customMode: 3 << 16, properties: 0 },
  { name: 'Mission', standardMode: 6, customMode: (4 << 16) | (4 << 24), properties: 0 },
  { name: 'Hold', standardMode: 0, customMode: (4 << 16) | (3 << 24), properties: 0 },
  { name: 'Return', standardMode: 5, customMode: (4 << 16) | (5 << 24), properties: 0 },
  { name: 'Land', standardMode: 7, customMode: (4 << 16) | (6 << 24), properties: 0 },
  { name: 'Takeoff', standardMode: 8, customMode: (4 << 16) | (2 << 24), properties: 0 },
  { name: 'Stabilized', standardMode: 0, customMode: 7 << 16, properties: 1 },
  { name: 'Offboard', standardMode: 0, customMode: 6 << 16, properties: 3 },
].map(m => ({ ...m, customMode: m.customMode >>> 0 }))

const ARDUPILOT_MODES = [
  { name: 'Stabilize', standardMode: 0, customMode: 0, properties: 0 },
  { name: 'Alt Hold', standardMode: 4, customMode: 2, properties: 0 },
  { name: 'Auto', standardMode: 6, customMode: 3, properties: 0 },
  { name: 'Loiter', standardMode: 1, customMode: 5, properties: 0 },
  { name: 'RTL', standardMode: 5, customMode: 6, properties: 0 },
  { name: 'Land', standardMode: 7, customMode: 9, properties: 0 },
]

function modesArgument(text, autopilot) {
  if (text === 'none') return null
  if (text === 'default') return autopilot === 12 ? PX4_MODES : ARDUPILOT_MODES
  return require('../lib/options').readJsonArgument(text)
}

module.exports = {
  name: 'standard-modes',
  description: 'AVAILABLE_MODES, CURRENT_MODE, AVAILABLE_MODES_MONITOR',
  usage: `  --modes LIST            none, default, JSON or @FILE: [{"name", "standardMode", "customMode",
                          "properties"}] (default: a list for PX4; none for ArduPilot, which then answers
                          AVAILABLE_MODES requests with UNSUPPORTED and streams no CURRENT_MODE)
  --modes-monitor         stream AVAILABLE_MODES_MONITOR (0.3 Hz); control "modes JSON" changes the list`,
  options: [
    { flag: '--modes', arg: 'LIST', apply: (s, v) => { s.modesChoice = v } },
    { flag: '--modes-monitor', apply: s => { s.modesMonitor = true } },
  ],

  defaults(identity) {
    return { modes: identity.autopilot === 12 ? PX4_MODES : null, modesMonitor: false, currentModeRate: 0.5, modesSeq: 0 }
  },

  register(sim) {
    const config = sim.config
    if (config.modesChoice !== undefined) config.modes = modesArgument(config.modesChoice, config.autopilot)
    let seq = config.modesSeq

    const availableModes = (mode, index, count) => ({
      number_modes: count, mode_index: index, standard_mode: mode.standardMode, custom_mode: mode.customMode >>> 0,
      properties: mode.properties || 0, mode_name: mode.standardMode ? '' : mode.name,
    })
    const currentMode = () => {
      const entry = (config.modes || []).find(m => m.customMode >>> 0 === sim.state.customMode >>> 0)
      return {
        standard_mode: entry ? entry.standardMode : 0, custom_mode: sim.state.customMode >>> 0,
        intended_custom_mode: (sim.state.intendedCustomMode ?? sim.state.customMode) >>> 0,
      }
    }

    sim.provideMessage('AVAILABLE_MODES', request => {
      const modes = config.modes
      if (!modes) return { result: 3 }
      const index = Math.trunc(request.params[0] || 0)
      if (index === 0) return modes.map((m, i) => availableModes(m, i + 1, modes.length))
      if (index < 1 || index > modes.length) return { result: 2 }
      return availableModes(modes[index - 1], index, modes.length)
    })
    sim.provideMessage('CURRENT_MODE', () => (config.modes ? currentMode() : { result: 3 }))

    sim.onBoot(() => {
      if (config.modes && config.currentModeRate > 0) {
        sim.every(1000 / config.currentModeRate, () => { if (config.modes) sim.send('CURRENT_MODE', currentMode()) })
      }
      if (config.modesMonitor) sim.every(1000 / 0.3, () => sim.send('AVAILABLE_MODES_MONITOR', { seq }))
    })

    sim.onCommand('DO_SET_STANDARD_MODE', command => {
      const wanted = Math.trunc(command.params[0])
      const entry = (config.modes || []).find(m => m.standardMode !== 0 && m.standardMode === wanted)
      if (!entry) return 2
      return {
        after: () => {
          sim.state.customMode = entry.customMode >>> 0
          sim.state.intendedCustomMode = entry.customMode >>> 0
        },
      }
    })

    sim.control('modes', arg => {
      if (arg) config.modes = modesArgument(arg, config.autopilot)
      seq = (seq + 1) & 255
      sim.send('AVAILABLE_MODES_MONITOR', { seq })
      return { seq }
    }, '[LIST]', 'change the mode list (as --modes) and announce it with a new monitor sequence')
  },
}
