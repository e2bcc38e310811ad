// ContactSheet: one PNG showing every picture of a pack, and beside it a sheet of the pieces of each
// grid cut from a picture and pulled slightly apart, to look the artwork over at a glance.
#pragma once

#include <filesystem>

namespace assetgen {

class ContactSheet {
public:
    /// Writes out (all pictures) and out with "-pieces" before the extension; false on failure.
    static bool write(const std::filesystem::path& pack, const std::filesystem::path& out);
};

} // namespace assetgen
