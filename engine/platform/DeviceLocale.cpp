/*
 * Works out the user's language and country from a locale name. localeName() picks the raw name,
 * either the override or the environment, and languageOf() and countryOf() parse it without
 * touching shared state. Only the override is shared between threads, and its mutex guards it.
 * Nothing is cached, so a new override shows at the next call.
 */
#include "engine/platform/DeviceLocale.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace engine {

namespace {
std::mutex overrideMutex;
std::string overrideName;

std::string lower(std::string text)
{
    for (char& c : text) {
        // std::tolower is undefined for negative values, which a plain char can hold, hence the
        // cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}
} // namespace

void DeviceLocale::setOverride(const std::string& name)
{
    std::lock_guard<std::mutex> lock(overrideMutex);
    overrideName = name;
}

std::string DeviceLocale::localeName()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (!overrideName.empty()) {
            return overrideName;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return value;
        }
    }
    return {};
}

DeviceLanguage DeviceLocale::languageOf(const std::string& name)
{
    // Cuts at the first separator: "pt_BR.UTF-8" gives "pt". Without one, find_first_of returns
    // npos and the whole name is kept.
    const std::string code = lower(name.substr(0, name.find_first_of("_.@-")));
    static const std::map<std::string, DeviceLanguage> languages = {
        {"en", DeviceLanguage::English}, {"zh", DeviceLanguage::Chinese},    {"es", DeviceLanguage::Spanish},
        {"ru", DeviceLanguage::Russian}, {"pt", DeviceLanguage::Portuguese}, {"de", DeviceLanguage::German},
        {"ko", DeviceLanguage::Korean},  {"ja", DeviceLanguage::Japanese},   {"fr", DeviceLanguage::French},
        {"it", DeviceLanguage::Italian}, {"ar", DeviceLanguage::Arabic},
    };
    // "C.UTF-8" also lands here, since its code is "c".
    if (code.empty() || code == "c" || code == "posix") {
        return DeviceLanguage::Unknown;
    }
    auto it = languages.find(code);
    return it == languages.end() ? DeviceLanguage::Other : it->second;
}

std::string DeviceLocale::countryOf(const std::string& name)
{
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos) {
        return {};
    }
    // For "en_US.UTF-8" the underscore is at 2 and the dot at 5, so the length is 5 - 2 - 1 = 2.
    // With no suffix the length is huge and substr stops at the end.
    std::string country = name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
    for (char& c : country) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return country;
}

DeviceLanguage DeviceLocale::language()
{
    return languageOf(localeName());
}

std::string DeviceLocale::countryCode()
{
    return countryOf(localeName());
}

} // namespace engine
