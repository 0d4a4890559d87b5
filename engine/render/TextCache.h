#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture2D.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace engine {

// Drawn texts kept by everything that shapes their picture (font file and
// size, lines, box, colours, outline, shadow), so a label showing a text
// drawn before reuses the picture instead of rasterising it again: a list
// row coming back into view costs no text drawing. The least recently used
// pictures go once their pixels pass the byte bound; a picture larger than
// a quarter of the bound is not kept. Main thread only.
class TextCache {
public:
    static constexpr size_t kDefaultByteLimit = 12u * 1024u * 1024u;

    struct Picture {
        RefPtr<Texture2D> texture;
        Rect rect; // where the label draws it, in its node space
    };

    static TextCache& getInstance();

    // The picture kept under `key`, now the most recently used; null when none.
    const Picture* find(const std::string& key);
    void insert(const std::string& key, Texture2D* texture, const Rect& rect);

    void setByteLimit(size_t bytes);
    size_t byteLimit() const { return byteLimit_; }
    size_t bytes() const { return bytes_; }
    size_t size() const { return entries_.size(); }
    uint64_t hits() const { return hits_; }
    uint64_t misses() const { return misses_; }
    void clear();

private:
    TextCache() = default;
    void evictTo(size_t bytes);

    struct Entry {
        std::string key;
        Picture picture;
        size_t bytes = 0;
    };
    std::list<Entry> order_; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> entries_;
    size_t byteLimit_ = kDefaultByteLimit;
    size_t bytes_ = 0;
    uint64_t hits_ = 0;
    uint64_t misses_ = 0;
};

} // namespace engine
