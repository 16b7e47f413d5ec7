// Where the vehicle's component metadata lives: COMPONENT_METADATA and COMPONENT_INFORMATION on request, each
// with a general metadata uri and its CRC. A CRC given as @FILE is the CRC-32 of that local file (as zlib
// computes it). Without a uri the request is answered UNSUPPORTED.
'use strict'

const fs = require('fs')
const util = require('../lib/util')

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

function crc32(bytes) {
  let crc = 0xffffffff
  for (const b of bytes) crc = (CRC_TABLE[(crc ^ b) & 0xff] ^ (crc >>> 8)) >>> 0
  return (crc ^ 0xffffffff) >>> 0
}

function crcArgument(text) {
  const value = String(text)
  return value.startsWith('@') ? crc32(fs.readFileSync(value.slice(1))) : util.parseNumber(value) >>> 0
}

module.exports = {
  name: 'component-info',
  description: 'COMPONENT_METADATA and COMPONENT_INFORMATION',
  usage: `  --comp-metadata URI       answer COMPONENT_METADATA with this general metadata uri
  --comp-metadata-crc N|@F  its CRC (a number, or @FILE for the CRC-32 of a local file)
  --comp-information URI    answer COMPONENT_INFORMATION with this uri
  --comp-information-crc N|@F`,
  options: [
    { flag: '--comp-metadata', arg: 'URI', apply: (s, v) => { s.compMetadata = { ...s.compMetadata, uri: v } } },
    { flag: '--comp-metadata-crc', arg: 'CRC', apply: (s, v) => { s.compMetadata = { ...s.compMetadata, crc: crcArgument(v) } } },
    { flag: '--comp-information', arg: 'URI', apply: (s, v) => { s.compInformation = { ...s.compInformation, uri: v } } },
    {
      flag: '--comp-information-crc', arg: 'CRC',
      apply: (s, v) => { s.compInformation = { ...s.compInformation, crc: crcArgument(v) } },
    },
  ],

  defaults() {
    return { compMetadata: {}, compInformation: {} }
  },

  register(sim) {
    const config = sim.config
    sim.provideMessage('COMPONENT_METADATA', () => {
      const { uri, crc } = config.compMetadata || {}
      if (!uri) return { result: 3 }
      return { time_boot_ms: sim.timeBootMs ? sim.timeBootMs() : 0, file_crc: crc || 0, uri }
    })
    sim.provideMessage('COMPONENT_INFORMATION', () => {
      const { uri, crc } = config.compInformation || {}
      if (!uri) return { result: 3 }
      return {
        time_boot_ms: sim.timeBootMs ? sim.timeBootMs() : 0, general_metadata_file_crc: crc || 0,
        peripherals_metadata_file_crc: 0, general_metadata_uri: uri, peripherals_metadata_uri: '',
      }
    })
  },
}
