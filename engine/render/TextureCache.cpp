/*
 * Keeps one texture per resolved path, loaded either on the calling thread or through a single
 * worker. For an asynchronous load the worker only decodes; a closure posted to the main-thread
 * queue then creates the texture, stores it and runs the callback, so the worker never touches the
 * map. The worker starts with the first asynchronous request that is made and is joined when the
 * cache is destroyed.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"

#include <SDL_thread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine {

// One worker decodes files in order; results go back through the main-thread queue.
struct TextureCache::AsyncLoader {
    struct Job {
        std::string key;
        // Called on the worker thread with the success flag, width, height and pixels.
        std::function<void(bool, int, int, std::vector<uint8_t>)> done;
    };

    // Guards jobs, busy and quit.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool quit = false;
    // Declared last because members are built in this order: the thread starts at once and uses
    // everything above.
    std::thread worker;

    AsyncLoader() : worker([this] { run(); }) {}
    // Jobs still queued are dropped without their done call; one already being decoded is finished
    // before join returns.
    ~AsyncLoader()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        worker.join();
    }

    void push(Job job)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }

    // Returning means that the results were posted, not that the callbacks have run.
    void waitIdle()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // An empty queue isn't enough, since the job being decoded has already been taken out of
        // it.
        idle.wait(lock, [this] { return jobs.empty() && !busy; });
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return quit || !jobs.empty(); });
                // Tested before the queue is looked at, so shutdown doesn't work through the
                // remaining jobs.
                if (quit) {
                    // SDL keeps an error buffer per thread and frees it only
                    // for threads it started itself.
                    SDL_TLSCleanup();
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
                // Set under the same lock as the pop, so waitIdle can't see an empty queue and an
                // idle worker in between. The lock ends with this block, leaving push free during
                // decoding.
                busy = true;
            }
            int width = 0, height = 0;
            std::vector<uint8_t> rgba;
            std::string error;
            const bool ok = !job.key.empty() && Texture2D::decodeFile(job.key, width, height, rgba, error);
            if (!ok) {
                log("TextureCache: cannot load \"%s\" %s", job.key.c_str(), error.c_str());
            }
            // Must come before busy is cleared, or waitIdle could return with the result not yet
            // posted.
            job.done(ok, width, height, std::move(rgba));
            {
                std::lock_guard<std::mutex> lock(mutex);
                busy = false;
            }
            idle.notify_all();
        }
    }
};

TextureCache& TextureCache::getInstance()
{
    static TextureCache cache;
    return cache;
}

TextureCache::TextureCache()
{
    // The loader thread posts to the queue until the cache joins it at exit,
    // so the queue must be made first and so outlive the cache.
    MainThreadQueue::instance();
}

// Defined here, where AsyncLoader is complete, as unique_ptr needs for deletion. loader_ is
// declared after textures_ and so is destroyed first.
TextureCache::~TextureCache() = default;

// A name that isn't found comes back unchanged. The loading methods recognize this case by the key
// not being an absolute path.
std::string TextureCache::keyFor(const std::string& filename) const
{
    if (filename.empty()) {
        return {};
    }
    const std::string full = FileUtils::getInstance().fullPathForFilename(filename);
    return full.empty() ? filename : full;
}

Texture2D* TextureCache::addImage(const std::string& filename)
{
    const std::string key = keyFor(filename);
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        return it->second.get();
    }
    if (key.empty() || !FileUtils::isAbsolutePath(key)) {
        log("TextureCache: image \"%s\" not found", filename.c_str());
        return nullptr;
    }
    Texture2D* texture = Texture2D::createFromFile(key);
    // Failures aren't stored, so the next call for this file tries again.
    if (texture) {
        textures_[key] = texture;
    }
    return texture;
}

void TextureCache::addImageAsync(const std::string& filename, std::function<void(Texture2D*)> callback)
{
    const std::string key = keyFor(filename);
    if (!loader_) {
        loader_ = std::make_unique<AsyncLoader>();
    }
    const bool found = !key.empty() && FileUtils::isAbsolutePath(key);
    auto finish = [this, key, callback](bool ok, int width, int height, std::vector<uint8_t> rgba) {
        // The closure is mutable so that the pixels can be moved out of it into the texture.
        MainThreadQueue::instance().post(
            [this, key, callback, ok, width, height, pixels = std::move(rgba)]() mutable {
                Texture2D* texture = nullptr;
                // Another load may have stored this key during decoding. The stored texture wins
                // and the new pixels are discarded, so users of one key share one texture.
                auto cached = textures_.find(key);
                if (cached != textures_.end()) {
                    texture = cached->second.get();
                } else if (ok) {
                    texture = Texture2D::createFromPixels(width, height, std::move(pixels));
                    if (texture) {
                        texture->setPath(key);
                        textures_[key] = texture;
                    }
                }
                if (callback) {
                    callback(texture);
                }
            });
    };
    if (!found) {
        log("TextureCache: image \"%s\" not found", filename.c_str());
        // Takes the same way through the queue as a decoded file, so the caller gets its null from
        // there too.
        finish(false, 0, 0, {});
        return;
    }
    loader_->push({key, finish});
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = textures_.find(keyFor(key));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    textures_.erase(keyFor(key));
}

void TextureCache::removeTexture(Texture2D* texture)
{
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the map's own reference. A raw pointer from addImage doesn't add to it,
        // so a caller that wants to keep the texture must hold a reference.
        it = it->second->getReferenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::waitForAsyncLoads()
{
    if (loader_) {
        loader_->waitIdle();
    }
}

} // namespace engine
