// The command line: --port N --db FILE [--battle HOST:PORT] [--static DIR].
#pragma once

#include "ScoreApi.h"

#include <optional>
#include <string>

namespace scoreserver {

struct Options {
    int port = -1;
    std::string database;
    std::optional<BattleAddress> battle;
    std::optional<std::string> staticFolder;
};

// nullopt with error set when the line is malformed or incomplete.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

const char* usage();

} // namespace scoreserver
