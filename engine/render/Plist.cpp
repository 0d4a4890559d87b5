/*
 * Turns property-list XML into a tree of PlistValue objects and reads that tree leniently.
 * PlistBuilder receives the parser's element events and assembles the tree on a stack; parsePlist
 * runs it and takes the finished root, and readPlistFile adds file loading and logging. A missing
 * member or a wrong type gives a fallback or a shared empty object. Containers sit behind shared
 * pointers, so copying a PlistValue copies a handle, and a change made through one copy shows in
 * the others.
 */
#include "engine/render/Plist.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SAXDelegate.h"
#include "engine/platform/SAXParser.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// A static object, so the reference operator[] hands out outlives the call and lookups can be
// chained through missing members.
const PlistValue& emptyValue()
{
    static const PlistValue value;
    return value;
}
const PlistValue::Dict& emptyDict()
{
    static const PlistValue::Dict dict;
    return dict;
}
const PlistValue::Array& emptyArray()
{
    static const PlistValue::Array array;
    return array;
}

// Builds values from the element stream: containers on a stack, keys
// waiting for their values.
class PlistBuilder : public SAXDelegate {
public:
    void startElement(const std::string& name, const SAXAttributes&) override
    {
        // Drops whitespace gathered between tags, so an empty string element does not inherit it.
        text_.clear();
        if (name == "dict") {
            open(PlistValue::dict());
        } else if (name == "array") {
            open(PlistValue::array());
        }
    }
    void endElement(const std::string& name) override
    {
        if (name == "key") {
            pendingKeys_.push_back(text_);
        } else if (name == "string" || name == "date" || name == "data") {
            add(PlistValue::string(text_));
        } else if (name == "integer" || name == "real") {
            add(PlistValue::number(std::strtod(text_.c_str(), nullptr)));
        } else if (name == "true" || name == "false") {
            add(PlistValue::boolean(name == "true"));
        } else if (name == "dict" || name == "array") {
            close();
        }
        text_.clear();
    }
    void textHandler(const char* text, int length) override
    {
        text_.assign(text, static_cast<size_t>(length));
    }

    // Succeeds only when every container was closed and a top-level value arrived; otherwise out
    // is left untouched.
    bool finish(PlistValue& out)
    {
        if (!stack_.empty() || !haveRoot_) {
            return false;
        }
        out = root_;
        return true;
    }

private:
    void open(PlistValue container) { stack_.push_back(std::move(container)); }
    void close()
    {
        if (stack_.empty()) {
            return;
        }
        // Taken off the stack first, so that add sees the parent container, or an empty stack when
        // this was the root.
        PlistValue done = std::move(stack_.back());
        stack_.pop_back();
        add(std::move(done));
    }
    void add(PlistValue value)
    {
        if (stack_.empty()) {
            root_ = std::move(value);
            haveRoot_ = true;
            return;
        }
        PlistValue& top = stack_.back();
        if (top.isArray()) {
            top.mutableArray().push_back(std::move(value));
        } else if (top.isDict() && !pendingKeys_.empty()) {
            // The last waiting key belongs to this value. With key a holding a dict that has key
            // b, the keys wait as a, b; b's value removes b, and the inner dict finds a when it
            // closes. A repeated key overwrites the earlier value.
            top.mutableDict()[pendingKeys_.back()] = std::move(value);
            pendingKeys_.pop_back();
        }
    }

    std::vector<PlistValue> stack_;
    std::vector<std::string> pendingKeys_;
    std::string text_;
    PlistValue root_;
    bool haveRoot_ = false;
};
} // namespace

