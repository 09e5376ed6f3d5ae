/*
 * Reads the maker's page addresses from links.json, opens them on request, and checks the same
 * file for mistakes. Lookups go through one cached table that holds only addresses the engine
 * would open, so an empty string is the single sign of no page. The check reads the file by
 * itself, leaves that table alone and collects problems instead of printing them.
 */
#include "game/home/links.hpp"

#include <cstdio>
#include <filesystem>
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

bool isService(const std::string& name) {
    for (const char* s : kMakerServices)
        if (name == s) return true;
    return false;
}

const LinkFile& links() {
    static LinkFile file;
    static bool read = false;
    const std::string path = engine::Assets::path("links.json");
    // The cache is keyed by path, so a changed assets folder causes a fresh read. A failed read is
    // kept as well: a file repaired at the same path is not seen until the path changes.
    if (read && file.path == path) return file;
    read = true;
    file = {path, {}};
    engine::Json j;
    std::string error;
    if (!engine::readJsonFile(path, j, error) || !j.is_object()) return file;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Entries that are not text are dropped silently here; checkLinksFile reports them.
        if (!it->is_string()) continue;
        const std::string& url = it->get_ref<const std::string&>();
        std::string refusal = engine::urlRefusal(url);
        if (refusal.empty())
            file.pages[it.key()] = url;
        else
            std::fprintf(stderr, "links: %s: not opening \"%s\" for %s: %s\n", path.c_str(),
                         engine::printableUrl(url).c_str(), engine::printableUrl(it.key()).c_str(),
                         refusal.c_str());
    }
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
    // The emptiness test comes first, so openUrl is never handed an empty address.
    return !url.empty() && engine::openUrl(url);
}

void checkLinksFile(const std::string& path, std::vector<engine::LoadError>& problems) {
    std::error_code ec;
    // With the error code overload, a path that can't be examined counts as missing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        problems.push_back({path, "", "no links file: the home screen's link buttons would open nothing"});
        return;
    }
    engine::Json j;
    std::string error;
    if (!engine::readJsonFile(path, j, error)) {
        problems.push_back({path, "", error});
        return;
    }
    if (!j.is_object()) {
        problems.push_back(
            {path, "",
             "expected an object of addresses by service, got " + engine::printableUrl(engine::safeDump(j))});
        return;
    }
    // An entry set to null still counts as present here; the loop below reports it as not an
    // address.
    for (const char* service : kMakerServices)
        if (!j.contains(service))
            problems.push_back(
                {path, "", std::string("no address for ") + service + ": its button would open nothing"});
    for (auto it = j.begin(); it != j.end(); ++it) {
        // A JSON pointer, with '~' and '/' in the key escaped.
        std::string pointer = "/";
        // Each character is replaced once, so the escapes are not escaped again: key a/b~c gives
        // /a~1b~0c.
        for (char c : it.key()) pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        pointer = engine::printableUrl(pointer);
        if (!isService(it.key())) {
            std::string known;
            for (const char* s : kMakerServices) known += std::string(known.empty() ? "" : ", ") + s;
            problems.push_back({path, pointer, "no button opens this service (they are " + known + ")"});
        } else if (!it->is_string()) {
            problems.push_back(
                {path, pointer, "expected an address, got " + engine::printableUrl(engine::safeDump(*it))});
        } else if (const std::string& url = it->get_ref<const std::string&>(); !engine::isOpenableUrl(url)) {
            std::string message = "\"";
            message += engine::printableUrl(url);
            message += "\" would not be opened: ";
            message += engine::urlRefusal(url);
            problems.push_back({path, pointer, message});
        }
    }
}

}  // namespace story
