/*
 * Keeps one random identifier per file: a stored one that passes the check is reused, and anything
 * else is replaced.
 */
#include "plugins/host/DeviceIdentifier.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <cctype>
#include <random>

namespace host {

namespace {

constexpr size_t kLength = 32;

bool isValidIdentifier(const std::string& text)
{
    if (text.size() != kLength) {
        return false;
    }
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string newIdentifier()
{
    static const char digits[] = "0123456789abcdef";
    std::random_device entropy;
    // Both bounds are included, so each draw is a valid index into the 16 digits.
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id;
    for (size_t i = 0; i < kLength; ++i) {
        id += digits[digit(entropy)];
    }
    return id;
}

} // namespace

std::string loadOrCreateDeviceIdentifier(const std::string& fileName)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    std::string stored = files.getStringFromFile(files.getWritablePath() + fileName);
    // The file is written with a closing newline: 32 digits plus "\n" make 33 characters, which
    // the length check would refuse, so a new identifier would be made on every run.
    while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back()))) {
        stored.pop_back();
    }
    if (isValidIdentifier(stored)) {
        return stored;
    }
    // An empty text counts as a first run and is replaced without a message.
    if (!stored.empty()) {
        engine::log("host: the stored device identifier is damaged; making a new one");
    }
    const std::string id = newIdentifier();
    if (!files.writeStringToFile(id + "\n", fileName)) {
        engine::log("host: could not save the device identifier; it lasts for this run only");
    }
    return id;
}

} // namespace host
