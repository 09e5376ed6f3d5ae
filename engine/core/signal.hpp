// Events with listeners: a button's click, a toggle's value change, a page
// scroller's page-settled event. Listeners bound by scene data are kept apart
// from those added by code, so that code clearing its listeners leaves the
// scene's own bindings (a click sound, say) in place.
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a run-time listener; returns a handle for remove().
    int addListener(Listener l) {
        runtime_.push_back({nextId_, std::move(l)});
        return nextId_++;
    }
    void removeListener(int handle) {
        for (auto it = runtime_.begin(); it != runtime_.end(); ++it)
            if (it->id == handle) {
                runtime_.erase(it);
                return;
            }
    }
    /// Removes every listener added by code; the scene's bindings stay.
    void removeAllListeners() { runtime_.clear(); }

    /// Adds a binding from scene data.
    void addBinding(Listener l) { bound_.push_back(std::move(l)); }
    size_t bindingCount() const { return bound_.size(); }
    size_t listenerCount() const { return runtime_.size(); }

    /// Calls the scene's bindings, then the run-time listeners, each once, in the order added.
    void invoke(Args... args) {
        auto bound = bound_;
        auto runtime = runtime_;
        for (auto& l : bound) l(args...);
        for (auto& e : runtime) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Listener> bound_;
    std::vector<Entry> runtime_;
    int nextId_ = 1;
};

}  // namespace engine
