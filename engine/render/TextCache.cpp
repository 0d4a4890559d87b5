/*
 * Keeps drawn text pictures in a list ordered by last use, with a hash map from key to list
 * position, and evicts from the back to stay within a byte limit. The list, the map and bytes_
 * must change together.
 */
#include "engine/render/TextCache.h"

namespace engine {

TextCache& TextCache::getInstance()
{
    // Never destroyed: its textures may hold renderer slots that must not
    // be freed after the renderers' own statics at exit.
    static TextCache* instance = new TextCache();
    return *instance;
}

const TextCache::Picture* TextCache::find(const std::string& key)
{
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    // Moves the node without copying it, so the iterator stored in entries_ stays valid.
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->picture;
}

void TextCache::insert(const std::string& key, Texture2D* texture, const Rect& rect)
{
    if (!texture) {
        return;
    }
    const size_t bytes = texture->getPixels().size();
    // With the default limit, pictures above 3 MiB are refused. This also keeps byteLimit_ - bytes
    // below from wrapping around.
    if (bytes > byteLimit_ / 4) {
        return;
    }
    auto existing = entries_.find(key);
    if (existing != entries_.end()) {
        bytes_ -= existing->second->bytes;
        order_.erase(existing->second);
        entries_.erase(existing);
    }
    // Makes room first, so the new picture cannot be evicted by its own insertion.
    evictTo(byteLimit_ - bytes);
    order_.push_front(Entry{key, Picture{RefPtr<Texture2D>(texture), rect}, bytes});
    entries_[key] = order_.begin();
    bytes_ += bytes;
}

void TextCache::setByteLimit(size_t bytes)
{
    byteLimit_ = bytes;
    evictTo(bytes);
}

void TextCache::clear()
{
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

void TextCache::evictTo(size_t bytes)
{
    while (bytes_ > bytes && !order_.empty()) {
        const Entry& last = order_.back();
        bytes_ -= last.bytes;
        // Runs before pop_back because last.key lives in the node being removed.
        entries_.erase(last.key);
        order_.pop_back();
    }
}

} // namespace engine
