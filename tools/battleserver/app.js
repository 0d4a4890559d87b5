'use strict';
// The local battle server: a connector (the clients' TCP endpoint and test
// control) and a game server "piano" holding the rooms. Started by ./run.
const fs = require('fs');
require('./lib/noDelay');
const pomelo = require('pomelo');
require('./lib/tcpSendFix');
const settings = require('./lib/settings');
const control = require('./lib/control');
const Rooms = require('./lib/rooms');

const app = pomelo.createApp({ base: settings.base });
app.set('name', 'arpenwell-battle');

app.configure('all', 'connector', () => {
  app.set('connectorConfig', {
    connector: pomelo.connectors.hybridconnector,
    heartbeat: settings.heartbeatSeconds > 0 ? settings.heartbeatSeconds : undefined,
    useDict: true,
    useProtobuf: false,
    setNoDelay: true,
    // Names this run in the handshake reply, for the run script's readiness probe.
    handshake: (msg, cb) => cb(null, settings.instance ? { instance: settings.instance } : {}),
  });
  app.globalBefore(control.filter);
  app.set('globalErrorHandler', control.errorHandler);
  if (settings.controlPort > 0) {
    control.start(app, settings.controlPort);
  }
});

app.configure('all', 'piano', () => {
  // The channel service exists only once the app has started.
  const push = (route, body, receivers) => {
    app.get('channelService').pushMessageByUids(route, body, receivers, () => {});
  };
  app.set('rooms', new Rooms(push, settings));
});

if (settings.pidFile) {
  fs.appendFileSync(settings.pidFile, `${process.pid} ${app.getServerId() || 'master-server-1'}\n`);
}

app.start();

// A test that dies without stopping us must not leave servers behind: the
// master watches the process that asked for it and then ends every PID recorded.
if (settings.ownerPid > 0 && app.getServerType() === 'master') {
  setInterval(() => {
    try {
      process.kill(settings.ownerPid, 0);
    } catch (e) {
      stopRecordedServers();
    }
  }, 500).unref();
}

function stopRecordedServers() {
  const lines = settings.pidFile && fs.existsSync(settings.pidFile)
    ? fs.readFileSync(settings.pidFile, 'utf8').split('\n').filter(Boolean) : [];
  lines.map((line) => line.split(' ')).filter(([pid, role]) => role !== 'master-server-1' && Number(pid) > 1)
    .forEach(([pid]) => {
      try { process.kill(Number(pid), 'SIGTERM'); } catch (e) { /* already gone */ }
    });
  setTimeout(() => process.exit(0), 300);
}

process.on('uncaughtException', (err) => {
  console.error(`uncaught exception: ${err && err.stack ? err.stack : err}`);
});
