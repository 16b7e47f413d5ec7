// The maker's remote-ID module as a node of the simulated DroneCAN bus: the node name the station looks for and
// the parameters it reads and writes (identification, category and class, registration mark, activation, and
// whether the station lets the vehicle arm). Overrides replace the node's fields; "params" entries replace the
// parameters of the same name.
'use strict'

const NODE_NAME = 'net.telkaro.vexa.gb'

function remoteIdModule(overrides = {}) {
  const params = [
    { name: 'UPIC', type: 'string', value: '', default: '' },
    { name: 'UAS_CATEGORY', type: 'int', value: 0, default: 0, min: 0, max: 3 },
    { name: 'UAS_CLASS', type: 'int', value: 0, default: 0, min: 0, max: 5 },
    { name: 'RNR_MARK', type: 'string', value: '', default: '' },
    { name: 'ACTIVATION', type: 'int', value: 0, default: 0, min: 0, max: 1 },
    { name: 'GCS_ARMABLE', type: 'int', value: 1, default: 1, min: 0, max: 1 },
  ]
  for (const extra of overrides.params || []) {
    const at = params.findIndex(p => p.name === extra.name)
    if (at >= 0) params[at] = { ...params[at], ...extra }
    else params.push(extra)
  }
  return { id: 20, bus: 1, name: NODE_NAME, ...overrides, params }
}

module.exports = { remoteIdModule, NODE_NAME }
