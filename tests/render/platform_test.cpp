// The platform layer without a display: web links reach the platform's opener only as https://
// addresses, and there is none without a window; the offscreen context sets the screen size and
// is a real GLES 3 context.
#include "engine/core/open_url.hpp"
#include "render_test_support.hpp"

namespace story_test {
namespace {

TEST(OpenUrlTest, OnlyHttpsAddressesWithAHostAreOpened) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://example.org", true},
        {"https://example.org/page?x=1#top", true},
        {"HTTPS://Example.org/", true},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org", false},
        {"https://example.org/\n--arg", false},
        {"https://example.org/\"quoted\"", false},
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
        EXPECT_EQ(isOpenableUrl(c.url), c.openable) << c.url;
        EXPECT_EQ(openUrl(c.url), c.openable) << c.url;
        if (c.openable) expected.push_back(c.url);
    }
    EXPECT_EQ(opened, expected);
    setUrlOpener({});
    EXPECT_FALSE(openUrl("https://example.org"));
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
