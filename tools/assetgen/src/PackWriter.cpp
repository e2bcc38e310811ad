// PackWriter: compare-then-write with a temporary file and rename, so a reader never sees half a file.
#include "PackWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace assetgen {

namespace fs = std::filesystem;

// Stores pack files by comparing first: write() reads the current file through readFile(), returns
// at once when the bytes are equal, and otherwise fills a .tmp file and renames it over the
// target. The mutex guards the name set alone and the counters are atomic, so file work runs
// outside the lock.
bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

PackWriter::PackWriter(fs::path root) : m_root(std::move(root)) {}

bool PackWriter::write(const std::string& name, const std::string& bytes) {
    const fs::path target = m_root / name;
    {
        std::lock_guard lock(m_mutex);
        m_names.insert(name);
    }
    std::string old;
    // When the target is missing or cannot be opened, readFile() returns false and the file is
    // written like a changed one.
    if (readFile(target, old) && old == bytes) return true;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    // The temporary file sits in the target's own folder.
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", temp.c_str());
            ++m_failures;
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot rename %s: %s\n", temp.c_str(), ec.message().c_str());
        ++m_failures;
        return false;
    }
    ++m_changed;
    return true;
}

bool PackWriter::exists(const std::string& name) const {
    return fs::exists(m_root / name);
}

std::set<std::string> PackWriter::names() const {
    std::lock_guard lock(m_mutex);
    return m_names;
}

} // namespace assetgen
