#pragma once

#include "records/GameTypes.h"

#include <map>
#include <string>
#include <vector>

// The current language: the offered languages, its font and its texts.
struct LanguageStruct {
    std::vector<MyLanguageType> languages;
    std::vector<std::string> languageNames;
    std::string fontName;
    float fontScale = 1.0f;
    std::map<std::string, std::string> texts;

    void clear() { *this = LanguageStruct(); }
};
