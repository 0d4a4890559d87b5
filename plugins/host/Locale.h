#pragma once

#include <string>

namespace host {

// The parts of a POSIX locale name ("zh_TW.UTF-8@stroke") the host reports.
struct LocaleInfo {
    std::string language; // lower case, "" for the C locale
    std::string country;  // upper case, "" when the name has none
};

LocaleInfo parseLocaleName(const std::string& name);

// The user's locale for messages: LC_ALL, else LC_MESSAGES, else LANG.
LocaleInfo userLocale();

// Chinese written in the simplified script: every Chinese locale except
// those of Taiwan, Hong Kong and Macau.
bool isSimplifiedChinese(const LocaleInfo& locale);

} // namespace host
