// AUTOPILOT_VERSION and PROTOCOL_VERSION, by MAV_CMD_REQUEST_MESSAGE or the older request commands.
'use strict'

const CAPABILITY_BITS = {
  MISSION_FLOAT: 1, PARAM_FLOAT: 2, MISSION_INT: 4, COMMAND_INT: 8, PARAM_ENCODE_BYTEWISE: 16, FTP: 32,
  SET_ATTITUDE_TARGET: 64, SET_POSITION_TARGET_LOCAL_NED: 128, SET_POSITION_TARGET_GLOBAL_INT: 256,
  TERRAIN: 512, FLIGHT_TERMINATION: 2048, COMPASS_CALIBRATION: 4096, MAVLINK2: 8192, MISSION_FENCE: 16384,
  MISSION_RALLY: 32768, PARAM_ENCODE_C_CAST: 131072, COMPONENT_IMPLEMENTS_GIMBAL_MANAGER: 262144,
  COMPONENT_ACCEPTS_GCS_CONTROL: 524288, GRIPPER: 1048576,
}

// A number (decimal or 0x hex) or names joined by '|' or ',' (with or without MAV_PROTOCOL_CAPABILITY_).
function parseCapabilities(text) {
  if (typeof text === 'number') return text
  const value = String(text).trim()
  if (/^(0x[0-9a-f]+|\d+)$/i.test(value)) return Number(value)
  let bits = 0
  for (const part of value.split(/[|,]/).map(p => p.trim()).filter(Boolean)) {
    const name = part.toUpperCase().replace(/^MAV_PROTOCOL_CAPABILITY_/, '')
    if (!(name in CAPABILITY_BITS)) throw new Error(`unknown capability "${part}"`)
    bits += CAPABILITY_BITS[name]
  }
  return bits
}

// "1.15.2" or "1.15.2-255" (version type last) or a plain number.
function parseVersion(text) {
  const value = String(text)
  if (/^(0x[0-9a-f]+|\d+)$/i.test(value)) return Number(value)
  const match = /^(\d+)\.(\d+)\.(\d+)(?:-(\d+))?$/.exec(value)
  if (!match) throw new Error(`bad version "${text}"`)
  return ((Number(match[1]) << 24) | (Number(match[2]) << 16) | (Number(match[3]) << 8) | Number(match[4] || 255)) >>> 0
}

// Hex digits (16 for 8 bytes) or text.
function parseBytes(text, length) {
  const value = String(text)
  const bytes = /^([0-9a-f]{2})+$/i.test(value) && value.length === length * 2
    ? [...Buffer.from(value, 'hex')] : [...Buffer.from(value, 'latin1')]
  return Array.from({ length }, (_, i) => bytes[i] || 0)
}

// Capability names cleared from whatever set the capabilities end up with (applied after --capabilities).
function withoutCapability(settings, name) {
  settings.capabilitiesOff = [...(settings.capabilitiesOff || []), name]
}

function versionKey(key) {
  return (settings, value) => { settings.autopilotVersion = { ...settings.autopilotVersion, [key]: value } }
}

const COMMON = ['MISSION_INT', 'COMMAND_INT', 'FTP', 'SET_ATTITUDE_TARGET', 'SET_POSITION_TARGET_LOCAL_NED',
  'SET_POSITION_TARGET_GLOBAL_INT', 'MAVLINK2', 'MISSION_FENCE', 'MISSION_RALLY']

