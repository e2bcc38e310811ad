// The pack verifier's reading of a property list's XML: the tags in order, each with the text after it
// (attributes dropped). Enough for the flat tables the pack writes; PackVerifier::parsePlist makes the
// table of them.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct PlistTag {
    std::string name; // without '<', '/' kept in front for closing tags, '/' at the end for empty ones
    std::string text; // text that follows the tag up to the next '<'
};

/// Every tag of `xml` but declarations and comments, entities in the text decoded.
std::vector<PlistTag> tokenizePlist(const std::string& xml);

} // namespace assetgen
