// Engine objects and weak references to them.
//
// Every node, component, material, texture and clip is an Object with an id
// made of a slot index and a generation. A Ref<T> keeps only that id, so it
// reads as empty as soon as its target has been destroyed: story code never
// keeps a raw pointer across frames. Objects in the node tree are owned by
// the tree; free-standing objects (materials, for example) made through
// makeObject<T>() are owned by the object table until destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    /// Set once destroy() was called; the object still exists until the end of the frame.
    bool isDestroying() const { return destroying_; }

private:
    friend class World;
    friend void destroy(Object*);
    ObjectId id_;
    bool destroying_ = false;
};

namespace detail {
Object* lookupObject(ObjectId id);
void adoptLooseObject(std::unique_ptr<Object> obj);
bool releaseLooseObject(Object* obj);
/// Hands a free-standing object over to the caller, who frees it (a resource cache owns what it
/// loads); null when the table does not own it.
std::unique_ptr<Object> takeLooseObject(Object* obj);
}  // namespace detail

/// A weak reference: empty when default-made or once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}

    T* get() const { return static_cast<T*>(detail::lookupObject(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { id_ = {}; }
    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

/// Looks a reference up as a more derived type; empty when the target is not one.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

/// Makes a free-standing object (not part of the node tree) owned by the object table.
template <class T, class... Args>
T* makeObject(Args&&... args) {
    auto obj = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = obj.get();
    detail::adoptLooseObject(std::move(obj));
    return raw;
}

/// Marks an object for destruction at the end of the current frame.
void destroy(Object* obj);
template <class T>
void destroy(const Ref<T>& r) {
    destroy(static_cast<Object*>(r.get()));
}

/// Destroys a free-standing object at once (materials are destroyed this way).
void destroyNow(Object* obj);
template <class T>
void destroyNow(const Ref<T>& r) {
    destroyNow(static_cast<Object*>(r.get()));
}

/// Number of live objects; used by tests and benchmarks to find leaks.
size_t liveObjectCount();

}  // namespace engine
