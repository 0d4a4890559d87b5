/*
 * Checks request bodies and the numbers in them before other code uses the values. parse() comes
 * first: it bounds the nesting, parses and demands the compact form, and what it keeps is what
 * hasExactly() tests. The read methods then take one member each from an object, check type and
 * range, and write their output only on success. On a failure they go through fail(), which stores
 * the message and returns false.
 */
#include "RequestBody.h"

#include "Reply.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace scoreserver {

namespace {
// The deepest body the client sends is an object holding an array of objects.
constexpr int kMaxDepth = 8;
} // namespace

// Counts brackets without parsing, skipping those inside strings; a backslash there skips the next
// character too, so an escaped quote does not end the string. {"a":[{}]} gives 3.
int nestingDepth(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::optional<std::int64_t> parseDecimal(std::string_view text, std::int64_t max)
{
    // Eighteen digits stay below the int64 limit of about 9.2e18, so the loop cannot overflow
    // whatever max is. Leading zeros count as digits.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > max) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parsePlayerId(std::string_view text)
{
    // Refusing a leading zero gives each id a single spelling and rules out 0 itself.
    if (text.empty() || text.front() == '0') {
        return std::nullopt;
    }
    return parseDecimal(text, INT64_MAX / 10);
}

bool hasExactKeys(const nlohmann::json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object() || object.size() != keys.size()) {
        return false;
    }
    // With equal sizes and distinct keys, finding each key leaves no room for an extra one.
    for (const char* key : keys) {
        if (!object.contains(key)) {
            return false;
        }
    }
    return true;
}

bool RequestBody::fail(std::string message)
{
    error_ = std::move(message);
    return false;
}

bool RequestBody::parse(const std::string& text)
{
    // The parser's output is dumped again below; bound the depth before either runs.
    if (nestingDepth(text) > kMaxDepth) {
        return fail("body nested too deeply");
    }
    // No exception is thrown for bad text; the false makes the parser return a discarded value.
    json_ = nlohmann::json::parse(text, nullptr, false);
    if (json_.is_discarded()) {
        return fail("body is not JSON");
    }
    if (!json_.is_object()) {
        return fail("body is not a JSON object");
    }
    // Objects are kept sorted by key, so dumping gives one canonical text: {"b":1,"a":2} comes
    // back as {"a":2,"b":1} and is refused. Spaces and repeated keys fail the same way.
    if (dumpJson(json_) != text) {
        return fail("body is not compact JSON with its keys in ascending order");
    }
    return true;
}

bool RequestBody::hasExactly(std::initializer_list<const char*> keys)
{
    if (!hasExactKeys(json_, keys)) {
        return fail("body does not hold exactly the expected members");
    }
    return true;
}

bool RequestBody::readString(const nlohmann::json& object, const char* key, std::size_t maxBytes,
                             bool allowEmpty, std::string& out)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return fail(std::string("\"") + key + "\" must be a string");
    }
    const auto& text = it->get_ref<const std::string&>();
    // The limit counts bytes, so a letter such as é uses two.
    if (text.size() > maxBytes || (!allowEmpty && text.empty())) {
        return fail(std::string("\"") + key + "\" is empty or too long");
    }
    out = text;
    return true;
}

bool RequestBody::readInt(const nlohmann::json& object, const char* key, std::int64_t min, std::int64_t max,
                          std::int64_t& out)
{
    const auto it = object.find(key);
    // 7.0 is refused, since the parser stores it as a floating-point number.
    if (it == object.end() || !it->is_number_integer()) {
        return fail(std::string("\"") + key + "\" must be an integer");
    }
    // Unsigned values above the signed range are out of bounds whatever min and max are.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
        return fail(std::string("\"") + key + "\" is out of range");
    }
    const std::int64_t value = it->get<std::int64_t>();
    if (value < min || value > max) {
        return fail(std::string("\"") + key + "\" is out of range");
    }
    out = value;
    return true;
}

bool RequestBody::readNumber(const nlohmann::json& object, const char* key, double min, double max,
                             double& out)
{
    const auto it = object.find(key);
    // Integers pass too and are converted to double.
    if (it == object.end() || !it->is_number()) {
        return fail(std::string("\"") + key + "\" must be a number");
    }
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < min || value > max) {
        return fail(std::string("\"") + key + "\" is out of range");
    }
    out = value;
    return true;
}

bool RequestBody::readId(const nlohmann::json& object, const char* key, std::int64_t& out)
{
    std::string text;
    if (!readString(object, key, 32, false, text)) {
        return false;
    }
    const auto id = parsePlayerId(text);
    if (!id) {
        return fail(std::string("\"") + key + "\" is not a player id");
    }
    out = *id;
    return true;
}

} // namespace scoreserver
