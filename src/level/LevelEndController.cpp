/*
 * Turns the entry of an object tagged Enemy into a loss for the enclosing Level, which itself
 * ignores repeats.
 */
#include "level/LevelEndController.h"

#include "level/Level.h"
#include "platform/scene/GameObject.h"

namespace yf {

void LevelEndController::OnTriggerEnter(GameObject& other) {
    if (!other.CompareTag("Enemy")) return;
    if (Level* level = gameObject().GetComponentInParent<Level>()) level->ChangeTentColor(false);
}

}  // namespace yf
