'use strict';
// Game handler: room placement, leave, start, score upload and chat.
const replies = require('../../../../lib/replies');

module.exports = function create(app) {
  return new PianoHandler(app);
};

function PianoHandler(app) {
  this.app = app;
}

function entered(session, next) {
  if (!session.uid) {
    next(null, replies.refused(replies.NOT_ENTERED));
    return false;
  }
  return true;
}

PianoHandler.prototype.dispatchRoom = function dispatchRoom(msg, session, next) {
  if (entered(session, next)) {
    next(null, this.app.get('rooms').dispatch(session.uid, session.frontendId, session.id));
  }
};

PianoHandler.prototype.leaveRoom = function leaveRoom(msg, session, next) {
  if (entered(session, next)) {
    next(null, this.app.get('rooms').leave(session.uid));
  }
};

PianoHandler.prototype.startGame = function startGame(msg, session, next) {
  if (entered(session, next)) {
    next(null, this.app.get('rooms').start(session.uid));
  }
};

PianoHandler.prototype.uploadPoint = function uploadPoint(msg, session, next) {
  if (entered(session, next)) {
    next(null, this.app.get('rooms').upload(session.uid, msg.point, msg.is_over));
  }
};

PianoHandler.prototype.sendTextMessage = function sendTextMessage(msg, session, next) {
  if (entered(session, next)) {
    next(null, this.app.get('rooms').chat(session.uid, msg.content));
  }
};
