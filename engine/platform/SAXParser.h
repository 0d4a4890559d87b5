#pragma once

#include <string>
#include <string_view>

namespace engine {

class SAXDelegate;

// Event parser for XML held in memory (expat underneath). The text between
// two tags reaches the delegate in one piece, however the parser splits it;
// white space between elements is not reported. Entity declarations are
// refused and external entities never loaded, so a hostile document cannot
// expand or reach files.
class SAXParser {
public:
    void setDelegate(SAXDelegate* delegate) { delegate_ = delegate; }

    // True when the whole text is well-formed XML. On an error nothing more
    // is reported after the point where it was found, and lastError() says
    // what and where.
    bool parse(std::string_view xml);
    const std::string& lastError() const { return lastError_; }

private:
    SAXDelegate* delegate_ = nullptr;
    std::string lastError_;
};

} // namespace engine
