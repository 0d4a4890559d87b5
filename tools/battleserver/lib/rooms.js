'use strict';
// Battle rooms, held by the game server process: up to four seats numbered
// 1 to 4, seat 1 starts, a countdown, points once a second, then the end.
const replies = require('./replies');

const MAX_SEATS = 4;
const BOT_NAMES = ['Robo Allegro', 'Robo Presto', 'Robo Vivace'];

function playerJson(player) {
  return {
    player_id: player.uid,
    player_name: player.name,
    avatar: player.avatar,
    seat_num: player.seat,
    country: player.country,
    coin: player.coin,
    star: player.star,
    crown: player.crown,
    speed: player.speed,
    level: player.level,
  };
}

class Rooms {
  // push(route, body, receivers[{uid, sid}]) sends a push; settings as in settings.js.
  constructor(push, settings, random) {
    this.push = push;
    this.settings = settings;
    this.random = random || Math.random;
    this.rooms = new Map();
    this.players = new Map(); // uid -> player, humans and bots
    this.nextRoomId = 1;
    this.nextBotId = 1;
  }

  roomJson(room) {
    return {
      id: room.id,
      song: room.song,
      players: this.seated(room).map(playerJson),
    };
  }

  seated(room) {
    return [...room.members].map((uid) => this.players.get(uid)).filter(Boolean).sort((a, b) => a.seat - b.seat);
  }

  receivers(room, exceptUid) {
    return this.seated(room)
      .filter((p) => !p.bot && p.online && p.uid !== exceptUid)
      .map((p) => ({ uid: p.uid, sid: p.sid }));
  }

  pushRoom(room, route, data, exceptUid) {
    const to = this.receivers(room, exceptUid);
    if (to.length > 0) {
      this.push(route, { data }, to);
    }
  }

  human(uid, sid, sessionId) {
    let player = this.players.get(uid);
    if (!player) {
      player = {
        uid, name: uid, avatar: '0', seat: 0, country: '', coin: 0, star: 0, crown: 0, speed: 0, level: 1,
        bot: false, online: true, roomId: 0, point: 0, isOver: false,
      };
      this.players.set(uid, player);
    }
    player.sid = sid;
    player.sessionId = sessionId;
    player.online = true;
    clearTimeout(player.holdTimer);
    player.holdTimer = null;
    return player;
  }

  // dispatchRoom: a seat in a waiting room with space, or a new room.
  dispatch(uid, sid, sessionId) {
    const player = this.human(uid, sid, sessionId);
    const current = this.rooms.get(player.roomId);
    if (current && current.state === 'waiting') {
      return replies.ok({ room: this.roomJson(current) });
    }
    if (current) {
      this.remove(player, current);
    }
    let room = [...this.rooms.values()].find((r) => r.state === 'waiting' && r.members.size < MAX_SEATS);
    if (!room) {
      room = this.createRoom();
    }
    this.seat(player, room);
    this.pushRoom(room, 'onSitdown', { player: playerJson(player) }, uid);
    this.scheduleBots(room);
    // After the reply, so that the newcomer knows its room when the announcement comes.
    setImmediate(() => this.announceAutoStart(room));
    return replies.ok({ room: this.roomJson(room) });
  }

  createRoom() {
    const song = this.settings.song >= 0 ? this.settings.song : Math.floor(this.random() * this.settings.songCount);
    const room = { id: this.nextRoomId++, song, state: 'waiting', members: new Set(), timers: [] };
    this.rooms.set(room.id, room);
    return room;
  }

  seat(player, room) {
    const taken = new Set(this.seated(room).map((p) => p.seat));
    let seat = 1;
    while (taken.has(seat)) {
      seat += 1;
    }
    player.seat = seat;
    player.roomId = room.id;
    player.point = 0;
    player.isOver = false;
    room.members.add(player.uid);
  }

