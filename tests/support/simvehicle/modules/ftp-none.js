// A file transfer server without files: every request that names a file or directory gets a NAK
// "file not found", session requests an ACK, and reads or writes a NAK "invalid session". A module with
// real files replaces this one; --without ftp-none leaves FILE_TRANSFER_PROTOCOL unanswered.
'use strict'

const ACK = 128
const NAK = 129
const TERMINATE_SESSION = 1
const RESET_SESSIONS = 2
const FILE_NOT_FOUND = 10
const INVALID_SESSION = 4
const NAMED = new Set([3, 4, 6, 8, 9, 10, 11, 12, 13, 14])

module.exports = {
  name: 'ftp-none',
  description: 'MAVLink FTP without files',
  usage: '',

  register(sim) {
    sim.on('FILE_TRANSFER_PROTOCOL', (fields, ctx) => {
      if (!sim.isForMe(fields)) return
      const request = Buffer.from(fields.payload)
      const opcode = request[3]
      const reply = Buffer.alloc(251)
      reply.writeUInt16LE((request.readUInt16LE(0) + 1) & 0xffff, 0)
      reply[2] = request[2]
      reply[5] = opcode
      if (opcode === TERMINATE_SESSION || opcode === RESET_SESSIONS) {
        reply[3] = ACK
      } else {
        reply[3] = NAK
        reply[4] = 1
        reply[12] = NAMED.has(opcode) ? FILE_NOT_FOUND : INVALID_SESSION
      }
      sim.reply(ctx, 'FILE_TRANSFER_PROTOCOL', {
        target_network: 0, target_system: ctx.sysid, target_component: ctx.compid, payload: [...reply],
      })
    })
  },
}
