// A MAVLink FTP server over a real directory tree (--ftp-root), confined to it: list, open read-only and
// write-only, read, burst read, create, write, remove file, create and remove directory, rename, truncate,
// CRC32, terminate and reset sessions. Replies carry the request's sequence number plus one (a burst counts
// on per packet) and come from the component the request was sent to. Faults per opcode (--ftp-fault) and
// a loss of its own (--ftp-loss) test the client's retries and sequence checks. Replaces ftp-none.
'use strict'

const fs = require('fs')
const path = require('path')
const util = require('../lib/util')
const { ListingExtras } = require('../lib/ftp-listing-extra')

const ACK = 128
const NAK = 129
const DATA_SIZE = 239
const OP = {
  terminate: 1, reset: 2, list: 3, open: 4, read: 5, create: 6, write: 7, remove: 8, mkdir: 9, rmdir: 10,
  openwo: 11, truncate: 12, rename: 13, crc: 14, burst: 15,
}
const ERR = {
  fail: 1, errno: 2, size: 3, session: 4, noSessions: 5, eof: 6, unknown: 7, exists: 8, protected: 9, notFound: 10,
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1
  return c >>> 0
})

// CRC-32 as the autopilots compute it for FTP: reflected, started from 0, no final inversion.
function crc32(bytes) {
  let crc = 0
  for (const b of bytes) crc = (CRC_TABLE[(crc ^ b) & 0xff] ^ (crc >>> 8)) >>> 0
  return crc
}

function parseOpcode(text) {
  const key = String(text).trim().toLowerCase()
  if (/^\d+$/.test(key)) return Number(key)
  if (key in OP) return OP[key]
  throw new Error(`unknown FTP opcode "${text}" (a number or one of ${Object.keys(OP).join(', ')})`)
}

// "nak=2:13,drop=1" → { nak: [2, 13], drop: 1 }
function parseFault(text) {
  const fault = {}
  for (const token of String(text).split(',').map(t => t.trim()).filter(Boolean)) {
    const [key, value] = token.split('=')
    switch (key) {
      case 'nak': fault.nak = value.split(':').map(v => util.parseNumber(v)); break
      case 'drop': fault.drop = util.parseNumber(value); break
      case 'cut': fault.cut = util.parseNumber(value); break
      case 'mute': fault.mute = util.parseNumber(value); break
      case 'never': fault.never = true; break
      case 'keep': fault.keep = true; break
      case 'dup': fault.dup = true; break
      case 'old': fault.old = true; break
      case 'ahead': fault.ahead = util.parseNumber(value); break
      case 'session': fault.session = util.parseNumber(value); break
      case 'short': fault.short = util.parseNumber(value); break
      case 'empty': fault.empty = true; break
      case 'skip': fault.skip = util.parseNumber(value); break
      case 'offset': fault.offset = util.parseNumber(value); break
      case 'endless': fault.endless = true; break
      case 'reqop': fault.reqop = parseOpcode(value); break
      default: throw new Error(`unknown FTP fault "${token}"`)
    }
  }
  return fault
}

function nakCode(error) {
  switch (error.code) {
    case 'ENOENT': case 'ENOTDIR': return [ERR.notFound]
    case 'EEXIST': case 'ENOTEMPTY': return [ERR.exists]
    case 'EACCES': case 'EPERM': return [ERR.protected]
    default: return [ERR.errno, Math.min(255, Math.abs(require('os').constants.errno[error.code] || 1))]
  }
}

