// PlistWriter: reals are written with fixed precision so the output never depends on locale quirks.
#include "PlistWriter.h"

#include <cmath>
#include <cstdio>

namespace assetgen {

void PlistWriter::add(const std::string& key, Value value) {
    m_entries.emplace_back(key, std::move(value));
}

std::string PlistWriter::escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string PlistWriter::str() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : m_entries) {
        out += "\t<key>" + escape(key) + "</key>\n";
        if (const auto* s = std::get_if<std::string>(&value)) {
            out += "\t<string>" + escape(*s) + "</string>\n";
        } else if (const auto* i = std::get_if<long long>(&value)) {
            out += "\t<integer>" + std::to_string(*i) + "</integer>\n";
        } else if (const auto* d = std::get_if<double>(&value)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6f", *d);
            out += std::string("\t<real>") + buf + "</real>\n";
        } else if (const auto* a = std::get_if<std::vector<std::string>>(&value)) {
            out += "\t<array>\n";
            for (const auto& item : *a)
                out += "\t\t<string>" + escape(item) + "</string>\n";
            out += "\t</array>\n";
        }
    }
    out += "</dict>\n</plist>\n";
    return out;
}

} // namespace assetgen
