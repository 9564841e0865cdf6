#pragma once

#include <cstdint>

#include "platform/content/FileSource.h"

namespace yf {

// The shipped content: every file under content/, compiled into the game when it is built (the
// build regenerates it when a content file changes), so the program runs from any folder.
// Messages name its files "content/...".
const FileSource& EmbeddedContent();
// 64-bit FNV-1a over its .json files in path order, each path and then its text followed by a
// zero byte: the content's identity as recordings name it, computed when the program was built.
uint64_t EmbeddedContentHash();

}  // namespace yf
