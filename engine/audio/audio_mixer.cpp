/*
 * Builds a tree of volume groups from JSON and works out how loud each one plays. Groups sit in
 * one vector and point to their parents by index, with the root at 0 and -1 as its parent. The
 * parser refuses input that would break this, because the gain calculation follows parents without
 * a cycle check of its own. A parameter holds just a group index, so setting one writes that
 * group's volume and there is no second value to keep in step.
 */
#include "engine/audio/audio_mixer.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "engine/audio/audio_error.hpp"
#include "engine/data/json.hpp"

namespace engine {

AudioMixer::AudioMixer() { groups_.push_back({"Master", -1, 0}); }

AudioMixer AudioMixer::fromJson(const std::string& text, const std::string& name) {
    using json = Json;
    json doc;
    if (std::string why; !parseJson(text, doc, why)) throw AudioError(name, "not valid JSON: " + why);
    // Throws in every case, so the code after a failed check can rely on what was checked.
    auto fail = [&](const std::string& path, const std::string& why) {
        throw AudioError(name, path + ": " + why);
    };
    auto stringField = [&](const json& obj, const char* key, const std::string& path,
                           bool required) -> std::string {
        if (!obj.contains(key)) {
            if (required) fail(path, std::string("missing \"") + key + "\"");
            return {};
        }
        // An optional field that is present must still hold text, so an empty result can only mean
        // that the field is absent.
        if (!obj[key].is_string() || obj[key].get<std::string>().empty())
            fail(path + "/" + key, "expected a non-empty string");
        return obj[key].get<std::string>();
    };
    if (!doc.is_object()) fail("", "expected an object");
    if (!doc.contains("groups") || !doc["groups"].is_array() || doc["groups"].empty())
        fail("/groups", "expected a non-empty array of groups");

    AudioMixer m;
    m.groups_.clear();
    // Parents stay as names, at the same index as their group, until all groups are read. A group
    // may therefore be listed before its parent.
    std::vector<std::string> parentNames;
    const json& groups = doc["groups"];
    for (size_t i = 0; i < groups.size(); ++i) {
        const std::string path = "/groups/" + std::to_string(i);
        const json& g = groups[i];
        if (!g.is_object()) fail(path, "expected an object");
        Group group;
        group.name = stringField(g, "name", path, true);
        // The group is not in the list yet, so a match here is an earlier group with the same
        // name.
        if (m.groupIndex(group.name) >= 0)
            fail(path + "/name", "a second group named \"" + group.name + "\"");
        if (g.contains("volume")) {
            if (!g["volume"].is_number()) fail(path + "/volume", "expected a number of decibels");
            group.volumeDb = g["volume"].get<float>();
        }
        parentNames.push_back(stringField(g, "parent", path, false));
        if (i == 0 && !parentNames.back().empty())
            fail(path + "/parent", "the first group is the root and has no parent");
        if (i > 0 && parentNames.back().empty())
            fail(path, "missing \"parent\" (only the first group is a root)");
        m.groups_.push_back(group);
    }
    for (size_t i = 1; i < m.groups_.size(); ++i) {
        const int parent = m.groupIndex(parentNames[i]);
        if (parent < 0)
            fail("/groups/" + std::to_string(i) + "/parent", "no group named \"" + parentNames[i] + "\"");
        m.groups_[i].parent = parent;
    }
    // Every chain must reach the root; a cycle would loop forever when gains are computed.
    for (size_t i = 1; i < m.groups_.size(); ++i) {
        int at = static_cast<int>(i);
        // Without a cycle, a chain reaches the root in fewer steps than there are groups. With
        // three groups where 1 and 2 are each other's parent, the walk alternates between them
        // until steps is 4, then throws. A group that is its own parent is caught the same way.
        for (size_t steps = 0; at > 0; ++steps) {
            if (steps > m.groups_.size())
                fail("/groups/" + std::to_string(i) + "/parent", "the parents form a cycle");
            at = m.groups_[at].parent;
        }
    }
    if (doc.contains("parameters")) {
        const json& params = doc["parameters"];
        if (!params.is_array()) fail("/parameters", "expected an array");
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string path = "/parameters/" + std::to_string(i);
            if (!params[i].is_object()) fail(path, "expected an object");
            Parameter p;
            p.name = stringField(params[i], "name", path, true);
            if (m.hasParameter(p.name)) fail(path + "/name", "a second parameter named \"" + p.name + "\"");
            const std::string group = stringField(params[i], "group", path, true);
            p.group = m.groupIndex(group);
            if (p.group < 0) fail(path + "/group", "no group named \"" + group + "\"");
            m.parameters_.push_back(p);
        }
    }
    return m;
}

AudioMixer AudioMixer::fromFile(const std::string& path) {
    // Opened at its end so that tellg() gives the size, which is checked before the text is
    // allocated.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw AudioError(path, "cannot be opened");
    const std::streamoff size = in.tellg();
    if (size < 0) throw AudioError(path, "cannot be read");
    if (static_cast<uint64_t>(size) > kMaxJsonFileBytes)
        throw AudioError(path, "too big: " + std::to_string(size) + " bytes");
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) throw AudioError(path, "cannot be read");
    return fromJson(text, path);
}

bool AudioMixer::setFloat(const std::string& parameter, float db) {
    // Refused here because setGroupVolume() ignores NaN silently, and the caller would be told
    // true for a value that was never stored.
    if (std::isnan(db)) return false;
    for (const Parameter& p : parameters_) {
        if (p.name == parameter) {
            setGroupVolume(p.group, db);
            return true;
        }
    }
    return false;
}

bool AudioMixer::getFloat(const std::string& parameter, float& db) const {
    for (const Parameter& p : parameters_) {
        if (p.name == parameter) {
            db = groups_[p.group].volumeDb;
            return true;
        }
    }
    return false;
}

bool AudioMixer::hasParameter(const std::string& parameter) const {
    for (const Parameter& p : parameters_)
        if (p.name == parameter) return true;
    return false;
}

int AudioMixer::groupIndex(const std::string& group) const {
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == group) return static_cast<int>(i);
    return -1;
}

void AudioMixer::setGroupVolume(int index, float db) {
    if (index < 0 || index >= static_cast<int>(groups_.size()) || std::isnan(db)) return;
    groups_[index].volumeDb = db;
}

float AudioMixer::groupGain(int index) const {
    float gain = 1;
    // Decibels add where gains multiply: a group at -20 dB under a root at -20 dB gives 0.1 * 0.1
    // = 0.01. One silent group on the way makes the result exactly 0, and an index out of range
    // skips the loop and gives 1.
    for (int at = index; at >= 0 && at < static_cast<int>(groups_.size()); at = groups_[at].parent)
        gain *= dbToGain(groups_[at].volumeDb);
    return gain;
}

float AudioMixer::dbToGain(float db) {
    if (db <= kSilentDb) return 0.0f;
    if (db == 0.0f) return 1.0f;  // exact, so a group at 0 dB leaves samples untouched
    return std::pow(10.0f, db / 20.0f);
}

float AudioMixer::gainToDb(float gain) {
    if (gain >= 1.0f) return gain == 1.0f ? 0.0f : 20.0f * std::log10(gain);
    // The limit lies 0.01 dB above the floor, a gain of about 0.0001. Writing the test as a
    // negated comparison also sends zero, negative gains and NaN here, so log10 sees positive
    // numbers only.
    if (!(gain > dbToGain(kSilentDb + 0.01f))) return kSilentDb;  // NaN included
    return 20.0f * std::log10(gain);
}

}  // namespace engine