module.exports = {
  name: 'identity',
  description: 'AUTOPILOT_VERSION and PROTOCOL_VERSION',
  usage: `  --capabilities BITS     AUTOPILOT_VERSION capabilities: a number or names such as MISSION_INT|MAVLINK2
                          (default: MISSION_INT, COMMAND_INT, FTP, the three SET_* targets, MAVLINK2,
                          MISSION_FENCE, MISSION_RALLY, and PARAM_ENCODE_BYTEWISE for PX4 or
                          PARAM_ENCODE_C_CAST for ArduPilot)
  --flight-sw-version V   A.B.C[-TYPE] or a number (default PX4 1.15.0, ArduPilot 4.5.0, type 255)
  --custom-version X      flight_custom_version: 16 hex digits or up to 8 characters
  --uid N                 uid (default 0x5a56540000000000 + 256 * sysid + compid)
  --uid2 HEX              uid2, 36 hex digits (default derived from sysid and compid)
  --protocol-version N    PROTOCOL_VERSION version and max_version (default 200)
  --no-fence              leave MISSION_FENCE out of the capabilities
  --no-rally              leave MISSION_RALLY out of the capabilities
  --mavlink1-only         a MAVLink 1 vehicle: frames go as MAVLink 1, MAVLINK2 is left out of the
                          capabilities and a request for PROTOCOL_VERSION is answered UNSUPPORTED`,
  options: [
    { flag: '--capabilities', arg: 'BITS', apply: versionKey('capabilities') },
    { flag: '--flight-sw-version', arg: 'V', apply: versionKey('flightSwVersion') },
    { flag: '--custom-version', arg: 'X', apply: versionKey('flightCustomVersion') },
    { flag: '--uid', arg: 'N', apply: versionKey('uid') },
    { flag: '--uid2', arg: 'HEX', apply: versionKey('uid2') },
    { flag: '--protocol-version', arg: 'N', apply: (s, v) => {
      s.protocolVersion = { ...s.protocolVersion, version: Number(v), maxVersion: Number(v) }
    } },
    { flag: '--no-fence', apply: s => { withoutCapability(s, 'MISSION_FENCE') } },
    { flag: '--no-rally', apply: s => { withoutCapability(s, 'MISSION_RALLY') } },
    { flag: '--mavlink1-only', apply: s => {
      s.mavlink = 1
      withoutCapability(s, 'MAVLINK2')
      s.requestMessages = { ...s.requestMessages, PROTOCOL_VERSION: 'unsupported' }
    } },
  ],

  defaults(identity) {
    const px4 = identity.autopilot === 12
    const uid2 = Array.from({ length: 18 }, (_, i) => (identity.sysid * 31 + identity.compid * 7 + i * 13) & 0xff)
    return {
      autopilotVersion: {
        capabilities: [...COMMON, px4 ? 'PARAM_ENCODE_BYTEWISE' : 'PARAM_ENCODE_C_CAST'].join('|'),
        flightSwVersion: px4 ? '1.15.0' : '4.5.0',
        middlewareSwVersion: 0, osSwVersion: 0, boardVersion: 0, vendorId: 0, productId: 0,
        flightCustomVersion: px4 ? '0102030405060708' : 'a1b2c3d4',
        uid: (0x5a56540000000000n + BigInt(identity.sysid * 256 + identity.compid)).toString(),
        uid2: Buffer.from(uid2).toString('hex'),
      },
      protocolVersion: { version: 200, minVersion: 100, maxVersion: 200 },
      capabilitiesOff: [],
    }
  },

  register(sim) {
    const autopilotVersion = () => {
      const v = sim.config.autopilotVersion
      let capabilities = BigInt(parseCapabilities(v.capabilities))
      for (const name of sim.config.capabilitiesOff || []) capabilities &= ~BigInt(CAPABILITY_BITS[name])
      return {
        capabilities, uid: BigInt(v.uid),
        flight_sw_version: parseVersion(v.flightSwVersion), middleware_sw_version: parseVersion(v.middlewareSwVersion),
        os_sw_version: parseVersion(v.osSwVersion), board_version: v.boardVersion, vendor_id: v.vendorId,
        product_id: v.productId, flight_custom_version: parseBytes(v.flightCustomVersion, 8),
        middleware_custom_version: parseBytes(v.middlewareCustomVersion || '', 8),
        os_custom_version: parseBytes(v.osCustomVersion || '', 8), uid2: parseBytes(v.uid2, 18),
      }
    }
    const protocolVersion = () => {
      const v = sim.config.protocolVersion
      return { version: v.version, min_version: v.minVersion, max_version: v.maxVersion }
    }
    sim.provideMessage('AUTOPILOT_VERSION', autopilotVersion)
    sim.provideMessage('PROTOCOL_VERSION', protocolVersion)
    sim.onCommand('REQUEST_AUTOPILOT_CAPABILITIES', (command, ctx) => sim.requestMessage(148, [], ctx))
    sim.onCommand('REQUEST_PROTOCOL_VERSION', (command, ctx) => sim.requestMessage(300, [], ctx))
  },
}
