#include "engine/render/render_types.hpp"

#include <fstream>
#include <sstream>

#include "engine/data/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu.hpp"
#include "engine/render/picture_file.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"

namespace engine {
namespace {

// A message without its leading "what: " when it has one, as when it goes after the name already.
std::string withoutPrefix(std::string message, const std::string& prefix) {
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
    return message;
}

std::unique_ptr<Shader> readShader(const ResourceFile& f, std::string& error) {
    std::ifstream in(f.path, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto shader = std::make_unique<Shader>(f.name, text.str());
    if (!shader->isValid()) {
        error = shader->error();
        return nullptr;
    }
    return shader;
}

}  // namespace

void registerRenderTypes(TypeRegistry& r) {
    r.add<Camera>("Camera")
        .field("isMain", &Camera::isMain)
        .field("background", &Camera::background, Bindable)
        .field("clearBackground", &Camera::clearBackground)
        .field("depth", &Camera::depth);
    r.add<CameraEffect>("CameraEffect").abstract();

    // The validator decodes each picture once, on the CPU, and lets it go: a truncated or foreign
    // file shows there and not as a blank image in the middle of a chapter.
    r.resource<Texture>("Texture")
        .extensions({".png", ".jpg"})
        .existsCheck()
        .checkFile([](const ResourceFile& f, std::string& error) {
            DecodedPicture picture;
            std::string why;
            if (!readPictureFile(f.path, picture, why)) {
                error = "does not decode: " + withoutPrefix(why, f.path + ": ");
                return false;
            }
            return true;
        })
        .load([](const ResourceFile& f, std::string& error) -> std::unique_ptr<Texture> {
            Texture* t = Texture::load(f.path, &error);
            if (!t) return nullptr;
            // Texture::load leaves the texture to the object table; the resource cache frees it instead.
            return std::unique_ptr<Texture>(static_cast<Texture*>(detail::takeLooseObject(t).release()));
        });

    // A shader resource is its own object, apart from Shader::find's process-wide cache: the
    // resource is freed with the scenes that use it, which must not take a shader away from
    // materials that code made through Shader::find.
    // Loading only parses: the GL programs are made at first draw. The validator compiles and links
    // every pass as well, on the GL context that is current; without one it has only parsed.
    r.resource<Shader>("Shader")
        .folder("shaders/")
        .extensions({".glsl"})
        .load([](const ResourceFile& f, std::string& error) { return readShader(f, error); })
        .checkFile([](const ResourceFile& f, std::string& error) {
            auto shader = readShader(f, error);
            if (!shader) return false;
            if (gpu::hasContext() && !shader->compile()) {
                error = "does not compile: " + withoutPrefix(shader->error(), "shader '" + f.name + "': ");
                return false;
            }
            return true;
        });
    // Every image without a material of its own draws through it.
    r.requireResource<Shader>("Engine/Default", "the renderer's default material (Graphics)");
}

}  // namespace engine
