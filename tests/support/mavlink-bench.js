#!/usr/bin/env node
// Parse throughput of node-mavlink for the MAVLink parse benchmark (tests/libs/mavlink/MAVLinkParseBench.cpp):
// runs the bytes of FILE through MavLinkPacketSplitter and MavLinkPacketParser in CHUNK-byte pieces
// (default 65536), RUNS times (default 3), and prints {"frames", "bytes", "seconds"} of the fastest run as JSON.
'use strict'

const fs = require('fs')
const { PassThrough } = require('stream')
const { MavLinkPacketSplitter, MavLinkPacketParser } = require('node-mavlink')

const [file, chunkArg, runsArg] = process.argv.slice(2)
if (!file) {
  process.stderr.write('usage: mavlink-bench.js FILE [CHUNK] [RUNS]\n')
  process.exit(2)
}
const data = fs.readFileSync(file)
const chunk = Number(chunkArg || 65536)
const runs = Number(runsArg || 3)

function once() {
  return new Promise(resolve => {
    const source = new PassThrough({ highWaterMark: chunk })
    let frames = 0
    const start = process.hrtime.bigint()
    source.pipe(new MavLinkPacketSplitter()).pipe(new MavLinkPacketParser())
      .on('data', () => { frames++ })
      .on('end', () => resolve({ frames, seconds: Number(process.hrtime.bigint() - start) / 1e9 }))
    let at = 0
    const pump = () => {
      while (at < data.length) {
        const ok = source.write(data.subarray(at, at + chunk))
        at += chunk
        if (!ok) { source.once('drain', pump); return }
      }
      source.end()
    }
    pump()
  })
}

(async () => {
  let best = null
  for (let i = 0; i < runs; i++) {
    const result = await once()
    if (!best || result.seconds < best.seconds) best = result
  }
  process.stdout.write(JSON.stringify({ frames: best.frames, bytes: data.length, seconds: best.seconds }) + '\n')
})()
