#pragma once

#include "engine/base/Ref.h"
#include "engine/platform/SAXDelegate.h"
#include "records/AppDetail.h"

#include <string>
#include <vector>

// Reads the promoted-app list: each "gift" element is one app, its
// children "title", "icon_imagePath", "appid" and "packagename" its fields.
class AppsXMLParser : public engine::Ref, public engine::SAXDelegate {
public:
    // A parser (autoreleased) that has read the whole text, or null when the
    // text is missing or not well-formed XML.
    static AppsXMLParser* parseWithString(const char* text);
    bool init() { return true; }

    std::vector<AppDetail> getInfo() const { return details_; }

    void startElement(const std::string& name, const engine::SAXAttributes& attributes) override;
    void endElement(const std::string& name) override;
    void textHandler(const char* text, int length) override;

    // A decimal store id; 0 when the text is not a number.
    static int parseAppId(const std::string& text);

private:
    std::string currentElement_;
    AppDetail current_;
    std::vector<AppDetail> details_;
};
