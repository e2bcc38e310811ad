// The XML property-list reader, on pugixml.
#include "engine/plist.h"

#include "base64.h"
#include "engine/file_utils.h"
#include "engine/log.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// Deeper nesting than any real file has; it keeps hostile input from exhausting the stack.
constexpr int kMaxDepth = 128;

// One lasting null value that lookups can return by reference, so a chain such as v["a"]["b"]
// works even when "a" is missing.
const PlistValue& nullValue() {
    static const PlistValue v;
    return v;
}

// Converts one element and, by recursion, what it contains. The first failure at any level fills
// in the error and unwinds as nullopt, so a partly converted tree is not returned.
std::optional<PlistValue> convert(const pugi::xml_node& n, int depth, std::string& error) {
    // The root is depth 0, so an element at depth 128 still converts and one at 129 is refused.
    if (depth > kMaxDepth) {
        error = "nesting too deep";
        return std::nullopt;
    }
    const char* name = n.name();
    if (std::strcmp(name, "dict") == 0) {
        PlistDict dict;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (std::strcmp(c.name(), "key") != 0) {
                error = std::string("expected <key> in <dict>, found <") + c.name() + ">";
                return std::nullopt;
            }
            std::string key = c.text().get();
            // The value is the next element after the key; comments and whitespace between the two
            // are passed over.
            pugi::xml_node v = c.next_sibling();
            while (v && v.type() != pugi::node_element)
                v = v.next_sibling();
            if (!v) {
                error = "key '" + key + "' has no value";
                return std::nullopt;
            }
            auto value = convert(v, depth + 1, error);
            if (!value) return std::nullopt;
            // When a key repeats, the last value wins.
            dict[key] = std::move(*value);
            // Moves on to the value so that the loop's own step goes past it; otherwise the value
            // would be checked as the next key.
            c = v;
        }
        return PlistValue(std::move(dict));
    }
    if (std::strcmp(name, "array") == 0) {
        PlistArray arr;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            auto value = convert(c, depth + 1, error);
            if (!value) return std::nullopt;
            arr.push_back(std::move(*value));
        }
        return PlistValue(std::move(arr));
    }
    // Dates are kept as their text, with no parsing or check.
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0)
        return PlistValue(std::string(n.text().get()));
    if (std::strcmp(name, "integer") == 0) {
        // from_chars does not skip leading whitespace, so an indented number would fail without
        // this.
        std::string_view t = n.text().get();
        while (!t.empty() && (t.front() == ' ' || t.front() == '\n' || t.front() == '\t'))
            t.remove_prefix(1);
        int64_t v = 0;
        // Reading stops at the first character that does not fit, so "12.9" gives 12 here. The
        // branch below is for text that does not start as an integer or is out of range:
        // "99999999999999999999" becomes 1e20 and then INT64_MAX, and text with no number gives 0.
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec != std::errc()) {
            // Some writers put a real number in an integer element; keep its whole part.
            // Clamped: converting a double beyond int64's range is undefined.
            double d = std::strtod(std::string(t).c_str(), nullptr);
            if (!(d == d)) return PlistValue(int64_t(0));
            // This literal rounds to 2^63 as a double, the first value that no longer fits, so the
            // comparison has to include equality.
            if (d >= 9223372036854775807.0) return PlistValue(INT64_MAX);
            if (d <= -9223372036854775808.0) return PlistValue(INT64_MIN);
            return PlistValue(int64_t(d));
        }
        return PlistValue(v);
    }
    if (std::strcmp(name, "real") == 0) return PlistValue(std::strtod(n.text().get(), nullptr));
    if (std::strcmp(name, "true") == 0) return PlistValue(true);
    if (std::strcmp(name, "false") == 0) return PlistValue(false);
    if (std::strcmp(name, "data") == 0) {
        auto bytes = detail::decodeBase64(n.text().get());
        if (!bytes) {
            error = "<data> is not base64";
            return std::nullopt;
        }
        return PlistValue(std::move(*bytes));
    }
    error = std::string("unknown element <") + name + ">";
    return std::nullopt;
}
} // namespace

