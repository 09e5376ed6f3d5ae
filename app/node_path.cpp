/*
 * Turns a path into a node, or into null, one slash-separated part at a time. The prefix decides
 * where the first part is looked up: among the roots, or depth-first through the whole scene.
 * Later parts step down from that node, and a failed step ends the search without trying another
 * starting node.
 */
#include "app/node_path.hpp"

#include <charconv>
#include <string>
#include <vector>

namespace story {
namespace {

std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The `<=` keeps the empty part after a trailing slash: "a/" gives "a" and "".
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

bool childIndex(std::string_view part, size_t& index) {
    // "#2" gives 2; "#", "#2x" or a number too large for size_t is left to be read as a name.
    if (part.size() < 2 || part[0] != '#') return false;
    auto [end, ec] = std::from_chars(part.data() + 1, part.data() + part.size(), index);
    return ec == std::errc{} && end == part.data() + part.size();
}

engine::Node* step(engine::Node* n, std::string_view part) {
    size_t index;
    if (childIndex(part, index)) return n->child(index);
    return n->find(part);
}

engine::Node* firstNamed(engine::Node* n, std::string_view name) {
    // A node being destroyed is passed over, but its children are still searched.
    if (n->name == name && !n->isDestroying()) return n;
    for (size_t i = 0; i < n->childCount(); ++i)
        if (auto* found = firstNamed(n->child(i), name)) return found;
    return nullptr;
}

}  // namespace

engine::Node* resolveNodePath(const engine::World& world, std::string_view path) {
    if (path.empty()) return nullptr;
    bool anywhere = path.substr(0, 2) == "//";
    if (anywhere)
        path.remove_prefix(2);
    else if (path[0] == '/')
        path.remove_prefix(1);
    auto parts = split(path);
    if (parts.empty() || parts[0].empty()) return nullptr;

    engine::Node* n = nullptr;
    auto roots = world.roots();
    size_t index;
    // After "//" the first part is matched as a name, even when it looks like "#0".
    if (anywhere) {
        for (auto* r : roots)
            if ((n = firstNamed(r, parts[0]))) break;
    } else if (childIndex(parts[0], index)) {
        n = index < roots.size() ? roots[index] : nullptr;
    } else {
        for (auto* r : roots)
            if (r->name == parts[0] && !r->isDestroying()) {
                n = r;
                break;
            }
    }
    for (size_t i = 1; n && i < parts.size(); ++i) n = step(n, parts[i]);
    return n;
}

}  // namespace story
