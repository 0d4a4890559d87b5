/*
 * Resolves file names to paths, reads whole files and replaces files atomically. Reads go through
 * fullPathForFilename(), which tries the search paths and then the root; writes and removals go
 * through writeTarget(), which maps relative names into the writable folder. One mutex guards the
 * root, the search paths and the writable path. It is held while a name is looked up, but not
 * while contents are read or written.
 */
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// stat follows symbolic links, so a link to a regular file counts, while folders, pipes and
// devices do not.
bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string joinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty()) {
        return name;
    }
    if (directory.back() == '/') {
        return directory + name;
    }
    return directory + "/" + name;
}

// The name comes from the running executable's link, so renaming the program also changes its
// default writable folder.
std::string programName()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error || self.filename().empty()) {
        return "engine";
    }
    return self.filename().string();
}

std::string defaultWritablePath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    // A relative value is passed over, as it would make the folder depend on the current
    // directory.
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        base = fs::temp_directory_path().string();
    }
    return joinPath(base, programName()) + "/";
}

template <typename Container> Container readWholeFile(const std::string& path)
{
    Container contents;
    // Opening a pipe could block and a folder can open yet fail to read, so both are ruled out
    // first.
    if (!isRegularFile(path)) {
        return contents;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return contents;
    }
    char buffer[64 * 1024];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        contents.insert(contents.end(), buffer, buffer + count);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        log("FileUtils: could not read %s", path.c_str());
        // Drops what was read so far, so a caller never takes half a file for a whole one.
        contents.clear();
    }
    return contents;
}

// write may accept fewer bytes than asked: if it takes 6 of 10, the next round starts at offset 6
// with 4 left. A call interrupted by a signal is simply repeated.
bool writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too.
void syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a failure here is not reported.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileUtils& FileUtils::getInstance()
{
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& directory)
{
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = directory;
    // Raised after the change and under the same lock, so a caller that sees the new number looks
    // up with the new root.
    ++lookupGeneration_;
}

std::string FileUtils::getResourceRoot() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

void FileUtils::addSearchPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(path);
    ++lookupGeneration_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
    ++lookupGeneration_;
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

// The caller must hold mutex_: this reads resourceRoot_ without locking, and locking again here
// would deadlock.
std::string FileUtils::resolveDirectory(const std::string& directory) const
{
    if (isAbsolutePath(directory)) {
        return directory;
    }
    return joinPath(resourceRoot_, directory);
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    if (filename.empty()) {
        return {};
    }
    // Returned without checking the disk, which is why isFileExist() tests the result again.
    if (isAbsolutePath(filename)) {
        return filename;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& searchPath : searchPaths_) {
        // With root "/game" and search path "res", "a.png" is tried as "/game/res/a.png".
        const std::string candidate = joinPath(resolveDirectory(searchPath), filename);
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    const std::string inRoot = joinPath(resourceRoot_, filename);
    if (isRegularFile(inRoot)) {
        return inRoot;
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    return isRegularFile(fullPathForFilename(filename));
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    return readWholeFile<std::string>(fullPathForFilename(filename));
}

std::vector<char> FileUtils::getDataFromFile(const std::string& filename) const
{
    return readWholeFile<std::vector<char>>(fullPathForFilename(filename));
}

void FileUtils::setWritablePath(const std::string& directory)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty value stays empty, which makes getWritablePath() go back to the default.
    writablePath_ = directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

std::string FileUtils::getWritablePath() const
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (writablePath_.empty()) {
            writablePath_ = defaultWritablePath();
        }
        path = writablePath_;
    }
    // Works on the copy, outside the lock, so disk access here does not hold up lookups. The path
    // is returned even if creation fails.
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        log("FileUtils: could not create the writable folder %s: %s", path.c_str(), error.message().c_str());
    }
    return path;
}

// An empty result means the name was refused, and callers must stop there. Absolute paths pass
// through unchanged.
std::string FileUtils::writeTarget(const std::string& path) const
{
    if (isAbsolutePath(path)) {
        return path;
    }
    if (!isSafeRelativeName(path)) {
        log("FileUtils: refusing the file name \"%s\": it leaves the writable folder", path.c_str());
        return {};
    }
    // Plain joining works because the writable path ends in '/'.
    return getWritablePath() + path;
}

bool FileUtils::writeStringToFile(const std::string& content, const std::string& path) const
{
    return writeDataToFile(content.data(), content.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<char>& data, const std::string& path) const
{
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const char* data, size_t length, const std::string& path) const
{
    if (path.empty()) {
        log("FileUtils: write without a file name");
        return false;
    }
    const std::string target = writeTarget(path);
    if (target.empty()) {
        return false;
    }
    const std::string directory = fs::path(target).parent_path().string();
    // Not checked here: if the folder is still absent, creating the temporary file fails and logs
    // the reason.
    std::error_code error;
    if (!directory.empty()) {
        fs::create_directories(directory, error);
    }

    // It sits beside the target because rename cannot cross file systems. mkostemp overwrites the
    // X's in place, so the string then holds the real name.
    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        log("FileUtils: could not write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    // Holds the first error, since later calls may overwrite errno.
    int failure = 0;
    // The data must reach the disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (!writeAll(fd, data, length) || ::fsync(fd) != 0) {
        failure = errno;
    }
    ::fchmod(fd, 0644); // mkstemp makes 0600; give the file the usual permissions
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        log("FileUtils: could not write %s: %s", target.c_str(), std::strerror(failure));
        ::unlink(temporary.c_str());
        return false;
    }
    // Comes after the rename, as it is the new folder entry that has to be flushed.
    syncDirectory(directory);
    return true;
}

bool FileUtils::removeFile(const std::string& path) const
{
    // An empty path is caught first so that writeTarget() does not log it as a refused name.
    const std::string target = path.empty() ? std::string() : writeTarget(path);
    return !target.empty() && ::unlink(target.c_str()) == 0;
}

bool FileUtils::isSafeRelativeName(const std::string& name)
{
    // An embedded NUL would cut the name short once it is passed on as a C string.
    if (name.empty() || isAbsolutePath(name) || name.find('\0') != std::string::npos) {
        return false;
    }
    bool namesSomething = false;
    size_t start = 0;
    // Using <= lets the piece after a trailing slash be seen: "a/" yields "a" and "". Whole
    // components are compared, so "a..b" passes, "a/../b" fails, and "./" fails because it names
    // nothing.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        const std::string component = name.substr(start, end - start);
        if (component == "..") {
            return false;
        }
        if (!component.empty() && component != ".") {
            namesSomething = true;
        }
        start = end + 1;
    }
    return namesSomething;
}

} // namespace engine