// Text counts when it starts with a number, so "12px" gives 12. When strtod consumes nothing, end
// stays at the start and the default is returned; lists, dictionaries, data and null give the
// default too.
double PlistValue::asDouble(double def) const {
    if (auto* i = std::get_if<int64_t>(&m_value)) return double(*i);
    if (auto* d = std::get_if<double>(&m_value)) return *d;
    if (auto* b = std::get_if<bool>(&m_value)) return *b ? 1.0 : 0.0;
    if (auto* s = std::get_if<std::string>(&m_value)) {
        char* end = nullptr;
        double v = std::strtod(s->c_str(), &end);
        return end != s->c_str() ? v : def;
    }
    return def;
}

int PlistValue::asInt(int def) const {
    // Integers are clamped, not wrapped: 3000000000 gives 2147483647.
    if (auto* i = std::get_if<int64_t>(&m_value)) {
        if (*i > INT32_MAX) return INT32_MAX;
        if (*i < INT32_MIN) return INT32_MIN;
        return int(*i);
    }
    // Other kinds go through asDouble, which carries an int default exactly. The fraction is cut
    // toward zero, so "-2.7" gives -2, and the range checks must come before the cast, which is
    // undefined for values outside int.
    double d = asDouble(double(def));
    if (!(d == d)) return def; // NaN
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int(d);
}

bool PlistValue::asBool(bool def) const {
    if (auto* b = std::get_if<bool>(&m_value)) return *b;
    // Only these exact spellings are true. Any other text is false, not the default.
    if (auto* s = std::get_if<std::string>(&m_value)) return *s == "true" || *s == "YES" || *s == "1";
    if (isNumber()) return asDouble() != 0.0;
    return def;
}

std::string PlistValue::asString(const std::string& def) const {
    if (auto* s = std::get_if<std::string>(&m_value)) return *s;
    if (auto* i = std::get_if<int64_t>(&m_value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&m_value)) {
        char buf[64];
        // Six significant digits: 0.1234567 becomes "0.123457", so the text may not convert back
        // to the same number.
        std::snprintf(buf, sizeof buf, "%g", *d);
        return buf;
    }
    if (auto* b = std::get_if<bool>(&m_value)) return *b ? "true" : "false";
    return def;
}

// A value of another kind gives a shared empty dictionary, so callers can look up or iterate
// without testing the kind first. asArray and asData work the same way.
const PlistDict& PlistValue::asDict() const {
    static const PlistDict empty;
    auto* d = std::get_if<PlistDict>(&m_value);
    return d ? *d : empty;
}

const PlistArray& PlistValue::asArray() const {
    static const PlistArray empty;
    auto* a = std::get_if<PlistArray>(&m_value);
    return a ? *a : empty;
}

const PlistValue::Data& PlistValue::asData() const {
    static const Data empty;
    auto* d = std::get_if<Data>(&m_value);
    return d ? *d : empty;
}

// A missing key and a value that is not a dictionary look alike to the caller: both give the
// shared null. Using find keeps a lookup from adding the key.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    const auto& d = asDict();
    auto it = d.find(key);
    return it == d.end() ? nullValue() : it->second;
}

// An index past the end, or a value that is not an array, gives the shared null.
const PlistValue& PlistValue::operator[](size_t index) const {
    const auto& a = asArray();
    return index < a.size() ? a[index] : nullValue();
}

// Parses the XML, finds the top value and converts it. The result owns copies of its text, so it
// outlives the document, which is local here. The error is set only on failure.
std::optional<PlistValue> parsePlist(std::string_view xml, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        error = std::string("XML error at byte ") + std::to_string(r.offset) + ": " + r.description();
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    // The <plist> wrapper is optional: a bare <dict> as the document element is converted as it
    // stands. Inside a wrapper only the first element is used.
    if (root && std::strcmp(root.name(), "plist") == 0) {
        root = root.first_child();
        while (root && root.type() != pugi::node_element)
            root = root.next_sibling();
    }
    if (!root) {
        error = "no value in the property list";
        return std::nullopt;
    }
    return convert(root, 0, error);
}

// The one place that logs a parse error, with the file's name; parsePlist itself only hands the
// text back.
std::optional<PlistValue> loadPlistFile(const std::string& name) {
    auto text = FileUtils::getInstance()->getStringFromFile(name);
    if (!text) return std::nullopt; // FileUtils has logged the missing file
    std::string error;
    auto v = parsePlist(*text, error);
    if (!v) ENGINE_LOGE("plist", "%s: %s", name.c_str(), error.c_str());
    return v;
}

} // namespace engine
