// The vehicle's servo outputs and the motor-output sensor of its SYS_STATUS.
//   state.servos          pulse widths of outputs 1 to 16 (missing ones 0), streamed as SERVO_OUTPUT_RAW
//   state.motorOutputs    the motor-output sensor: "normal" (default), "error" (unhealthy), "disabled", "absent"
// The control "servo-output" sends one SERVO_OUTPUT_RAW now; with "length" its payload is cut to that many bytes
// and the frame goes out raw, as an autopilot without the extension fields (21 bytes) sends it.
'use strict'

const mav = require('./mavlink')

const MOTOR_OUTPUTS = 0x8000
const MAVLINK2_STX = 0xfd

function servoFields(servos, extra = {}) {
  const fields = { time_usec: 0, port: 0, ...extra }
  for (let n = 1; n <= 16; n++) fields[`servo${n}_raw`] = Number((servos || [])[n - 1]) || 0
  return fields
}

// SYS_STATUS's three sensor masks with the motor-output sensor as state.motorOutputs says.
function withMotorOutputs(sensors, state) {
  const kind = (state && state.motorOutputs) || 'normal'
  const without = sensors & ~MOTOR_OUTPUTS
  switch (kind) {
    case 'normal': return { present: without | MOTOR_OUTPUTS, enabled: without | MOTOR_OUTPUTS, health: without | MOTOR_OUTPUTS }
    case 'error': return { present: without | MOTOR_OUTPUTS, enabled: without | MOTOR_OUTPUTS, health: without }
    case 'disabled': return { present: without | MOTOR_OUTPUTS, enabled: without, health: without }
    case 'absent': return { present: without, enabled: without, health: without }
    default: throw new Error(`motorOutputs: unknown state "${kind}"`)
  }
}

// One MAVLink 2 SERVO_OUTPUT_RAW frame whose payload is `length` bytes (trailing zeros kept).
function servoOutputFrame(fields, { sysid, compid, seq, length }) {
  const clazz = mav.byName('SERVO_OUTPUT_RAW')
  const full = Buffer.alloc(clazz.PAYLOAD_LENGTH)
  const trimmed = new mav.mavlink.MavLinkProtocolV2(sysid, compid).serialize(mav.fromJson(clazz, fields), seq)
  Buffer.from(trimmed).copy(full, 0, 10, 10 + trimmed[1])
  const size = Math.max(1, Math.min(Math.trunc(length), full.length))
  const frame = Buffer.alloc(10 + size + 2)
  frame[0] = MAVLINK2_STX
  frame[1] = size
  frame[4] = seq & 255
  frame[5] = sysid
  frame[6] = compid
  frame.writeUIntLE(clazz.MSG_ID, 7, 3)
  full.copy(frame, 10, 0, size)
  const crc = mav.x25([...frame.subarray(1, 10 + size), clazz.MAGIC_NUMBER])
  frame.writeUInt16LE(crc, 10 + size)
  return frame
}

function register(sim) {
  sim.control('servo-output', arg => {
    const request = arg ? JSON.parse(arg) : {}
    const servos = request.servos || sim.state.servos
    const fields = servoFields(servos, { time_usec: Number(sim.timeUsec() & 0xffffffffn), port: request.port || 0 })
    if (request.length === undefined) return sim.send('SERVO_OUTPUT_RAW', fields)
    const link = sim.links[0]
    const key = `${link.name}/${sim.config.sysid}/${sim.config.compid}`
    const seq = sim.seq.get(key) || 0
    sim.seq.set(key, (seq + 1) & 255)
    sim.sendRaw(servoOutputFrame(fields, { sysid: sim.config.sysid, compid: sim.config.compid, seq, length: request.length }),
      link.name)
  }, 'JSON', 'send one SERVO_OUTPUT_RAW: {"servos"?: [16 pulse widths] (default state.servos), "port"?,\n' +
     '"length"?: payload bytes, sent raw (21: no outputs 9 to 16)}')
}

module.exports = { withMotorOutputs, servoFields, servoOutputFrame, register, MOTOR_OUTPUTS }
