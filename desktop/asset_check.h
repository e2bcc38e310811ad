// The runner's look at the asset folder before the game starts: one clear line when it cannot hold a
// pack, instead of a warning for every file the game then fails to find.
#pragma once

#include <string>
#include <vector>

namespace desktop {

/// True when `dir` is a folder holding at least one of `expected` (files every pack has). Otherwise logs
/// one error naming the folder and returns false; the game still starts, without pictures or sounds.
bool checkAssetFolder(const std::string& dir, const std::vector<std::string>& expected);

} // namespace desktop
