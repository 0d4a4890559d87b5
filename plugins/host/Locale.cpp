/*
 * Finds the user's language and country from the environment. userLocale() picks one variable and
 * hands it to parseLocaleName(), whose normalised case lets isSimplifiedChinese() compare with
 * plain literals. A name that cannot be understood gives empty fields, not an error.
 */
#include "plugins/host/Locale.h"

#include <cctype>
#include <cstdlib>

namespace host {

namespace {

bool isLetters(const std::string& text)
{
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        // The cast matters for bytes above 127, which may be negative as char and are then outside
        // the range isalpha accepts.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

std::string withCase(std::string text, bool upper)
{
    for (char& c : text) {
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

LocaleInfo parseLocaleName(const std::string& name)
{
    // language[_territory][.codeset][@modifier]
    const std::string base = name.substr(0, name.find_first_of(".@"));
    // For "zh_TW.UTF-8@stroke" the cut at "." has left "zh_TW", which splits here into "zh" and
    // "TW".
    const size_t separator = base.find_first_of("_-");
    const std::string language = base.substr(0, separator);
    const std::string country = separator == std::string::npos ? std::string() : base.substr(separator + 1);
    LocaleInfo info;
    if (language == "C" || language == "POSIX" || !isLetters(language) || language.size() > 3) {
        return info;
    }
    info.language = withCase(language, false);
    // An unusable country is dropped while the language stays: "es_419" gives "es" and no country.
    if (isLetters(country) && country.size() == 2) {
        info.country = withCase(country, true);
    }
    return info;
}

LocaleInfo userLocale()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, but the first filled one decides: LC_ALL=C hides
        // LANG=zh_CN and gives empty fields.
        if (value && *value) {
            return parseLocaleName(value);
        }
    }
    return {};
}

bool isSimplifiedChinese(const LocaleInfo& locale)
{
    return locale.language == "zh" && locale.country != "TW" && locale.country != "HK" &&
           locale.country != "MO";
}

} // namespace host
