/*
 * Ties a scratch folder to one object's life: the constructor makes it, file() builds names inside
 * it, the destructor deletes the tree.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system temp folder, removed with its contents.
class TempDirectory {
public:
    TempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "arpenwell-test-XXXXXX").string();
        // mkdtemp writes the final name into the buffer; if it fails, path_ stays empty and the
        // destructor removes nothing.
        if (::mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~TempDirectory()
    {
        // With an error_code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    // A copy would delete the folder while the other object still used it.
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace testsupport
