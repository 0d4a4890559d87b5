/*
 * Feeds an XML text to expat in chunks and turns its callbacks into SAXDelegate events. ParseState
 * travels through expat as user data: onText() gathers character data, and onStart() and onEnd()
 * flush it before passing on their tag, which keeps events in document order. With no delegate
 * set, parse() still checks that the text is well-formed.
 */
#include "engine/platform/SAXParser.h"

#include "engine/base/Log.h"
#include "engine/platform/SAXDelegate.h"

#include <algorithm>
#include <climits>
#include <expat.h>

namespace engine {

namespace {

// Large enough to pass most documents in one call, small enough to stay
// within expat's int lengths for any input.
constexpr size_t kChunkSize = 64 * 1024;

struct ParseState {
    XML_Parser parser = nullptr;
    SAXDelegate* delegate = nullptr;
    std::string text; // character data since the last tag
    bool refused = false;

    // A run such as "fish & chips", its ampersand written as an entity, can arrive as "fish ", "&"
    // and " chips" and still goes out as one. Text is passed on untrimmed; an empty buffer counts
    // as white space and gives no event.
    void flushText()
    {
        const bool onlySpace = std::all_of(
            text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
        if (!onlySpace && delegate) {
            delegate->textHandler(text.data(), static_cast<int>(std::min<size_t>(text.size(), INT_MAX)));
        }
        text.clear();
    }
};

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    auto* state = static_cast<ParseState*>(userData);
    state->flushText();
    SAXAttributes list;
    // expat passes names and values in turn, ending with a null name.
    for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2) {
        list.emplace_back(a[0], a[1]);
    }
    if (state->delegate) {
        state->delegate->startElement(name, list);
    }
}

void XMLCALL onEnd(void* userData, const XML_Char* name)
{
    auto* state = static_cast<ParseState*>(userData);
    state->flushText();
    if (state->delegate) {
        state->delegate->endElement(name);
    }
}

void XMLCALL onText(void* userData, const XML_Char* text, int length)
{
    static_cast<ParseState*>(userData)->text.append(text, static_cast<size_t>(length));
}

// Entity declarations are what expansion attacks are built from; no file of
// ours needs them.
void XMLCALL onEntityDeclaration(void* userData, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
{
    auto* state = static_cast<ParseState*>(userData);
    // Lets parse() name this cause instead of the generic abort error that expat reports after a
    // stop.
    state->refused = true;
    XML_StopParser(state->parser, XML_FALSE);
}

} // namespace

bool SAXParser::parse(std::string_view xml)
{
    lastError_.clear();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) {
        lastError_ = "out of memory";
        return false;
    }
    ParseState state;
    state.parser = parser;
    state.delegate = delegate_;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetEntityDeclHandler(parser, onEntityDeclaration);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);

    bool ok = true;
    size_t offset = 0;
    // Runs once even for empty input, so that expat gets its final call and reports the missing
    // root element. 150,000 bytes go in as 65,536, 65,536 and 18,928, with `last` true for the
    // third only.
    do {
        const size_t length = std::min(kChunkSize, xml.size() - offset);
        const bool last = offset + length == xml.size();
        if (XML_Parse(parser, xml.data() + offset, static_cast<int>(length), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            ok = false;
            break;
        }
        offset += length;
    } while (offset < xml.size());

    if (!ok) {
        const char* reason = state.refused ? "entity declarations are not accepted"
                                           : XML_ErrorString(XML_GetErrorCode(parser));
        // The position must be read before the parser is freed; expat counts lines from 1 and
        // columns from 0.
        lastError_ = formatString("%s at line %lu, column %lu", reason ? reason : "malformed XML",
                                  static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                                  static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser)));
        log("SAXParser: %s", lastError_.c_str());
    }
    XML_ParserFree(parser);
    return ok;
}

} // namespace engine
