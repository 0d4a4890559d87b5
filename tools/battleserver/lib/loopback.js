'use strict';
// Preloaded into every server process (NODE_OPTIONS=--require): the framework
// listens without a host for RPC and the admin console, so every listen is
// forced onto the loopback interface.
const net = require('net');

const LOOPBACK = '127.0.0.1';
const originalListen = net.Server.prototype.listen;

net.Server.prototype.listen = function listen(...args) {
  if (args.length > 0 && typeof args[0] === 'object' && args[0] !== null && !Array.isArray(args[0])) {
    args[0] = Object.assign({}, args[0], { host: LOOPBACK });
  } else if (typeof args[0] === 'number' || (typeof args[0] === 'string' && /^\d+$/.test(args[0]))) {
    const port = args[0];
    const rest = args.slice(1);
    // Drop a host given as the second argument; keep backlog and callback.
    if (typeof rest[0] === 'string') {
      rest.shift();
    }
    args = [port, LOOPBACK, ...rest];
  }
  return originalListen.apply(this, args);
};
