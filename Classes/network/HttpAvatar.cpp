/*
 * Puts an avatar into a sprite, either a built-in frame or a web picture kept as a file. pushBack
 * decides which; for a web picture, getHttpPicture shows a file from an earlier run at once and
 * still downloads a fresh one. Sprites wait in waitingSprites under the cache file name, which is
 * also the request's tag, so onGetPictureFinished can find them, store the picture and show it. A
 * name is in pendingFiles from its first request and moves to downloadedFiles on success; either
 * list prevents a second download in the same run.
 */
#include "network/HttpAvatar.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/render/Texture2D.h"
#include "parsers/StringReplace.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<HttpAvatar>& instanceSlot()
{
    static std::unique_ptr<HttpAvatar> instance;
    return instance;
}

bool isWebAddress(const std::string& url)
{
    std::string start = url.substr(0, 8);
    std::transform(start.begin(), start.end(), start.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return start.rfind("http://", 0) == 0 || start.rfind("https://", 0) == 0;
}

uint64_t fnv1a(const std::string& text)
{
    uint64_t hash = 1469598103934665603ULL;
    // Read as unsigned, so bytes above 0x7f are not sign-extended into the hash. The result
    // depends on the text alone, which lets a later run find the same file again.
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

bool isPlainFileName(const std::string& name)
{
    // A leading dot rules out "." and ".." as well as a bare extension such as ".jpg". The empty
    // test must precede front().
    if (name.empty() || name.size() > HttpAvatar::kMaxFileName || name.front() == '.' ||
        !engine::FileUtils::isSafeRelativeName(name) || name.find('/') != std::string::npos) {
        return false;
    }
    return std::none_of(name.begin(), name.end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7f || c == '\\'; });
}

} // namespace

int GetAvatarIndex(const std::string& avatar)
{
    // Parsing stops at the first other character: "2" and "2x" both give index 1, while an address
    // starting with "http" reads as 0 and gives -1.
    const long value = std::strtol(avatar.c_str(), nullptr, 10); // blanks, a sign, digits; 0 without
    const long index = value - 1;
    return index < 0 ? -1 : static_cast<int>(std::min<long>(index, INT_MAX));
}

HttpAvatar::AvatarInfo::AvatarInfo(std::string url_, std::string fileName_, engine::Size size_,
                                   PictureType type)
    : url(std::move(url_)), size(size_)
{
    setFileName(std::move(fileName_), type);
}

void HttpAvatar::AvatarInfo::setFileName(std::string name, PictureType type)
{
    // An empty name becomes just ".jpg" or ".png", which cacheFileName later replaces by a hashed
    // name. The match is case-sensitive, so "a.JPG" becomes "a.JPG.jpg".
    if (type == JPG && name.find(".jpg") == std::string::npos) {
        name += ".jpg";
    } else if (type == PNG && name.find(".png") == std::string::npos) {
        name += ".png";
    }
    fileName = std::move(name);
}

HttpAvatar* HttpAvatar::getInstance()
{
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new HttpAvatar());
    }
    return slot.get();
}

void HttpAvatar::destroyInstance()
{
    // Destroying the object expires alive_, so a response that arrives later is dropped. Sprites
    // still waiting are released with the map.
    instanceSlot().reset();
}

HttpAvatar::HttpAvatar() : alive_(std::make_shared<bool>(true))
{
}
HttpAvatar::~HttpAvatar() = default;

std::string HttpAvatar::cacheFileName(const std::string& url, const std::string& fileName)
{
    std::string name = fileName;
    // "u/7.jpg" becomes "u-7.jpg", which keeps every picture directly in the writable path.
    myStringReplace(name, "/", "-");
    if (isPlainFileName(name)) {
        return name;
    }
    char hashed[40];
    // The name takes 27 characters plus the terminator, so it fits the buffer. Address and name
    // are both hashed, so two addresses sharing an unusable name normally get different files.
    std::snprintf(hashed, sizeof hashed, "avatar-%016llx.jpg",
                  static_cast<unsigned long long>(fnv1a(url + "\n" + fileName)));
    return hashed;
}

