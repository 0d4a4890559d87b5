#pragma once

// Makes the process kill itself (SIGKILL) right after its n-th file sync
// through SQLite, so kills land exactly between two durable writes, which
// a kill at a random time almost never hits. 0 leaves SQLite as it is.
// Call before the first database is opened.
void killAtSync(unsigned n);
