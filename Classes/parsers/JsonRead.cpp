/*
 * Parses JSON text strictly and reads single members from the tree with a fallback for missing or
 * mismatched ones. The typed readers go through member(), so a value that is not an object,
 * including the discarded one from a failed parse, simply gives the fallback.
 */
#include "parsers/JsonRead.h"

#include "parsers/JsonParser.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace json_read {

nlohmann::json parse(const std::string& text)
{
    if (!JsonParser::isJsonFormat(text)) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // With exceptions turned off, a failure here would also come back as a discarded value.
    return nlohmann::json::parse(text, nullptr, false);
}

const nlohmann::json* member(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    // The pointer leads into the given object and is valid as long as that object lives unchanged.
    return found == object.end() ? nullptr : &*found;
}

std::string readString(const nlohmann::json& object, const char* key, const std::string& fallback)
{
    const nlohmann::json* value = member(object, key);
    return value && value->is_string() ? value->get_ref<const std::string&>() : fallback;
}

int toInt(const nlohmann::json& number)
{
    // Tested first because is_number_integer() is also true for unsigned values, and one above the
    // int64 range would turn negative in the branch below.
    if (number.is_number_unsigned()) {
        const auto value = number.get<std::uint64_t>();
        return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
    }
    if (number.is_number_integer()) {
        const auto value = number.get<std::int64_t>();
        return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    }
    // Converting a double outside the int range is undefined, so clamp first.
    const double value = std::trunc(number.get<double>());
    // NaN is the one value that differs from itself; it becomes 0.
    if (!(value == value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int readInt(const nlohmann::json& object, const char* key, int fallback)
{
    const nlohmann::json* value = member(object, key);
    return value && value->is_number() ? toInt(*value) : fallback;
}

float readFloat(const nlohmann::json& object, const char* key, float fallback)
{
    const nlohmann::json* value = member(object, key);
    if (!value || !value->is_number()) {
        return fallback;
    }
    const double number = value->get<double>();
    if (number > static_cast<double>(FLT_MAX)) {
        return FLT_MAX;
    }
    if (number < -static_cast<double>(FLT_MAX)) {
        return -FLT_MAX;
    }
    return static_cast<float>(number);
}

bool readFlag(const nlohmann::json& object, const char* key, bool fallback)
{
    const nlohmann::json* value = member(object, key);
    // A JSON true or false is not a number and gives the fallback; 0.5 counts as true.
    return value && value->is_number() ? value->get<double>() != 0.0 : fallback;
}

} // namespace json_read
