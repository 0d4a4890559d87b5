// sound_check [--silent NAME]... [--loop NAME]... [--max-lead-ms MS] FILE_OR_DIR...
// Decodes every sound (a folder means its *.mp3, *.ogg and *.wav files) with SDL_mixer and fails when one
// does not decode, is empty, is silent without being named --silent, starts later than --max-lead-ms
// (default 10), or, when named --loop, clicks where it wraps.
#include "SoundDecoder.h"
#include "SoundFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using soundcheck::SoundDecoder;

namespace {

// Turns the command line into files and expectations, then judges the files one by one with a
// single decoder. parse fills Options, check measures a decoded file and returns its problems as
// text, and main prints a line per file and counts the failures. Names given to --silent and
// --loop are compared with the bare file name, so one name covers files of that name in several
// folders. The exit status is 2 when the command line or the mixer is unusable, 1 when something
// failed and 0 otherwise.
struct Options {
    std::set<std::string> silent;
    std::set<std::string> loops;
    double maxLeadMs = 10.0;
    std::vector<fs::path> files;
    // Cleared on a bad option while parsing goes on, so one run can report several mistakes.
    bool valid = true;
};

// Filters folder entries only, and by exact case: a.WAV in a folder is passed over, while a file
// named on the command line never comes through here.
bool isSoundFile(const fs::path& p)
{
    const std::string ext = p.extension().string();
    return ext == ".mp3" || ext == ".ogg" || ext == ".wav";
}

Options parse(int argc, char** argv)
{
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Tested first, so the ++i in the branches below has an argument to read.
        if ((arg == "--silent" || arg == "--loop" || arg == "--max-lead-ms") && !hasValue) {
            std::fprintf(stderr, "%s needs a value\n", arg.c_str());
            opt.valid = false;
        } else if (arg == "--silent") {
            opt.silent.insert(argv[++i]);
        } else if (arg == "--loop") {
            opt.loops.insert(argv[++i]);
        } else if (arg == "--max-lead-ms") {
            char* end = nullptr;
            opt.maxLeadMs = std::strtod(argv[++i], &end);
            // Written as a negated >= so that "nan", which strtod accepts, is refused along with
            // negative numbers. "10ms" is refused because end stops at the m.
            if (end == nullptr || *end != '\0' || !(opt.maxLeadMs >= 0)) {
                std::fprintf(stderr, "bad --max-lead-ms value\n");
                opt.valid = false;
            }
        } else if (fs::is_directory(arg)) {
            std::vector<fs::path> found;
            for (const auto& entry : fs::directory_iterator(arg)) {
                if (entry.is_regular_file() && isSoundFile(entry.path()))
                    found.push_back(entry.path());
            }
            // directory_iterator promises no order; sorting keeps the report the same from run to
            // run.
            std::sort(found.begin(), found.end());
            opt.files.insert(opt.files.end(), found.begin(), found.end());
        } else {
            opt.files.emplace_back(arg);
        }
    }
    return opt;
}

// Full scale 1.0 gives 0 and 0.001 gives -60; zero has no logarithm, so it prints as -999.
double dbfs(double level)
{
    return level > 0 ? 20.0 * std::log10(level) : -999.0;
}

// Returns the problems of one file, empty when it passes.
std::string check(const SoundDecoder& decoder, const fs::path& file, const Options& opt, std::string& line)
{
    std::vector<std::int16_t> samples;
    std::string reason;
    if (!decoder.decode(file.string(), samples, reason))
        return "does not decode: " + reason;
    const std::string name = file.filename().string();
    const auto facts = soundcheck::measure(samples, SoundDecoder::kRate);
    char buf[160];
    std::snprintf(buf, sizeof buf, "%.3f s, peak %.1f dBFS, starts after %.1f ms", facts.seconds,
                  dbfs(facts.peak), facts.leadMs);
    line = buf;
    // Comes before the silence rule, so an empty file fails even when it is named --silent.
    if (facts.frames == 0)
        return "decodes to nothing";
    const bool expectSilent = opt.silent.count(name) > 0;
    // Below -60 dBFS counts as silence.
    const bool silent = facts.peak < 0.001;
    // A file named --silent is judged on silence alone: its lead and loop seam are not looked at.
    if (expectSilent)
        return silent ? "" : "should be silent";
    if (silent)
        return "decodes to silence";
    std::string problems;
    if (facts.leadMs > opt.maxLeadMs)
        problems += "starts late; ";
    if (opt.loops.count(name) > 0) {
        const auto seam = soundcheck::measureSeam(samples, SoundDecoder::kRate);
        std::snprintf(buf, sizeof buf, ", loop seam %.4f (local step %.4f)", seam.jump, seam.localStep);
        line += buf;
        if (seam.clicks)
            problems += "clicks where it loops; ";
    }
    return problems;
}

} // namespace

int main(int argc, char** argv)
{
    const Options opt = parse(argc, argv);
    if (!opt.valid || opt.files.empty()) {
        std::fprintf(
            stderr,
            "usage: sound_check [--silent NAME]... [--loop NAME]... [--max-lead-ms MS] FILE_OR_DIR...\n");
        return 2;
    }
    SoundDecoder decoder;
    if (!decoder.ready()) {
        std::fprintf(stderr, "cannot open SDL_mixer: %s\n", decoder.error().c_str());
        return 2;
    }
    int failed = 0;
    std::set<std::string> seen;
    for (const auto& file : opt.files) {
        std::string line;
        const std::string problems = check(decoder, file, opt, line);
        // Recorded even when the file failed, so a named file that does not decode is not reported
        // again below as unchecked.
        seen.insert(file.filename().string());
        std::printf("%s %s: %s%s%s\n", problems.empty() ? "ok  " : "FAIL", file.string().c_str(),
                    line.c_str(), problems.empty() ? "" : " -- ", problems.c_str());
        if (!problems.empty())
            ++failed;
    }
    // A --silent or --loop name that matched no file is a typo or a missing asset.
    for (const auto* names : {&opt.silent, &opt.loops}) {
        for (const auto& name : *names) {
            if (seen.count(name) == 0) {
                std::printf("FAIL %s: named but not checked\n", name.c_str());
                ++failed;
            }
        }
    }
    // Counts files, while failed also counts unmatched names: one good file and two mistyped names
    // print "1 checked, 2 failed".
    const int total = static_cast<int>(opt.files.size());
    std::printf("%d checked, %d failed\n", total, failed);
    return failed == 0 ? 0 : 1;
}
