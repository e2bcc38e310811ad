// Property lists (the XML form): nested dictionaries, arrays and values, as particle files and the
// translation tables use them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;

class PlistValue {
public:
    using Data = std::vector<uint8_t>;
    using Storage =
        std::variant<std::monostate, bool, int64_t, double, std::string, Data, PlistArray, PlistDict>;

    PlistValue() = default;
    PlistValue(Storage s) : m_value(std::move(s)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isDict() const { return std::holds_alternative<PlistDict>(m_value); }
    bool isArray() const { return std::holds_alternative<PlistArray>(m_value); }
    bool isString() const { return std::holds_alternative<std::string>(m_value); }
    bool isNumber() const {
        return std::holds_alternative<int64_t>(m_value) || std::holds_alternative<double>(m_value);
    }

    /// Numbers, booleans and numeric strings convert; anything else gives the default.
    double asDouble(double def = 0.0) const;
    float asFloat(float def = 0.f) const { return float(asDouble(def)); }
    int asInt(int def = 0) const;
    bool asBool(bool def = false) const;
    /// Strings as they are; numbers in decimal; anything else gives the default.
    std::string asString(const std::string& def = "") const;

    /// Empty containers when the value is of another kind.
    const PlistDict& asDict() const;
    const PlistArray& asArray() const;
    const Data& asData() const;

    /// A dictionary member, or a null value.
    const PlistValue& operator[](const std::string& key) const;
    /// An array element, or a null value.
    const PlistValue& operator[](size_t index) const;

    const Storage& storage() const { return m_value; }

private:
    Storage m_value;
};

/// Parses XML text. On failure returns nothing and says why in `error`.
[[nodiscard]] std::optional<PlistValue> parsePlist(std::string_view xml, std::string& error);
/// Loads an asset by name through FileUtils; logs one line naming the file on failure.
[[nodiscard]] std::optional<PlistValue> loadPlistFile(const std::string& name);

} // namespace engine
