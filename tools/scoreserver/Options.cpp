/*
 * Turns the command line into an Options value, or into an error text and no value. Arguments are
 * taken strictly in pairs of name and value, and the first bad pair ends the parse. Whether the
 * required options were given is checked after the loop, so their order is free.
 */
#include "Options.h"

#include "RequestBody.h"

namespace scoreserver {

namespace {

// Port text is digits only, so signs and spaces fail in parseDecimal; min is 0 for the listening
// port and 1 for a battle server's.
std::optional<int> parsePort(const std::string& text, int min)
{
    const auto value = parseDecimal(text, 65535);
    if (!value || *value < min) {
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

} // namespace

const char* usage()
{
    return "usage: scoreserver --port N --db FILE [--battle HOST:PORT] [--static DIR]\n"
           "  --port N           port on 127.0.0.1 (0 picks a free one)\n"
           "  --db FILE          SQLite file with players, song records and friends\n"
           "  --battle HOST:PORT battle server named in login replies\n"
           "  --static DIR       folder of the promotion server's files\n";
}

std::optional<Options> parseOptions(int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (name == "--port") {
            const auto port = parsePort(value, 0);
            if (!port) {
                error = "--port takes 0 to 65535";
                return std::nullopt;
            }
            options.port = *port;
        } else if (name == "--db") {
            options.database = value;
        } else if (name == "--battle") {
            // The last colon splits host from port: a:b:80 gives host a:b and port 80, while
            // "host:" fails on its empty port.
            const auto colon = value.rfind(':');
            const auto port =
                colon == std::string::npos ? std::nullopt : parsePort(value.substr(colon + 1), 1);
            if (!port || colon == 0) {
                error = "--battle takes HOST:PORT";
                return std::nullopt;
            }
            options.battle = BattleAddress{value.substr(0, colon), *port};
        } else if (name == "--static") {
            options.staticFolder = value;
        } else {
            error = "unknown option " + name;
            return std::nullopt;
        }
    }
    // port is still -1 when --port was not given, and an empty --db value counts as missing.
    if (options.port < 0 || options.database.empty()) {
        error = "--port and --db are needed";
        return std::nullopt;
    }
    return options;
}

} // namespace scoreserver
