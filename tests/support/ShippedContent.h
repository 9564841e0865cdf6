#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "SceneTestContext.h"
#include "platform/content/ContentLibrary.h"

namespace yf::test {

// The content built into the program, loaded with every game component as the program loads it.
// The failure lists each content error.
::testing::AssertionResult LoadShippedContent(std::optional<ContentLibrary>& library);
// The shipped content installed in the context's engine, with its first scene loaded.
::testing::AssertionResult LoadShippedScene(SceneTestContext& ctx);

}  // namespace yf::test
