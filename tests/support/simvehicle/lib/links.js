// The vehicle's transports on 127.0.0.1 (or another bind address): a UDP socket that sends to configured
// targets and to every peer it hears from, a TCP server, and a TCP client that keeps reconnecting.
// A link hands every parsed frame to onPacket(link, peer, packet); peers are { key, write(buffer) }.
'use strict'

const dgram = require('dgram')
const net = require('net')
const { mavlink, MAGIC_NUMBERS } = require('./mavlink')

function makeParser(onPacket, counters) {
  const splitter = new mavlink.MavLinkPacketSplitter({}, { magicNumbers: MAGIC_NUMBERS })
  const parser = new mavlink.MavLinkPacketParser()
  splitter.pipe(parser)
  parser.on('data', onPacket)
  const write = chunk => {
    const before = [splitter.invalidPackages, splitter.unknownPackagesCount]
    splitter.write(chunk)
    counters.invalid += splitter.invalidPackages - before[0]
    counters.unknown += splitter.unknownPackagesCount - before[1]
  }
  return { write, end: () => splitter.end() }
}

function splitHostPort(text, defaultHost = '127.0.0.1') {
  const value = String(text)
  const at = value.lastIndexOf(':')
  if (at < 0) return { host: defaultHost, port: Number(value) }
  return { host: value.slice(0, at) || defaultHost, port: Number(value.slice(at + 1)) }
}

class Link {
  constructor(sim, setup, name) {
    this.sim = sim
    this.setup = setup
    this.name = name
    this.type = setup.type
    this.port = 0
    this.silenced = false
    this.counters = { invalid: 0, unknown: 0 }
    // The vehicles behind this link: the one that opened it and those of its swarm.
    this.receivers = [sim]
  }
  describe() { return { name: this.name, type: this.type, port: this.port } }
  _packet(peer) {
    return packet => { for (const sim of this.receivers) sim.onPacket(this, peer, packet) }
  }
}

class UdpLink extends Link {
  constructor(sim, setup, name) {
    super(sim, setup, name)
    this.targets = (setup.targets || []).map(t => splitHostPort(t, sim.config.bind))
    this.learned = new Map()
    this.parsers = new Map()
  }

  open() {
    return new Promise((resolve, reject) => {
      this.socket = dgram.createSocket('udp4')
      this.socket.once('error', reject)
      this.socket.on('message', (data, rinfo) => this._receive(data, rinfo))
      this.socket.bind(this.setup.port || 0, this.sim.config.bind, () => {
        this.socket.removeListener('error', reject)
        this.socket.on('error', error => this.sim.warn(`${this.name}: ${error.message}`))
        this.port = this.socket.address().port
        resolve()
      })
    })
  }

  _peer(address, port) {
    const key = `${address}:${port}`
    return { key, write: buffer => this.socket.send(buffer, port, address) }
  }

  _receive(data, rinfo) {
    const peer = this._peer(rinfo.address, rinfo.port)
    const known = this.learned.has(peer.key) || this.targets.some(t => `${t.host}:${t.port}` === peer.key)
    if (!known && !this.sim.isDown()) {
      this.learned.set(peer.key, peer)
      this.sim.event({ event: 'peer', link: this.name, peer: peer.key })
    }
    let parser = this.parsers.get(peer.key)
    if (!parser) {
      parser = makeParser(this._packet(peer), this.counters)
      this.parsers.set(peer.key, parser)
    }
    parser.write(data)
  }

  peers() {
    return [...this.targets.map(t => this._peer(t.host, t.port)), ...this.learned.values()]
  }

  write(buffer, peer) {
    if (!this.socket) return
    for (const p of peer ? [peer] : this.peers()) p.write(buffer)
  }

  // A rebooting vehicle forgets who it heard from; its socket and configured targets stay.
  down() { this.learned.clear() }
  up() {}
  close() { if (this.socket) this.socket.close(); this.socket = null }
}

