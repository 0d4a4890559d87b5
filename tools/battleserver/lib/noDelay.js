'use strict';
// Every TCP connection of the servers sends small messages at once. With
// Nagle's algorithm on, a chat echo or a push waited for the peer's delayed
// acknowledgement (about 40 ms per hop on Linux): on the connector's client
// sockets and on the RPC connections between the connector and the game
// server, both of which the framework leaves at the default.
const net = require('net');

const originalConnect = net.Socket.prototype.connect;
net.Socket.prototype.connect = function connect(...args) {
  // Applied by Node once the handle exists.
  this.setNoDelay(true);
  return originalConnect.apply(this, args);
};

const originalEmit = net.Server.prototype.emit;
net.Server.prototype.emit = function emit(event, socket, ...rest) {
  if (event === 'connection' && socket && typeof socket.setNoDelay === 'function') {
    socket.setNoDelay(true);
  }
  return originalEmit.call(this, event, socket, ...rest);
};
