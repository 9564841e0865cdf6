/*
 * Registers the game, UI and camera managers together with the button and text components, so that
 * the registry knows the core group's five types.
 */
#include "core/CoreComponents.h"

#include "core/Button.h"
#include "core/CameraManager.h"
#include "core/GameManager.h"
#include "core/Text.h"
#include "core/UIManager.h"
#include "platform/engine/ComponentRegistry.h"

namespace yf {

void RegisterCoreComponents(ComponentRegistry& registry) {
    registry.Register<GameManager>();
    registry.Register<UIManager>();
    registry.Register<CameraManager>();
    registry.Register<Button>();
    registry.Register<Text>();
}

}  // namespace yf
