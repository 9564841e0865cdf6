#pragma once

#include "platform/content/FileSource.h"

namespace yf {

// The shipped content: every file under content/, compiled into the game when it is built (the
// build regenerates it when a content file changes), so the program runs from any folder.
// Messages name its files "content/...".
const FileSource& EmbeddedContent();

}  // namespace yf
