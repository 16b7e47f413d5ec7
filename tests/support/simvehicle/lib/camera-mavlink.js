// The MAVLink camera half of modules/camera.js: answers to the status requests (CAMERA_SETTINGS,
// STORAGE_INFORMATION, CAMERA_CAPTURE_STATUS, VIDEO_STREAM_INFORMATION, VIDEO_STREAM_STATUS) by
// MAV_CMD_REQUEST_MESSAGE or the older dedicated commands, the camera commands, and the extended parameters.
// Every PARAM_EXT_SET is also reported as an event {"event": "camera-param-set", name, type, hex} with the
// bytes of its value field as received.
'use strict'

const mav = require('./mavlink')

const MSG = { settings: 260, storage: 261, capture: 262, streamInfo: 269, streamStatus: 270 }
const NAMES = {
  260: 'CAMERA_SETTINGS', 261: 'STORAGE_INFORMATION', 262: 'CAMERA_CAPTURE_STATUS',
  269: 'VIDEO_STREAM_INFORMATION', 270: 'VIDEO_STREAM_STATUS',
}
// The older request commands and the message each stands for (param1 is the stream id for the streams).
const LEGACY = { 522: 260, 525: 261, 527: 262, 2504: 269, 2505: 270 }
const CAMERA_COMMANDS = [203, 511, 526, 529, 530, 531, 532, 2000, 2001, 2004, 2005, 2010, 2500, 2501, 2502, 2503]
const MAV_RESULT_ACCEPTED = 0
const MAV_RESULT_UNSUPPORTED = 3

// A value field of 128 bytes for an extended parameter type.
function encodeValue(type, value) {
  const buffer = Buffer.alloc(128)
  switch (Number(type)) {
    case 1: buffer.writeUInt8(Number(value) & 0xff, 0); break
    case 2: buffer.writeInt8(Number(value), 0); break
    case 3: buffer.writeUInt16LE(Number(value), 0); break
    case 4: buffer.writeInt16LE(Number(value), 0); break
    case 5: buffer.writeUInt32LE(Number(value) >>> 0, 0); break
    case 6: buffer.writeInt32LE(Number(value), 0); break
    case 7: buffer.writeBigUInt64LE(BigInt(value), 0); break
    case 8: buffer.writeBigInt64LE(BigInt(value), 0); break
    case 9: buffer.writeFloatLE(Number(value), 0); break
    case 10: buffer.writeDoubleLE(Number(value), 0); break
    default: Buffer.from(String(value), 'utf8').copy(buffer, 0, 0, 128); break
  }
  return buffer
}

function decodeValue(type, buffer) {
  switch (Number(type)) {
    case 1: return buffer.readUInt8(0)
    case 2: return buffer.readInt8(0)
    case 3: return buffer.readUInt16LE(0)
    case 4: return buffer.readInt16LE(0)
    case 5: return buffer.readUInt32LE(0)
    case 6: return buffer.readInt32LE(0)
    case 7: return buffer.readBigUInt64LE(0).toString()
    case 8: return buffer.readBigInt64LE(0).toString()
    case 9: return buffer.readFloatLE(0)
    case 10: return buffer.readDoubleLE(0)
    default: {
      const end = buffer.indexOf(0)
      return buffer.subarray(0, end < 0 ? 128 : end).toString('utf8')
    }
  }
}

// A payload as long as the message's full length: MAVLink 2 cuts trailing zero bytes.
function fullPayload(ctx, name) {
  const length = mav.byName(name).PAYLOAD_LENGTH
  const buffer = Buffer.alloc(Math.max(length, ctx.payload.length))
  Buffer.from(ctx.payload).copy(buffer)
  return buffer
}

function nameOf(buffer, offset) {
  const bytes = buffer.subarray(offset, offset + 16)
  const end = bytes.indexOf(0)
  return bytes.subarray(0, end < 0 ? 16 : end).toString('latin1')
}

const binary = buffer => buffer.toString('latin1')