size_t HttpAvatar::waitingSpriteCount(const std::string& fileName) const
{
    // find() does not create an entry for an unknown name, as operator[] would. The key is the
    // name from cacheFileName, not the one the caller gave.
    const auto found = waitingSprites.find(fileName);
    return found == waitingSprites.end() ? 0 : found->second.second.size();
}

void HttpAvatar::pushBack(std::string url, engine::Sprite* sprite, std::string fileName, engine::Size size,
                          AvatarInfo::PictureType type)
{
    pushBack(AvatarInfo(std::move(url), std::move(fileName), size, type), sprite);
}

void HttpAvatar::pushBack(const AvatarInfo& info, engine::Sprite* sprite)
{
    // A missing address or file name selects the first built-in picture instead of a download.
    int index = info.url.empty() || info.fileName.empty() ? 0 : GetAvatarIndex(info.url);
    if (index >= 0) {
        if (!sprite) {
            return;
        }
        // Two built-in frames can be chosen, avatar_1.png and avatar_2.png; higher numbers fall
        // back to the first. "7" gives index 6 and so avatar_1.png.
        if (index > 1) {
            index = 0;
        }
        sprite->setSpriteFrame(engine::formatString("avatar_%d.png", index + 1));
        // Measured after the frame is set, because the scale depends on the new picture: a 160
        // wide frame for a size of 80 gets scale 0.5. The test avoids dividing by zero.
        const engine::Size content = sprite->getContentSize();
        if (content.width > 0.0f && content.height > 0.0f) {
            sprite->setScaleX(info.size.width / content.width);
            sprite->setScaleY(info.size.height / content.height);
        }
        return;
    }
    // A null sprite is allowed here, unlike for built-in pictures: the file is then fetched ahead
    // of use.
    getHttpPicture(cacheFileName(info.url, info.fileName), info, sprite);
}

void HttpAvatar::getHttpPicture(const std::string& fileName, const AvatarInfo& info, engine::Sprite* sprite)
{
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + fileName;
    if (sprite && files.isFileExist(path)) {
        spriteSetTexture(sprite, path, info.size);
    }
    // Tested after the file has been shown, so a sprite arriving after the download still gets its
    // picture.
    if (std::find(downloadedFiles.begin(), downloadedFiles.end(), fileName) != downloadedFiles.end()) {
        return;
    }
    if (!isWebAddress(info.url)) {
        // Never fetched, so no sprite waits for it (it would be held for the run).
        if (std::find(pendingFiles.begin(), pendingFiles.end(), fileName) == pendingFiles.end()) {
            pendingFiles.push_back(fileName);
            engine::log("HttpAvatar: not a web address, not fetched");
        }
        return;
    }
    // Joined even when the download is already running, so one response serves all sprites waiting
    // for this name. The latest info replaces the earlier one.
    auto& entry = waitingSprites[fileName];
    if (sprite) {
        entry.second.emplace_back(sprite);
    }
    entry.first = info;
    // onGetPictureFinished stores the file and erases the entry by this name, so it must equal the
    // map key, not the caller's name.
    entry.first.fileName = fileName;
    if (std::find(pendingFiles.begin(), pendingFiles.end(), fileName) != pendingFiles.end()) {
        return;
    }
    pendingFiles.push_back(fileName);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setUrl(info.url);
    request->setTag(fileName);
    std::weak_ptr<bool> alive = alive_;
    request->setResponseCallback([this, alive](engine::HttpClient* client, engine::HttpResponse* response) {
        if (alive.lock()) {
            onGetPictureFinished(client, response);
        }
    });
    engine::HttpClient* client = engine::HttpClient::getInstance();
    // HttpOnline uses the same client with its own timeouts, so they are set before each send.
    client->setTimeoutForConnect(kTimeoutSeconds);
    client->setTimeoutForRead(kTimeoutSeconds);
    client->sendImmediate(request);
}

