// Shaders and materials: the pass file format, errors reported by the shader's name, passes run
// all in order or one by index, and material parameters reaching their uniforms.
#include "render_test_support.hpp"

namespace story_test {
namespace {

// One row of the table below. The text is a whole shader file, and errorPart is read only when
// parsing fails.
struct ParseCase {
    const char* name;
    const char* text;
    int passes;             // -1: the file is malformed
    const char* errorPart;  // part of the error message when malformed
};

// Runs on the parser alone, without a GL context. The table checks pass counts and error messages,
// then one longer file is checked field by field.
TEST(ShaderSourceTest, SplitsPassesAndReportsMalformedFiles) {
    const ParseCase cases[] = {
        {"one pass", "uniform float a;\n#pass\n#fragment\nvoid main(){}\n", 1, ""},
        {"named passes with blend and vertex",
         "#pass A\n#blend add\n#vertex\nv\n#fragment\nf\n#pass B\n#fragment\ng\n", 2, ""},
        {"stages without #pass make one", "#version 300 es\n#fragment\nvoid main(){}\n", 1, ""},
        {"no pass at all", "uniform float a;\n", -1, "no #pass"},
        {"pass without fragment", "#pass\n#vertex\nvoid main(){}\n", -1, "no #fragment"},
        {"two fragments in a pass", "#pass\n#fragment\na\n#fragment\nb\n", -1, "second #fragment"},
        {"unknown blend", "#pass\n#blend sideways\n#fragment\nf\n", -1, "sideways"},
        {"blend outside a pass", "#blend add\n#pass\n#fragment\nf\n", -1, "outside a pass"},
    };
    for (const ParseCase& c : cases) {
        ShaderSource src;
        std::string error;
        bool ok = parseShaderSource(c.text, src, error);
        // A count of -1 makes the right side false, so malformed rows pass here only if the parser
        // refuses them.
        EXPECT_EQ(ok, c.passes >= 0) << c.name << ": " << error;
        if (ok)
            EXPECT_EQ(static_cast<int>(src.passes.size()), c.passes) << c.name;
        else
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }

    ShaderSource src;
    std::string error;
    ASSERT_TRUE(
        parseShaderSource("// top\nuniform float a;\n#pass A\n#blend add\n#vertex\nv\n#fragment\nf\n#pass B\n"
                          "#fragment\ng\n",
                          src, error));
    // Everything before the first #pass is kept as it stands, comment and line ends included.
    EXPECT_EQ(src.shared, "// top\nuniform float a;\n");
    EXPECT_EQ(src.passes[0].name, "A");
    EXPECT_EQ(src.passes[0].blend, BlendMode::Add);
    EXPECT_TRUE(src.passes[0].hasVertex);
    EXPECT_EQ(src.passes[0].vertex, "v\n");
    // Lines count from 1: the comment, the uniform, #pass A, #blend add and #vertex fill 1 to 5,
    // so v stands on 6. #fragment takes 7 and f is on 8.
    EXPECT_EQ(src.passes[0].vertexLine, 6);  // so compiler messages point into the file
    EXPECT_EQ(src.passes[0].fragmentLine, 8);
    // Pass B names no blend and must not inherit Add from pass A.
    EXPECT_EQ(src.passes[1].blend, BlendMode::Default);
    EXPECT_FALSE(src.passes[1].hasVertex);
}

// A suite name of its own makes gtest run the context set-up and tear-down around just these
// tests.
class ShaderTest : public GlTest {};

TEST_F(ShaderTest, BrokenShaderIsReportedByNameAndDrawsNothing) {
    // Capturing starts before the shader is created, so a message logged at creation or at
    // compilation is caught either way.
    testing::internal::CaptureStderr();
    Shader* broken = fixtureShader("broken");
    EXPECT_FALSE(broken->compile());
    std::string logged = testing::internal::GetCapturedStderr();
    // The stored error and the log must both name the shader, the pass, the stage and the
    // offending identifier.
    for (const std::string& part : {std::string("Fixtures/broken"), std::string("pass 0"),
                                    std::string("fragment"), std::string("undeclaredTint")}) {
        EXPECT_NE(broken->error().find(part), std::string::npos) << part << " in: " << broken->error();
        EXPECT_NE(logged.find(part), std::string::npos) << part << " in: " << logged;
    }
    EXPECT_FALSE(broken->isValid());
    // The compiler's line number points into the file (line 7 holds the use).
    EXPECT_NE(broken->error().find(":7("), std::string::npos) << broken->error();

    // An unknown name yields a shader object that carries its error, not null, so it can go into a
    // material like any other.
    Shader* missing = Shader::find("Nope/Missing");
    EXPECT_FALSE(missing->isValid());
    EXPECT_NE(missing->error().find("Nope/Missing"), std::string::npos);
    EXPECT_NE(missing->error().find("shaders/Nope/Missing.glsl"), std::string::npos);
    EXPECT_EQ(Shader::find("Nope/Missing"), missing);  // cached, reported once

    // Drawing through either leaves everything else as it was, and crashes nothing.
    makeCamera();
    makeCanvas();
    Image* bad = addImage(canvas->node(), {-10, 0}, {10, 10});
    bad->setMaterial(Material::create(broken));
    Image* worse = addImage(canvas->node(), {0, 20}, {10, 10});
    worse->setMaterial(Material::create(missing));
    // This sound image is added after the two failing ones, so a draw state they had upset would
    // show in its colour.
    addImage(canvas->node(), {10, 0}, {10, 10}, {0, 1, 0, 1});
    PixelImage img = frame();
    // The camera clears to opaque black and both failing images are tinted white, so black here
    // means nothing was drawn.
    EXPECT_TRUE(near(atCanvas(img, {-10, 0}), {0, 0, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {0, 20}), {0, 0, 0, 1}));
    EXPECT_TRUE(near(atCanvas(img, {10, 0}), {0, 1, 0, 1}));
    RenderTexture* rt = RenderTexture::getTemporary(4, 4);
    // The grey is a known starting content: if the blit wrote anything with the broken shader, the
    // pixel would differ from it.
    Graphics::clear(rt, {0.5f, 0.5f, 0.5f, 1});
    Graphics::blit(nullptr, rt, bad->material());
    EXPECT_TRUE(near(Screenshot::capture(rt).at(1, 1), {0.5f, 0.5f, 0.5f, 1}));
    RenderTexture::releaseTemporary(rt);
}

TEST_F(ShaderTest, FindReadsTheNamedFileOnceAndCompiles) {
    Shader* s = Shader::find("Engine/Default");
    EXPECT_TRUE(s->compile()) << s->error();
    EXPECT_EQ(s->passCount(), 1);
    // The same pointer shows that the second lookup came from the cache.
    EXPECT_EQ(Shader::find("Engine/Default"), s);
}

// Each pass writes a colour of its own, so the final pixel tells which passes ran and in what
// order. In reverse order Base would overwrite the sum and leave (.2, 0, 0).
TEST_F(ShaderTest, PassesRunAllInOrderOrOneByIndex) {
    Shader* shader = fixtureShader("two_pass");
    ASSERT_TRUE(shader->compile()) << shader->error();
    EXPECT_EQ(shader->findPass("Add"), 1);
    EXPECT_EQ(shader->findPass("Missing"), -1);
    Material* m = Material::create(shader);
    m->setColor("_First", {0.2f, 0, 0, 1});
    m->setColor("_Second", {0, 0.5f, 0, 1});
    struct Case {
        // -1 runs all passes; 0 or more picks that one.
        int pass;
        Color expected;  // over a target cleared to (.1, .1, .1)
    };
    // Base overwrites, Add adds on top: only Base-then-Add gives (.2, .5, 0).
    for (Case c : {Case{-1, {0.2f, 0.5f, 0, 1}}, Case{0, {0.2f, 0, 0, 1}}, Case{1, {0.1f, 0.6f, 0.1f, 1}}}) {
        RenderTexture* rt = RenderTexture::getTemporary(4, 4);
        // Every case needs the same start, because Add alone builds on what is there: green
        // becomes .1 + .5 = .6 while red and blue stay at .1.
        Graphics::clear(rt, {0.1f, 0.1f, 0.1f, 1});
        Graphics::blit(nullptr, rt, m, c.pass);
        EXPECT_TRUE(near(Screenshot::capture(rt).at(2, 2), c.expected)) << "pass " << c.pass;
        RenderTexture::releaseTemporary(rt);
    }
}

// Each parameter kind shows up in a channel of its own: the float in red, the vector's y in green,
// the colour's blue in blue and the texture's red in alpha. A value that goes missing can thus be
// told from the others.
TEST_F(ShaderTest, MaterialParametersReachTheirUniforms) {
    Material* m = Material::create(fixtureShader("uniforms"));
    m->setFloat("_Amount", 0.25f);
    m->setVector("_Offset", {0, 0.5f, 0, 0});
    m->setColor("_Color", {0, 0, 0.75f, 1});
    m->setTexture("_Extra", solidTexture({0.6f, 0, 0, 1}));
    // A name the shader lacks must not disturb the draw, and its value must still be readable at
    // the end.
    m->setFloat("_NotInTheShader", 3);
    RenderTexture* rt = RenderTexture::getTemporary(4, 4);
    Graphics::blit(nullptr, rt, m);
    EXPECT_TRUE(near(Screenshot::capture(rt).at(1, 1), {0.25f, 0.5f, 0.75f, 0.6f}));

    // Changed values land on the next draw; unknown names are kept.
    m->setFloat("_Amount", 1);
    // Same material and same target as before, so only red may move, from .25 to 1.
    Graphics::blit(nullptr, rt, m);
    EXPECT_TRUE(near(Screenshot::capture(rt).at(1, 1), {1, 0.5f, 0.75f, 0.6f}));
    RenderTexture::releaseTemporary(rt);
    EXPECT_TRUE(m->hasProperty("_NotInTheShader"));
    EXPECT_EQ(m->getFloat("_NotInTheShader"), 3);
    EXPECT_EQ(m->getVector("_Offset").y, 0.5f);
    EXPECT_EQ(m->getColor("_Color"), (Color{0, 0, 0.75f, 1}));
    // Asking for a name as another kind gives the fallback.
    EXPECT_EQ(m->getFloat("_Color", -1), -1);
    // The name is set, but as a float, so the texture getter answers null.
    EXPECT_EQ(m->getTexture("_Amount"), nullptr);
    EXPECT_FALSE(m->hasProperty("_Never"));
}

// Textures upload at their first use; uploading one must not take another sampler's binding.
TEST_F(ShaderTest, EachSamplerReadsItsOwnTextureWhenBothUploadInTheSameDraw) {
    makeCamera();
    makeCanvas();
    Material* m = Material::create(fixtureShader("two_textures"));
    // Neither this texture nor the sprite has been drawn yet, so both first uploads fall into the
    // single frame below.
    m->setTexture("_Extra", solidTexture({0, 0.8f, 0, 1}));
    Image* img = addImage(canvas->node(), {0, 0}, {16, 16}, Color::white(), solidTexture({0.6f, 0, 0, 1}));
    img->setMaterial(m);
    // Red can only come from the sprite and green only from _Extra. If both samplers read the
    // sprite, the result would be (.6, 0, 0).
    EXPECT_TRUE(near(atCanvas(frame(), {0, 0}), {0.6f, 0.8f, 0, 1}));
}

TEST_F(ShaderTest, BlitIntoItsOwnSourceReadsACopy) {
    RenderTexture* rt = RenderTexture::getTemporary(4, 4);
    Graphics::clear(rt, {0.2f, 0.4f, 0.6f, 1});
    Material* invert = Material::create(fixtureShader("invert"));
    // GL leaves sampling a texture while drawing into it undefined, so the source has to be read
    // from a copy. Inverting gives 1 - .2 = .8, 1 - .4 = .6 and 1 - .6 = .4, with alpha kept at 1.
    Graphics::blit(rt, rt, invert);
    EXPECT_TRUE(near(Screenshot::capture(rt).at(1, 1), {0.8f, 0.6f, 0.4f, 1}));
    RenderTexture::releaseTemporary(rt);
}

}  // namespace
}  // namespace story_test
