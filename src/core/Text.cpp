/*
 * Reflects a text's content and binding, and checks binding names against one table. BindingNames
 * exposes that same table, so the list and the check cannot disagree.
 */
#include "core/Text.h"

#include <array>

#include "platform/scene/Reflector.h"

namespace yf {

namespace {
constexpr std::array<std::string_view, 2> kBindings = {"", "levelNumber"};
}  // namespace

void Text::Reflect(Reflector& r) {
    r.Field("text", text);
    r.Field("binding", binding);
}

std::span<const std::string_view> Text::BindingNames() { return kBindings; }

bool Text::IsValidBinding(std::string_view name) {
    for (std::string_view b : kBindings)
        if (b == name) return true;
    return false;
}

}  // namespace yf