bool HttpAvatar::storePicture(const std::vector<char>& bytes, const std::string& fileName)
{
    // Decoded from a side file first, so that an error page never replaces
    // a good picture from an earlier run.
    engine::FileUtils& files = engine::FileUtils::getInstance();
    const std::string part = fileName + ".part";
    if (!files.writeDataToFile(bytes, part)) {
        return false;
    }
    const std::string partPath = files.getWritablePath() + part;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    // The pixels are thrown away; decoding serves only as the test that the bytes are a picture.
    if (!engine::Texture2D::decodeFile(partPath, width, height, rgba, error)) {
        engine::log("HttpAvatar: the download for %s is no picture: %s", fileName.c_str(), error.c_str());
        files.removeFile(part);
        return false;
    }
    std::error_code failed;
    // Both names lie in the same directory, so the rename replaces the old picture without
    // copying. The error_code form reports failure instead of throwing.
    std::filesystem::rename(partPath, files.getWritablePath() + fileName, failed);
    if (failed) {
        engine::log("HttpAvatar: cannot store %s: %s", fileName.c_str(), failed.message().c_str());
        files.removeFile(part);
        return false;
    }
    return true;
}

void HttpAvatar::onGetPictureFinished(engine::HttpClient*, engine::HttpResponse* response)
{
    if (!response || !response->isSucceed()) {
        return; // stays pending: not asked again this run
    }
    const auto found = waitingSprites.find(response->getTag());
    if (found == waitingSprites.end()) {
        return;
    }
    // Copied, as are the sprites below, so the loop and the final erase do not rely on the map
    // entry staying unchanged.
    const AvatarInfo info = found->second.first;
    if (!storePicture(response->getResponseData(), info.fileName)) {
        return;
    }
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + info.fileName;
    const auto sprites = found->second.second;
    for (const auto& sprite : sprites) {
        if (sprite) {
            spriteSetTexture(sprite.get(), path, info.size);
        }
    }
    downloadedFiles.push_back(info.fileName);
    pendingFiles.erase(std::remove(pendingFiles.begin(), pendingFiles.end(), info.fileName),
                       pendingFiles.end());
    waitingSprites.erase(info.fileName);
}

void HttpAvatar::spriteSetTexture(engine::Sprite* sprite, const std::string& path, engine::Size)
{
    engine::log("HttpAvatar: set picture %s", path.c_str());
    // Taken before the texture changes, to keep the size on screen: a sprite shown 50 wide that
    // receives a 200 wide picture gets scale 0.25.
    const engine::Size target = sprite->getBoundingBox().size;
    // Straight from the file, not the texture cache: a new download must show.
    engine::Texture2D* texture =
        engine::Texture2D::createFromFile(engine::FileUtils::getInstance().fullPathForFilename(path));
    if (texture) {
        sprite->setTexture(texture);
    } else {
        sprite->setSpriteFrame("avatar_1.png");
    }
    const engine::Size content = sprite->getContentSize();
    if (content.width > 0.0f && content.height > 0.0f) {
        sprite->setScaleX(target.width / content.width);
        sprite->setScaleY(target.height / content.height);
    }
    engine::log("HttpAvatar: picture set %s", path.c_str());
}

void HttpAvatar::eraseSprite(engine::Sprite* sprite)
{
    // The wait list holds a counted reference that keeps the sprite alive. One call removes one
    // such reference, then returns at once because erase has invalidated the iterators in use.
    for (auto& entry : waitingSprites) {
        auto& sprites = entry.second.second;
        const auto found = std::find(sprites.begin(), sprites.end(), sprite);
        if (found != sprites.end()) {
            sprites.erase(found);
            return;
        }
    }
}
