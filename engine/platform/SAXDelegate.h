#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

// Attributes of one start tag, name and value, in document order.
using SAXAttributes = std::vector<std::pair<std::string, std::string>>;

// Receives the events of SAXParser::parse, on the calling thread.
class SAXDelegate {
public:
    virtual ~SAXDelegate() = default;
    virtual void startElement(const std::string& name, const SAXAttributes& attributes) = 0;
    virtual void endElement(const std::string& name) = 0;
    // One run of character data between two tags, entities already replaced,
    // delivered whole. Runs of white space only are not delivered.
    virtual void textHandler(const char* text, int length) = 0;
};

} // namespace engine
