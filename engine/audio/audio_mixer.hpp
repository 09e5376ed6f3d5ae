// The audio mixer: a tree of groups, each with a volume in decibels, and parameters exposed by
// name that set a group's volume ("MusicVol" -> group "Music"). Described by data (mixer.json):
//   { "groups": [ {"name": "Master"}, {"name": "Music", "parent": "Master", "volume": 0} ],
//     "parameters": [ {"name": "MusicVol", "group": "Music"} ] }
// 0 dB plays at full level and -80 dB or less is exactly silent; a group's gain is its own times its
// parents'. The first group listed is the root. It does not mix: AudioSystem does, through it.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioMixer {
public:
    /// At and below this the gain is exactly zero.
    static constexpr float kSilentDb = -80.0f;

    /// A mixer with only the root group "Master".
    AudioMixer();
    /// Reads a mixer description; throws AudioError naming `name` and the JSON path of a mistake.
    static AudioMixer fromJson(const std::string& text, const std::string& name);
    static AudioMixer fromFile(const std::string& path);

    /// Sets an exposed parameter in decibels; false for an unknown name or a value that is not a number.
    /// The value lasts until the parameter is set again.
    bool setFloat(const std::string& parameter, float db);
    /// Reads an exposed parameter; false (and `db` untouched) for an unknown name.
    bool getFloat(const std::string& parameter, float& db) const;
    bool hasParameter(const std::string& parameter) const;

    /// The group's index, or -1 when there is no such group. The root is index 0.
    int groupIndex(const std::string& group) const;
    size_t groupCount() const { return groups_.size(); }
    const std::string& groupName(int index) const { return groups_[index].name; }
    /// The linear gain of a group after its volume and all its parents' volumes.
    float groupGain(int index) const;
    /// A group's own volume in decibels.
    float groupVolume(int index) const { return groups_[index].volumeDb; }
    void setGroupVolume(int index, float db);

    static float dbToGain(float db);
    /// The inverse: kSilentDb for a gain of zero or one too small to hear.
    static float gainToDb(float gain);

private:
    struct Group {
        std::string name;
        int parent = -1;
        float volumeDb = 0;
    };
    struct Parameter {
        std::string name;
        int group = 0;
    };
    std::vector<Group> groups_;
    std::vector<Parameter> parameters_;
};

}  // namespace engine
