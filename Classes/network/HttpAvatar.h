#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Sprite.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class HttpClient;
class HttpResponse;
} // namespace engine

// The built-in avatar index of a reference ("1" is 0, "2" is 1), or -1 for
// anything else, picture addresses included.
int GetAvatarIndex(const std::string& avatar);

// Shows player avatars in sprites: a built-in picture for a small number,
// otherwise a web picture, downloaded once per run into the writable path
// and shown from that file (which also serves later runs at once).
// Main thread only.
class HttpAvatar {
public:
    struct AvatarInfo {
        enum PictureType : int { JPG = 0, PNG = 1 };

        AvatarInfo() = default;
        AvatarInfo(std::string url, std::string fileName, engine::Size size, PictureType type);
        void setFileName(std::string name, PictureType type);

        std::string url;
        std::string fileName;
        engine::Size size;
    };

    static constexpr int kTimeoutSeconds = 3;
    // File names longer than this are replaced by a hashed name.
    static constexpr size_t kMaxFileName = 160;

    static HttpAvatar* getInstance();
    // Tests: a new run (nothing downloaded, nothing pending).
    static void destroyInstance();

    void pushBack(std::string url, engine::Sprite* sprite, std::string fileName, engine::Size size,
                  AvatarInfo::PictureType type);
    void pushBack(const AvatarInfo& info, engine::Sprite* sprite);
    void eraseSprite(engine::Sprite* sprite);

    // The cache file's name inside the writable path for an avatar: the
    // name given with "/" made "-", or, when that is no safe plain file
    // name, one made from a hash of the picture address.
    static std::string cacheFileName(const std::string& url, const std::string& fileName);

    const std::vector<std::string>& getDownloadedFiles() const { return downloadedFiles; }
    const std::vector<std::string>& getPendingFiles() const { return pendingFiles; }
    size_t waitingSpriteCount(const std::string& fileName) const;

    ~HttpAvatar();
    HttpAvatar(const HttpAvatar&) = delete;
    HttpAvatar& operator=(const HttpAvatar&) = delete;

private:
    HttpAvatar();
    void getHttpPicture(const std::string& fileName, const AvatarInfo& info, engine::Sprite* sprite);
    void onGetPictureFinished(engine::HttpClient* client, engine::HttpResponse* response);
    static void spriteSetTexture(engine::Sprite* sprite, const std::string& path, engine::Size size);
    static bool storePicture(const std::vector<char>& bytes, const std::string& fileName);

    std::map<std::string, std::pair<AvatarInfo, std::vector<engine::RefPtr<engine::Sprite>>>> waitingSprites;
    std::vector<std::string> downloadedFiles;
    std::vector<std::string> pendingFiles;
    std::shared_ptr<bool> alive_;
};
