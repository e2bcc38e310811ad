// The desktop runner as a process: run it headless in a folder of its own with options and a script, then
// read what it left there (the trace, scene dumps, its log). The e2e play-throughs check games by these.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace runner_test {

namespace fs = std::filesystem;
using nlohmann::json;

/// One finished run: its folder and its trace.
struct Played {
    fs::path dir;
    std::vector<json> trace;

    /// The trace events of a kind (and, when given, with this file).
    std::vector<json> events(const std::string& kind, const std::string& file = "") const {
        std::vector<json> out;
        for (const json& e : trace)
            if (e.value("kind", "") == kind && (file.empty() || e.value("file", "") == file))
                out.push_back(e);
        return out;
    }
    /// Effect plays of a file, by their game time.
    std::vector<double> played(const std::string& file) const {
        std::vector<double> t;
        for (const json& e : events("effect", file))
            if (e.value("op", "") == "play") t.push_back(e.value("t", 0.0));
        return t;
    }
    /// The game times at which a scene of this name came up.
    std::vector<double> scenes(const std::string& name) const {
        std::vector<double> t;
        for (const json& e : events("scene"))
            if (e.value("name", "") == name) t.push_back(e.value("t", 0.0));
        return t;
    }
    /// The scenes shown, in order, without the fades between them.
    std::vector<std::string> screens() const {
        std::vector<std::string> out;
        for (const json& e : events("scene"))
            if (e.value("name", "") != "CCTransitionRoundFade") out.push_back(e.value("name", ""));
        return out;
    }
    bool logged(const std::string& text) const {
        for (const json& e : events("log"))
            if (e.value("text", "") == text) return true;
        return false;
    }
    /// A scene dump the script wrote into the run's folder (discarded when missing or malformed).
    json dump(const std::string& name) const {
        std::ifstream in(dir / name);
        return json::parse(in, nullptr, false);
    }
};

/// A trace file, one event a line; a line that is no JSON fails the test.
inline std::vector<json> readTrace(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        json e = json::parse(line, nullptr, false);
        if (e.is_discarded())
            ADD_FAILURE() << file << ": not JSON: " << line;
        else
            out.push_back(std::move(e));
    }
    return out;
}

/// Runs `runner` headless at 512 x 384 in `dir` (made afresh) with a data folder of its own there, these
/// options and, when given, this script; expects exit 0.
inline Played runRunner(const fs::path& dir, const std::string& runner, const std::string& options,
                        const std::string& script = "") {
    Played r;
    r.dir = dir;
    fs::remove_all(r.dir);
    fs::create_directories(r.dir);
    std::string cmd = "cd '" + r.dir.string() + "' && '" + runner +
                      "' --headless --size 512x384 --data-dir data --trace trace.jsonl " + options;
    if (!script.empty()) {
        std::ofstream(r.dir / "script.txt") << script;
        cmd += " --script script.txt";
    }
    cmd += " >runner.log 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    r.trace = readTrace(r.dir / "trace.jsonl");
    return r;
}

/// The first node of a dump, depth first, that `match` accepts.
inline const json* findNode(const json& n, const std::function<bool(const json&)>& match) {
    if (match(n)) return &n;
    if (n.contains("children"))
        for (const json& c : n["children"])
            if (const json* f = findNode(c, match)) return f;
    return nullptr;
}

/// The node with this file anywhere in a dump.
inline const json* findFile(const json& n, const std::string& file) {
    return findNode(n, [&](const json& x) { return x.value("file", "") == file; });
}

/// Every node of a dump that `match` accepts, depth first.
inline void collect(const json& n, const std::function<bool(const json&)>& match,
                    std::vector<const json*>& out) {
    if (match(n)) out.push_back(&n);
    if (n.contains("children"))
        for (const json& c : n["children"])
            collect(c, match, out);
}

} // namespace runner_test
