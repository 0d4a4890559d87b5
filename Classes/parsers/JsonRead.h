#pragma once

// Member readers shared by the JSON decoders: a member of the wrong kind, or
// missing, gives the default.

#include <nlohmann/json.hpp>

#include <string>

namespace json_read {

// The whole text parsed, or a discarded value when it is not strictly JSON.
nlohmann::json parse(const std::string& text);

// Null when the member is missing or the value is not an object.
const nlohmann::json* member(const nlohmann::json& object, const char* key);

std::string readString(const nlohmann::json& object, const char* key, const std::string& fallback = "");
// Any number, cut toward zero and clamped to the int range.
int readInt(const nlohmann::json& object, const char* key, int fallback = 0);
// Any number, clamped to the float range.
float readFloat(const nlohmann::json& object, const char* key, float fallback = 0.0f);
// A number; nonzero is true.
bool readFlag(const nlohmann::json& object, const char* key, bool fallback = false);

int toInt(const nlohmann::json& number);

} // namespace json_read
