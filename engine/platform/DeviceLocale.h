#pragma once

#include <string>

namespace engine {

// The device's language as the platform reports it (on the desktop, the
// user's locale: LC_ALL, LC_MESSAGES, then LANG).
enum class DeviceLanguage {
    Unknown,
    English,
    Chinese,
    Spanish,
    Russian,
    Portuguese,
    German,
    Korean,
    Japanese,
    French,
    Italian,
    Arabic,
    Other,
};

class DeviceLocale {
public:
    static DeviceLanguage language();
    // The locale's country ("US" of "en_US.UTF-8"), upper case; "" when none.
    static std::string countryCode();
    // The raw locale name ("" when none is set); tests may override it.
    static std::string localeName();
    static void setOverride(const std::string& localeName); // "" restores the environment

    static DeviceLanguage languageOf(const std::string& localeName);
    static std::string countryOf(const std::string& localeName);
};

} // namespace engine