  scheduleBots(room) {
    if (this.settings.botWaitMs <= 0 || room.botTimer) {
      return;
    }
    room.botTimer = setTimeout(() => {
      room.botTimer = null;
      const humans = this.seated(room).filter((p) => !p.bot);
      if (room.state !== 'waiting' || humans.length !== 1) {
        return;
      }
      const count = 1 + Math.floor(this.random() * (MAX_SEATS - 1));
      for (let i = 0; i < count && room.members.size < MAX_SEATS; i += 1) {
        const bot = {
          uid: `bot-${this.nextBotId}`, name: BOT_NAMES[(this.nextBotId - 1) % BOT_NAMES.length], avatar: '0',
          seat: 0, country: '', coin: 0, star: 0, crown: 0, speed: 0, level: 1, bot: true, online: true,
          roomId: 0, point: 0, isOver: false,
        };
        this.nextBotId += 1;
        this.players.set(bot.uid, bot);
        this.seat(bot, room);
        this.pushRoom(room, 'onSitdown', { player: playerJson(bot) });
      }
      this.announceAutoStart(room);
    }, this.settings.botWaitMs);
  }

  // With two or more seated, the room announces its start and begins by
  // itself when the time is up; seat 1 may start it earlier. Everyone seated
  // hears the time left, a newcomer too.
  announceAutoStart(room) {
    if (!(this.settings.autoStartMs > 0) || room.state !== 'waiting' || room.members.size < 2) {
      return;
    }
    if (!room.autoStartAt) {
      room.autoStartAt = Date.now() + this.settings.autoStartMs;
      room.autoTimer = setTimeout(() => {
        room.autoTimer = null;
        room.autoStartAt = 0;
        if (room.state === 'waiting' && room.members.size >= 2) {
          room.state = 'countdown';
          this.play(room);
        }
      }, this.settings.autoStartMs);
    }
    this.pushRoom(room, 'onPreStart', { seconds: Math.max(0, room.autoStartAt - Date.now()) });
  }

  cancelAutoStart(room) {
    clearTimeout(room.autoTimer);
    room.autoTimer = null;
    room.autoStartAt = 0;
  }

  roomOf(uid) {
    const player = this.players.get(uid);
    const room = player ? this.rooms.get(player.roomId) : undefined;
    return room && room.members.has(uid) ? { player, room } : null;
  }

  leave(uid) {
    const found = this.roomOf(uid);
    if (found) {
      this.remove(found.player, found.room);
    }
    return replies.ok();
  }

  remove(player, room) {
    room.members.delete(player.uid);
    player.roomId = 0;
    const left = playerJson(player);
    player.seat = 0;
    if (room.members.size === 0 || this.seated(room).every((p) => p.bot)) {
      this.closeRoom(room);
      return;
    }
    this.pushRoom(room, 'onLeave', { player: left });
    if (room.state === 'waiting' && room.members.size < 2) {
      this.cancelAutoStart(room);
    }
    if (room.state === 'waiting') {
      // Close the gaps so that someone holds seat 1 and can start.
      let changed = false;
      this.seated(room).forEach((p, index) => {
        if (p.seat !== index + 1) {
          p.seat = index + 1;
          changed = true;
        }
      });
      if (changed) {
        this.pushRoom(room, 'onPositionChange', { room: this.roomJson(room) });
      }
      this.scheduleBots(room);
    } else if ((room.state === 'countdown' || room.state === 'playing') && room.members.size < 2) {
      room.ending = { route: 'onFail', data: {} };
      this.pushRoom(room, 'onFail', {});
      this.finish(room);
    }
  }

  closeRoom(room) {
    this.finish(room);
    for (const uid of room.members) {
      const p = this.players.get(uid);
      if (p && p.bot) {
        this.players.delete(uid);
      }
    }
    room.members.clear();
    this.rooms.delete(room.id);
  }

  finish(room) {
    room.state = 'ended';
    this.cancelAutoStart(room);
    room.timers.forEach(clearTimeout);
    room.timers.forEach(clearInterval);
    room.timers = [];
    clearTimeout(room.botTimer);
    room.botTimer = null;
  }

  start(uid) {
    const found = this.roomOf(uid);
    if (!found) {
      return replies.refused(replies.NOT_FOUND);
    }
    const { player, room } = found;
    if (player.seat !== 1) {
      return replies.refused(replies.NOT_ALLOWED);
    }
    if (room.state !== 'waiting') {
      return replies.refused(replies.WRONG_STATE);
    }
    if (room.members.size < 2) {
      return replies.refused(replies.TOO_FEW_PLAYERS);
    }
    room.state = 'countdown';
    clearTimeout(room.botTimer);
    room.botTimer = null;
    this.cancelAutoStart(room);
    this.pushRoom(room, 'onPreStart', { seconds: this.settings.countdownMs });
    room.timers.push(setTimeout(() => this.play(room), this.settings.countdownMs));
    return replies.ok();
  }