module.exports = {
  name: 'ftp',
  description: 'MAVLink FTP over a directory tree (on with --ftp-root)',
  usage: [
    '  --ftp-root DIR          serve this directory as the vehicle\'s file system (paths outside it do not exist)',
    '  --ftp-burst N           data packets per burst read (default 16)',
    '  --ftp-loss P            drop each FTP request received and each FTP reply sent with probability P',
    '  --ftp-fault OP=FAULTS   OP: an opcode number or terminate, reset, list, open, read, create, write, remove,',
    '                          mkdir, rmdir, openwo, truncate, rename, crc, burst. FAULTS, comma separated:',
    '                            nak=B[:B...]  NAK with these data bytes (size = their count), e.g. nak=2:13',
    '                            drop=N        ignore the first N such requests;  never  ignore them all',
    '                            cut=N         answer the first N such requests and ignore the rest (a lost link)',
    '                            mute=N        carry out the first N such requests but lose their replies',
    '                            keep          rename refuses an existing target (FailErrno EEXIST), as FAT cards do',
    '                            dup           send every reply twice',
    '                            old           first a copy numbered like the request (an old packet)',
    '                            ahead=K       number the replies K more than they should be',
    '                            session=S     quote session S in the replies',
    '                            short=N       read replies carry at most N bytes',
    '                            empty         ACK reads and listings with no data',
    '                            skip=K        leave out the K-th data packet of every burst (still numbered)',
    '                            offset=N      read replies and the first packet of a burst claim file offset N',
    '                            endless       listings answer every entry index with more entries, never EOF',
    '                            reqop=OP      the replies quote opcode OP as the request they answer',
    '                          e.g. --ftp-fault remove=nak=10  --ftp-fault open=never  --ftp-fault read=drop=2',
  ].join('\n'),
  options: [
    { flag: '--ftp-root', arg: true, apply: (s, v) => { s.ftp = { ...(s.ftp || {}), root: v } } },
    { flag: '--ftp-burst', arg: true, apply: (s, v) => { s.ftp = { ...(s.ftp || {}), burst: util.parseNumber(v) } } },
    { flag: '--ftp-loss', arg: true, apply: (s, v) => { s.ftp = { ...(s.ftp || {}), loss: util.parseNumber(v) } } },
    {
      flag: '--ftp-fault', arg: true, apply: (s, v) => {
        const at = v.indexOf('=')
        if (at <= 0) throw new Error(`--ftp-fault wants OP=FAULTS, got "${v}"`)
        s.ftp = s.ftp || {}
        s.ftp.faults = { ...(s.ftp.faults || {}), [parseOpcode(v.slice(0, at))]: v.slice(at + 1) }
      },
    },
  ],
  replaces: ['ftp-none'],
  enabled: config => !!(config.ftp && config.ftp.root),
  defaults: () => ({ ftp: { root: null, burst: 16, loss: 0, faults: {} } }),

  register(sim) {
    const config = () => sim.config.ftp
    const root = path.resolve(config().root || '.')
    let lossIn = sim.random('ftp-loss-in')
    let lossOut = sim.random('ftp-loss-out')
    const sessions = new Map()
    const receipts = new Map()
    const extras = new ListingExtras()
    // Session ids from 0 on, as PX4 hands them out.
    let nextSession = 0

    const faultOf = opcode => {
      const text = (config().faults || {})[opcode]
      return text === undefined ? {} : parseFault(text)
    }

    // The local path of a vehicle path, or null when it would leave the root.
    const resolve = vehiclePath => {
      const clean = path.posix.normalize('/' + vehiclePath.replace(/\\/g, '/'))
      const local = path.join(root, clean)
      const relative = path.relative(root, local)
      if (relative.startsWith('..') || path.isAbsolute(relative)) return null
      // A link inside the tree must not lead out of it either.
      try {
        const real = fs.realpathSync(fs.existsSync(local) ? local : path.dirname(local))
        const realRelative = path.relative(fs.realpathSync(root), real)
        if (realRelative.startsWith('..') || path.isAbsolute(realRelative)) return null
      } catch (_) { /* a missing parent: the operation reports it */ }
      return local
    }

    const pathOf = request => {
      const bytes = request.subarray(12, 12 + Math.min(request[4], DATA_SIZE))
      const nul = bytes.indexOf(0)
      return (nul < 0 ? bytes : bytes.subarray(0, nul)).toString('utf8')
    }

    listen()

    function listen() {
      sim.on('FILE_TRANSFER_PROTOCOL', (fields, ctx) => {
        if (!sim.isForMe(fields)) return
        if (config().loss > 0 && lossIn() < config().loss) return
        handle(Buffer.from(fields.payload), fields, ctx)
      })
      sim.onDown(() => { for (const id of [...sessions.keys()]) closeSession(id) })
      sim.control('ftp-extra', arg => { extras.set(arg ? JSON.parse(arg) : {}) }, 'JSON',
        'entries listed ahead of the real ones, {"<dir>": ["D.", "Fa/b\\t5", ...]}; {} clears them')
      sim.control('ftp-sessions', () => [...sessions.keys()], '', 'the open FTP sessions')
      sim.control('ftp-reset', arg => {
        const settings = arg ? JSON.parse(arg) : {}
        const faults = {}
        for (const [op, text] of Object.entries(settings.faults || {})) faults[parseOpcode(op)] = String(text)
        const burst = settings.burst === undefined ? module.exports.defaults().ftp.burst : util.parseNumber(settings.burst)
        Object.assign(config(), { burst, faults })
        for (const id of [...sessions.keys()]) closeSession(id)
        receipts.clear()
        extras.set({})
        nextSession = 0
        lossIn = sim.random('ftp-loss-in')
        lossOut = sim.random('ftp-loss-out')
      }, 'JSON', 'the FTP server as just started (no sessions, no requests seen, the loss drawn afresh), with\n' +
         '{"faults": {OP: FAULTS}, "burst": N} for --ftp-fault and --ftp-burst (absent: none, 16)')
    }

    function handle(request, fields, ctx) {
      const opcode = request[3]
      const fault = faultOf(opcode)
      const count = (receipts.get(opcode) || 0) + 1
      receipts.set(opcode, count)
      if (fault.never || count <= (fault.drop || 0) || (fault.cut !== undefined && count > fault.cut)) return
      const muted = count <= (fault.mute || 0)

      const seq = request.readUInt16LE(0)
      const from = fields.target_component || sim.config.compid
      let number = (seq + 1 + (fault.ahead || 0)) & 0xffff
      const send = (opcodeOut, build, skip = false) => {
        const reply = Buffer.alloc(251)
        reply.writeUInt16LE(number, 0)
        number = (number + 1) & 0xffff
        reply[2] = fault.session !== undefined ? fault.session : request[2]
        reply[3] = opcodeOut
        reply[5] = fault.reqop !== undefined ? fault.reqop : opcode
        if (build) build(reply)
        if (skip || muted) return
        const copies = fault.dup ? 2 : 1
        if (fault.old) {
          const old = Buffer.from(reply)
          old.writeUInt16LE(seq, 0)
          old[3] = NAK
          old[4] = 1
          old[12] = ERR.fail
          transmit(old, ctx, from)
        }
        for (let i = 0; i < copies; i++) transmit(reply, ctx, from)
      }
      const ack = (build, skip) => send(ACK, build, skip)
      const nak = bytes => send(NAK, reply => { reply[4] = bytes.length; bytes.forEach((b, i) => { reply[12 + i] = b }) })
      if (fault.nak) return nak(fault.nak)

      try {
        answer(opcode, request, fault, ack, nak)
      } catch (error) {
        nak(nakCode(error))
      }
    }

    function transmit(reply, ctx, from) {
      if (config().loss > 0 && lossOut() < config().loss) return
      sim.reply(ctx, 'FILE_TRANSFER_PROTOCOL', {
        target_network: 0, target_system: ctx.sysid, target_component: ctx.compid, payload: [...reply],
      }, { compid: from })
    }

    function openSession(local, mode) {
      if (sessions.size >= 8) return null
      while (sessions.has(nextSession)) nextSession = (nextSession + 1) % 256
      const id = nextSession
      nextSession = (nextSession + 1) % 256
      sessions.set(id, { local, mode, fd: fs.openSync(local, mode) })
      return id
    }

    function closeSession(id) {
      const session = sessions.get(id)
      if (session) fs.closeSync(session.fd)
      sessions.delete(id)
    }

    function sessionOf(request, nak) {
      const session = sessions.get(request[2])
      if (!session) nak([ERR.session])
      return session
    }

    function readInto(session, offset, max) {
      const buffer = Buffer.alloc(max)
      const n = fs.readSync(session.fd, buffer, 0, max, offset)
      return buffer.subarray(0, n)
    }

    function answer(opcode, request, fault, ack, nak) {
      const offset = request.readUInt32LE(8)
      const local = () => {
        const resolved = resolve(pathOf(request))
        if (resolved === null) throw Object.assign(new Error('outside the root'), { code: 'ENOENT' })
        return resolved
      }
      const sessionReply = id => ack(reply => { reply[2] = id })
      switch (opcode) {
        case OP.terminate:
          if (!sessions.has(request[2])) return nak([ERR.session])
          closeSession(request[2])
          return ack()
        case OP.reset:
          for (const id of [...sessions.keys()]) closeSession(id)
          return ack()
        case OP.list: return list(local(), offset, fault, ack, nak, extras.entries(pathOf(request)))
        case OP.open: case OP.create: case OP.openwo: {
          const file = local()
          if (opcode === OP.open && !fs.statSync(file).isFile()) return nak([ERR.fail])
          const modes = { [OP.open]: 'r', [OP.create]: 'w', [OP.openwo]: fs.constants.O_WRONLY | fs.constants.O_CREAT }
          const id = openSession(file, modes[opcode])
          if (id === null) return nak([ERR.noSessions])
          if (opcode !== OP.open) return sessionReply(id)
          const size = fs.fstatSync(sessions.get(id).fd).size
          return ack(reply => { reply[2] = id; reply[4] = 4; reply.writeUInt32LE(size >>> 0, 12) })
        }
        case OP.read: {
          const session = sessionOf(request, nak)
          if (!session) return
          const max = Math.min(request[4] || DATA_SIZE, DATA_SIZE, fault.short || DATA_SIZE)
          const data = fault.empty ? Buffer.alloc(0) : readInto(session, offset, max)
          if (!fault.empty && data.length === 0) return nak([ERR.eof])
          const claimed = fault.offset !== undefined ? fault.offset : offset
          return ack(reply => { reply.writeUInt32LE(claimed >>> 0, 8); reply[4] = data.length; data.copy(reply, 12) })
        }
        case OP.burst: {
          const session = sessionOf(request, nak)
          if (!session) return
          const burst = Math.max(1, config().burst || 16)
          let at = offset
          for (let packet = 1; ; packet++) {
            const data = readInto(session, at, Math.min(DATA_SIZE, fault.short || DATA_SIZE))
            if (data.length === 0) return nak([ERR.eof])
            const last = packet >= burst
            const start = packet === 1 && fault.offset !== undefined ? fault.offset >>> 0 : at
            ack(reply => {
              reply.writeUInt32LE(start, 8); reply[4] = data.length; reply[6] = last ? 1 : 0; data.copy(reply, 12)
            }, packet === fault.skip)
            at += data.length
            if (last) return
          }
        }
        case OP.write: {
          const session = sessionOf(request, nak)
          if (!session) return
          if (session.mode === 'r') return nak([ERR.fail])
          const n = fs.writeSync(session.fd, request, 12, Math.min(request[4], DATA_SIZE), offset)
          return ack(reply => { reply.writeUInt32LE(offset, 8); reply[4] = 4; reply.writeUInt32LE(n, 12) })
        }
        case OP.remove: {
          const file = local()
          if (fs.statSync(file).isDirectory()) return nak([ERR.fail])
          fs.unlinkSync(file)
          return ack()
        }
        case OP.mkdir: fs.mkdirSync(local()); return ack()
        case OP.rmdir: fs.rmdirSync(local()); return ack()
        case OP.truncate: fs.truncateSync(local(), offset); return ack()
        case OP.rename: {
          const bytes = request.subarray(12, 12 + Math.min(request[4], DATA_SIZE))
          const nul = bytes.indexOf(0)
          if (nul < 0) return nak([ERR.fail])
          const fromLocal = resolve(bytes.subarray(0, nul).toString('utf8'))
          const toLocal = resolve(bytes.subarray(nul + 1).toString('utf8').replace(/\0.*$/s, ''))
          if (fromLocal === null || toLocal === null) return nak([ERR.notFound])
          if (fault.keep && fs.existsSync(toLocal)) return nak([ERR.errno, 17])
          fs.renameSync(fromLocal, toLocal)
          return ack()
        }
        case OP.crc: {
          const crc = crc32(fs.readFileSync(local()))
          return ack(reply => { reply[4] = 4; reply.writeUInt32LE(crc, 12) })
        }
        default:
          return nak([ERR.unknown])
      }
    }

    // Entries from index `offset` on, as many as fit: the extra entries of the directory first, then
    // "F<name>\t<size>", "D<name>", or "S" for others.
    function list(dir, offset, fault, ack, nak, extra) {
      if (!fs.statSync(dir).isDirectory()) return nak([ERR.notFound])
      if (fault.endless) {
        const parts = []
        for (let i = offset, used = 0; used + 16 <= DATA_SIZE; i++) {
          parts.push(Buffer.from(`Fe${i}\t1\0`, 'utf8'))
          used += parts[parts.length - 1].length
        }
        const data = Buffer.concat(parts)
        return ack(reply => { reply.writeUInt32LE(offset, 8); reply[4] = data.length; data.copy(reply, 12) })
      }
      const names = fs.readdirSync(dir).sort()
      const count = extra.length + names.length
      if (offset >= count) return nak([ERR.eof])
      const textOf = i => {
        if (i < extra.length) return extra[i]
        const name = names[i - extra.length]
        try {
          const stat = fs.lstatSync(path.join(dir, name))
          if (stat.isFile()) return `F${name}\t${stat.size}`
          if (stat.isDirectory()) return `D${name}`
        } catch (_) { /* gone meanwhile */ }
        return 'S'
      }
      const parts = []
      let used = 0
      for (let i = offset; i < count && !fault.empty; i++) {
        let bytes = Buffer.from(textOf(i) + '\0', 'utf8')
        if (bytes.length > DATA_SIZE) bytes = Buffer.from('S\0')
        if (used + bytes.length > DATA_SIZE) break
        parts.push(bytes)
        used += bytes.length
      }
      const data = Buffer.concat(parts)
      return ack(reply => { reply.writeUInt32LE(offset, 8); reply[4] = data.length; data.copy(reply, 12) })
    }
  },
}
