// A gimbal manager with one gimbal device (gimbal protocol v2) on a component of its own: heartbeats,
// GIMBAL_MANAGER_INFORMATION on MAV_CMD_REQUEST_MESSAGE, GIMBAL_MANAGER_STATUS and GIMBAL_DEVICE_ATTITUDE_STATUS
// streamed once MAV_CMD_SET_MESSAGE_INTERVAL asks for them. The commands the station sends it are in the record
// like every received frame. Off unless --with gimbal.
'use strict'

const MSG_INFORMATION = 280
const MSG_STATUS = 281
const MSG_ATTITUDE = 285

module.exports = {
  name: 'gimbal',
  description: 'a gimbal manager with one gimbal device',
  enabled: false,
  usage: `  --gimbal-compid N       the manager's component (default 154)
  --gimbal-device N       the device id it reports (default 1)
  --gimbal-no-status      never send GIMBAL_MANAGER_STATUS
  --gimbal-no-information never answer the request for GIMBAL_MANAGER_INFORMATION
  the control gimbal merges {"status", "information", "attitude" (bools: answer or not), "q" [w,x,y,z],
  "flags" (device flags), "primary" [sysid, compid], "capFlags", "deviceId"} and sends status and attitude now`,
  options: [
    { flag: '--gimbal-compid', arg: 'N', apply: (s, v) => { s.gimbal = { ...s.gimbal, compid: Number(v) } } },
    { flag: '--gimbal-device', arg: 'N', apply: (s, v) => { s.gimbal = { ...s.gimbal, deviceId: Number(v) } } },
    { flag: '--gimbal-no-status', apply: s => { s.gimbal = { ...s.gimbal, status: false } } },
    { flag: '--gimbal-no-information', apply: s => { s.gimbal = { ...s.gimbal, information: false } } },
  ],

  defaults() {
    return {
      gimbal: {
        compid: 154, deviceId: 1, information: true, status: true, attitude: true, capFlags: 1 | 1024,
        q: [1, 0, 0, 0], flags: 12, primary: [0, 0], rate: 10,
      },
    }
  },

  register(sim) {
    const g = () => sim.config.gimbal
    const streams = new Map() // message id → timer
    let wrapped = false

    if (!(sim.config.extraComponents || []).includes(g().compid)) {
      sim.config.extraComponents = [...(sim.config.extraComponents || []), g().compid]
    }

    const sendStatus = () => {
      if (!g().status) return
      sim.send('GIMBAL_MANAGER_STATUS', {
        time_boot_ms: sim.timeBootMs(), flags: g().flags, gimbal_device_id: g().deviceId,
        primary_control_sysid: g().primary[0], primary_control_compid: g().primary[1],
      }, { compid: g().compid })
    }
    const sendAttitude = () => {
      if (!g().attitude) return
      sim.send('GIMBAL_DEVICE_ATTITUDE_STATUS', {
        time_boot_ms: sim.timeBootMs(), flags: g().flags, q: g().q, gimbal_device_id: g().deviceId,
        angular_velocity_x: 0, angular_velocity_y: 0, angular_velocity_z: 0,
      }, { compid: g().compid })
    }
    const sendInformation = () => {
      sim.send('GIMBAL_MANAGER_INFORMATION', {
        time_boot_ms: sim.timeBootMs(), cap_flags: g().capFlags, gimbal_device_id: g().deviceId,
        roll_min: -0.5, roll_max: 0.5, pitch_min: -1.57, pitch_max: 0.5, yaw_min: -3.14, yaw_max: 3.14,
      }, { compid: g().compid })
    }
    const senders = { [MSG_STATUS]: sendStatus, [MSG_ATTITUDE]: sendAttitude }

    const stream = (id, interval) => {
      if (streams.has(id)) { streams.get(id).cancel(); streams.delete(id) }
      if (interval < 0) return
      // 0 is the default rate; the gaps run on the station's timer scale.
      const ms = interval > 0 ? interval / 1000 : 1000 / g().rate
      senders[id]()
      streams.set(id, sim.every(sim.scaled(ms), senders[id]))
    }

    const forGimbal = command => command.fields.target_component === g().compid

    // Wraps the handlers of the other modules at boot, when every module has registered its own.
    const wrap = () => {
      if (wrapped) return
      wrapped = true
      const previousRequest = sim.commandHandlers.get(512)
      sim.onCommand(512, (command, ctx) => {
        if (!forGimbal(command)) return previousRequest ? previousRequest(command, ctx) : 3
        if (Math.trunc(command.params[0]) !== MSG_INFORMATION) return 3
        if (!g().information) return { silent: true }
        return { after: sendInformation }
      })
      const previousInterval = sim.commandHandlers.get(511)
      sim.onCommand(511, (command, ctx) => {
        if (!forGimbal(command)) return previousInterval ? previousInterval(command, ctx) : undefined
        const id = Math.trunc(command.params[0])
        if (!senders[id]) return 3
        return { after: () => stream(id, command.params[1]) }
      })
    }

    sim.onBoot(() => {
      wrap()
      streams.clear()
      const heartbeat = () => sim.send('HEARTBEAT', {
        type: 26, autopilot: 8, base_mode: 0, custom_mode: 0, system_status: 4, mavlink_version: 3,
      }, { compid: g().compid })
      heartbeat()
      sim.every(sim.scaled(1000), heartbeat)
    })

    sim.control('gimbal', arg => {
      const change = JSON.parse(arg || '{}')
      sim.config.gimbal = { ...g(), ...change }
      sendStatus()
      sendAttitude()
      if ('capFlags' in change) sendInformation()
    }, 'JSON', 'merge {"status", "information", "attitude", "q", "flags", "primary", "capFlags", "deviceId"} into\n' +
       'the gimbal and send its status and attitude now (and its information when "capFlags" is given)')
  },
}
