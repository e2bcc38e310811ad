// Fuzzes the property-list reader: any bytes either parse or give an error text, and every accessor of
// whatever parsed is safe to call.
#include "engine/plist.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Walks the whole tree through the public accessors, as the particle and translation loaders do.
size_t visit(const engine::PlistValue& v, int depth) {
    size_t n = 1;
    (void)v.asDouble(1.5);
    (void)v.asFloat(2.5f);
    (void)v.asInt(3);
    (void)v.asBool(true);
    (void)v.asString("x").size();
    (void)v.asData().size();
    (void)v["key"].isNull();
    (void)v[size_t(0)].isNull();
    if (depth > 200) return n;
    for (const auto& [key, child] : v.asDict()) {
        (void)key;
        n += visit(child, depth + 1);
    }
    for (const auto& child : v.asArray())
        n += visit(child, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto value = engine::parsePlist(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (value) {
        visit(*value, 0);
    } else if (error.empty()) {
        __builtin_trap(); // a failure must say why
    }
    return 0;
}
