#include "engine/render/system_info.hpp"

#include "engine/render/gpu.hpp"

namespace engine {

const std::string& SystemInfo::graphicsDeviceName() { return gpu::rendererName(); }

}  // namespace engine
