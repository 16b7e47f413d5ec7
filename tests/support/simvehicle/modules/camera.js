// A MAVLink camera on a component of its own: heartbeats (which can stop), CAMERA_INFORMATION on
// MAV_CMD_REQUEST_MESSAGE or MAV_CMD_REQUEST_CAMERA_INFORMATION (or the requests denied or left unanswered),
// and CAMERA_FOV_STATUS on request or by the control. The commands the station sends it are in the record
// like every received frame. With "mavlink" set (--camera-mavlink, or the control camera) it is a MAVLink
// camera: settings, capture status, storage and video streams on request, extended parameters (PARAM_EXT_*,
// each write answered as "paramSet" says), and the camera commands answered by "results". Off unless
// --with camera.
'use strict'

const MSG_CAMERA_INFORMATION = 259
const MSG_CAMERA_FOV_STATUS = 271
const CMD_REQUEST_MESSAGE = 512
const CMD_REQUEST_CAMERA_INFORMATION = 521
const MAV_RESULT_DENIED = 2
const MAV_RESULT_UNSUPPORTED = 3

// A text as the bytes of a fixed-size field: cut at its size, zero-padded, terminated only when shorter.
function textBytes(text, size) {
  const bytes = Array.from(Buffer.from(String(text), 'latin1')).slice(0, size)
  while (bytes.length < size) bytes.push(0)
  return bytes
}

