/*
 * Holds the two base URLs for the length of the run; setters replace them and getters return
 * copies. Nothing is saved, so a changed address has to be set again at each start.
 */
#include "state/ServerSettings.h"

#ifndef ARPENWELL_SCORE_SERVER_HOST
#define ARPENWELL_SCORE_SERVER_HOST "127.0.0.1"
#endif

namespace {
std::string& promotionUrl()
{
    static std::string url = "http://127.0.0.1:18000/";
    return url;
}

std::string& scoreUrl()
{
    static std::string url = std::string("http://") + ARPENWELL_SCORE_SERVER_HOST + ":18000/";
    return url;
}
} // namespace

std::string ServerSettings::getPromotionServerUrl()
{
    return promotionUrl();
}

void ServerSettings::setPromotionServerUrl(std::string url)
{
    // An empty URL stays empty, and the test also keeps back() off an empty string.
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
    promotionUrl() = std::move(url);
}

std::string ServerSettings::getScoreServerUrl()
{
    return scoreUrl();
}

void ServerSettings::setScoreServerUrl(std::string url)
{
    if (!url.empty() && url.back() != '/') {
        url += '/';
    }
    scoreUrl() = std::move(url);
}

void ServerSettings::setScoreServerHost(const std::string& host)
{
    // Rebuilds the whole URL, so a scheme, port or path set earlier is lost.
    scoreUrl() = "http://" + host + ":18000/";
}
