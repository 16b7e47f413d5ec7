// Plan lists (mission, geofence, rally points) that are always empty: a download gets a count of 0, clearing
// is accepted, and an upload of items is refused for lack of room. A module that holds plans replaces this one.
'use strict'

const MAV_MISSION_ACCEPTED = 0
const MAV_MISSION_NO_SPACE = 4

module.exports = {
  name: 'mission-empty',
  description: 'empty mission, geofence and rally lists',
  usage: '',

  register(sim) {
    sim.on('MISSION_REQUEST_LIST', (fields, ctx) => {
      if (!sim.isForMe(fields)) return
      sim.reply(ctx, 'MISSION_COUNT', {
        target_system: ctx.sysid, target_component: ctx.compid, count: 0, mission_type: fields.mission_type,
      })
    })
    const ack = (fields, ctx, type) => sim.reply(ctx, 'MISSION_ACK', {
      target_system: ctx.sysid, target_component: ctx.compid, type, mission_type: fields.mission_type,
    })
    sim.on('MISSION_CLEAR_ALL', (fields, ctx) => { if (sim.isForMe(fields)) ack(fields, ctx, MAV_MISSION_ACCEPTED) })
    sim.on('MISSION_COUNT', (fields, ctx) => {
      if (sim.isForMe(fields)) ack(fields, ctx, fields.count === 0 ? MAV_MISSION_ACCEPTED : MAV_MISSION_NO_SPACE)
    })
  },
}
