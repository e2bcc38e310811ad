// Waiting for asset files that are still on their way (the browser page fetches them in stages): a
// screen about to show a picture or a language calls whenFilesReady, which goes on at once when the
// files are there, and otherwise on the first frame after they arrive, with a small turning star over
// the screen while it waits. No frame waits for the network; on every other platform nothing waits.
#pragma once

#include "engine/node.h"

#include <functional>
#include <string>

/// The stage of the files shared by the screens after the home screen.
inline constexpr const char* kCommonFiles = "common";
/// The stage of the fonts: every label needs them.
inline constexpr const char* kTextFiles = "text";
/// The stage of one picture's files (its picture, preview, stage and spoken name), 1 to 24.
std::string pictureFiles(int picture);
/// The stage of one language's files (its cheers, voices and title picture), 0 to 54.
std::string languageFiles(int language);

/// Runs `ready` once the stage's files are there (at once when they are), or `failed` (when given) if
/// they cannot be fetched. The wait belongs to `host`: when it leaves the scene, neither runs.
void whenFilesReady(engine::Node* host, const std::string& stage, std::function<void()> ready,
                    std::function<void()> failed = {});
