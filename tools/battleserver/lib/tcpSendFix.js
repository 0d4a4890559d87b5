'use strict';
// The framework's TCP socket passes {binary: true} where Node expects an
// encoding; Node 15 and later throw on it and the handshake reply is lost.
const TcpSocket = require('pomelo/lib/connectors/hybrid/tcpsocket');

TcpSocket.prototype.send = function send(msg, encode, cb) {
  if (typeof encode === 'function') {
    cb = encode;
  }
  this._socket.write(msg, cb);
};
