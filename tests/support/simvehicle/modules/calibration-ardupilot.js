// ArduPilot calibrations: MAV_CMD_PREFLIGHT_CALIBRATION with param5 = 1 asks for the vehicle positions in turn
// (COMMAND_LONG MAV_CMD_ACCELCAL_VEHICLE_POS, the next one after each COMMAND_ACK of the station), the other
// kinds end on the acknowledgement; MAV_CMD_DO_START_MAG_CAL reports MAG_CAL_PROGRESS and MAG_CAL_REPORT for
// every compass of its mask; MAV_CMD_DO_CANCEL_MAG_CAL stops the reports; MAV_CMD_FIXED_MAG_CAL_YAW is accepted.
'use strict'

const MAV_CMD_ACCELCAL_VEHICLE_POS = 42429
const MAV_CMD_DO_START_MAG_CAL = 42424
const MAV_CMD_DO_CANCEL_MAG_CAL = 42426
const MAV_CMD_FIXED_MAG_CAL_YAW = 42006
const MAG_CAL_SUCCESS = 4

const numbers = text => String(text).split(',').filter(Boolean).map(Number)

module.exports = {
  name: 'calibration-ardupilot',
  description: 'ArduPilot accelerometer positions and onboard compass calibration',
  usage: `  --accelcal-positions LIST  the positions asked in turn (default 1,2,3,4,5,6,16777215)
  --magcal-progress LIST     completion_pct of each compass's progress reports (default 50,100)
  --magcal-status LIST       cal_status of the reports of compass 0, 1, 2 (default 4,4,4)
  --magcal-fitness LIST      fitness of the reports of compass 0, 1, 2 (default 10,20,30)
  --magcal-interval MS       between two compass messages (default 20)`,
  options: [
    { flag: '--accelcal-positions', arg: 'LIST', apply: (s, v) => { s.accelcalPositions = numbers(v) } },
    { flag: '--magcal-progress', arg: 'LIST', apply: (s, v) => { s.magcalProgress = numbers(v) } },
    { flag: '--magcal-status', arg: 'LIST', apply: (s, v) => { s.magcalStatus = numbers(v) } },
    { flag: '--magcal-fitness', arg: 'LIST', apply: (s, v) => { s.magcalFitness = numbers(v) } },
    { flag: '--magcal-interval', arg: 'MS', apply: (s, v) => { s.magcalInterval = Number(v) } },
  ],
  enabled: config => config.autopilot === 3,

  defaults() {
    return {
      accelcalPositions: [1, 2, 3, 4, 5, 6, 16777215], magcalProgress: [50, 100], magcalStatus: [4, 4, 4],
      magcalFitness: [10, 20, 30], magcalInterval: 20,
    }
  },

  register(sim) {
    let accel = null   // { next, ctx } while positions are asked
    let magRun = 0     // increases with every start and cancel: stale reports stop

    const askPosition = () => {
      const positions = sim.config.accelcalPositions
      if (!accel || accel.next >= positions.length) { accel = null; return }
      const position = positions[accel.next++]
      sim.reply(accel.ctx, 'COMMAND_LONG', {
        target_system: accel.ctx.sysid, target_component: accel.ctx.compid, command: MAV_CMD_ACCELCAL_VEHICLE_POS,
        confirmation: 0, param1: position, param2: 0, param3: 0, param4: 0, param5: 0, param6: 0, param7: 0,
      })
      if (position >= 16777215) accel = null
    }

    sim.onBoot(() => { accel = null; magRun++ })
    sim.onCommand('PREFLIGHT_CALIBRATION', (command, ctx) => {
      if (command.params[4] !== 1) return undefined
      return { after: () => { accel = { next: 0, ctx }; askPosition() } }
    })
    sim.on('COMMAND_ACK', fields => {
      if (accel && fields.command === 0 && fields.result === 1) askPosition()
    })
    sim.onCommand(MAV_CMD_DO_START_MAG_CAL, (command, ctx) => {
      const run = ++magRun
      const mask = command.params[0] & 7
      const compasses = [0, 1, 2].filter(id => mask & (1 << id))
      const messages = []
      for (const pct of sim.config.magcalProgress) {
        for (const id of compasses) {
          messages.push(['MAG_CAL_PROGRESS', { compass_id: id, cal_mask: mask, cal_status: 2, completion_pct: pct }])
        }
      }
      for (const id of compasses) {
        messages.push(['MAG_CAL_REPORT', {
          compass_id: id, cal_mask: mask, cal_status: sim.config.magcalStatus[id] ?? MAG_CAL_SUCCESS,
          fitness: sim.config.magcalFitness[id] ?? 0, autosaved: 1,
        }])
      }
      return {
        after: () => messages.forEach(([name, fields], i) => sim.after((i + 1) * sim.config.magcalInterval, () => {
          if (run === magRun) sim.reply(ctx, name, fields)
        })),
      }
    })
    sim.onCommand(MAV_CMD_DO_CANCEL_MAG_CAL, () => { magRun++ })
    sim.onCommand(MAV_CMD_FIXED_MAG_CAL_YAW, () => undefined)
  },
}