class TcpServerLink extends Link {
  constructor(sim, setup, name) {
    super(sim, setup, name)
    this.connections = new Set()
  }

  open() {
    return new Promise((resolve, reject) => {
      this.server = net.createServer(socket => this._accept(socket))
      this.server.once('error', reject)
      this.server.listen(this.port || this.setup.port || 0, this.sim.config.bind, () => {
        this.server.removeListener('error', reject)
        this.server.on('error', error => this.sim.warn(`${this.name}: ${error.message}`))
        this.port = this.server.address().port
        resolve()
      })
    })
  }

  _accept(socket) {
    socket.setNoDelay(true)
    const key = `${socket.remoteAddress}:${socket.remotePort}`
    const peer = { key, socket, write: buffer => { if (!socket.destroyed) socket.write(buffer) } }
    const parser = makeParser(this._packet(peer), this.counters)
    this.connections.add(peer)
    this.sim.event({ event: 'peer', link: this.name, peer: key })
    socket.on('data', data => parser.write(data))
    socket.on('error', () => {})
    socket.on('close', () => {
      this.connections.delete(peer)
      this.sim.event({ event: 'peer-closed', link: this.name, peer: key })
    })
  }

  peers() { return [...this.connections] }

  write(buffer, peer) {
    for (const p of peer ? [peer] : this.peers()) p.write(buffer)
  }

  // end() lets what was written (say the acknowledgement of a reboot command) go out first.
  _closeAll() {
    for (const peer of this.connections) {
      peer.socket.end()
      setTimeout(() => peer.socket.destroy(), 200)
    }
    this.connections.clear()
  }

  // A rebooting vehicle drops its connections and listens again on the same port once it is back.
  down() {
    this._closeAll()
    if (this.server) this.server.close()
    this.server = null
  }
  up() { return this.open() }
  close() { this.down() }
}

class TcpClientLink extends Link {
  constructor(sim, setup, name) {
    super(sim, setup, name)
    this.peer = null
    this.active = false
  }

  open() {
    this.active = true
    this._connect()
    return Promise.resolve()
  }

  _connect() {
    if (!this.active) return
    const socket = net.connect(this.setup.port, this.setup.host || this.sim.config.bind)
    socket.setNoDelay(true)
    socket.on('connect', () => {
      this.port = socket.localPort
      const key = `${socket.remoteAddress}:${socket.remotePort}`
      this.peer = { key, socket, write: buffer => { if (!socket.destroyed) socket.write(buffer) } }
      const parser = makeParser(this._packet(this.peer), this.counters)
      socket.on('data', data => parser.write(data))
      this.sim.event({ event: 'peer', link: this.name, peer: key })
    })
    socket.on('error', () => {})
    socket.on('close', () => {
      if (this.peer && this.peer.socket === socket) {
        this.sim.event({ event: 'peer-closed', link: this.name, peer: this.peer.key })
        this.peer = null
      }
      if (this.active && this.socket === socket) this.retry = setTimeout(() => this._connect(), this.setup.retryMs || 500)
    })
    this.socket = socket
  }

  describe() {
    return { name: this.name, type: this.type, host: this.setup.host || this.sim.config.bind, port: this.setup.port }
  }
  peers() { return this.peer ? [this.peer] : [] }
  write(buffer, peer) { for (const p of peer ? [peer] : this.peers()) p.write(buffer) }

  down() {
    this.active = false
    clearTimeout(this.retry)
    if (this.socket) {
      const socket = this.socket
      socket.end()
      setTimeout(() => socket.destroy(), 200)
    }
    this.peer = null
  }
  up() { return this.open() }
  close() { this.down() }
}

function createLink(sim, setup, name) {
  switch (setup.type) {
    case 'udp': return new UdpLink(sim, setup, name)
    case 'tcp': return new TcpServerLink(sim, setup, name)
    case 'tcp-connect': return new TcpClientLink(sim, setup, name)
    default: throw new Error(`unknown link type "${setup.type}"`)
  }
}

module.exports = { createLink, splitHostPort }
