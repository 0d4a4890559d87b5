// libFuzzer target over the promoted-app list the more-games screen downloads.
#include "FuzzSupport.h"

#include "engine/platform/FileUtils.h"
#include "platform/AppsXMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InputScope scope;
    const std::string input = fuzz::text(data, size);
    // c_str() makes the parser stop at the first zero byte, while parseAppId below gets the whole
    // input, and gets it even when no parser comes back.
    if (AppsXMLParser* parser = AppsXMLParser::parseWithString(input.c_str())) {
        for (const AppDetail& app : parser->getInfo()) {
            (void)engine::FileUtils::isSafeRelativeName(app.iconImagePath);
        }
    }
    (void)AppsXMLParser::parseAppId(input);
    return 0;
}
