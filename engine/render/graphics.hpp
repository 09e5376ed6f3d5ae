// Full-screen passes and the default material. Camera effects draw with
//   Graphics::blit(source, destination, material);        // every pass in order
//   Graphics::blit(source, temp, material, 1);             // one pass
// where a null destination is the screen. The source becomes the material's
// _MainTex; without a material the picture is copied. Passes draw with
// blending off unless the pass names a #blend mode.
#pragma once

#include "engine/core/math.hpp"
#include "engine/render/shader.hpp"

namespace engine {

class Material;
class RenderTexture;
class Texture;

class Graphics {
public:
    /// Draws `source` through `material` into `destination` (null: the screen); pass -1 runs all passes.
    static void blit(Texture* source, RenderTexture* destination, Material* material = nullptr,
                     int pass = -1);
    /// Fills a target (null: the screen) with one colour.
    static void clear(RenderTexture* target, Color color);
    /// The material images and copies draw through when they have none (Engine/Default).
    static Material* defaultMaterial();
    /// Binds a target (null: the screen) with a viewport of its size. Render layer only.
    static void bindTarget(RenderTexture* target);
    /// How passes without a #blend of their own write into the screen. Cameras that do not clear
    /// composite their picture over what earlier cameras drew with Premultiplied. Render layer only.
    static void setScreenBlend(BlendMode mode) { screenBlend_ = mode; }

private:
    static inline BlendMode screenBlend_ = BlendMode::Off;
};

}  // namespace engine
