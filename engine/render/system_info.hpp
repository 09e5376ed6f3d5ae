// What the device can do, as far as the story cares. Effects ask
// supportsImageEffects() before they run; tests call the setter to play a
// device without them, on which cameras draw straight to the screen and
// skip their effect chains.
#pragma once

#include <string>

namespace engine {

class SystemInfo {
public:
    static bool supportsImageEffects() { return imageEffects_; }
    static void setSupportsImageEffects(bool supported) { imageEffects_ = supported; }
    /// The GL renderer's name; empty without a context.
    static const std::string& graphicsDeviceName();
    /// The GL version ("OpenGL ES 3.2 Mesa ..."); empty without a context.
    static const std::string& graphicsDeviceVersion();

private:
    static inline bool imageEffects_ = true;
};

}  // namespace engine
