// Reading the clients' JSON bodies strictly: compact, keys in ascending order, exactly the
// expected members with the expected kinds, every value inside its bounds.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace scoreserver {

// Deepest nesting of arrays and objects, counted without parsing (strings skipped).
int nestingDepth(std::string_view text);

// Player ids are decimal numbers from 1 without leading zeros.
std::optional<std::int64_t> parsePlayerId(std::string_view text);
// Plain decimal digits (no sign, no blanks) with a value of at most max.
std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t max);

class RequestBody {
public:
    // False with error() set when the text is not a compact, sorted JSON object.
    bool parse(const std::string& text);
    const nlohmann::json& json() const { return json_; }
    const std::string& error() const { return error_; }

    // Exactly these members, no more and no fewer.
    bool hasExactly(std::initializer_list<const char*> keys);
    bool readString(const nlohmann::json& object, const char* key, std::size_t maxBytes, bool allowEmpty,
                    std::string& out);
    bool readInt(const nlohmann::json& object, const char* key, std::int64_t min, std::int64_t max,
                 std::int64_t& out);
    bool readNumber(const nlohmann::json& object, const char* key, double min, double max, double& out);
    bool readId(const nlohmann::json& object, const char* key, std::int64_t& out);
    bool fail(std::string message);

private:
    nlohmann::json json_;
    std::string error_;
};

bool hasExactKeys(const nlohmann::json& object, std::initializer_list<const char*> keys);

} // namespace scoreserver
