// PX4 onboard calibrations: MAV_CMD_PREFLIGHT_CALIBRATION (241) accepted, then the "[cal] " STATUSTEXT lines
// scripted for that calibration kind, HTML-escaped as the autopilot sends them; a cancel (241 with all
// parameters 0) answers "[cal] calibration cancelled".
'use strict'

const SEVERITY_INFO = 6

// The kind a 241 asks for, from the parameter it sets.
function kindOf(p) {
  if (p[0] === 1) return 'gyro'
  if (p[1] === 1) return 'mag'
  if (p[4] === 1) return 'accel'
  if (p[4] === 2) return 'level'
  if (p[5] === 1) return 'airspeed'
  if (p[6] === 1) return 'esc'
  if (p.every(v => v === 0)) return 'cancel'
  return 'other'
}

const escape = text => text.replace(/</g, '&lt;').replace(/>/g, '&gt;')

module.exports = {
  name: 'calibration-px4',
  description: 'PX4 calibration command 241 and its "[cal] " texts',
  usage: `  --cal-px4 KIND=JSON      after accepting a 241 of KIND (gyro, mag, accel, level, airspeed, esc, cancel),
                          send the texts of the JSON array in order, one every --cal-px4-interval ms
  --cal-px4-interval MS    pause between scripted texts (default 20)
                          Control "cal-px4-texts JSON" sends the texts of the array at once, in order;
                          each 241 is announced as {"event":"cal-px4","kind"}.`,
  options: [
    { flag: '--cal-px4', arg: 'KIND=JSON', apply: (s, v) => {
      const at = v.indexOf('=')
      if (at < 1) throw new Error(`--cal-px4 wants KIND=JSON, got "${v}"`)
      s.calPx4Scripts = { ...(s.calPx4Scripts || {}), [v.slice(0, at)]: JSON.parse(v.slice(at + 1)) }
    } },
    { flag: '--cal-px4-interval', arg: 'MS', apply: (s, v) => { s.calPx4Interval = Number(v) } },
  ],
  enabled: config => config.autopilot === 12,

  defaults() {
    return { calPx4Scripts: { cancel: ['[cal] calibration cancelled'] }, calPx4Interval: 20 }
  },

  register(sim) {
    const sendText = text => sim.send('STATUSTEXT', { severity: SEVERITY_INFO, text: escape(String(text)), id: 0, chunk_seq: 0 })
    const sendTexts = texts => {
      texts.forEach((text, i) => sim.after(i * sim.config.calPx4Interval, () => sendText(text)))
      return texts.length
    }
    sim.onCommand(241, command => {
      const kind = kindOf(command.params)
      sim.event({ event: 'cal-px4', kind })
      const script = (sim.config.calPx4Scripts || {})[kind]
      return script ? { after: () => sendTexts(script) } : undefined
    })
    sim.control('cal-px4-texts', arg => JSON.parse(arg).map(sendText).length, 'JSON',
      'send the "[cal] " texts of the array now, in order, HTML-escaped')
  },
}
