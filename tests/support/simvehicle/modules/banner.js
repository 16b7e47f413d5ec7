// ArduPilot's banner: MAV_CMD_DO_SEND_BANNER is answered with the firmware line, any further lines and, when
// the vehicle has a frame name, "Frame: NAME", each a STATUSTEXT after the acknowledgement.
'use strict'

const SEVERITY_INFO = 6

module.exports = {
  name: 'banner',
  description: 'ArduPilot banner texts on MAV_CMD_DO_SEND_BANNER',
  usage: `  --frame-name NAME       the frame the banner names ("Frame: NAME"); none by default (control "frame-name")
  --banner-line TEXT      one more banner line before the frame's (repeatable)`,
  options: [
    { flag: '--frame-name', arg: 'NAME', apply: (s, v) => { s.frameName = v } },
    { flag: '--banner-line', arg: 'TEXT', apply: (s, v) => { s.bannerLines = [...(s.bannerLines || []), v] } },
  ],
  enabled: config => config.autopilot === 3,

  defaults() {
    return { frameName: null, bannerLines: [] }
  },

  register(sim) {
    const lines = () => {
      const version = (sim.config.autopilotVersion && sim.config.autopilotVersion.flightSwVersion) || 'V4.5.0'
      const all = [`ArduPilot V${version}`, ...(sim.config.bannerLines || [])]
      if (sim.config.frameName) all.push(`Frame: ${sim.config.frameName}`)
      return all
    }
    const sendLines = () => {
      for (const text of lines()) {
        sim.send('STATUSTEXT', { severity: SEVERITY_INFO, text: String(text).slice(0, 50), id: 0, chunk_seq: 0 })
      }
    }
    sim.onCommand('DO_SEND_BANNER', () => {
      sim.event({ event: 'banner' })
      return { after: sendLines }
    })
    sim.control('frame-name', arg => { sim.config.frameName = arg || null },
      'NAME', 'the frame the next banner names (none when empty)')
  },
}
