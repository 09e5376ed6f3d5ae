// The platform layer without a display: web links are opened only for https:// addresses, and
// the offscreen context sets the screen size and is a real GLES 3 context.
#include "engine/platform/open_url.hpp"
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
    for (const auto& c : cases) {
        EXPECT_EQ(isOpenableUrl(c.url), c.openable) << c.url;
        if (!c.openable) {
            EXPECT_FALSE(openUrl(c.url)) << c.url;
        }
    }
}

class OffscreenTest : public GlTest {};

TEST_F(OffscreenTest, ContextIsGles3AndFollowsItsSize) {
    EXPECT_TRUE(context->isHeadless());
    EXPECT_FALSE(SystemInfo::graphicsDeviceName().empty());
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
