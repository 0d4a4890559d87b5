'use strict';
// Reply envelopes the game reads: success is head.code 200 with the payload under data.
const OK = 200;
const BAD_REQUEST = 400;
const NOT_ENTERED = 401;
const NOT_ALLOWED = 403;
const NOT_FOUND = 404;
const WRONG_STATE = 409;
const TOO_FEW_PLAYERS = 412;

function ok(data) {
  return { head: { code: OK }, data: data || {} };
}

function refused(code) {
  return { head: { code } };
}

module.exports = { ok, refused, OK, BAD_REQUEST, NOT_ENTERED, NOT_ALLOWED, NOT_FOUND, WRONG_STATE, TOO_FEW_PLAYERS };