function attach(sim, c, forCamera) {
  const state = () => c().status || {}
  const silent = name => (c().silent || []).includes(name)
  const send = (name, fields) => sim.send(name, fields, { compid: c().compid })

  const messageFields = {
    [MSG.settings]: () => ({
      time_boot_ms: sim.timeBootMs(), mode_id: state().mode ?? 0, zoomLevel: state().zoom ?? NaN,
      focusLevel: state().focus ?? NaN,
    }),
    [MSG.storage]: () => ({
      time_boot_ms: sim.timeBootMs(), storage_id: 1, storage_count: 1, status: state().storage_status ?? 2,
      total_capacity: state().total ?? 32000, used_capacity: state().used ?? 2000,
      available_capacity: state().available ?? 30000, read_speed: 0, write_speed: 0, type: 0,
    }),
    [MSG.capture]: () => ({
      time_boot_ms: sim.timeBootMs(), image_status: state().image_status ?? 0,
      video_status: state().video_status ?? 0, image_interval: 0, recording_time_ms: state().recording_ms ?? 0,
      available_capacity: state().available ?? 30000, image_count: state().image_count ?? 0,
    }),
  }
  const streamInfo = (stream, count) => ({
    stream_id: stream.id, count, type: stream.type ?? 0, flags: stream.flags ?? 1, framerate: 30, resolution_h: 1280,
    resolution_v: 720, bitrate: 2000000, rotation: 0, hfov: stream.hfov ?? 60, name: stream.name ?? `Stream ${stream.id}`,
    uri: stream.uri ?? '', encoding: stream.encoding ?? 1,
  })
  const streamStatus = stream => ({
    stream_id: stream.id, flags: stream.flags ?? 1, framerate: 30, resolution_h: 1280, resolution_v: 720,
    bitrate: 2000000, rotation: 0, hfov: stream.hfov ?? 60,
  })

  // The answer to a request for message `id` (stream: the stream id asked for, 0 all).
  const request = (id, stream) => {
    const name = NAMES[id]
    if (!name) return MAV_RESULT_UNSUPPORTED
    if (silent(name)) return MAV_RESULT_ACCEPTED
    const streams = c().streams || []
    if (id === MSG.streamInfo || id === MSG.streamStatus) {
      const chosen = streams.filter(s => !stream || s.id === stream)
      if (!chosen.length) return MAV_RESULT_UNSUPPORTED
      return {
        after: () => {
          for (const s of chosen) {
            send(name, id === MSG.streamInfo ? streamInfo(s, streams.length) : streamStatus(s))
          }
        },
      }
    }
    return { after: () => send(name, messageFields[id]()) }
  }

  const sendValue = (ctx, name, index) => {
    const param = (c().params || {})[name]
    if (!param) return
    const names = Object.keys(c().params)
    sim.send('PARAM_EXT_VALUE', {
      param_id: name, param_value: binary(encodeValue(param.type, param.value)), param_type: param.type,
      param_count: names.length, param_index: index ?? names.indexOf(name),
    }, { compid: c().compid, to: ctx })
  }

  const ack = (ctx, name, type, valueBuffer, result) => {
    sim.send('PARAM_EXT_ACK', {
      param_id: name, param_value: binary(valueBuffer), param_type: type, param_result: result,
    }, { compid: c().compid, to: ctx })
  }

  sim.on('PARAM_EXT_REQUEST_LIST', (fields, ctx) => {
    if (!c().mavlink || !forCamera({ fields })) return
    if (c().paramRead === 'silent') return
    Object.keys(c().params || {}).forEach((name, index) => sendValue(ctx, name, index))
  })
  sim.on('PARAM_EXT_REQUEST_READ', (fields, ctx) => {
    if (!c().mavlink || !forCamera({ fields })) return
    if (c().paramRead === 'silent') return
    sendValue(ctx, nameOf(fullPayload(ctx, 'PARAM_EXT_REQUEST_READ'), 4))
  })
  sim.on('PARAM_EXT_SET', (fields, ctx) => {
    if (!c().mavlink || !forCamera({ fields })) return
    const payload = fullPayload(ctx, 'PARAM_EXT_SET')
    const name = nameOf(payload, 2)
    const value = payload.subarray(18, 146)
    const type = payload.readUInt8(146)
    sim.event({ event: 'camera-param-set', name, type, hex: value.toString('hex'), raw: payload.subarray(2, 18).toString('hex') })
    const param = (c().params || {})[name]
    switch (c().paramSet) {
      case 'silent': return
      case 'failed': ack(ctx, name, type, value, 2); return
      case 'failed3': for (let i = 0; i < 3; i++) ack(ctx, name, type, value, 2); return
      case 'progress': ack(ctx, name, type, value, 3); return
      case 'unsupported':
        ack(ctx, name, type, param ? encodeValue(param.type, param.value) : value, 1)
        return
      default:
        if (param) param.value = decodeValue(type, value)
        ack(ctx, name, type, value, 0)
    }
  })

  // Wraps the command handlers of the other modules (at boot, once all have registered).
  const wrap = () => {
    const commands = [...Object.keys(LEGACY).map(Number), ...CAMERA_COMMANDS]
    for (const id of commands) {
      const previous = sim.commandHandlers.get(id)
      sim.onCommand(id, (command, ctx) => {
        if (!c().mavlink || !forCamera(command)) return previous ? previous(command, ctx) : MAV_RESULT_UNSUPPORTED
        if (LEGACY[id]) return request(LEGACY[id], Math.trunc(command.params[0]))
        const results = c().results || {}
        const result = results[id] ?? results[String(id)] ?? MAV_RESULT_ACCEPTED
        if (result !== MAV_RESULT_ACCEPTED) return result
        const status = { ...state() }
        if (id === 2500) status.video_status = 1
        if (id === 2501) status.video_status = 0
        if (id === 530) status.mode = Math.trunc(command.params[1])
        sim.config.camera = { ...c(), status }
        return MAV_RESULT_ACCEPTED
      })
    }
  }

  sim.control('camera-param', name => sendValue(null, String(name || '').trim()),
    'NAME', 'send PARAM_EXT_VALUE of that camera parameter now')

  return { request, wrap }
}

module.exports = { attach, encodeValue, decodeValue }
