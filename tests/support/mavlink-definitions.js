#!/usr/bin/env node
// Makes node-mavlink message classes with mavlink-mappings-gen from a dialect's XML file and every file it
// includes (depth first, each once):
//
//   mavlink-definitions.js DEFINITIONS_DIR DIALECT OUTPUT_DIR
//
// OUTPUT_DIR gets per XML file the TypeScript module the generator writes and its JavaScript, and
// manifest.json: the files, and every message of the XML (id, name, file, CRC extra by the generator's
// calculateCrcExtra, wire layout) with the module that holds its class, or why none does.
// mavlink-peer.js --definitions OUTPUT_DIR uses these classes.
//
// Workarounds for mavlink-mappings-gen 0.0.9, named in the manifest for each message they touch:
//   wip        it leaves out messages marked <wip/>: the marker is removed first (it changes no wire format)
//   no-enums   it fails on a file without <enums>: a placeholder enum is added
// A file without messages (the dialect file itself) is not generated: the generator fails on it too.
'use strict'

const fs = require('fs')
const path = require('path')
const xml2js = require('xml2js')
const ts = require('typescript')
const gen = require('mavlink-mappings-gen')

const WORKAROUNDS = {
  'wip': 'mavlink-mappings-gen leaves out messages marked <wip/>; the marker is removed before generating',
  'no-enums': 'mavlink-mappings-gen fails on a file without <enums>; a placeholder enum is added before generating',
}

const PLACEHOLDER = 'ZVT_PLACEHOLDER'

const TYPE_SIZES = {
  char: 1, uint8_t: 1, int8_t: 1, uint8_t_mavlink_version: 1,
  uint16_t: 2, int16_t: 2, uint32_t: 4, int32_t: 4, float: 4, uint64_t: 8, int64_t: 8, double: 8,
}

// Files in include order, dependencies first.
function includeOrder(dir, file, seen = new Set(), order = []) {
  if (seen.has(file)) return order
  seen.add(file)
  const text = fs.readFileSync(path.join(dir, file), 'utf8')
  const withoutComments = text.replace(/<!--[\s\S]*?-->/g, '')
  for (const match of withoutComments.matchAll(/<include>\s*([^<\s]+)\s*<\/include>/g)) includeOrder(dir, match[1], seen, order)
  order.push({ file, text })
  return order
}

// The messages of one file as written, with the CRC extra from the generator's calculateCrcExtra and the
// wire layout (base fields by element size, largest first, stable; extension fields after, as written).
async function xmlMessages(text, file) {
  const doc = await xml2js.parseStringPromise(text, { explicitChildren: true, preserveChildrenOrder: true })
  const messages = []
  for (const block of doc.mavlink.messages || []) {
    for (const m of (typeof block === 'object' && block.message) || []) {
      let extension = false
      const fields = []
      for (const child of m.$$ || []) {
        if (child['#name'] === 'extensions') extension = true
        if (child['#name'] !== 'field') continue
        const match = /^([a-z0-9_]+)(?:\[(\d+)\])?$/.exec(child.$.type)
        const itemType = match[1]
        fields.push({
          source: { name: child.$.name, type: child.$.type },
          itemType, extension, fieldSize: TYPE_SIZES[itemType], arrayLength: match[2] ? Number(match[2]) : 0,
        })
      }
      const crcExtra = gen.calculateCrcExtra(m.$.name, fields)
      const ordered = fields.filter(f => !f.extension).sort((a, b) => b.fieldSize - a.fieldSize)
        .concat(fields.filter(f => f.extension))
      let offset = 0
      const layout = ordered.map(f => {
        const entry = {
          name: f.source.name, type: f.itemType === 'uint8_t_mavlink_version' ? 'uint8_t' : f.itemType,
          length: f.arrayLength, offset, extension: f.extension,
        }
        offset += f.fieldSize * (f.arrayLength || 1)
        return entry
      })
      messages.push({ id: Number(m.$.id), name: m.$.name, file, wip: !!m.wip, crcExtra, length: offset, fields: layout })
    }
  }
  return messages
}

