// Materials: a shader plus named parameters (floats, vectors, colours and
// textures) that feed the shader's uniforms of the same names. Names the
// shader does not declare are kept (another shader may use them) and
// ignored when drawing. `_MainTex` is the source picture: the image's sprite
// for UI drawing, the source of Graphics::blit for full-screen passes.
//   Material* m = Material::create("Effects/Vignette");
//   m->setFloat("_Strength", 0.4f);
// A material is a free-standing engine object; destroyNow(m) frees it. renderCounts()
// (render_counts.hpp) counts the live ones.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Shader;
class Texture;

class Material : public Object {
public:
    explicit Material(Shader* shader);
    ~Material() override;
    /// A new material for the named shader (Shader::find).
    static Material* create(const std::string& shaderName);
    static Material* create(Shader* shader);

    Shader* shader() const;
    void setShader(Shader* shader);

    void setFloat(const std::string& name, float value);
    void setVector(const std::string& name, Vec4 value);
    void setColor(const std::string& name, Color value);
    void setTexture(const std::string& name, Texture* texture);
    /// The value set under that name, or `fallback` when none of that kind is.
    float getFloat(const std::string& name, float fallback = 0) const;
    Vec4 getVector(const std::string& name, Vec4 fallback = {}) const;
    Color getColor(const std::string& name, Color fallback = Color::white()) const;
    Texture* getTexture(const std::string& name) const;
    bool hasProperty(const std::string& name) const { return props_.count(name) > 0; }
    /// Copies every parameter (and the shader) of another material.
    void copyFrom(const Material& other);

    /// Render layer: binds the program of `pass` with these parameters, `mainTex` as _MainTex (white
    /// when null) and `matrix` (column-major) as u_matrix. False when the pass cannot draw.
    bool apply(int pass, const float matrix[16], Texture* mainTex);

private:
    enum class Kind { Float, Vector, Color, Texture };
    struct Property {
        Kind kind;
        Vec4 value;  // floats in x, colours as rgba
        Ref<Texture> texture;
    };
    const Property* property(const std::string& name, Kind kind) const;

    Ref<Shader> shader_;
    std::unordered_map<std::string, Property> props_;
};

}  // namespace engine
