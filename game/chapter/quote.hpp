// The quote card: types a chapter's spoken quote while a colour glow on the main camera swells,
// then fades out with the glow and destroys itself and the glow. Made fresh for every opening
// from the template "quote" (instantiate("quote")), then Init(text, clipLength, wait); the
// chapter calls FadeOut() when the quote is about to end. It plays no sound itself.
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/render/fade_group.hpp"
#include "engine/render/text_label.hpp"
#include "engine/script/routine.hpp"
#include "game/effects/lumora_glow_glow_color.hpp"

namespace story {

class Quote : public engine::Component {
public:
    /// The glow amount the typing ends on, and the threshold it starts from.
    static constexpr float finalGlow = 3;
    static constexpr float finalT = 0.8f;
    /// The glow's threshold at full strength.
    static constexpr float fullThreshold = 0.151f;
    /// Extra pause after a "?" or a ",".
    static constexpr float punctuationPause = 0.8f;
    /// The longest time one character may take.
    static constexpr float maxInterval = 0.15f;
    /// How long before the end of the clip the full text should stand.
    static constexpr float tailTime = 1.5f;
    static constexpr float fadeTime = 1.5f;

    /// Where the quote is typed; starts empty in the template.
    engine::Ref<engine::TextLabel> text;
    /// The whole card.
    engine::Ref<engine::FadeGroup> canvasGroup;

    /// Draws the card through the main camera, puts a fresh glow on the camera's node and starts
    /// typing `quote` so that it fills a clip of `time` seconds after a pause of `wait` seconds.
    /// Without a main camera the card still types, with no glow.
    void Init(const std::string& quote, float time, float wait);
    /// Fades the card out over 1.5 s while the glow falls back from full, then destroys both.
    void FadeOut();

    /// The glow this card put on the camera (empty before Init and once destroyed).
    Lumora_Glow_Glow_Color* glow() const { return color.get(); }

    /// Seconds from Init until the whole of `quote` stands on the card, with the typing's waits
    /// counted as the engine runs them: whole frames at `fps`.
    static double wholeTextStandsAt(const std::string& quote, float time, float wait, int fps);

private:
    /// The time one character takes, and the time the intervals add up to (maxTime).
    struct Pace {
        double sec, maxTime;
    };
    static Pace pace(size_t units, float time, float wait);
    /// One UTF-16 code unit per step, paced by the clip's length (see quote.cpp).
    engine::Routine type(std::string quote, float time, float wait);
    void setGlow(float t);

    engine::Ref<Lumora_Glow_Glow_Color> color;
};

}  // namespace story