module.exports = {
  name: 'camera',
  description: 'a MAVLink camera component',
  enabled: false,
  usage: `  --camera-compid N       the camera's component (default 100)
  --camera-information M  answer (default), deny (every request refused) or never (no acknowledgement)
  --camera-no-heartbeat   send no heartbeat from the camera
  --camera-mavlink        a MAVLink camera (settings, status, streams, PARAM_EXT_*)
  --camera-uri URI        its cam_definition_uri (version: --camera-definition-version N)
  the control camera merges {"heartbeat" (bool), "information" (answer, deny, never), "model", "vendor",
  "resolution" [h, v], "sensor" [h, v], "hfov", "flags", "firmware", "uri", "definitionVersion", "mavlink",
  "params" {NAME: {"type" 1-11, "value"}}, "paramSet" (accept, failed, failed3 = three FAILED answers,
  progress, unsupported, silent), "paramRead" (answer, silent), "silent" [message names never sent],
  "status" {"mode", "zoom", "focus", "image_status", "video_status", "storage_status", "total", "used",
  "available", "recording_ms", "image_count"},
  "streams" [{"id", "name", "uri", "type", "flags", "encoding"}], "results" {command: MAV_RESULT},
  "second" {"compid", "model", "flags"} (a second, plain camera beside it: heartbeats and its information)};
  camera-info and camera-fov send those messages now; camera-param NAME sends PARAM_EXT_VALUE of it now`,
  options: [
    { flag: '--camera-compid', arg: 'N', apply: (s, v) => { s.camera = { ...s.camera, compid: Number(v) } } },
    { flag: '--camera-information', arg: 'M', apply: (s, v) => { s.camera = { ...s.camera, information: v } } },
    { flag: '--camera-no-heartbeat', apply: s => { s.camera = { ...s.camera, heartbeat: false } } },
    { flag: '--camera-mavlink', apply: s => { s.camera = { ...s.camera, mavlink: true } } },
    { flag: '--camera-uri', arg: 'URI', apply: (s, v) => { s.camera = { ...s.camera, uri: v } } },
    {
      flag: '--camera-definition-version', arg: 'N',
      apply: (s, v) => { s.camera = { ...s.camera, definitionVersion: Number(v) } },
    },
  ],

  defaults() {
    return {
      camera: {
        compid: 100, heartbeat: true, information: 'answer', model: 'Sim Cam 4K', vendor: 'Zavolta Sim',
        resolution: [4000, 3000], sensor: [6.17, 4.55], hfov: 60, rate: 1,
        flags: 1 | 2, firmware: 1, uri: '', definitionVersion: 0, mavlink: false, params: {}, paramSet: 'accept',
        paramRead: 'answer', silent: [], status: {}, streams: [], results: {},
      },
    }
  },

  register(sim) {
    const c = () => sim.config.camera
    let wrapped = false

    if (!(sim.config.extraComponents || []).includes(c().compid)) {
      sim.config.extraComponents = [...(sim.config.extraComponents || []), c().compid]
    }

    const informationFields = (over = {}) => ({
      time_boot_ms: sim.timeBootMs(), vendor_name: textBytes(over.vendor ?? c().vendor, 32),
      model_name: textBytes(over.model ?? c().model, 32), firmware_version: over.firmware ?? c().firmware,
      focal_length: 4.5,
      sensor_size_h: (over.sensor ?? c().sensor)[0], sensor_size_v: (over.sensor ?? c().sensor)[1],
      resolution_h: (over.resolution ?? c().resolution)[0], resolution_v: (over.resolution ?? c().resolution)[1],
      lens_id: 0, flags: over.flags ?? c().flags,
      cam_definition_version: over.definitionVersion ?? c().definitionVersion, cam_definition_uri: over.uri ?? c().uri,
    })
    const fovFields = (hfov) => ({
      time_boot_ms: sim.timeBootMs(), lat_camera: 0, lon_camera: 0, alt_camera: 0, lat_image: 0, lon_image: 0,
      alt_image: 0, q: [1, 0, 0, 0], hfov, vfov: null,
    })

    // The answer to a request for the camera's information: the message after the acknowledgement, a refusal
    // or nothing at all.
    const answerInformation = () => {
      if (c().information === 'deny') return MAV_RESULT_DENIED
      if (c().information === 'never') return { silent: true }
      return { after: () => sim.send('CAMERA_INFORMATION', informationFields(), { compid: c().compid }) }
    }

    const forCamera = command => command.fields.target_component === c().compid
    const second = () => (c().second && c().second.compid ? c().second : null)
    const forSecond = command => second() !== null && command.fields.target_component === second().compid
    const answerSecond = () => ({
      after: () => sim.send('CAMERA_INFORMATION', informationFields({ model: second().model || 'Second Cam',
        flags: second().flags ?? (1 | 2), uri: '', definitionVersion: 0 }), { compid: second().compid }),
    })

    // Wraps the handlers of the other modules at boot, when every module has registered its own.
    const wrap = () => {
      if (wrapped) return
      wrapped = true
      const previousRequest = sim.commandHandlers.get(CMD_REQUEST_MESSAGE)
      sim.onCommand(CMD_REQUEST_MESSAGE, (command, ctx) => {
        const id = Math.trunc(command.params[0])
        if (forSecond(command)) return id === MSG_CAMERA_INFORMATION ? answerSecond() : MAV_RESULT_UNSUPPORTED
        if (!forCamera(command)) return previousRequest ? previousRequest(command, ctx) : MAV_RESULT_UNSUPPORTED
        if (id === MSG_CAMERA_INFORMATION) return answerInformation()
        if (id === MSG_CAMERA_FOV_STATUS) {
          return { after: () => sim.send('CAMERA_FOV_STATUS', fovFields(c().hfov), { compid: c().compid }) }
        }
        if (c().mavlink) return mavlinkCamera.request(id, Math.trunc(command.params[1]))
        return MAV_RESULT_UNSUPPORTED
      })
      const previousInfo = sim.commandHandlers.get(CMD_REQUEST_CAMERA_INFORMATION)
      sim.onCommand(CMD_REQUEST_CAMERA_INFORMATION, (command, ctx) => {
        if (forSecond(command)) return answerSecond()
        if (!forCamera(command)) return previousInfo ? previousInfo(command, ctx) : MAV_RESULT_UNSUPPORTED
        return answerInformation()
      })
    }

    const mavlinkCamera = require('../lib/camera-mavlink').attach(sim, c, forCamera)

    sim.onBoot(() => {
      wrap()
      mavlinkCamera.wrap()
      const heartbeat = () => {
        if (!c().heartbeat) return
        const fields = { type: 30, autopilot: 8, base_mode: 0, custom_mode: 0, system_status: 4, mavlink_version: 3 }
        sim.send('HEARTBEAT', fields, { compid: c().compid })
        if (second()) {
          if (!sim.config.extraComponents.includes(second().compid)) sim.config.extraComponents.push(second().compid)
          sim.send('HEARTBEAT', fields, { compid: second().compid })
        }
      }
      heartbeat()
      sim.every(sim.scaled(1000 / c().rate), heartbeat)
    })

    sim.control('camera', arg => {
      sim.config.camera = { ...c(), ...JSON.parse(arg || '{}') }
    }, 'JSON', 'merge {"heartbeat", "information", "model", "vendor", "resolution", "sensor", "hfov"} into the camera')
    sim.control('camera-info', arg => {
      const over = JSON.parse(arg || '{}')
      sim.send('CAMERA_INFORMATION', informationFields(over), { compid: over.compid ?? c().compid, sysid: over.sysid })
    }, 'JSON', 'send CAMERA_INFORMATION now, with {"model", "vendor", "resolution", "sensor", "compid", "sysid"}\n' +
       'in place of the camera\'s')
    sim.control('camera-fov', arg => {
      const over = JSON.parse(arg || '{}')
      sim.send('CAMERA_FOV_STATUS', fovFields(over.hfov === undefined ? c().hfov : over.hfov),
        { compid: over.compid ?? c().compid, sysid: over.sysid })
    }, 'JSON', 'send CAMERA_FOV_STATUS now with {"hfov" (null for NaN), "compid", "sysid"}')
  },
}
