'use strict';
// Connector routes: enter binds the connection to the player; reconnect also
// brings back the room the game server held.
const replies = require('../../../../lib/replies');

module.exports = function create(app) {
  return new EntryHandler(app);
};

function EntryHandler(app) {
  this.app = app;
}

function playerIdOf(msg) {
  return typeof msg.player_id === 'string' && msg.player_id.length > 0 ? msg.player_id : null;
}

// Not on the prototype: every prototype function would become a client route.
function bindPlayer(app, session, uid, done) {
  if (session.uid === uid) {
    done(null);
    return;
  }
  const sessionService = app.get('sessionService');
  // One connection per player: an older one is kicked.
  sessionService.kick(uid, 'signed in elsewhere', () => {
    session.bind(uid, (err) => {
      if (err) {
        done(err);
        return;
      }
      session.on('closed', (closed) => {
        app.rpc.piano.roomRemote.offline(closed, uid, closed.id, () => {});
      });
      done(null);
    });
  });
}

EntryHandler.prototype.enter = function enter(msg, session, next) {
  const uid = playerIdOf(msg);
  if (!uid) {
    next(null, replies.refused(replies.BAD_REQUEST));
    return;
  }
  bindPlayer(this.app, session, uid, (err) => {
    next(null, err ? replies.refused(replies.WRONG_STATE) : replies.ok());
  });
};

EntryHandler.prototype.reconnect = function reconnect(msg, session, next) {
  const uid = playerIdOf(msg);
  if (!uid) {
    next(null, replies.refused(replies.BAD_REQUEST));
    return;
  }
  bindPlayer(this.app, session, uid, (err) => {
    if (err) {
      next(null, replies.refused(replies.WRONG_STATE));
      return;
    }
    this.app.rpc.piano.roomRemote.reconnect(session, uid, this.app.getServerId(), session.id, (rpcErr, reply) => {
      next(null, rpcErr || !reply ? replies.refused(replies.NOT_FOUND) : reply);
    });
  });
};
