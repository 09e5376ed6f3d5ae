#include "engine/render/render_types.hpp"

#include <fstream>
#include <sstream>

#include "engine/data/registry.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"

namespace engine {

void registerRenderTypes(TypeRegistry& r) {
    r.add<Camera>("Camera")
        .field("isMain", &Camera::isMain)
        .field("background", &Camera::background, Bindable)
        .field("clearBackground", &Camera::clearBackground)
        .field("depth", &Camera::depth);
    r.add<CameraEffect>("CameraEffect").abstract();

    r.resource<Texture>("Texture").extensions({".png"}).existsCheck().load(
        [](const ResourceFile& f, std::string& error) -> std::unique_ptr<Texture> {
            Texture* t = Texture::load(f.path, &error);
            if (!t) return nullptr;
            // Texture::load leaves the texture to the object table; the resource cache frees it instead.
            return std::unique_ptr<Texture>(static_cast<Texture*>(detail::takeLooseObject(t).release()));
        });

    // A shader resource is its own object, apart from Shader::find's process-wide cache: the
    // resource is freed with the scenes that use it, which must not take a shader away from
    // materials that code made through Shader::find.
    r.resource<Shader>("Shader")
        .folder("shaders/")
        .extensions({".glsl"})
        .load([](const ResourceFile& f, std::string& error) -> std::unique_ptr<Shader> {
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
        });
}

}  // namespace engine