async function generateModule(file, text, earlierEnums, mappingsPath) {
  const module = path.parse(file).name
  const workarounds = []
  if (/<wip\b/.test(text)) {
    text = text.replace(/<wip\b[^>]*\/>/g, '').replace(/<wip\b[^>]*>[\s\S]*?<\/wip>/g, '')
    workarounds.push('wip')
  }
  if (!/<enums\b/.test(text)) {
    text = text.replace(/<messages\b/, `<enums><enum name="${PLACEHOLDER}"><entry value="0" name="${PLACEHOLDER}_NONE"/></enum></enums>\n$&`)
    workarounds.push('no-enums')
  }
  const lines = []
  const { enums } = await gen.generateAll(text, { write: line => lines.push(line ?? '') }, module)
  const own = new Set(enums.map(e => e.name))
  // Enums of the included files, for the enum-typed fields' initial values (each name from its first file).
  const imports = new Map()
  for (const [name, from] of earlierEnums) if (!own.has(name)) imports.set(name, from)
  const prelude = [`import { MavLinkData, MavLinkPacketField } from ${JSON.stringify(mappingsPath)}`]
  const byModule = new Map()
  for (const [name, from] of imports) byModule.set(from, [...(byModule.get(from) || []), name])
  for (const [from, names] of byModule) prelude.push(`import { ${names.join(', ')} } from './${from}'`)
  const source = prelude.join('\n') + '\n' + lines.join('\n') + '\n'
  const result = ts.transpileModule(source, {
    compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2020 },
    reportDiagnostics: true,
    fileName: module + '.ts',
  })
  const errors = (result.diagnostics || []).map(d => ts.flattenDiagnosticMessageText(d.messageText, '\n'))
  for (const e of enums) if (e.source.name !== PLACEHOLDER && !earlierEnums.has(e.name)) earlierEnums.set(e.name, module)
  return { module, source, js: result.outputText, errors, workarounds }
}

async function main() {
  const [dir, dialect, out] = process.argv.slice(2)
  if (!dir || !dialect || !out) {
    process.stderr.write('usage: mavlink-definitions.js DEFINITIONS_DIR DIALECT OUTPUT_DIR\n')
    process.exit(2)
  }
  fs.mkdirSync(out, { recursive: true })
  const mappingsPath = path.dirname(require.resolve('mavlink-mappings/package.json', { paths: [path.dirname(require.resolve('node-mavlink'))] }))
  const manifest = { dialect, generator: require('mavlink-mappings-gen/package.json').version, workarounds: WORKAROUNDS, files: [], messages: [] }
  const earlierEnums = new Map()
  for (const { file, text } of includeOrder(dir, dialect + '.xml')) {
    const messages = await xmlMessages(text, file)
    const entry = { file, messages: messages.length }
    manifest.files.push(entry)
    if (messages.length === 0) {
      entry.note = 'no messages: not generated'
      continue
    }
    let generated
    try {
      generated = await generateModule(file, text, earlierEnums, mappingsPath)
    } catch (error) {
      entry.error = `mavlink-mappings-gen failed: ${error.message}`
    }
    if (generated) {
      entry.module = generated.module
      entry.workarounds = generated.workarounds
      fs.writeFileSync(path.join(out, generated.module + '.ts'), generated.source)
      fs.writeFileSync(path.join(out, generated.module + '.js'), generated.js)
      if (generated.errors.length) entry.error = `generated code does not compile: ${generated.errors.join('; ')}`
    }
    for (const m of messages) {
      const workarounds = (generated ? generated.workarounds : []).filter(w => w !== 'wip' || m.wip)
      manifest.messages.push({ ...m, module: null, workarounds })
    }
  }
  // Load every module to find which one holds each message's class.
  const byId = new Map(manifest.messages.map(m => [m.id, m]))
  for (const entry of manifest.files) {
    if (!entry.module) continue
    let mod
    try {
      mod = require(path.resolve(out, entry.module + '.js'))
    } catch (error) {
      entry.error = `generated module does not load: ${error.message}`
      continue
    }
    entry.loaded = true
    for (const [id, clazz] of Object.entries(mod.REGISTRY || {})) {
      const m = byId.get(Number(id))
      if (!m) entry.error = `generated message ${clazz.MSG_NAME} (${id}) is not in the XML`
      else if (m.module) entry.error = `message ${clazz.MSG_NAME} (${id}) generated in ${m.module} and ${entry.module}`
      else m.module = entry.module
    }
  }
  for (const m of manifest.messages) {
    if (m.module) continue
    const entry = manifest.files.find(f => f.file === m.file)
    m.reason = entry.error || 'mavlink-mappings-gen wrote no class for it'
  }
  fs.writeFileSync(path.join(out, 'manifest.json'), JSON.stringify(manifest, null, 1) + '\n')
  const missing = manifest.messages.filter(m => !m.module).length
  process.stdout.write(JSON.stringify({ messages: manifest.messages.length, generated: manifest.messages.length - missing, missing }) + '\n')
}

main().catch(error => {
  process.stderr.write(`${error.stack || error}\n`)
  process.exit(1)
})
