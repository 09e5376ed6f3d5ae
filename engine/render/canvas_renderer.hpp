// Draws canvases: walks each canvas's tree in hierarchy order (later
// siblings on top) and hands its graphics to the sprite batch: images as
// sprite quads over their rects through their world transforms, text labels
// and line graphics as the meshes the text layer builds. Every colour's
// alpha is multiplied by FadeGroup::effectiveAlpha. A RectClip cuts its
// subtree to its rect with the scissor test (nested clips intersect).
// Pictures wholly off the screen or outside their clip are left out, and so is
// the clear middle of an image drawn as a border (Image::border). Cameras
// call this; the canvases come in the order they should draw.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/picture_border.hpp"
#include "engine/render/quad.hpp"
#include "engine/render/sprite_batch.hpp"

namespace engine {

class Canvas;
class Graphic;
class Image;
class Node;
class RenderTexture;
class Texture;

class CanvasRenderer {
public:
    /// The renderer the cameras share.
    static CanvasRenderer& shared();
    ~CanvasRenderer();

    /// Draws the canvases, in the order given, into a target (null: the screen).
    void draw(const std::vector<Canvas*>& canvases, RenderTexture* target);
    /// Frees the textures made for text atlases (the context is going).
    void releaseAtlases();

private:
    void drawNode(Node* node);
    /// Narrows the view to the node's clips and sets the scissor to match; false when nothing
    /// of the view is left.
    bool clipTo(const Node& node);
    void drawImage(Image& image, float alpha);
    /// Pieces of the sprite (its border) over the rect `r` (node space) through `m`.
    void drawBorder(Texture& sprite, const std::vector<TexelRect>& pieces, const Rect& r, const Affine2& m,
                    const Color (&col)[4]);
    /// Whether a quad (canvas units) lies wholly outside the view: the screen, cut by the clips.
    bool outsideView(const Vec2 (&corners)[4]) const;
    /// How many of the texture's texels a pixel spans with these corners, along the axis where
    /// it spans more (infinite for a quad of no size).
    float texelsPerPixel(const Vec2 (&corners)[4], const Texture& texture) const;
    void drawMesh(const Graphic& graphic, float alpha);
    Texture* atlasTexture(const AtlasImage& atlas);

    struct AtlasTexture {
        Ref<Texture> texture;
        uint32_t revision;
    };
    SpriteBatch batch_;
    GraphicMesh mesh_;
    std::unordered_map<uint64_t, AtlasTexture> atlases_;
    std::vector<Vec2> pos_, uv_;
    std::vector<Color> col_;
    Vec2 viewHalf_;      // half the screen in the current canvas's units
    Rect view_;          // what can show, in canvas units: the screen cut by the clips above
    Vec2 targetPixels_;  // the size of what is drawn into
};

}  // namespace engine
