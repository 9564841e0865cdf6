#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace yf {

// One setting of a component as the content gives it, without building anything: the checked
// JSON value, and where it was written.
struct SceneSetting {
    const nlohmann::json* value = nullptr;
    std::string file;
    std::string jsonPath;
};

}  // namespace yf
