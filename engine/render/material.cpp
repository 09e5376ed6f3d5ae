/*
 * Holds a shader with named parameters and turns them into GL state for a draw. Setters store one
 * tagged entry a name in props_, and getters return it only when the kind matches. Drawing goes
 * the other way round: apply walks the uniforms the pass declares and looks each one up by name,
 * so entries the shader lacks are never touched.
 */
#include "engine/render/material.hpp"

#include "engine/core/world.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/render_counts.hpp"
#include "engine/render/shader.hpp"
#include "engine/render/texture.hpp"

namespace engine {

Material::Material(Shader* shader) : shader_(shader) { detail::countMaterials(1); }
Material::~Material() { detail::countMaterials(-1); }

Material* Material::create(const std::string& shaderName) {
    return makeObject<Material>(Shader::find(shaderName));
}
Material* Material::create(Shader* shader) { return makeObject<Material>(shader); }

Shader* Material::shader() const { return shader_.get(); }
void Material::setShader(Shader* shader) { shader_ = shader; }

// Setting a name replaces its whole entry, kind included: after setFloat on a name that held a
// vector, getVector gives its fallback.
void Material::setFloat(const std::string& name, float value) {
    props_[name] = {Kind::Float, {value, 0, 0, 0}, {}};
}
void Material::setVector(const std::string& name, Vec4 value) { props_[name] = {Kind::Vector, value, {}}; }
void Material::setColor(const std::string& name, Color c) {
    props_[name] = {Kind::Color, {c.r, c.g, c.b, c.a}, {}};
}
// A null texture is still stored: hasProperty is then true, getTexture returns null and the
// sampler reads white.
void Material::setTexture(const std::string& name, Texture* texture) {
    props_[name] = {Kind::Texture, {}, Ref<Texture>(texture)};
}

// Null for an unknown name and for one of another kind alike. The pointer aims into props_, so it
// must not be kept across copyFrom.
const Material::Property* Material::property(const std::string& name, Kind kind) const {
    auto it = props_.find(name);
    return it != props_.end() && it->second.kind == kind ? &it->second : nullptr;
}

float Material::getFloat(const std::string& name, float fallback) const {
    auto* p = property(name, Kind::Float);
    return p ? p->value.x : fallback;
}
Vec4 Material::getVector(const std::string& name, Vec4 fallback) const {
    auto* p = property(name, Kind::Vector);
    return p ? p->value : fallback;
}
Color Material::getColor(const std::string& name, Color fallback) const {
    auto* p = property(name, Kind::Color);
    return p ? Color{p->value.x, p->value.y, p->value.z, p->value.w} : fallback;
}
Texture* Material::getTexture(const std::string& name) const {
    auto* p = property(name, Kind::Texture);
    return p ? p->texture.get() : nullptr;
}

// Replaces rather than merges: parameters only this material had are gone.
void Material::copyFrom(const Material& other) {
    shader_ = other.shader_;
    props_ = other.props_;
}

bool Material::apply(int pass, const float matrix[16], Texture* mainTex) {
    Shader* s = shader_.get();
    GLuint program = s ? s->program(pass) : 0;
    // Nothing is bound or set yet when this gives up, so the caller can just skip the pass.
    if (!program) return false;
    // Must come before the loop, as glUniform calls write to the program in use.
    glUseProgram(program);
    for (const Shader::Uniform& u : s->uniforms(pass)) {
        if (u.textureUnit >= 0) {
            Texture* t = u.name == "_MainTex" ? mainTex : getTexture(u.name);
            // An effect's own textures (noise, glass, drops) are read at any scale the effect likes.
            if (t && t != mainTex) t->requestMipmaps();
            // A texture's first use uploads it, binding it on the active unit: choose the unit
            // first, or the upload would take the binding of the sampler set before.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
            GLuint name = t ? t->glName() : 0;
            if (name) t->countRead();
            // Something is bound even without a texture, or the sampler would read what an earlier
            // draw left on this unit.
            glBindTexture(GL_TEXTURE_2D, name ? name : Texture::whiteGlName());
            continue;
        }
        // The built-in names are handled before props_ is searched, so a parameter called
        // u_matrix, _MainTex_TexelSize or _Time has no effect.
        if (u.name == "u_matrix") {
            if (u.type == GL_FLOAT_MAT4) glUniformMatrix4fv(u.location, 1, GL_FALSE, matrix);
            continue;
        }
        Vec4 v;
        if (u.name == "_MainTex_TexelSize") {
            float w = mainTex ? static_cast<float>(mainTex->width()) : 1.0f;
            float h = mainTex ? static_cast<float>(mainTex->height()) : 1.0f;
            // A 256 x 128 source gives (1/256, 1/128, 256, 128).
            v = {1.0f / w, 1.0f / h, w, h};
        } else if (u.name == "_Time") {
            v.x = World::exists() ? static_cast<float>(World::current().clock().time()) : 0.0f;
        } else {
            auto it = props_.find(u.name);
            // No parameter, or a texture where a number is wanted: the uniform keeps the value it
            // has in the program.
            if (it == props_.end() || it->second.kind == Kind::Texture) continue;
            v = it->second.value;
        }
        // Set through the uniform's own type, so a float given as a vector (or the reverse) still lands.
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, v.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.location, v.x, v.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            case GL_INT:
            case GL_BOOL:
                // The cast cuts the fraction off: 1.9 becomes 1, and 0.5 sets a bool to false.
                glUniform1i(u.location, static_cast<int>(v.x));
                break;
            default:
                break;
        }
    }
    // The loop leaves the last sampler's unit active; a later bind that names no unit should land
    // on unit 0.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace engine
