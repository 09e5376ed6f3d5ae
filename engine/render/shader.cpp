/*
 * Splits shader text into passes, builds one GL program per pass, and keeps shaders cached by
 * name. Parsing runs once, in the constructor, and needs no context. GL work waits until compile()
 * or program() is called with a context, and is done again when gpu::generation() has changed or
 * the programs were released. A failure in reading, parsing or compiling goes into error_, which
 * compile() tests first, so a broken shader is not tried again. A list of live shaders lets the
 * release hook reach them all, cached or not.
 */
#include "engine/render/shader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/core/assets.hpp"
#include "engine/render/gl.hpp"
#include "engine/render/gpu.hpp"

namespace engine {
namespace {

// Both outlive every object: shaders still in the object table are freed after other statics go.
std::unordered_map<std::string, Ref<Shader>>& cache() {
    static auto* c = new std::unordered_map<std::string, Ref<Shader>>;
    return *c;
}

std::vector<Shader*>& liveShaders() {
    static auto* v = new std::vector<Shader*>;
    return *v;
}

// Set by the first shader constructed, so the release hook is registered only once.
bool hooked = false;

std::string trimLeft(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos ? std::string() : s.substr(i);
}

/// The directive word of a line ("#pass Name" gives "pass"), or empty.
std::string directive(const std::string& line, std::string& rest) {
    // Indentation before '#' is allowed, but "# pass" with a space gives an empty word. Words the
    // parser doesn't know, such as "define", stay in the code for the GLSL compiler.
    std::string t = trimLeft(line);
    if (t.size() < 2 || t[0] != '#') return {};
    size_t end = t.find_first_of(" \t\r", 1);
    std::string word = t.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    rest = end == std::string::npos ? std::string() : trimLeft(t.substr(end));
    // Files with CRLF line ends leave a '\r' here; unless it is stripped, "alpha\r" would not
    // match a blend mode.
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ' || rest.back() == '\t'))
        rest.pop_back();
    return word;
}

// Matches whole lower-case words. There is no word for BlendMode::Default: a pass has it when it
// gives no #blend.
bool parseBlend(const std::string& word, BlendMode& out) {
    static const std::pair<const char*, BlendMode> modes[] = {{"off", BlendMode::Off},
                                                              {"alpha", BlendMode::Alpha},
                                                              {"add", BlendMode::Add},
                                                              {"premultiplied", BlendMode::Premultiplied},
                                                              {"multiply", BlendMode::Multiply}};
    for (auto& [name, mode] : modes)
        if (word == name) {
            out = mode;
            return true;
        }
    return false;
}

// Its two outputs must match the inputs stageSource() declares for the fragment stage of a pass
// without its own #vertex.
const char* kDefaultVertex = R"(layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_matrix * vec4(a_position, 0.0, 1.0);
}
)";

std::string stageSource(const ShaderSource& src, const ShaderSource::Pass& pass, bool vertex) {
    std::ostringstream s;
    s << "#version 300 es\n";
    s << (vertex ? "#define VERTEX 1\n#define VARYING out\n" : "#define FRAGMENT 1\n#define VARYING in\n");
    s << "precision highp float;\nprecision highp int;\n";
    if (!vertex) {
        s << "out vec4 fragColor;\n";
        // A pass with its own vertex stage declares its varyings itself; VARYING in the common
        // section becomes out in one stage and in in the other.
        if (!pass.hasVertex) s << "in vec2 v_uv;\nin vec4 v_color;\n";
    }
    s << "#line " << src.sharedLine << "\n" << src.shared;
    s << "#line " << pass.commonLine << "\n" << pass.common;
    if (vertex && !pass.hasVertex) {
        s << "#line 1\n" << kDefaultVertex;
    } else {
        s << "#line " << (vertex ? pass.vertexLine : pass.fragmentLine) << "\n";
        s << (vertex ? pass.vertex : pass.fragment);
    }
    return s.str();
}

std::string passLabel(const ShaderSource::Pass& pass, int index) {
    std::string label = "pass " + std::to_string(index);
    if (!pass.name.empty()) label += " (" + pass.name + ")";
    return label;
}

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    // GL's length includes the closing zero and is 0 when there is no log, so the buffer gets at
    // least one byte and is cut at the first zero afterwards.
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
    return log;
}

}  // namespace

