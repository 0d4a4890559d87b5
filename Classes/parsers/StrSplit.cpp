/*
 * Cuts a string into pieces at one separator or at several in turn. The list version runs the
 * single version for the first separator and again on each piece that holds a later one. Their
 * order matters, because an empty leading piece is kept for the first separator but dropped for
 * later ones.
 */
#include "parsers/StrSplit.h"

std::vector<std::string> StrSplit(const std::string& text, const std::string& separator)
{
    std::vector<std::string> pieces;
    if (separator.empty() || text.find(separator) == std::string::npos) {
        return pieces;
    }
    size_t position = 0;
    bool first = true;
    while (position < text.size()) {
        const size_t next = text.find(separator, position);
        if (next == std::string::npos) {
            pieces.push_back(text.substr(position));
            break;
        }
        // For ",,a" the first pass stores an empty piece, the second finds next equal to position
        // and stores nothing, and the remainder gives "a".
        if (next > position || first) {
            pieces.push_back(text.substr(position, next - position));
        }
        first = false;
        position = next + separator.size();
    }
    return pieces;
}

std::vector<std::string> StrSplit(const std::string& text, const std::vector<std::string>& separators)
{
    if (separators.empty()) {
        return {text};
    }
    std::vector<std::string> pieces = StrSplit(text, separators.front());
    // An empty result means the separator was not found, so the whole text goes on as one piece.
    if (pieces.empty()) {
        pieces.push_back(text);
    }
    for (size_t s = 1; s < separators.size(); ++s) {
        std::vector<std::string> refined;
        for (const std::string& piece : pieces) {
            if (piece.find(separators[s]) == std::string::npos) {
                refined.push_back(piece);
                continue;
            }
            for (std::string& part : StrSplit(piece, separators[s])) {
                if (!part.empty()) {
                    refined.push_back(std::move(part));
                }
            }
        }
        pieces.swap(refined);
    }
    return pieces;
}
