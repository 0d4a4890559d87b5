/*
 * Substitutes substrings in place; without the early return, an empty pattern would match forever.
 */
#include "parsers/StringReplace.h"

void myStringReplace(std::string& text, std::string from, std::string to)
{
    if (from.empty()) {
        return;
    }
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}
