/*
 * Serves regular files below one root folder, each read whole into a Reply. open() fixes the
 * canonical root, resolve() turns a request path into a real file inside it, and serve() reads
 * that file. Whatever goes wrong gives the same 404, so a reply does not reveal whether a file
 * exists but was refused.
 */
#include "StaticFolder.h"

#include <algorithm>
#include <fstream>

namespace scoreserver {

namespace {

constexpr std::uintmax_t kMaxFileSize = 16u * 1024u * 1024u;

std::string contentTypeFor(const std::filesystem::path& file)
{
    // The comparison is case-sensitive: "a.PNG" is sent as application/octet-stream.
    const std::string ext = file.extension().string();
    if (ext == ".xml") {
        return "application/xml";
    }
    if (ext == ".png") {
        return "image/png";
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        return "image/jpeg";
    }
    if (ext == ".json") {
        return "application/json";
    }
    return "application/octet-stream";
}

Reply plain(int status, const char* text)
{
    Reply reply;
    reply.status = status;
    reply.body = text;
    reply.contentType = "text/plain";
    return reply;
}

// True when path lies inside root; both are canonical.
bool isInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    // Compares whole path components, so /srv/files2 is not inside /srv/files. The root itself
    // does not count as inside.
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (p == path.end() || *r != *p) {
            return false;
        }
    }
    return p != path.end();
}

} // namespace

bool StaticFolder::open(const std::string& folder)
{
    std::error_code ec;
    // On failure root_ becomes empty, and resolve() then refuses every path.
    root_ = std::filesystem::canonical(folder, ec);
    return !ec && std::filesystem::is_directory(root_, ec);
}

std::optional<std::filesystem::path> StaticFolder::resolve(const std::string& requestPath) const
{
    if (root_.empty() || requestPath.size() < 2 || requestPath.front() != '/') {
        return std::nullopt;
    }
    std::filesystem::path candidate = root_;
    std::size_t start = 1;
    // "/img/a.png" gives "img" from 1 to 4, then "a.png" from 5 to 10, and start 11 ends the loop.
    // The <= lets a trailing slash yield one last empty segment, which is refused.
    while (start <= requestPath.size()) {
        const std::size_t end = std::min(requestPath.find('/', start), requestPath.size());
        const std::string segment = requestPath.substr(start, end - start);
        // The leading dot rule covers "." and ".." as well as hidden files.
        if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string::npos ||
            segment.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        candidate /= segment;
        start = end + 1;
    }
    // A symbolic link may still point elsewhere: compare where the file really is.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(candidate, ec);
    if (ec || !isInside(root_, real) || !std::filesystem::is_regular_file(real, ec)) {
        return std::nullopt;
    }
    return real;
}

Reply StaticFolder::serve(const std::string& requestPath) const
{
    const auto file = resolve(requestPath);
    if (!file) {
        return plain(404, "not found");
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(*file, ec);
    // The file is held in memory, hence the cap of 16777216 bytes.
    if (ec || size > kMaxFileSize) {
        return plain(404, "not found");
    }
    std::ifstream in(*file, std::ios::binary);
    if (!in) {
        return plain(404, "not found");
    }
    Reply reply;
    reply.body.resize(static_cast<std::size_t>(size));
    // If the file shrank after its size was taken, the read falls short and fails.
    if (!in.read(reply.body.data(), static_cast<std::streamsize>(size))) {
        return plain(404, "not found");
    }
    reply.contentType = contentTypeFor(*file);
    return reply;
}

} // namespace scoreserver
