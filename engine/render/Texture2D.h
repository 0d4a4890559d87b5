#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A decoded image: RGBA bytes (straight alpha, rows top to bottom). The
// renderer keeps what it made of the texture in the backend slot, dropped
// with the texture or when the pixels change.
class Texture2D : public Ref {
public:
    struct BackendData {
        virtual ~BackendData() = default;
    };

    // Decodes a PNG (or any format SDL_image reads) at a full path; null on failure.
    static Texture2D* createFromFile(const std::string& fullPath);
    static Texture2D* createFromPixels(int width, int height, std::vector<uint8_t> rgba);
    bool init(int width, int height, std::vector<uint8_t> rgba);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Alpha at a pixel (x right, y down); 0 outside.
    uint8_t alphaAt(int x, int y) const;
    void replacePixels(std::vector<uint8_t> rgba);
    // Changes whenever the pixels do, so caches built from them can tell.
    uint64_t getVersion() const { return version_; }

    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }

    BackendData* getBackendData() const { return backend_.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { backend_ = std::move(data); }

    // Decodes without creating the Ref (worker threads): false on failure.
    static bool decodeFile(const std::string& fullPath, int& width, int& height, std::vector<uint8_t>& rgba,
                           std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string path_;
    uint64_t version_ = 1;
    std::unique_ptr<BackendData> backend_;
};

} // namespace engine
