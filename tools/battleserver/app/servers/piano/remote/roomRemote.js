'use strict';
// Calls from the connector: reconnect into a held room, a closed connection, the room list.
module.exports = function create(app) {
  return new RoomRemote(app);
};

function RoomRemote(app) {
  this.app = app;
}

RoomRemote.prototype.reconnect = function reconnect(uid, frontendId, sessionId, cb) {
  cb(null, this.app.get('rooms').reconnect(uid, frontendId, sessionId));
};

RoomRemote.prototype.offline = function offline(uid, sessionId, cb) {
  this.app.get('rooms').offline(uid, sessionId);
  cb(null);
};

RoomRemote.prototype.summary = function summary(cb) {
  cb(null, this.app.get('rooms').summary());
};
