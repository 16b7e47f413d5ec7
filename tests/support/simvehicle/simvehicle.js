#!/usr/bin/env node
// The simulated vehicle of the station's tests; the usage text below lists every option. Answers live in
// modules: every file in modules/ exports
//   { name, description, usage (help text of its options), options: [{ flag, arg?, apply(settings, value) }],
//     defaults(identity) → configuration keys (identity: autopilot, type, sysid, compid),
//     enabled: false | (config) => bool (default on), replaces: [names of modules it stands in for],
//     register(sim) }
// and register() uses the registries of lib/sim.js (sim.on, sim.onCommand, sim.provideMessage, sim.control,
// sim.onBoot, sim.every, sim.after, sim.send, sim.reply). A new protocol is a new file; the core stays as it is.
'use strict'

const USAGE = `simvehicle.js: a scripted MAVLink vehicle on node-mavlink for the station's tests.

  node simvehicle.js [OPTIONS]

The first line on stdout is {"event":"ready","links":[{"name","type","port"}],"port":P,...} once every link
is open (P is the first link's port, the one bound when 0 was asked for). Everything on stdout is one JSON
object per line: "ready", "boot", "down" (reboot), "peer" / "peer-closed", "done" / "error" (one per control
line, with its number "seq" and a "result" where there is one), and with --log-stdout the record lines.

Links (at least one; each option may be repeated, one link each)
  --udp PORT              UDP socket on the bind address (PORT 0: any free port). Sends to its targets and to
                          every peer it has heard from; answers go to the peer that asked.
  --udp-target HOST:PORT  also send to HOST:PORT from the last --udp socket (one on port 0 if there is none)
  --tcp PORT              TCP server; every accepted connection is a peer
  --tcp-connect HOST:PORT TCP client; connects again every 500 ms while it is not connected
  --bind ADDRESS          address of the sockets (default 127.0.0.1)

Vehicle
  --autopilot A           px4 (12) or ardupilot (3), or a MAV_AUTOPILOT number (default px4)
  --type T                quadrotor, fixedwing, rover, boat, sub, vtol, helicopter, hexarotor, octorotor,
                          generic, or a MAV_TYPE number (default quadrotor)
  --sysid N, --compid N   sender ids (default 1 and 1)
  --swarm N               N vehicles behind the same links, as a router forwards a swarm: system ids sysid to
                          sysid+N-1, each with the same options and its own answers and streams, booting
                          spread over the first second; only the first one records, reports and takes
                          control commands (default 1)
  --mavlink 1|2           frame version sent (default 2; messages above id 255 always go as MAVLink 2)
  --signing-key TEXT      sign every MAVLink 2 frame sent with the key SHA-256(TEXT) and ignore received frames
                          without a matching signature (recorded with "unsigned": true or "badSignature": true)
  --heartbeat-rate HZ     HEARTBEAT rate (default 1; 0 sends none)
  --base-mode N           base_mode without the armed bit (default 81); --armed starts armed
  --custom-mode N         custom_mode (default PX4 0x10000 (manual), ArduPilot 0)
  --system-status N       system_status (default: 4 when armed, else 3)
  --reboot-time MS        how long a reboot keeps the vehicle quiet (default 2000)

Commands (COMMAND_LONG and COMMAND_INT; every command is ACCEPTED unless configured)
  --command CMD=BEHAVIOUR CMD: a MAV_CMD number or name (COMPONENT_ARM_DISARM, MAV_CMD_DO_SET_MODE, ...) or
                          "default" (every command). BEHAVIOUR: comma separated
                            accepted | temporarily-rejected | denied | unsupported | failed | in-progress |
                            cancelled | a MAV_RESULT number   the final result
                            drop=N       ignore the first N of these commands (no answer at all)
                            never        no final answer (IN_PROGRESS answers are still sent)
                            progress=N   N IN_PROGRESS answers first, interval=MS apart (default 100)
                            delay=MS     final answer MS later
                            param2=N     result_param2 of the final answer
                            times=N      the behaviour for the first N (after drop) only, then accepted
                          e.g. --command 400=drop=2  --command 241=progress=1  --command 246=denied
                               --command 511=temporarily-rejected,times=1
  --request-message MSG=BEHAVIOUR
                          how MAV_CMD_REQUEST_MESSAGE for MSG (name or id, or "default") is answered:
                            never        no acknowledgement and no message
                            drop=N       ignore the first N requests for it
                            ack-only     ACCEPTED but the message never comes
                            before-ack   the message before the acknowledgement
                            delay=MS     the message MS after the acknowledgement
                            a result     that result and no message
                          Messages nobody provides are answered UNSUPPORTED. Provided: AUTOPILOT_VERSION,
                          PROTOCOL_VERSION, AVAILABLE_MODES, CURRENT_MODE, MESSAGE_INTERVAL, HOME_POSITION.
  --no-autopilot-version  same as --request-message AUTOPILOT_VERSION=never

Faults (on what the vehicle sends, except --loss-in)
  --loss P                drop each frame with probability P; sequence numbers still count it
  --loss-messages NAMES   only frames of these messages (comma separated) are dropped
  --loss-in P             drop each received frame with probability P (recorded with "dropped": true)
  --seed N                seed of the random choices (default 1); each fault has its own stream
  --delay MS              every frame MS late;  --jitter MS  plus up to MS more
  --reorder P             hold a frame back with probability P and write it after the next one
                          (or after --reorder-window MS, default 50)

Record
  --log FILE              every received frame as one JSON line:
                          {"event":"rx","n","t" (ms since start),"link","peer","version","signed","seq",
                           "sysid","compid","msgid","name","fields":{...MAVLink field names...}}
  --log-stdout            the same lines on stdout
  --log-tx                also every frame sent ("event":"tx", with "dropped" or "suppressed" when it was)
  --log-raw               add "bytes": the whole frame in hex (header to signature) to every record line

Configuration
  --scenario FILE         JSON object with the configuration keys (applied where it stands among the options):
                          sysid, compid, autopilot, type, links [{"type":"udp|tcp|tcp-connect","port",
                          "targets":[...],"host"}], heartbeatRate, state {armed, baseMode, customMode, lat,
                          lon, alt, relativeAlt, heading, battery {...}, gps {...}}, commands {CMD: BEHAVIOUR
                          string or {"result","drop","never","progress","interval","delay"}},
                          requestMessages {MSG: BEHAVIOUR}, loss, lossIn, seed, delay, jitter, reorder,
                          autopilotVersion {...}, protocolVersion {...}, params [...], modes [...],
                          telemetry [...], telemetryRate, rates {NAME: HZ}, extraComponents [...], ...
  --set KEY=JSON          set one configuration key (dotted path), e.g. --set state.heading=270
  --with M, --without M   switch module M on or off (modules are the files in modules/)
  --no-stdin              run without the control channel (otherwise, on a pipe, the end of stdin stops the
                          vehicle; a terminal or /dev/null is not read, a file is read to its end)
  --help                  this text

Control channel: one command per line on stdin, each answered with a "done" or "error" line.
{CONTROLS}

Modules
{MODULES}`

