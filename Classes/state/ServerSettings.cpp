#include "state/ServerSettings.h"

namespace {
std::string& promotionUrl()
{
    static std::string url = "http://127.0.0.1:18000/";
    return url;
}
} // namespace

std::string ServerSettings::getPromotionServerUrl() { return promotionUrl(); }

void ServerSettings::setPromotionServerUrl(std::string url)
{
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
    promotionUrl() = std::move(url);
}
