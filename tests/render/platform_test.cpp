// The platform layer without a display: web links reach the platform's opener only as https://
// addresses with a plain host and nothing hidden, and there is none without a window; the
// offscreen context sets the screen size and is a real GLES 3 context.
#include "engine/core/open_url.hpp"
#include "render_test_support.hpp"

namespace story_test {
namespace {

TEST(OpenUrlTest, OnlyHttpsAddressesWithAHostAndNothingHiddenAreOpened) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://example.org", true},
        {"https://a.example/x?y=1#z", true},
        {"HTTPS://Example.org/", true},
        {"https://example.org:8443/page", true},
        {"https://example.org/@someone", true},  // '@' in the path names no user
        {"https://example.org#@evil.example", true},
        {"https://host@evil.example/", false},  // shows "host", opens evil.example
        {"https://user:secret@example.org/", false},
        {"https://@example.org", false},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q", false},
        {"https://:443", false},
        {"https://example.org:", false},
        {"https://example.org:99999", false},
        {"https://example.org:8x", false},
        {"https://a..example", false},
        {"https://-a.example", false},
        {"https://ex%61mple.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\n--arg", false},
        {"https://example.org/\"quoted\"", false},
        {"https://example.org/\xe2\x80\xaegpj.exe", false},  // U+202E turns what follows around
        {"https://\xe2\x80\x8f"
         "example.org",
         false},                                // U+200F
        {"https://ex\xc3\xa4mple.org", false},  // a non-ASCII host
        {"https://xn--exmple-cua.org", true},   // the same host in ASCII
        {" https://example.org", false},
        {"", false},
    };
    // Only what is openable reaches the platform's opener; with none (headless) nothing opens.
    std::vector<std::string> opened;
    setUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(isOpenableUrl(c.url), c.openable) << printableUrl(c.url);
        EXPECT_EQ(openUrl(c.url), c.openable) << printableUrl(c.url);
        if (c.openable) expected.push_back(c.url);
    }
    EXPECT_EQ(opened, expected);
    setUrlOpener({});
    EXPECT_FALSE(openUrl("https://example.org"));
}

TEST(OpenUrlTest, ARefusalIsLoggedWithTheHiddenCharactersShown) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(openUrl("https://example.org/\xe2\x80\xaegpj.exe"));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("not opening \"https://example.org/\\xe2\\x80\\xaegpj.exe\""), std::string::npos)
        << log;
    EXPECT_EQ(log.find("\xe2"), std::string::npos) << "the raw bidi character reaches the terminal";
}

class OffscreenTest : public GlTest {};

TEST_F(OffscreenTest, ContextIsGles3AndFollowsItsSize) {
    EXPECT_TRUE(context->isHeadless());
    EXPECT_FALSE(SystemInfo::graphicsDeviceName().empty());
    EXPECT_EQ(SystemInfo::graphicsDeviceVersion().rfind("OpenGL ES 3.", 0), 0u)
        << SystemInfo::graphicsDeviceVersion();
    EXPECT_EQ(Screen::width(), kScreenW);
    context->resize(30, 20);
    EXPECT_EQ(Screen::width(), 30);
    EXPECT_EQ(Screen::height(), 20);
    EXPECT_EQ(context->width(), 30);
    PixelImage img = Screenshot::capture();
    EXPECT_EQ(img.width, 30);
    EXPECT_EQ(img.height, 20);
    PlatformEvents none;
    EXPECT_TRUE(context->pollEvents(none));
}

}  // namespace
}  // namespace story_test
