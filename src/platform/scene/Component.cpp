/*
 * Numbers component classes and passes routine calls to the owning object's scene, tagged with the
 * component's handle, so the owner must be set first.
 */
#include "platform/scene/Component.h"

#include <atomic>

#include "platform/engine/Routine.h"
#include "platform/engine/RunContext.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace yf {

uint32_t NewComponentTypeId() {
    // Local to the function so that it is ready when kTypeId initialisers call in during static
    // initialisation.
    static std::atomic<uint32_t> next{Component::kNoTypeId + 1};
    return next.fetch_add(1);
}

ComponentHandle Component::handle() const { return {owner_->handle(), slot_}; }

RoutineHandle Component::StartRoutine(Routine routine) {
    return owner_->scene().routines().Start(handle(), std::move(routine));
}

void Component::StopAllRoutines() { owner_->scene().routines().StopOwnedBy(handle()); }

}  // namespace yf
