/*
 * Runs the home menu: fades it in, moves between its screens and hands over to a chapter's scene.
 * Screens are found by child position and name when needed, so the layout checkScene tests is what
 * the other methods lean on. The usual path is start, Play, selectChapter, the card's arrow, then
 * PlayChapter, with back and fadeOutChpTitle leading the other way. The offset chosen in start
 * enters the zooms of Play and back. Changes over time run as tweens whose callbacks hold nodes by
 * Ref and test them before use.
 */
#include "game/home/game_controller.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/math.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/world.hpp"
#include "engine/render/image.hpp"
#include "engine/render/text_label.hpp"
#include "engine/script/tween.hpp"
#include "engine/ui/selectable.hpp"
#include "game/home/links.hpp"
#include "game/home/music_source.hpp"
#include "game/home/opened_chapters.hpp"
#include "game/home/settings.hpp"
#include "game/home/stored_prefs.hpp"

namespace story {

using engine::Ease;
using engine::FadeGroup;
using engine::Node;
using engine::Ref;

namespace {
constexpr int kChapters = pref::lastChapter;

// Skips an empty Ref, since a tween may step after its node has gone.
void setUniformScale(const Ref<Node>& n, float v) {
    if (n) n->setLocalScale({v, v, v});
}
}  // namespace

// Looked up afresh on each call, like the fade and the panel below it, so no pointer is kept that
// could go stale.
Node* GameController::homeRect() const { return node()->child(0); }

FadeGroup* GameController::homeFade() const {
    Node* rect = homeRect();
    return rect ? rect->getComponent<FadeGroup>() : nullptr;
}

Node* GameController::homePanel() const {
    Node* rect = homeRect();
    return rect ? rect->child(0) : nullptr;
}

void GameController::start() {
    // Wider than 10:16 the art would leave bands at the sides: zoom in and shift to fill them.
    if (engine::Screen::aspect() > kWideAspect) {
        // Kept because Play and back add it to their zoom ends: on a wide screen the home rests at
        // 1 + scale, not at 1.
        scale = kWideZoom;
        if (Node* rect = homeRect()) {
            float s = 1 + kWideZoom;
            rect->setLocalScale({s, s, s});
            rect->setAnchoredPosition({kWideX, rect->anchoredPosition().y});
        }
    } else {
        scale = 0;
    }
    loadHome();
}

void GameController::loadHome() {
    Ref<FadeGroup> fade = homeFade();
    if (!fade) {
        if (movie) movie->setEnabled(true);
        return;
    }
    // The blur goes on with the fade's first step: until then the home is wholly transparent and
    // there is nothing to blur, so the first frame shows at once, without the blur's passes.
    engine::tween(this, 0, 1, 1)
        .ease(Ease::InQuart)
        .onUpdate([this, fade](float v) {
            if (movie) {
                movie->setEnabled(true);
                movie->setRadius(kBlur - kBlur * v);
            }
            // The fade finishes before the blur does. At v = 0.5 alpha is already 1 while the
            // radius is still half of kBlur, and the rest of the run only sharpens the picture.
            // InQuart reaches that point at about 0.84 of the tween's time.
            if (fade) fade->alpha = engine::clamp01(v * 2);
        })
        .onComplete([this, fade] {
            if (fade) fade->blocksInput = true;
            if (movie) movie->setEnabled(false);
        });
    // This happens at once, not after the fade: the tween above has only been started.
    Node* panel = homePanel();
    Node* settings = panel ? panel->find("settings") : nullptr;
    if (auto* s = settings ? settings->getComponent<Settings>() : nullptr) s->SetMixer();
}

void GameController::zoom(float from, float to) {
    Ref<Node> rect = homeRect();
    engine::tween(this, from, to, kZoomSeconds).ease(Ease::InOutQuad).onUpdate([rect](float v) {
        setUniformScale(rect, v);
    });
}

void GameController::Play(Node* playTitle) {
    if (!playTitle) return;
    playTitle->setActive(false);
    Node* parent = playTitle->parent();
    Node* chapters = parent ? parent->find("chapters") : nullptr;
    if (!chapters) return;
    const int unlocked = pref::unlockedChapter();
    if (unlocked < kChapters) {
        Node* scroll = chapters->find("scroll");
        Node* list = scroll ? scroll->child(0) : nullptr;
        if (!list) return;
        // Child i holds chapter i + 1, so the loop begins at the first locked chapter. With 2
        // unlocked, children 2 to 4 (chapters 3 to 5) have their captions replaced.
        for (int i = unlocked; i < kChapters; ++i) {
            Node* entry = list->child(static_cast<size_t>(i));
            Node* caption = entry ? entry->child(0) : nullptr;
            auto* label = caption ? caption->getComponent<engine::TextLabel>() : nullptr;
            if (!label) return;
            label->text = "???";
        }
    }
    chapters->setActive(true);
    // A result of 0 means no row glows; any other number is taken as the chapter whose row swells.
    if (int opened = world().service<OpenedChapters>().show(unlocked)) glow(chapterRow(opened));

    Ref<Node> rect = homeRect();
    Ref<FadeGroup> listFade = chapters->getComponent<FadeGroup>();
    // Both ends include the wide-screen offset, so the zoom starts from the size start left. back
    // uses the same two values in reverse.
    engine::tween(this, 1 + scale, 1 + kListZoom + scale, kZoomSeconds)
        .ease(Ease::InOutQuad)
        .onUpdate([rect, listFade](float v) {
            setUniformScale(rect, v);
            // The zoom never goes below 1, so the list is opaque from its first frame.
            if (listFade) listFade->alpha = engine::clamp01(v);
        })
        .onComplete([listFade] {
            if (!listFade) return;
            listFade->interactable = true;
            listFade->blocksInput = true;
        });
}

void GameController::back(Node* setActive) {
    Node* panel = homePanel();
    if (!panel) return;
    for (size_t i = 0; i < panel->childCount(); ++i) {
        Node* screen = panel->child(i);
        // Leaves just the chosen screen on. A null, or a node that is not a direct child of the
        // panel, turns them all off.
        screen->setActive(screen == setActive);
    }
    // Returning to the title undoes the zoom made by Play; the other screens leave the scale as it
    // is.
    if (setActive && setActive->name == "title") zoom(1 + kListZoom + scale, 1 + scale);
}

// The first two failures end the check, because everything after them is looked up beneath those
// nodes. The later ones are independent, so one run can report several.
void GameController::checkScene(const GameController& c, engine::ContractReport& report) {
    Node* rect = c.homeRect();
    if (!rect || !rect->getComponent<FadeGroup>()) {
        report.fail("child 0 of its node must be the home rect, with a FadeGroup");
        return;
    }
    Node* panel = c.homePanel();
    if (!panel) {
        report.fail("child 0 of the home rect must be the panel of screens");
        return;
    }
    auto need = [&](const char* screen, const std::string& rule) {
        report.fail("the panel of screens (\"" + panel->path() + "\") needs \"" + screen + "\": " + rule);
    };
    if (!panel->find("title")) need("title", "the first screen");
    Node* chapters = panel->find("chapters");
    bool entries = true;
    // One bad row settles it, as the rule is reported once for the whole list.
    for (int i = 1; entries && i <= kChapters; ++i) {
        Node* row = c.chapterRow(i);
        entries = row && row->childCount() > 0 && row->child(0)->getComponent<engine::TextLabel>();
    }
    if (!chapters || !chapters->getComponent<FadeGroup>() || !entries)
        need("chapters",
             "a FadeGroup, and under \"scroll\" a list of five entries, each with its caption label at child "
             "0");
    Node* card = panel->find("chp title");
    Node* arrow = card ? card->find("arrow") : nullptr;
    if (!card || !card->getComponent<engine::TextLabel>() || !card->getComponent<FadeGroup>() || !arrow ||
        !arrow->getComponent<engine::Button>())
        need("chp title", "a TextLabel, a FadeGroup and an \"arrow\" with a Button");
    Node* settings = panel->find("settings");
    if (!settings || !settings->getComponent<Settings>()) need("settings", "a Settings component");
}

std::optional<std::string> GameController::chapterTitle(int chapter) {
    static const char* const numerals[kChapters] = {"I", "II", "III", "IV", "V"};
    static const char* const words[kChapters] = {"begin", "fall", "forget", "heal", "imagine"};
    // Chapters count from 1 and the arrays from 0: chapter 3 reads index 2 and gives "III" over
    // "forget". Outside the range there is no title, and selectChapter then leaves the card's text
    // alone.
    if (chapter < 1 || chapter > kChapters) return std::nullopt;
    return std::string("<size=150%><color=#ff6363>") + numerals[chapter - 1] + "</color></size>\n" +
           words[chapter - 1];
}

engine::Node* GameController::chapterRow(int chapter) const {
    Node* panel = homePanel();
    Node* chapters = panel ? panel->find("chapters") : nullptr;
    Node* scroll = chapters ? chapters->find("scroll") : nullptr;
    Node* list = scroll && scroll->childCount() > 0 ? scroll->child(0) : nullptr;
    // Chapter 0 would pass the count test, yet chapter - 1 would then wrap to a huge index, so
    // anything below 1 is refused as well.
    if (!list || chapter < 1 || static_cast<size_t>(chapter) > list->childCount()) return nullptr;
    return list->child(static_cast<size_t>(chapter - 1));
}

void GameController::wobble(Node* row) {
    if (!row) return;
    Ref<Node> r = row;
    engine::tween(this, 0, 1, kWobbleSeconds)
        .onUpdate([r](float v) {
            constexpr float kTurn = 6.2831853f;
            // The factor 1 - v shrinks the swing as it goes: at v = 0.5 the tilt can reach at most
            // half of kWobbleDegrees, and at v = 1 it is 0.
            if (r) r->setLocalEulerAngles({0, 0, kWobbleDegrees * std::sin(v * kWobbles * kTurn) * (1 - v)});
        })
        .onComplete([r] {
            if (r) r->setLocalEulerAngles({0, 0, 0});
        });
}

void GameController::glow(Node* row) {
    if (!row) return;
    Ref<Node> r = row;
    Ref<engine::Image> face = row->getComponent<engine::Image>();
    // Read before the tween starts, so that the final pose(0) gives back this colour.
    const engine::Color rest = face ? face->color : engine::Color::white();
    // A swell of 0 is the resting look and 1 the full size and tint. The tween passes sin(v * pi),
    // which is 0 at v = 0, 1 at v = 0.5 and 0 again at v = 1, so a single run goes up and comes
    // back.
    auto pose = [r, face, rest](float swell) {
        setUniformScale(r, 1 + kGlowSwell * swell);
        if (face) face->color = engine::Color::lerp(rest, kGlowTint, swell);
    };
    // Up and back down in one swell, once the zoom has brought the list to rest.
    engine::tween(this, 0, 1, kGlowSeconds)
        .delay(kZoomSeconds)
        .ease(Ease::InOutQuad)
        .onUpdate([pose](float v) { pose(std::sin(v * std::numbers::pi_v<float>)); })
        .onComplete([pose] { pose(0); });
}

void GameController::selectChapter(int chapter) {
    // The highest unlocked chapter itself is open: with 2 unlocked, 2 goes on to the card and 3
    // only shakes its row.
    if (pref::unlockedChapter() < chapter) {
        wobble(chapterRow(chapter));
        return;
    }
    Node* panel = homePanel();
    Node* chapters = panel ? panel->find("chapters") : nullptr;
    if (!chapters) return;
    chapters->setActive(false);
    Node* card = panel->find("chp title");
    if (!card) return;
    if (auto title = chapterTitle(chapter))
        if (auto* label = card->getComponent<engine::TextLabel>()) label->text = *title;
    Node* arrowNode = card->find("arrow");
    auto* arrow = arrowNode ? arrowNode->getComponent<engine::Button>() : nullptr;
    if (!arrow) return;
    // Only the chapter chosen last plays; the scene's own bindings (its click sound) stay.
    arrow->onClick.removeAllListeners();
    // The listener stays on the button and may be called after this controller has gone, so it
    // holds a Ref and then does nothing.
    Ref<GameController> self(this);
    arrow->onClick.addListener([self, chapter] {
        if (self) self->PlayChapter(chapter);
    });
    Ref<FadeGroup> fade = card->getComponent<FadeGroup>();
    engine::tween(this, 0, 1, 0.25f)
        .ease(Ease::InOutQuad)
        .onUpdate([fade](float v) {
            if (fade) fade->alpha = v;
        })
        .onComplete([fade] {
            if (!fade) return;
            fade->interactable = true;
            fade->blocksInput = true;
        });
    card->setActive(true);
}

void GameController::fadeOutChpTitle(FadeGroup* ChpTitle) {
    if (!ChpTitle) return;
    Ref<FadeGroup> fade = ChpTitle;
    engine::tween(this, 1, 0, 0.25f)
        .ease(Ease::InOutQuad)
        .onUpdate([fade](float v) {
            if (fade) fade->alpha = v;
        })
        .onComplete([fade] {
            if (!fade) return;
            // The card's node stays active at alpha 0, so its input is turned off to keep it from
            // catching taps meant for the list.
            fade->interactable = false;
            fade->blocksInput = false;
            Node* parent = fade->node()->parent();
            // The list was switched off by selectChapter. It is found as the card's sibling and
            // comes back once the card has faded out.
            if (Node* chapters = parent ? parent->find("chapters") : nullptr) chapters->setActive(true);
        });
}

void GameController::PlayChapter(int chapter) {
    // loadHome switched the blur off when its fade ended; it has to be on again for the radius set
    // below to show.
    if (movie) movie->setEnabled(true);
    Ref<engine::AudioSource> music = musicSource();
    Ref<FadeGroup> fade = homeFade();
    engine::tween(this, 1, 0, 0.5f)
        .ease(Ease::OutQuad)
        .onUpdate([this, music, fade](float v) {
            // v falls from 1 to 0, and the picture stays opaque until v drops below two thirds:
            // 0.8 gives 1.2, capped to 1, while 0.4 gives 0.6. The growing blur is therefore seen
            // before the fade begins.
            if (fade) fade->alpha = std::min(1.5f * v, 1.0f);
            // The music goes on at volume 0 into the chapter, which brings it back up.
            if (music) music->setVolume(v);
            if (movie) movie->setRadius(kBlur - kBlur * v);
        })
        .onComplete([this, fade, chapter] {
            if (fade) fade->blocksInput = false;
            // A chapter's scene is named by its bare number, so chapter 3 loads "3".
            world().loadScene(std::to_string(chapter));
        });
}

// These three take no argument; each passes its own key to the shared opener.
void GameController::Tumblr() { openMakerPage("Tumblr"); }
void GameController::Facebook() { openMakerPage("Facebook"); }
void GameController::Twitter() { openMakerPage("Twitter"); }

}  // namespace story
