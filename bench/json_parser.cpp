// Decoding the score server's two biggest replies: a 100-entry ranking page
// and a login.
#include "parsers/JsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Builds the reply from the index alone, so every run decodes the same text. The last of 100
// entries has rank 100, 98,307 points (99,000 - 99 * 7) and level 1, as 99 is a multiple of 33.
std::string rankReply(int entries)
{
    nlohmann::json data = nlohmann::json::array();
    for (int i = 0; i < entries; ++i) {
        data.push_back({{"avatar", "https://graph.example/" + std::to_string(100000 + i) + "/picture"},
                        {"coin", 1000 + i},
                        {"country", "GB"},
                        {"crown", i % 40},
                        {"level", 1 + i % 33},
                        {"point", 99000 - i * 7},
                        {"rank", i + 1},
                        {"speed", 4321.5 + i},
                        {"star", i % 90},
                        {"summary", "practising every day"},
                        {"user_id", std::to_string(5000 + i)},
                        {"user_name", "Player " + std::to_string(i)}});
    }
    // dump() without an indent gives compact text on one line.
    return nlohmann::json{{"data", data}, {"head", {{"code", 200}}}}.dump();
}

// The adjacent literals join into one string without line breaks between them.
const std::string kLogin =
    R"({"data":{"connector":{"host":"127.0.0.1","port":3014},"user":{"avatar":"https://graph.example/1001/picture",)"
    R"("coin":350,"country":"GB","crown":3,"level":7,"room_id":0,"speed":1234.5,"star":20,"summary":"hi",)"
    R"("user_id":"42","user_name":"Ada"}},"head":{"code":200}})";

void RankReply100(benchmark::State& state)
{
    // Built once before the loop, so only decoding is timed.
    const std::string text = rankReply(100);
    for (auto _ : state) {
        bool ok = JsonParser::httpOnlineParseIsSuccess(text);
        // A new list each time, so the cost of growing it to 100 entries is part of every
        // iteration.
        std::vector<PlayerInfo> list;
        JsonParser::httpOnlineParseGetRankPlayerInfos(text, list);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(list.data());
    }
    // Counts the text once per iteration although both calls receive it, so the rate is for
    // handling a whole reply, not for a single parse.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(RankReply100);

void LoginReply(benchmark::State& state)
{
    for (auto _ : state) {
        bool ok = JsonParser::httpOnlineParseIsSuccess(kLogin);
        // Fresh outputs for every iteration, so nothing decoded earlier is reused.
        PlayerInfo player;
        std::string host;
        int port = 0;
        JsonParser::httpOnlineParseLogin(kLogin, player, host, port);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(port);
    }
}
BENCHMARK(LoginReply);

} // namespace

BENCHMARK_MAIN();
