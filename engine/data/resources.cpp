/*
 * Loads resource objects on demand into a per-world cache and decides which of them stay.
 * acquire() fills the cache; what keeps an entry alive is recorded apart from it, as keys in the
 * current scene's set, in node claims and in component holds. releaseUnused() joins those three
 * into one set and erases every cache entry outside it, so a key must be recorded before the next
 * release runs. A table of names shared by all worlds follows the caches: each load adds an entry,
 * and a release or the destructor removes it.
 */
#include "engine/data/resources.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/component.hpp"
#include "engine/data/registry.hpp"

namespace engine {
namespace {

// Every loaded resource object's name, whichever world's cache holds it (for reading fields back).
std::unordered_map<const Object*, std::string>& loadedNames() {
    static std::unordered_map<const Object*, std::string> names;
    return names;
}

std::string typeLabel(const TypeRegistry& types, std::type_index type) {
    const ResourceType* rt = types.resourceType(type);
    return rt ? rt->name : std::string(type.name());
}

}  // namespace

// The pointer leads into the shared table and is good only until that resource is released. An
// object that is not in the table gives null.
const std::string* resourceName(const Object* obj) {
    auto& names = loadedNames();
    auto it = names.find(obj);
    return it == names.end() ? nullptr : &it->second;
}

// hold() only sets the flag, so freeing waits for the end of the frame. A resource let go and
// picked up again within the frame is still in the cache.
Resources::Resources(World& world) : types_(&registry()) {
    world.addPhaseHook(FramePhase::AfterEndOfFrame, [this] {
        if (!releasePending_) return;
        releasePending_ = false;
        releaseUnused();
    });
}

// The name table outlives this object, so its entries go before the cache frees the resources. An
// address used again later would otherwise answer with an old name.
Resources::~Resources() {
    for (auto& [key, obj] : cache_) loadedNames().erase(obj.get());
}

bool Resources::validName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos)
        return false;
    // Walks the segments between slashes. "art/home" yields "art" and "home" and passes;
    // "art//home" and "art/" each yield an empty segment and fail.
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        std::string seg = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

Object* Resources::acquire(std::type_index type, const std::string& name, std::string& error) {
    // A hit returns before the name or the loader is looked at. Failures are not cached, so a
    // missing file is looked for again at the next call.
    if (auto it = cache_.find({type, name}); it != cache_.end()) return it->second.get();
    const ResourceType* rt = types_->resourceType(type);
    if (!rt || !rt->load) {
        error = "no loader is registered for resources of type " + typeLabel(*types_, type);
        return nullptr;
    }
    if (!validName(name)) {
        error = "\"" + name + "\" is not a resource name (a path below the assets folder, without extension)";
        return nullptr;
    }
    std::string file = rt->findFile(name);
    if (file.empty()) {
        error = "no " + rt->name + " \"" + name + "\" (no file " + rt->describeFiles(name) + ")";
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Object> obj = rt->load(ResourceFile{name, file}, why);
    if (!obj) {
        error =
            "cannot load " + rt->name + " \"" + name + "\" from " + file + (why.empty() ? "" : ": " + why);
        return nullptr;
    }
    Object* raw = obj.get();
    loadedNames()[raw] = name;
    cache_.emplace(ResourceKey{type, name}, std::move(obj));
    return raw;
}

bool Resources::check(std::type_index type, const std::string& name, std::string& error) {
    const ResourceType* rt = types_->resourceType(type);
    if (rt && rt->exists) {
        if (!rt->exists(name)) {
            error = "no " + rt->name + " \"" + name + "\" (no file " + rt->describeFiles(name) + ")";
            return false;
        }
    } else if (!acquire(type, name, error)) {
        return false;
    }
    if (!rt->checkFile) return true;
    // try_emplace puts in an empty string, which stands for a file that passed, so only a
    // complaint has to be written. The verdict stays for the life of this object, even if the file
    // changes.
    auto [it, first] = fileChecks_.try_emplace(ResourceKey{type, name});
    if (first) {
        std::string file = rt->findFile(name);
        std::string why;
        if (!rt->checkFile(ResourceFile{name, file}, why))
            it->second = rt->name + " \"" + name + "\" (" + file + ") " + (why.empty() ? "is broken" : why);
    }
    if (it->second.empty()) return true;
    error = it->second;
    return false;
}

Object* Resources::get(std::type_index type, const std::string& name, Node* user) {
    lastError_.clear();
    Object* obj = acquire(type, name, lastError_);
    if (!obj) return nullptr;
    if (user)
        claim(user, {ResourceKey{type, name}});
    else
        sceneKeys_.insert({type, name});
    return obj;
}

void Resources::claim(Node* user, const std::set<ResourceKey>& keys) {
    if (!user || keys.empty()) return;
    for (auto& c : claims_)
        if (c.user.get() == user) {
            c.keys.insert(keys.begin(), keys.end());
            return;
        }
    claims_.push_back({Ref<Node>(user), keys});
}

void Resources::hold(const Object* resource, Component* holder) {
    if (!holder) return;
    for (auto it = holds_.begin(); it != holds_.end();) {
        if (it->holder.get() != holder) {
            ++it;
            continue;
        }
        // Copied, because erase() destroys the entry it comes from.
        const ResourceKey let = it->key;
        it = holds_.erase(it);
        auto cached = cache_.find(let);
        // Holding the same resource again only renews the entry: it is added back below, the claim
        // stays and no release is asked for.
        if (cached != cache_.end() && cached->second.get() == resource) continue;
        // What the holder's data named, its node keeps no longer once the holder moves on.
        if (Node* top = holder->node() ? holder->node()->root() : nullptr)
            for (auto& c : claims_)
                if (c.user.get() == top) c.keys.erase(let);
        releasePending_ = true;
    }
    if (!resource) return;
    for (auto& [key, obj] : cache_)
        if (obj.get() == resource) {
            holds_.push_back({Ref<Component>(holder), key});
            return;
        }
}

// Frees nothing yet, so the next scene still finds shared resources in the cache.
void Resources::beginScene() { sceneKeys_.clear(); }

void Resources::releaseUnused() {
    std::set<ResourceKey> keep = sceneKeys_;
    std::vector<Claim> live;
    for (auto& c : claims_) {
        Node* user = c.user.get();
        if (!user || user->isDestroying()) continue;
        // The keys are copied before the move below empties the claim.
        keep.insert(c.keys.begin(), c.keys.end());
        live.push_back(std::move(c));
    }
    claims_ = std::move(live);
    std::vector<Hold> held;
    for (auto& h : holds_) {
        Component* holder = h.holder.get();
        if (!holder || holder->isDestroying() || (holder->node() && holder->node()->isDestroying())) continue;
        keep.insert(h.key);
        held.push_back(std::move(h));
    }
    holds_ = std::move(held);
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (keep.count(it->first)) {
            ++it;
            continue;
        }
        loadedNames().erase(it->second.get());
        it = cache_.erase(it);
    }
}

bool Resources::isLoaded(std::type_index type, const std::string& name) const {
    return cache_.count({type, name}) > 0;
}

}  // namespace engine