bool parseShaderSource(const std::string& text, ShaderSource& out, std::string& error) {
    out = {};
    enum class Section { Shared, Common, Vertex, Fragment } section = Section::Shared;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Where plain lines go. The section leaves Shared only through startPass(), so passes.back()
    // exists whenever it is reached.
    auto current = [&]() -> std::string* {
        if (section == Section::Shared) return &out.shared;
        auto& p = out.passes.back();
        return section == Section::Common ? &p.common : section == Section::Vertex ? &p.vertex : &p.fragment;
    };
    auto startPass = [&](std::string name) {
        ShaderSource::Pass p;
        p.name = std::move(name);
        p.commonLine = number + 1;
        out.passes.push_back(std::move(p));
        section = Section::Common;
    };
    while (std::getline(in, line)) {
        ++number;
        std::string rest;
        std::string word = directive(line, rest);
        if (word == "version") continue;  // the loader writes its own
        if (word == "pass") {
            startPass(rest);
            continue;
        }
        if (word == "vertex" || word == "fragment") {
            // A file may leave out #pass: the first stage directive then opens an unnamed pass.
            if (out.passes.empty()) startPass("");
            auto& p = out.passes.back();
            bool vertex = word == "vertex";
            // fragmentLine doubles as the "seen" flag: it is 0 until a #fragment sets it to at
            // least 2.
            if ((vertex && p.hasVertex) || (!vertex && p.fragmentLine)) {
                error = "line " + std::to_string(number) + ": a second #" + word + " in one pass";
                return false;
            }
            if (vertex) {
                p.hasVertex = true;
                p.vertexLine = number + 1;
                section = Section::Vertex;
            } else {
                p.fragmentLine = number + 1;
                section = Section::Fragment;
            }
            continue;
        }
        if (word == "blend") {
            if (out.passes.empty()) {
                error = "line " + std::to_string(number) + ": #blend outside a pass";
                return false;
            }
            // Accepted in any section of the pass without changing the section; a later #blend
            // replaces an earlier one.
            if (!parseBlend(rest, out.passes.back().blend)) {
                error = "line " + std::to_string(number) + ": unknown blend mode '" + rest + "'";
                return false;
            }
            continue;
        }
        *current() += line;
        *current() += '\n';
    }
    if (out.passes.empty()) {
        error = "no #pass in the file";
        return false;
    }
    // Checked only at the end, since a pass may put #vertex and #fragment in either order.
    for (size_t i = 0; i < out.passes.size(); ++i)
        if (!out.passes[i].fragmentLine) {
            error = passLabel(out.passes[i], static_cast<int>(i)) + " has no #fragment section";
            return false;
        }
    return true;
}

Shader::Shader(std::string name, const std::string& source, const std::string& readError)
    : name_(std::move(name)) {
    // Listed before parsing, so broken shaders are in the list too and the destructor can remove
    // each one the same way.
    liveShaders().push_back(this);
    if (!hooked) {
        gpu::addReleaseHook(releaseAllPrograms);
        hooked = true;
    }
    std::string error;
    if (!readError.empty())
        fail(readError);
    else if (!parseShaderSource(source, source_, error))
        fail(error);
}

