#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The key-value store of player settings and progress: one SQLite file in
// the writable path. Values keep their type (integer, real, text), so
// numbers never pass through locale-dependent text. Every set is its own
// durable transaction: once it returns, a crash or a kill does not lose it.
// A damaged file is set aside at start-up and play goes on with a fresh
// store. Main thread only.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.sqlite";

    // The process-wide store at <writable path>/UserDefault.sqlite, opened on
    // first use.
    static UserDefault& getInstance();
    // Closes the process-wide store; the next getInstance() opens it again.
    static void destroyInstance();

    // Opens (or creates) the store in the given file.
    explicit UserDefault(const std::string& filePath);
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // A missing key, or a stored value that cannot be read as the asked
    // type, gives the default. Numbers convert between integer and real;
    // text converts to a number only when all of it is a number written the
    // C way ("." as the decimal point, whatever the locale).
    int getInt(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    double getDouble(const std::string& key, double defaultValue = 0.0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;

    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);

    // Makes the sets of its lifetime one durable transaction, so a kill
    // keeps all of them or none (a purchase never pays without the song).
    // Nested groups join the outermost one. Reads inside see the new values.
    class WriteGroup {
    public:
        explicit WriteGroup(UserDefault& store);
        ~WriteGroup();
        WriteGroup(const WriteGroup&) = delete;
        WriteGroup& operator=(const WriteGroup&) = delete;

    private:
        UserDefault& store_;
    };

    // Writes that reached the file since this store was opened; lets tests
    // tell that a caller skipped a write.
    uint64_t writeCount() const;
    const std::string& filePath() const { return filePath_; }
    // False when the file could not be used at all and values live in memory.
    bool isPersistent() const;

private:
    struct Impl;
    std::string filePath_;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
