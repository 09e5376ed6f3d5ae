// Shaders by name: Shader::find("Group/Name") reads
// Assets::path("shaders/Group/Name.glsl") once and caches it. A file holds
// GLSL ES 3.00 code for one or more passes:
//
//   uniform sampler2D _MainTex;       // shared: goes into every stage of every pass
//   #pass Tint                        // a pass, optionally named
//   #blend off                        // off | alpha | add | premultiplied | multiply
//   #fragment                         // required; write the colour to fragColor
//   void main() { fragColor = texture(_MainTex, v_uv) * v_color; }
//   #pass
//   #vertex                           // optional; without it the standard one is used
//   ...
//
// The loader adds `#version 300 es`, highp float precision, VERTEX or
// FRAGMENT defined, VARYING as out/in, and `out vec4 fragColor` to fragment
// stages. The standard vertex stage takes a_position (location 0), a_uv (1)
// and a_color (2), maps the position through `uniform mat4 u_matrix` and
// hands v_uv and v_color on. The engine also sets, when declared:
// _MainTex_TexelSize (1/w, 1/h, w, h) and _Time (seconds). A shader that
// fails to read or compile is reported once on stderr with its name and the
// compiler's message, keeps that message in error(), and draws nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

enum class BlendMode { Default, Off, Alpha, Add, Premultiplied, Multiply };

/// The parsed text of a shader file, before any GL is involved.
struct ShaderSource {
    struct Pass {
        std::string name;
        BlendMode blend = BlendMode::Default;
        std::string common, vertex, fragment;  // code shared by the pass's stages, then each stage
        int commonLine = 0, vertexLine = 0, fragmentLine = 0;  // first line of each, in the file
        bool hasVertex = false;
    };
    std::string shared;
    int sharedLine = 1;
    std::vector<Pass> passes;
};
/// Splits a shader file into passes; false with `error` set when the file is malformed.
bool parseShaderSource(const std::string& text, ShaderSource& out, std::string& error);

class Shader : public Object {
public:
    /// The cached shader of that name, read from the assets on first use; never null.
    static Shader* find(const std::string& name);
    /// Makes (or replaces) the cached shader of that name from source text.
    static Shader* fromSource(const std::string& name, const std::string& source);
    /// Forgets every cached shader (materials keep theirs alive until destroyed).
    static void clearCache();

    /// Parses `source`; with a `readError` the shader is broken with that message instead.
    Shader(std::string name, const std::string& source, const std::string& readError = {});
    ~Shader() override;

    const std::string& name() const { return name_; }
    /// Compiles now if needed (a GL context must be current); false when the shader has an error.
    bool compile();
    /// Whether the shader can draw: it parsed and, once compiled, compiled without errors.
    bool isValid() const { return error_.empty(); }
    /// The read, parse or compile error with the shader's name; empty when there is none.
    const std::string& error() const { return error_; }

    int passCount() const { return static_cast<int>(source_.passes.size()); }
    /// The index of the pass with that name, or -1.
    int findPass(const std::string& passName) const;
    const std::string& passName(int pass) const { return source_.passes.at(pass).name; }
    BlendMode passBlend(int pass) const { return source_.passes.at(pass).blend; }

    struct Uniform {
        std::string name;
        int location;
        unsigned type;
        int textureUnit;  // for samplers, else -1
    };
    /// Render layer: the program of a pass (compiling first when needed), 0 when it cannot draw.
    unsigned program(int pass);
    const std::vector<Uniform>& uniforms(int pass) const { return programs_.at(pass).uniforms; }
    /// Render layer: drops the GL programs of every shader (the context is going).
    static void releaseAllPrograms();

private:
    void fail(std::string message);
    void releasePrograms();

    struct Program {
        unsigned name = 0;
        std::vector<Uniform> uniforms;
    };
    std::string name_;
    ShaderSource source_;
    std::string error_;
    std::vector<Program> programs_;
    uint32_t generation_ = 0;
};

}  // namespace engine
