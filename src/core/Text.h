#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace yf {

// A line of text on a panel (a title, a level number). The window draws it; the game logic never
// reads it.
class Text : public Component {
    YF_COMPONENT(Text)
public:
    std::string text;
    // Empty for fixed text; "levelNumber": the window writes the number of the level being played.
    std::string binding;

    void Reflect(Reflector& r) override;

    // The binding names a text may carry (the empty one included), for content validation.
    static std::span<const std::string_view> BindingNames();
    static bool IsValidBinding(std::string_view name);
};

}  // namespace yf
