// libFuzzer target over the game-data list the game downloads at start.
#include "FuzzSupport.h"

#include "state/GameDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InputScope scope;
    const std::string input = fuzz::text(data, size);
    if (GameDataXMLParser* parser = GameDataXMLParser::parseWithString(input.c_str())) {
        (void)parser->getInfo();
    }
    return 0;
}
