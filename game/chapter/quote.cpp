/*
 * Splits a string into UTF-16 units and adds them to a label step by step, raising a glow on the
 * main camera as it goes. Init links the camera and starts type(), which takes its step length
 * from pace() and passes setGlow() the share of the time used. wholeTextStandsAt() counts the same
 * waits in whole frames, so a change to the waits in type() must be made there too. FadeOut()
 * takes card and glow down together.
 */
#include "game/chapter/quote.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/render/camera.hpp"
#include "engine/render/canvas.hpp"
#include "engine/script/tween.hpp"

namespace story {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

/// UTF-8 to UTF-16; a byte that does not start a well-formed sequence becomes U+FFFD.
std::u16string toUtf16(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
        uint8_t b = byte(i);
        // The lead byte tells how many bytes follow: 0xE2 >> 4 is 0xE, so 2. Continuation bytes
        // (0x80 to 0xBF) and 0xF8 upwards give -1, which must never index kMin.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            if ((byte(i + k) & 0xC0u) != 0x80u)
                ok = false;
            else
                cp = (cp << 6) | (byte(i + k) & 0x3Fu);
        }
        // Overlong forms, surrogates and values beyond Unicode are not characters.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            // Steps over one byte, not the whole sequence, so a good character right after a
            // broken one is kept; a cut-off E2 82 at the end gives two U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void Quote::Init(const std::string& quote, float time, float wait) {
    engine::Camera* camera = engine::Camera::main();
    if (auto* canvas = getComponent<engine::Canvas>()) canvas->renderCamera = camera;
    if (camera) color = camera->node()->addComponent<Lumora_Glow_Glow_Color>();
    engine::startRoutine(this, type(quote, time, wait));
}

// At t = 0.5 the amount is 1.5 and the threshold about 0.476. Callers keep t within 0 to 1, as
// nothing clamps it here.
void Quote::setGlow(float t) {
    if (color) color->setAmountThres(0 + finalGlow * t, finalT + (fullThreshold - finalT) * t);
}

// The intervals add up to time - wait - 1.5, so the whole text stands 1.5 s before the clip ends;
// the pauses after "?" and "," come on top and are not counted, so the glow is full exactly when
// the last interval has passed (unless the interval was clamped).
Quote::Pace Quote::pace(size_t units, float time, float wait) {
    // With time 10, wait 0.5 and 40 units this is 8 s, and 0.2 s a unit is cut to 0.15; the steps
    // then last 6 s and the glow stops at t = 0.75. A negative result gives steps of 0 s.
    const double maxTime = static_cast<double>(time) - wait - tailTime;
    const double sec =
        units == 0 ? 0.0
                   : std::clamp(maxTime / static_cast<double>(units), 0.0, static_cast<double>(maxInterval));
    return {sec, maxTime};
}

double Quote::wholeTextStandsAt(const std::string& quote, float time, float wait, int fps) {
    const std::u16string units = toUtf16(quote);
    const double sec = pace(units.size(), time, wait).sec;
    // The last character is shown as its step begins: count the steps before it.
    long frames = engine::waitFrames(wait, fps);
    // Comparing i + 1 keeps an empty quote from wrapping size() - 1 around.
    for (size_t i = 0; i + 1 < units.size(); ++i) {
        if (units[i] == u'?' || units[i] == u',') frames += engine::waitFrames(punctuationPause, fps);
        frames += engine::waitFrames(sec, fps);
    }
    return static_cast<double>(frames) / fps;
}

// The quote is taken by value because the routine goes on after Init has returned, when a
// reference could dangle.
engine::Routine Quote::type(std::string quote, float time, float wait) {
    co_await engine::wait(wait);
    const std::u16string units = toUtf16(quote);
    const auto [sec, maxTime] = pace(units.size(), time, wait);
    double currTime = 0;
    char16_t pendingHigh = 0;  // a lead surrogate waits for its pair before it can be shown
    for (char16_t u : units) {
        if (text) {
            if (pendingHigh && isLow(u)) {
                appendUtf8(text->text, 0x10000 + ((static_cast<uint32_t>(pendingHigh) - 0xD800) << 10) +
                                           (static_cast<uint32_t>(u) - 0xDC00));
            } else if (!isHigh(u)) {
                appendUtf8(text->text, u);
            }
        }
        // A high half uses up a step with nothing new on the card, so a character beyond U+FFFF
        // takes two intervals.
        pendingHigh = isHigh(u) ? u : 0;
        if (u == u'?' || u == u',') co_await engine::wait(punctuationPause);
        co_await engine::wait(sec);
        currTime += sec;
        double t = maxTime > 0 ? std::clamp(currTime / maxTime, 0.0, 1.0) : 0.0;
        setGlow(static_cast<float>(t));
    }
    // Replaces the typed text by the quote as passed, so malformed bytes typed as U+FFFD are put
    // back as they were.
    if (text) text->text = quote;
}

void Quote::FadeOut() {
    engine::tween(this, 1, 0, fadeTime)
        .ease(engine::Ease::InOutQuad)
        .onUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
            setGlow(v);
        })
        .onComplete([this] {
            // The glow was added to the camera's node, not the card's, so it needs a destroy of
            // its own.
            engine::destroy(node());
            engine::destroy(color);
        });
}

}  // namespace story
