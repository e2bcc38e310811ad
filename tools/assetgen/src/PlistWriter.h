// PlistWriter: builds XML property lists (the Apple DTD) of dictionaries, arrays, strings and numbers.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace assetgen {

class PlistWriter {
public:
    /// A value: text, integer, real, or an array of texts.
    using Value = std::variant<std::string, long long, double, std::vector<std::string>>;

    /// Appends a key with its value to the root dictionary (keys keep their order).
    void add(const std::string& key, Value value);
    /// The whole document.
    [[nodiscard]] std::string str() const;

    static std::string escape(const std::string& text);

private:
    std::vector<std::pair<std::string, Value>> m_entries;
};

} // namespace assetgen
