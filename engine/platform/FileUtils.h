#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Finds resources through an ordered list of search paths and reads and
// writes whole files. Reads never fail loudly: a missing or unreadable file
// reads as empty. Writes are atomic, so a crash leaves the old file or the new
// one, never a torn mix. Safe to call from any thread.
class FileUtils {
public:
    static FileUtils& getInstance();

    // Folder the relative search paths are resolved against. Empty (the
    // default) means the current working directory.
    void setResourceRoot(const std::string& directory);
    std::string getResourceRoot() const;

    // Search paths as given (relative ones are resolved at lookup time).
    void addSearchPath(const std::string& path);
    void setSearchPaths(const std::vector<std::string>& paths);
    std::vector<std::string> getSearchPaths() const;
    // Changes whenever the root or the search paths do, so callers may keep
    // what a name resolved to until then.
    unsigned lookupGeneration() const { return lookupGeneration_.load(); }

    // Absolute names come back as they are. Other names are looked up through
    // every search path in order, then in the resource root itself; the first
    // regular file found wins. Empty when nothing is found.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;

    // Whole file contents; empty for a missing or unreadable file.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<char> getDataFromFile(const std::string& filename) const;

    // Folder for files the program writes, ending in '/'; created when asked
    // for. Defaults to $XDG_DATA_HOME/<program> (~/.local/share/<program>).
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

    // Replaces the file atomically (temporary file in the same folder, flushed
    // to disk, renamed over the target). A relative path is taken inside the
    // writable path and refused when it would leave it (see
    // isSafeRelativeName); missing parent folders are created. False on failure,
    // which leaves any earlier file untouched.
    bool writeStringToFile(const std::string& content, const std::string& path) const;
    bool writeDataToFile(const std::vector<char>& data, const std::string& path) const;
    bool writeDataToFile(const char* data, size_t length, const std::string& path) const;
    // Relative paths as for writing. False when nothing was removed.
    bool removeFile(const std::string& path) const;

    // For file names built from outside input (server replies, game data)
    // before they are joined to a folder: true only for a non-empty relative
    // name without ".." components or NUL bytes that names something below
    // the folder, not the folder itself.
    static bool isSafeRelativeName(const std::string& name);
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

private:
    FileUtils() = default;
    std::string resolveDirectory(const std::string& directory) const;
    std::string writeTarget(const std::string& path) const;

    mutable std::mutex mutex_;
    std::atomic<unsigned> lookupGeneration_{0};
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
};

} // namespace engine
