#!/usr/bin/env node
// ULog read speed of @foxglove/ulog for the log read benchmark (tests/AnalyzeView/LogReadBench.cpp): opens each
// FILE (header, definitions, index) and reads every message with its values decoded, RUNS times (default 5),
// and prints [{"file", "bytes", "messages", "seconds"}] of each file's fastest run as JSON. With --serve it reads
// one file a line of its input instead, and answers each with one line {"file", "messages", "seconds"}, so that
// the benchmark can time its own reader between two of these runs.
'use strict'

const fs = require('fs')
const { ULog } = require('@foxglove/ulog')
const { FileReader } = require('@foxglove/ulog/node')

async function once(file) {
  const start = process.hrtime.bigint()
  const reader = new FileReader(file)
  const ulog = new ULog(reader)
  await ulog.open()
  let messages = 0
  for await (const message of ulog.readMessages()) {
    if (message) messages++
  }
  await reader.close()
  return { messages, seconds: Number(process.hrtime.bigint() - start) / 1e9 }
}

async function serve() {
  const lines = require('readline').createInterface({ input: process.stdin })
  for await (const line of lines) {
    const file = line.trim()
    if (file === '') continue
    const r = await once(file)
    process.stdout.write(JSON.stringify({ file, messages: r.messages, seconds: r.seconds }) + '\n')
  }
}

async function main() {
  const args = process.argv.slice(2)
  if (args[0] === '--serve') {
    await serve()
    return
  }
  const runsAt = args.indexOf('--runs')
  const runs = runsAt >= 0 ? Number(args.splice(runsAt, 2)[1]) : 5
  if (args.length === 0) {
    process.stderr.write('usage: ulog-bench.js [--runs N] FILE...\n')
    process.exit(2)
  }
  const results = []
  for (const file of args) {
    let best = null
    for (let run = 0; run < runs; run++) {
      const r = await once(file)
      if (!best || r.seconds < best.seconds) best = r
    }
    results.push({ file, bytes: fs.statSync(file).size, messages: best.messages, seconds: best.seconds })
  }
  process.stdout.write(JSON.stringify(results) + '\n')
}

main().catch(error => {
  process.stderr.write(String(error && error.stack || error) + '\n')
  process.exit(1)
})