const { Sim } = require('./lib/sim')
const options = require('./lib/options')

async function main() {
  const modules = options.loadModules()
  let parsed
  try {
    parsed = options.parse(process.argv.slice(2), modules)
  } catch (error) {
    process.stderr.write(`simvehicle: ${error.message}\n`)
    process.exit(2)
  }
  if (parsed.help) {
    // A vehicle with the defaults, never opened, lists the control commands of every module.
    const sim = new Sim(options.parse(['--udp', '0'], modules).config)
    for (const module of modules) module.register(sim)
    const text = USAGE.replace('{CONTROLS}', sim.controlHelp())
      .replace('{MODULES}', modules.map(m => `  ${m.name}: ${m.description || ''}` +
        (m.enabled === false ? ' (off unless --with)' : '') + (m.usage ? `\n${m.usage}` : '')).join('\n\n'))
    process.stdout.write(text + '\n')
    return
  }
  const config = parsed.config
  const sim = new Sim(config)
  const enabled = options.enabledModules(modules, config)
  for (const module of enabled) module.register(sim)
  await sim.open()
  const swarm = [sim]
  if (!(config.swarm >= 1) || config.sysid + config.swarm - 1 > 254) {
    process.stderr.write('simvehicle: --swarm wants 1 or more vehicles with system ids up to 254\n')
    process.exit(2)
  }
  for (let i = 1; i < config.swarm; i++) {
    const own = options.parse([...process.argv.slice(2), '--sysid', String(config.sysid + i)], modules).config
    Object.assign(own, { logStdout: false, log: null, logTx: false, stdin: false, quiet: true })
    const member = new Sim(own)
    for (const module of options.enabledModules(modules, own)) module.register(member)
    member.shareLinks(sim)
    swarm.push(member)
  }
  sim.event({
    event: 'ready', pid: process.pid, sysid: config.sysid, compid: config.compid, autopilot: config.autopilot,
    type: config.type, port: sim.links[0].describe().port, links: sim.links.map(l => l.describe()),
    modules: enabled.map(m => m.name),
  })
  if (config.stdin) sim.listenStdin()
  sim.boot()
  // Spread over a second, and over the phases of a 50 Hz stream, as vehicles that were switched on one by one.
  for (let i = 1; i < swarm.length; i++) setTimeout(() => swarm[i].boot(), (i * 1000 / swarm.length + i * 7) % 1000)
}

main().catch(error => {
  process.stderr.write(`simvehicle: ${error.stack || error}\n`)
  process.exit(1)
})
