#pragma once

namespace pomelo {

// Connection state; the numbers are what callers poll and compare.
enum class State : int {
    NotInited = 0,
    Inited = 1,
    Connecting = 2,
    Connected = 3,
    Disconnecting = 4,
    Unknown = 5,
};

// Events handed to listeners on the client's network thread.
enum class EventType : int {
    Push = 0,
    Connected = 1,
    ConnectError = 2,         // an attempt failed; a retry follows when allowed
    ConnectFailed = 3,        // handshake refused, retries used up or reconnect off: back to Inited
    Disconnect = 4,           // disconnect() finished
    Kicked = 5,               // the server kicked us: back to Inited, no reconnect
    UnexpectedDisconnect = 6, // a live connection was lost (socket, heartbeat): reconnect follows
    ProtocolError = 7,        // the server broke the protocol: connection ended, reconnect follows
};

// Result of a call or of a request; 0 is success, errors are negative.
enum class Result : int {
    Ok = 0,
    Error = -1,
    Timeout = -2,
    InvalidJson = -3,
    InvalidArgument = -4,
    TransportError = -7,
    InvalidRoute = -8,
    InvalidState = -9,
    Reset = -11,
};

// True for the events that end a connection the caller did not end itself:
// a kick, a loss, a protocol error, or an attempt that failed for good
// (refused handshake, retries used up). Callers report these as a lost connection.
bool isConnectionLoss(EventType type);

const char* stateName(State state);
const char* eventTypeName(EventType type);
const char* resultName(Result result);

} // namespace pomelo