PlistValue PlistValue::string(std::string text)
{
    PlistValue v;
    v.type_ = Type::String;
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::number(double value)
{
    PlistValue v;
    v.type_ = Type::Number;
    v.number_ = value;
    return v;
}

PlistValue PlistValue::boolean(bool value)
{
    PlistValue v;
    v.type_ = Type::Bool;
    v.bool_ = value;
    return v;
}

PlistValue PlistValue::dict()
{
    PlistValue v;
    v.type_ = Type::Dict;
    v.dict_ = std::make_shared<Dict>();
    return v;
}

PlistValue PlistValue::array()
{
    PlistValue v;
    v.type_ = Type::Array;
    v.array_ = std::make_shared<Array>();
    return v;
}

std::string PlistValue::asString(const std::string& fallback) const
{
    switch (type_) {
    case Type::String:
        return text_;
    case Type::Number: {
        char buffer[64];
        // Six significant digits: 0.5 gives "0.5", but 1234567 gives "1.23457e+06".
        std::snprintf(buffer, sizeof buffer, "%g", number_);
        return buffer;
    }
    case Type::Bool:
        return bool_ ? "true" : "false";
    default:
        return fallback;
    }
}

double PlistValue::asNumber(double fallback) const
{
    switch (type_) {
    case Type::Number:
        return number_;
    case Type::Bool:
        return bool_ ? 1.0 : 0.0;
    case Type::String: {
        char* end = nullptr;
        const double value = std::strtod(text_.c_str(), &end);
        // The fallback applies only when the text does not start with a number; "12px" gives 12.
        return end == text_.c_str() ? fallback : value;
    }
    default:
        return fallback;
    }
}

bool PlistValue::asBool(bool fallback) const
{
    switch (type_) {
    case Type::Bool:
        return bool_;
    case Type::Number:
        return number_ != 0.0;
    case Type::String:
        // Other strings count as false, not as the fallback.
        return text_ == "true" || text_ == "1";
    default:
        return fallback;
    }
}

const PlistValue::Dict& PlistValue::asDict() const
{
    return dict_ ? *dict_ : emptyDict();
}

const PlistValue::Array& PlistValue::asArray() const
{
    return array_ ? *array_ : emptyArray();
}

// Turns a value of another type into an empty dict, losing what it held. Copies made before that
// do not see the new dict.
PlistValue::Dict& PlistValue::mutableDict()
{
    if (!dict_) {
        *this = dict();
    }
    return *dict_;
}

PlistValue::Array& PlistValue::mutableArray()
{
    if (!array_) {
        *this = array();
    }
    return *array_;
}

const PlistValue& PlistValue::operator[](const std::string& key) const
{
    if (!dict_) {
        return emptyValue();
    }
    auto it = dict_->find(key);
    return it == dict_->end() ? emptyValue() : it->second;
}

bool PlistValue::has(const std::string& key) const
{
    return dict_ && dict_->count(key) != 0;
}

bool parsePlist(const std::string& xml, PlistValue& out, std::string* error)
{
    PlistBuilder builder;
    SAXParser parser;
    parser.setDelegate(&builder);
    if (!parser.parse(xml)) {
        if (error) {
            *error = parser.lastError();
        }
        out = PlistValue();
        return false;
    }
    // Well-formed XML can still hold no value, for example when it has only element names the
    // builder ignores.
    if (!builder.finish(out)) {
        if (error) {
            *error = "no property list inside";
        }
        out = PlistValue();
        return false;
    }
    return true;
}

bool readPlistFile(const std::string& filename, PlistValue& out)
{
    const std::string xml = FileUtils::getInstance().getStringFromFile(filename);
    // An empty file and an unreadable one are treated alike.
    if (xml.empty()) {
        log("plist: cannot read \"%s\"", filename.c_str());
        out = PlistValue();
        return false;
    }
    std::string error;
    if (!parsePlist(xml, out, &error)) {
        log("plist: \"%s\" is not a property list: %s", filename.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool parsePlistPoint(const std::string& text, float& x, float& y)
{
    // Blanks in the format match any amount of whitespace, including none. The result counts the
    // numbers read, so "{3}" fails but has already set x to 3.
    return std::sscanf(text.c_str(), " { %f , %f }", &x, &y) == 2;
}

bool parsePlistRect(const std::string& text, float& x, float& y, float& w, float& h)
{
    // "{{1,2},{30,40}}" gives x 1, y 2, w 30, h 40; a failed read may leave the first outputs
    // changed.
    return std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) == 4;
}

} // namespace engine
