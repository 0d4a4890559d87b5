#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// A value of an XML property list: the format of sprite sheets and particle files.
class PlistValue {
public:
    enum class Type { None, String, Number, Bool, Dict, Array };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;

    PlistValue() = default;
    static PlistValue string(std::string text);
    static PlistValue number(double value);
    static PlistValue boolean(bool value);
    static PlistValue dict();
    static PlistValue array();

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }
    bool isArray() const { return type_ == Type::Array; }

    // Lenient reads: numbers from strings and back, defaults when absent.
    std::string asString(const std::string& fallback = {}) const;
    double asNumber(double fallback = 0.0) const;
    bool asBool(bool fallback = false) const;
    const Dict& asDict() const;
    const Array& asArray() const;
    Dict& mutableDict();
    Array& mutableArray();

    // Member of a dict, or an empty value.
    const PlistValue& operator[](const std::string& key) const;
    bool has(const std::string& key) const;

private:
    Type type_ = Type::None;
    std::string text_;
    double number_ = 0.0;
    bool bool_ = false;
    std::shared_ptr<Dict> dict_;
    std::shared_ptr<Array> array_;
};

// Parses property-list XML; false (and a None value) when it is not one.
bool parsePlist(const std::string& xml, PlistValue& out, std::string* error = nullptr);
// Reads a file through the search paths.
bool readPlistFile(const std::string& filename, PlistValue& out);

// "{x,y}" and "{{x,y},{w,h}}" strings as sheets write them.
bool parsePlistPoint(const std::string& text, float& x, float& y);
bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h);

} // namespace engine
