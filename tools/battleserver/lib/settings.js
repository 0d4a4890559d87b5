'use strict';
// Run settings, handed from the run script to every server process through
// the environment (the framework starts the child servers itself).
function intFrom(name, fallback) {
  const value = Number.parseInt(process.env[name] || '', 10);
  return Number.isFinite(value) ? value : fallback;
}

module.exports = {
  base: process.env.ARPENWELL_BATTLE_BASE || __dirname + '/..',
  instance: process.env.ARPENWELL_BATTLE_INSTANCE || '',
  pidFile: process.env.ARPENWELL_BATTLE_PID_FILE || '',
  ownerPid: intFrom('ARPENWELL_BATTLE_OWNER_PID', 0),
  controlPort: intFrom('ARPENWELL_BATTLE_CONTROL_PORT', 0),
  heartbeatSeconds: intFrom('ARPENWELL_BATTLE_HEARTBEAT', 10),
  botWaitMs: intFrom('ARPENWELL_BATTLE_BOT_WAIT_MS', 5000),
  countdownMs: intFrom('ARPENWELL_BATTLE_COUNTDOWN_MS', 3000),
  // A room of two or more starts by itself after this long (0: only seat 1 starts it).
  autoStartMs: intFrom('ARPENWELL_BATTLE_AUTO_START_MS', 10000),
  pointIntervalMs: intFrom('ARPENWELL_BATTLE_POINT_INTERVAL_MS', 1000),
  holdMs: intFrom('ARPENWELL_BATTLE_HOLD_MS', 60000),
  gameLimitMs: intFrom('ARPENWELL_BATTLE_GAME_LIMIT_MS', 300000),
  song: intFrom('ARPENWELL_BATTLE_SONG', -1),
  songCount: intFrom('ARPENWELL_BATTLE_SONG_COUNT', 10),
};
