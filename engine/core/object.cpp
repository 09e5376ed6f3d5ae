/*
 * Turns an ObjectId back into a live object through a table of slots. Constructing an Object
 * claims a slot, reusing a freed one if it can, and destroying it raises the slot's generation so
 * that older ids stop matching. The same table owns loose objects in a map, while destroy() hands
 * the object to the current World's queue when a world exists and otherwise frees it at once.
 */
#include "engine/core/object.hpp"

#include <unordered_map>
#include <vector>

#include "engine/core/world.hpp"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 is never used, so a default ObjectId never resolves.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};
    std::vector<uint32_t> freeSlots;
    std::unordered_map<Object*, std::unique_ptr<Object>> loose;
    size_t live = 0;
};

ObjectTable& table() {
    static ObjectTable t;
    return t;
}

}  // namespace

Object::Object() {
    auto& t = table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    auto& t = table();
    Slot& s = t.slots[id_.index];
    s.object = nullptr;
    // An object in slot 5 with generation 1 leaves generation 2 behind, so looking up {5, 1} gives
    // null even after the slot is reused.
    ++s.generation;
    t.freeSlots.push_back(id_.index);
    --t.live;
}

namespace detail {

Object* lookupObject(ObjectId id) {
    auto& t = table();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

void adoptLooseObject(std::unique_ptr<Object> obj) {
    Object* raw = obj.get();
    table().loose.emplace(raw, std::move(obj));
}

bool releaseLooseObject(Object* obj) {
    auto& loose = table().loose;
    auto it = loose.find(obj);
    if (it == loose.end()) return false;
    // Moving the owner out first lets the erase finish before the destructor runs, which may
    // itself change the map.
    auto owned = std::move(it->second);
    loose.erase(it);
    return true;  // `owned` frees the object here
}

std::unique_ptr<Object> takeLooseObject(Object* obj) {
    auto& loose = table().loose;
    auto it = loose.find(obj);
    if (it == loose.end()) return nullptr;
    auto owned = std::move(it->second);
    loose.erase(it);
    return owned;
}

}  // namespace detail

void destroy(Object* obj) {
    if (!obj || obj->destroying_) return;
    if (World::exists()) {
        obj->destroying_ = true;
        World::current().queueDestroy(obj);
    } else {
        destroyNow(obj);
    }
}

void destroyNow(Object* obj) {
    if (!obj) return;
    // An object the table does not own, such as a node held by its tree, is left as it is.
    detail::releaseLooseObject(obj);
}

size_t liveObjectCount() { return table().live; }

}  // namespace engine
