#include "game/home/links.hpp"

#include <map>

#include "engine/core/assets.hpp"
#include "engine/core/open_url.hpp"
#include "engine/data/json.hpp"

namespace story {
namespace {
struct LinkFile {
    std::string path;
    std::map<std::string, std::string> pages;
};

const LinkFile& links() {
    static LinkFile file;
    static bool read = false;
    const std::string path = engine::Assets::path("links.json");
    if (read && file.path == path) return file;
    read = true;
    file = {path, {}};
    engine::Json j;
    std::string error;
    if (!engine::readJsonFile(path, j, error) || !j.is_object()) return file;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it->is_string() && engine::isOpenableUrl(it->get<std::string>()))
            file.pages[it.key()] = it->get<std::string>();
    return file;
}
}  // namespace

std::string makerPage(const std::string& service) {
    const auto& pages = links().pages;
    auto it = pages.find(service);
    return it == pages.end() ? std::string() : it->second;
}

bool openMakerPage(const std::string& service) {
    std::string url = makerPage(service);
    return !url.empty() && engine::openUrl(url);
}

}  // namespace story
