/*
 * Switches components on and off, telling the world only when an attached component's flag really
 * changes.
 */
#include "engine/core/component.hpp"

#include "engine/core/world.hpp"

namespace engine {

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (node_) node_->world().componentEnabledChanged(this);
}

}  // namespace engine
