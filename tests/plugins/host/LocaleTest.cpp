/*
 * Checks how a locale name is split into language and country, which Chinese locales count as
 * simplified, and which environment variable supplies the name. The parser is fed from a table of
 * plain strings; the lookup test changes the real environment of the process and puts it back at
 * the end.
 */
#include "plugins/host/Locale.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(LocaleTest, ReadsLanguageAndCountryFromLocaleNames)
{
    struct Case {
        const char* name;
        const char* language;
        const char* country;
        bool simplified;
    };
    // The encoding after a dot and the modifier after an at sign are ignored, a hyphen works like
    // an underscore, and "br" is raised to "BR". A country that is not two letters is dropped
    // while the language stays, as in en_GBR. Chinese counts as simplified for CN, SG or no
    // country, and not for TW, HK or MO.
    const Case cases[] = {
        {"zh_CN.UTF-8", "zh", "CN", true},
        {"zh_TW.UTF-8", "zh", "TW", false},
        {"zh_HK", "zh", "HK", false},
        {"zh_MO.UTF-8@stroke", "zh", "MO", false},
        {"zh_SG.GB2312", "zh", "SG", true},
        {"zh", "zh", "", true},
        {"en_GB.UTF-8", "en", "GB", false},
        {"de_DE@euro", "de", "DE", false},
        {"pt-br", "pt", "BR", false},
        {"C", "", "", false},
        {"POSIX", "", "", false},
        {"C.UTF-8", "", "", false},
        {"", "", "", false},
        {"en_GBR", "en", "", false},
        {"../../x_CN", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::LocaleInfo info = host::parseLocaleName(c.name);
        EXPECT_EQ(info.language, c.language);
        EXPECT_EQ(info.country, c.country);
        EXPECT_EQ(host::isSimplifiedChinese(info), c.simplified);
    }
}

TEST(LocaleTest, LcAllWinsOverLcMessagesWhichWinsOverLang)
{
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        // The byte 1 marks a variable that was not set, so that restore() can tell this from one
        // that was set but empty.
        return value ? std::string(value) : std::string("\x01");
    };
    const std::string all = keep("LC_ALL"), messages = keep("LC_MESSAGES"), lang = keep("LANG");
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    ::setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
    EXPECT_EQ(host::userLocale().country, "TW");
    ::setenv("LC_ALL", "", 1);
    // An empty LC_ALL counts as not set, so LC_MESSAGES decides and gives JP.
    EXPECT_EQ(host::userLocale().country, "JP");
    ::unsetenv("LC_MESSAGES");
    EXPECT_EQ(host::userLocale().country, "FR");
    const auto restore = [](const char* name, const std::string& value) {
        if (value == "\x01") {
            ::unsetenv(name);
        } else {
            ::setenv(name, value.c_str(), 1);
        }
    };
    // The environment belongs to the whole process, so later tests would see these values. The
    // checks above are EXPECT, which carries on after a failure, so this point is still reached.
    restore("LC_ALL", all);
    restore("LC_MESSAGES", messages);
    restore("LANG", lang);
}

} // namespace
