// The vehicle's side of the terrain protocol: it asks the station for terrain blocks with TERRAIN_REQUEST
// (control "terrain-request"), notes the TERRAIN_DATA blocks that answer its current request, and reports its
// progress with TERRAIN_REPORT (control "terrain-report").
'use strict'

const BLOCKS = 56

module.exports = {
  name: 'terrain',
  description: 'TERRAIN_REQUEST on request, TERRAIN_DATA noted, TERRAIN_REPORT',
  usage: `  no options: the controls terrain-request, terrain-report and terrain-status drive it`,
  options: [],

  register(sim) {
    // The current request and the grid bits answered for it.
    let request = null
    let loaded = new Set()

    const requestedBits = () => {
      const bits = []
      for (let bit = 0; bit < BLOCKS; bit++) if ((request.mask >> BigInt(bit)) & 1n) bits.push(bit)
      return bits
    }

    sim.onBoot(() => { request = null; loaded = new Set() })

    sim.on('TERRAIN_DATA', fields => {
      if (!request) return
      if (fields.lat !== request.lat || fields.lon !== request.lon || fields.grid_spacing !== request.grid_spacing) return
      loaded.add(fields.gridbit)
    })

    sim.control('terrain-request', arg => {
      const fields = JSON.parse(arg)
      request = {
        lat: Math.trunc(Number(fields.lat || 0)), lon: Math.trunc(Number(fields.lon || 0)),
        grid_spacing: Math.trunc(Number(fields.grid_spacing || 0)), mask: BigInt(fields.mask || 0),
      }
      loaded = new Set()
      sim.send('TERRAIN_REQUEST', { ...request, mask: request.mask.toString() })
    }, 'JSON', 'send TERRAIN_REQUEST {"lat", "lon", "grid_spacing", "mask"} and follow its answers')

    sim.control('terrain-report', arg => {
      const bits = request ? requestedBits() : []
      const done = bits.filter(bit => loaded.has(bit)).length
      const fields = {
        lat: request ? request.lat : 0, lon: request ? request.lon : 0, spacing: request ? request.grid_spacing : 0,
        terrain_height: 0, current_height: 0, pending: bits.length - done, loaded: done,
        ...(arg ? JSON.parse(arg) : {}),
      }
      sim.send('TERRAIN_REPORT', fields)
      return { pending: fields.pending, loaded: fields.loaded }
    }, '[JSON]', 'send TERRAIN_REPORT with the pending and loaded blocks of the request (JSON overrides fields)')

    sim.control('terrain-status', () => ({
      mask: request ? request.mask.toString() : '0', loaded: [...loaded].sort((a, b) => a - b),
    }), '', 'the current request mask and the grid bits answered so far')
  },
}
