/*
 * Collects AppDetail records from XML text while a SAX parser walks it. parseWithString() makes
 * the new object the parser's delegate. Start tags name the current element, text fills the
 * matching field of current_, and the end of a "gift" adds that record to details_, which
 * getInfo() copies out.
 */
#include "platform/AppsXMLParser.h"

#include "engine/base/Log.h"
#include "engine/platform/SAXParser.h"

#include <cctype>
#include <charconv>

AppsXMLParser* AppsXMLParser::parseWithString(const char* text)
{
    if (!text) {
        return nullptr;
    }
    AppsXMLParser* parser = engine::createRef<AppsXMLParser>();
    engine::SAXParser sax;
    sax.setDelegate(parser);
    if (!sax.parse(text)) {
        engine::log("AppsXMLParser: the apps list is not well-formed XML: %s", sax.lastError().c_str());
        return nullptr; // the pool frees it
    }
    return parser;
}

void AppsXMLParser::startElement(const std::string& name, const engine::SAXAttributes&)
{
    currentElement_ = name;
}

void AppsXMLParser::endElement(const std::string& name)
{
    if (name == "gift") {
        details_.push_back(current_);
        // Emptied so that a field the next "gift" leaves out does not keep this one's value.
        current_.clear();
    }
}

void AppsXMLParser::textHandler(const char* text, int length)
{
    const std::string value(text, static_cast<size_t>(length > 0 ? length : 0));
    if (currentElement_ == "title") {
        current_.title = value;
    } else if (currentElement_ == "icon_imagePath") {
        current_.iconImagePath = value;
    } else if (currentElement_ == "appid") {
        current_.appId = parseAppId(value);
    } else if (currentElement_ == "packagename") {
        current_.packageName = value;
    }
}

int AppsXMLParser::parseAppId(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    // from_chars accepts a minus sign but no plus, so " +42 " is cut down to "42" first.
    if (begin < end && text[begin] == '+') {
        ++begin;
    }
    int id = 0;
    const auto [stop, error] = std::from_chars(text.data() + begin, text.data() + end, id);
    // The number must use up the text: "12a" stops at the "a" and gives 0, as do blank text and a
    // value too large for int.
    return error == std::errc() && stop == text.data() + end && begin < end ? id : 0;
}