Shader::~Shader() {
    // Programs from an earlier generation went with their context. Their numbers may now name
    // objects of the new one, so they must not be deleted.
    if (generation_ == gpu::generation()) releasePrograms();
    auto& live = liveShaders();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Nothing clears error_ again, so the shader stays invalid for the rest of its life.
void Shader::fail(std::string message) {
    error_ = "shader '" + name_ + "': " + message;
    std::fprintf(stderr, "%s\n", error_.c_str());
}

// The list is emptied even without a context; the size check in compile() then sees that the
// programs must be rebuilt.
void Shader::releasePrograms() {
    if (gpu::hasContext())
        for (auto& p : programs_)
            if (p.name) glDeleteProgram(p.name);
    programs_.clear();
}

// A file that cannot be read is cached as a broken shader, so later calls return that one without
// trying the disk or printing the message again.
Shader* Shader::find(const std::string& name) {
    auto& c = cache();
    if (auto it = c.find(name); it != c.end() && it->second) return it->second.get();
    std::string path = Assets::path("shaders/" + name + ".glsl");
    std::ifstream file(path, std::ios::binary);
    Shader* s;
    if (!file) {
        s = makeObject<Shader>(name, "", "cannot read " + path);
    } else {
        std::ostringstream text;
        text << file.rdbuf();
        s = makeObject<Shader>(name, text.str());
    }
    c[name] = s;
    return s;
}

Shader* Shader::fromSource(const std::string& name, const std::string& source) {
    Shader* s = makeObject<Shader>(name, source);
    cache()[name] = s;
    return s;
}

void Shader::clearCache() {
    // Destroys the shaders themselves rather than just dropping the cache's references, then
    // empties the map.
    for (auto& [name, ref] : cache())
        if (ref) destroyNow(ref.get());
    cache().clear();
}

// The first match wins, so an empty name finds the first unnamed pass.
int Shader::findPass(const std::string& passName) const {
    for (size_t i = 0; i < source_.passes.size(); ++i)
        if (source_.passes[i].name == passName) return static_cast<int>(i);
    return -1;
}

bool Shader::compile() {
    if (!error_.empty()) return false;
    // True here means only that no error is known; programs_ may still be empty.
    if (!gpu::hasContext()) return true;  // nothing to report yet
    if (generation_ == gpu::generation() && programs_.size() == source_.passes.size()) return true;
    programs_.clear();  // names of an older context are gone with it
    generation_ = gpu::generation();
    for (size_t i = 0; i < source_.passes.size(); ++i) {
        const auto& pass = source_.passes[i];
        GLuint stages[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        bool ok = true;
        // Stops at the first stage that fails, so a broken vertex stage hides errors in the
        // fragment stage.
        for (int st = 0; st < 2 && ok; ++st) {
            std::string code = stageSource(source_, pass, st == 0);
            const char* text = code.c_str();
            glShaderSource(stages[st], 1, &text, nullptr);
            glCompileShader(stages[st]);
            GLint compiled = 0;
            glGetShaderiv(stages[st], GL_COMPILE_STATUS, &compiled);
            if (!compiled) {
                fail(passLabel(pass, static_cast<int>(i)) + (st == 0 ? " vertex" : " fragment") + ": " +
                     infoLog(stages[st], false));
                ok = false;
            }
        }
        GLuint program = 0;
        if (ok) {
            program = glCreateProgram();
            glAttachShader(program, stages[0]);
            glAttachShader(program, stages[1]);
            // Gives vertex stages that declare these names without a layout the same slots as the
            // standard one. It takes effect only at linking, so it must come before glLinkProgram.
            glBindAttribLocation(program, 0, "a_position");
            glBindAttribLocation(program, 1, "a_uv");
            glBindAttribLocation(program, 2, "a_color");
            glLinkProgram(program);
            GLint linked = 0;
            glGetProgramiv(program, GL_LINK_STATUS, &linked);
            if (!linked) {
                fail(passLabel(pass, static_cast<int>(i)) + " link: " + infoLog(program, true));
                glDeleteProgram(program);
                ok = false;
            }
        }
        // Runs on success and failure alike. GL keeps a deleted shader that is still attached
        // until its program goes, so the linked program is unaffected.
        glDeleteShader(stages[0]);
        glDeleteShader(stages[1]);
        // One bad pass also drops the programs of the passes before it, so no shader is left half
        // built.
        if (!ok) {
            releasePrograms();
            return false;
        }
        Program prog;
        prog.name = program;
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        // glUniform1i writes to the program in use, so this one must be current before the
        // samplers get their units.
        glUseProgram(program);
        // Texture units are numbered afresh for each program, in the order GL lists its active 2D
        // samplers: two samplers get 0 and 1, whatever other uniforms lie between them.
        int unit = 0;
        for (GLint u = 0; u < count; ++u) {
            char buf[256];
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, static_cast<GLuint>(u), sizeof buf, &length, &size, &type, buf);
            std::string uname(buf, static_cast<size_t>(length));
            // GL reports an array as "name[0]"; it is stored as "name", while the location is
            // looked up with the full text and is that of the first element.
            if (auto bracket = uname.find('['); bracket != std::string::npos) uname.resize(bracket);
            GLint location = glGetUniformLocation(program, buf);
            // Members of uniform blocks and built-ins are listed as active but have no location to
            // set.
            if (location < 0) continue;
            int textureUnit = -1;
            if (type == GL_SAMPLER_2D) {
                textureUnit = unit++;
                glUniform1i(location, textureUnit);
            }
            prog.uniforms.push_back({uname, location, type, textureUnit});
        }
        programs_.push_back(std::move(prog));
    }
    return true;
}

unsigned Shader::program(int pass) {
    // The context is tested as well because compile() returns true without one, and indexing
    // programs_ would then run past its end.
    if (pass < 0 || pass >= passCount() || !compile() || !gpu::hasContext()) return 0;
    return programs_[static_cast<size_t>(pass)].name;
}

// The shaders keep their parsed source, so the next program() call with a context builds them
// again.
void Shader::releaseAllPrograms() {
    for (Shader* s : liveShaders()) s->releasePrograms();
}

}  // namespace engine
