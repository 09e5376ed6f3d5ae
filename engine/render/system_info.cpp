/*
 * Hands on gpu's renderer and version strings by reference, without copying them here.
 */
#include "engine/render/system_info.hpp"

#include "engine/render/gpu.hpp"

namespace engine {

const std::string& SystemInfo::graphicsDeviceName() { return gpu::rendererName(); }
const std::string& SystemInfo::graphicsDeviceVersion() { return gpu::versionName(); }

}  // namespace engine
