// In-flight autotune, MAV_CMD_DO_AUTOTUNE_ENABLE: every request answers with the next progress step, as
// IN_PROGRESS below 100 and ACCEPTED at 100 (and for every request after the last step).
'use strict'

const MAV_RESULT_ACCEPTED = 0
const MAV_RESULT_IN_PROGRESS = 5

module.exports = {
  name: 'autotune',
  description: 'MAV_CMD_DO_AUTOTUNE_ENABLE with progress',
  usage: `  --autotune-steps LIST   progress of the answers in turn, comma separated (default 10,30,50,70,90,95,100)
  --autotune-delay MS     answer each request MS late (default 0)`,
  options: [
    { flag: '--autotune-steps', arg: 'LIST', apply: (s, v) => { s.autotuneSteps = v.split(',').map(Number) } },
    { flag: '--autotune-delay', arg: 'MS', apply: (s, v) => { s.autotuneDelay = Number(v) } },
  ],

  defaults() {
    return { autotuneSteps: [10, 30, 50, 70, 90, 95, 100], autotuneDelay: 0 }
  },

  register(sim) {
    let step = 0
    sim.onBoot(() => { step = 0 })
    sim.onCommand('DO_AUTOTUNE_ENABLE', (command, ctx) => {
      const steps = sim.config.autotuneSteps
      const progress = step < steps.length ? steps[step++] : 100
      const result = progress >= 100 ? MAV_RESULT_ACCEPTED : MAV_RESULT_IN_PROGRESS
      const answer = () => sim.ack(ctx, command.command, result, { progress, compid: sim.config.compid })
      if (sim.config.autotuneDelay > 0) sim.after(sim.config.autotuneDelay, answer)
      else answer()
      return { silent: true }
    })
    sim.control('autotune-reset', () => { step = 0 }, '', 'start the progress steps again')
  },
}
