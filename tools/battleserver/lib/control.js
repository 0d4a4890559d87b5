'use strict';
// Test control, on 127.0.0.1 only, in the connector process: fire any push,
// refuse or never answer a route, kick, stop heartbeats, drop connections.
//   POST /push       {"route":R, "body":{...} | "raw":"text", "uid":U?}  to one player or every connection
//   POST /refuse     {"route":R, "times":N=1, "code":C=500}           the next N requests get head.code C
//   POST /silence    {"route":R, "times":N=1}                         the next N requests get no answer
//   POST /kick       {"uid":U?, "reason":T="kick"}
//   POST /heartbeats {"enabled":false}                                stop (or resume) answering heartbeats
//   POST /drop       {"uid":U?}                                       close the TCP connection, no kick
//   GET  /sessions   the connections and the players bound to them
//   GET  /rooms      the rooms the game server holds
//   GET  /rules      the refusals and silences not yet used, by route
const http = require('http');
const Heartbeat = require('pomelo/lib/connectors/commands/heartbeat');

const MAX_BODY = 64 * 1024;
const state = {
  rules: new Map(), // route -> [{kind, code}]
  heartbeats: true,
};

// Patched before any connection exists, so every socket's bound handler is this one.
const originalHandle = Heartbeat.prototype.handle;
Heartbeat.prototype.handle = function handle(socket) {
  if (!state.heartbeats) {
    this.clear(socket.id); // silent, yet the server does not drop the client either
    return;
  }
  originalHandle.call(this, socket);
};

function takeRule(route) {
  const queue = state.rules.get(route);
  if (!queue || queue.length === 0) {
    return null;
  }
  const rule = queue.shift();
  if (queue.length === 0) {
    state.rules.delete(route);
  }
  return rule;
}

// Global filter on the connector: it sees every request, forwarded ones too.
const filter = {
  before(msg, session, next) {
    const rule = takeRule(msg.route);
    if (!rule) {
      next();
      return;
    }
    if (rule.kind === 'silence') {
      return; // never answered
    }
    const err = new Error('refused by test control');
    err.controlRefusal = true;
    next(err, { head: { code: rule.code } });
  },
};

// Lets a control refusal go out as the envelope it built, without the framework's extra code.
function errorHandler(err, msg, resp, session, opts, cb) {
  if (err && err.controlRefusal) {
    cb(null, resp, opts);
    return;
  }
  cb(err, resp, opts);
}

function addRule(kind, body) {
  const route = String(body.route || '');
  const times = Math.max(1, Math.min(1000, Number.parseInt(body.times || 1, 10) || 1));
  const code = Number.isInteger(body.code) ? body.code : 500;
  const queue = state.rules.get(route) || [];
  for (let i = 0; i < times; i += 1) {
    queue.push({ kind, code });
  }
  state.rules.set(route, queue);
}

function sessions(app, uid) {
  const found = [];
  app.get('sessionService').forEachSession((session) => {
    if (!uid || session.uid === uid) {
      found.push(session);
    }
  });
  return found;
}

function push(app, body, done) {
  const targets = sessions(app, body.uid).map((s) => s.id);
  if (targets.length === 0) {
    done(null, { sent: 0 });
    return;
  }
  const message = Object.prototype.hasOwnProperty.call(body, 'raw') ? String(body.raw) : body.body || {};
  if (typeof message === 'string') {
    // A raw body (empty, not JSON) goes out byte for byte.
    const Message = require('pomelo-protocol').Message;
    const Package = require('pomelo-protocol').Package;
    const encoded = Package.encode(Package.TYPE_DATA,
      Message.encode(0, Message.TYPE_PUSH, false, String(body.route), Buffer.from(message)));
    targets.forEach((id) => app.get('sessionService').get(id).__socket__.sendRaw(encoded));
    done(null, { sent: targets.length });
    return;
  }
  app.components.__connector__.send(null, String(body.route), message, targets, { type: 'push', userOptions: {} },
    () => done(null, { sent: targets.length }));
}

function handle(app, method, path, body, done) {
  if (method === 'GET' && path === '/sessions') {
    done(null, sessions(app).map((s) => ({ id: s.id, uid: s.uid || null })));
  } else if (method === 'GET' && path === '/rooms') {
    app.rpc.piano.roomRemote.summary(null, done);
  } else if (method === 'GET' && path === '/rules') {
    // A test waits for its rule to be used: the request it was meant for has arrived.
    done(null, Object.fromEntries([...state.rules].map(([route, queue]) => [route, queue.length])));
  } else if (method !== 'POST') {
    done(new Error('unknown control call'));
  } else if (path === '/push') {
    push(app, body, done);
  } else if (path === '/refuse' || path === '/silence') {
    addRule(path.slice(1), body);
    done(null, { ok: true });
  } else if (path === '/kick') {
    const found = sessions(app, body.uid);
    found.forEach((s) => app.get('sessionService').kickBySessionId(s.id, String(body.reason || 'kick')));
    done(null, { kicked: found.length });
  } else if (path === '/heartbeats') {
    state.heartbeats = body.enabled !== false;
    done(null, { heartbeats: state.heartbeats });
  } else if (path === '/drop') {
    const found = sessions(app, body.uid);
    found.forEach((s) => s.__socket__.disconnect());
    done(null, { dropped: found.length });
  } else {
    done(new Error('unknown control call'));
  }
}

function start(app, port) {
  const server = http.createServer((req, res) => {
    let text = '';
    req.on('data', (chunk) => {
      text += chunk;
      if (text.length > MAX_BODY) {
        req.destroy();
      }
    });
    req.on('end', () => {
      let body = {};
      try {
        body = text ? JSON.parse(text) : {};
      } catch (e) {
        res.writeHead(400, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify({ error: 'body is not JSON' }));
        return;
      }
      handle(app, req.method, req.url, body || {}, (err, result) => {
        res.writeHead(err ? 400 : 200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(err ? { error: err.message } : result));
      });
    });
  });
  server.on('error', (err) => {
    // A control port taken by someone else must not pass for ours.
    console.error(`control channel cannot listen on ${port}: ${err.message}`);
    process.exit(1);
  });
  server.listen(port, '127.0.0.1');
  return server;
}

module.exports = { filter, errorHandler, start };
