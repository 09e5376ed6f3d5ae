// The render layer's part of scene data: Camera and the CameraEffect base as component types,
// and the Texture and Shader resource types. The app calls registerRenderTypes on its registry once at start.
//   Texture "art/home/title"  ->  assets/art/home/title.png (decoded on the CPU, uploaded at first use)
//   Shader  "Effects/Fade"    ->  assets/shaders/Effects/Fade.glsl (parsed at load, compiled at first use)
// The validator only looks for texture files; shaders it parses, since that needs no GL context.
// Materials are made by code (Material::create) and have no scene-data form.
#pragma once

namespace engine {

class TypeRegistry;

/// Declares Camera, CameraEffect (a base for effects), and the Texture and Shader resources.
/// Calling it again on the same registry declares the same again.
void registerRenderTypes(TypeRegistry& r);

}  // namespace engine