  play(room) {
    if (room.state !== 'countdown') {
      return;
    }
    room.state = 'playing';
    this.seated(room).forEach((p) => {
      p.point = 0;
      p.isOver = false;
      if (p.bot) {
        p.botSpeed = 5 + Math.floor(this.random() * 10);
        p.botEndsAt = 15 + Math.floor(this.random() * 30);
      }
    });
    this.pushRoom(room, 'onStart', {});
    let ticks = 0;
    room.timers.push(setInterval(() => {
      ticks += 1;
      this.seated(room).filter((p) => p.bot && !p.isOver).forEach((bot) => {
        bot.point += bot.botSpeed;
        bot.isOver = ticks >= bot.botEndsAt;
      });
      if (this.allOver(room)) {
        this.end(room);
        return;
      }
      this.pushRoom(room, 'onPoint', { points: this.points(room) });
    }, this.settings.pointIntervalMs));
    room.timers.push(setTimeout(() => this.end(room), this.settings.gameLimitMs));
  }

  points(room) {
    return this.seated(room).map((p) => ({ player_id: p.uid, point: p.point, is_over: p.isOver ? 1 : 0 }));
  }

  allOver(room) {
    return this.seated(room).every((p) => p.isOver);
  }

  end(room) {
    if (room.state !== 'playing') {
      return;
    }
    room.ending = { route: 'onEnd', data: { points: this.points(room) } };
    this.pushRoom(room, 'onEnd', room.ending.data);
    this.finish(room);
  }

  upload(uid, point, isOver) {
    const found = this.roomOf(uid);
    if (!found) {
      return replies.refused(replies.NOT_FOUND);
    }
    if (!Number.isFinite(point) || !Number.isFinite(isOver)) {
      return replies.refused(replies.BAD_REQUEST);
    }
    const { player, room } = found;
    if (room.state !== 'playing') {
      return replies.refused(replies.WRONG_STATE);
    }
    if (!player.isOver) {
      player.point = Math.trunc(point);
      player.isOver = isOver !== 0;
    }
    if (this.allOver(room)) {
      this.end(room);
    }
    return replies.ok();
  }

  chat(uid, content) {
    if (typeof content !== 'string') {
      return replies.refused(replies.BAD_REQUEST);
    }
    const found = this.roomOf(uid);
    if (!found) {
      return replies.refused(replies.NOT_FOUND);
    }
    // Every seat hears it, the sender too: its own bubble comes from the echo.
    this.pushRoom(found.room, 'onTextMessageSend', { seat_num: found.player.seat, content });
    return replies.ok();
  }

  reconnect(uid, sid, sessionId) {
    const known = this.players.get(uid);
    const room = known ? this.rooms.get(known.roomId) : undefined;
    if (!room || !room.members.has(uid)) {
      return replies.refused(replies.NOT_FOUND);
    }
    this.human(uid, sid, sessionId);
    if (room.state === 'ended' && room.ending) {
      // The battle ended while the player was away: its ending once more, after the reply.
      const { route, data } = room.ending;
      setTimeout(() => {
        const player = this.players.get(uid);
        if (player && player.online && room.members.has(uid)) {
          this.push(route, { data }, [{ uid, sid: player.sid }]);
        }
      }, 20);
    }
    return replies.ok({ room: this.roomJson(room) });
  }

  // The player's connection closed: the seat is held for a while for a reconnect.
  offline(uid, sessionId) {
    const player = this.players.get(uid);
    if (!player || player.bot || player.sessionId !== sessionId) {
      return;
    }
    player.online = false;
    clearTimeout(player.holdTimer);
    player.holdTimer = setTimeout(() => {
      player.holdTimer = null;
      const found = this.roomOf(uid);
      if (found && !player.online) {
        this.remove(player, found.room);
      }
      if (!player.online) {
        this.players.delete(uid);
      }
    }, this.settings.holdMs);
  }

  summary() {
    return [...this.rooms.values()].map((room) => ({ state: room.state, ...this.roomJson(room) }));
  }
}

module.exports = Rooms;
