// Canvas and canvas scaler.
//
// A canvas is the root of a tree of rect nodes that one camera draws. Its
// scaler fixes the canvas size in canvas units from the screen size: with a
// reference resolution (640 x 1024 for the story) and a match value between
// 0 (match the width) and 1 (match the height), blended in log space, the
// scale factor is screen pixels per canvas unit, and the canvas's rect is
// the screen size divided by it. The canvas rect's pivot is its centre and
// sits at the world origin, so world space is canvas space.
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Camera;

class Canvas : public Component {
public:
    /// The camera whose effect chain this canvas is drawn through; empty means the main camera.
    Ref<Camera> renderCamera;
    /// Canvases of one camera draw in ascending order; equal orders keep hierarchy order.
    int sortOrder = 0;

    /// Screen pixels per canvas unit, as last applied by the scaler (1 without a scaler).
    float scaleFactor() const { return scaleFactor_; }
    /// Sets the canvas rect from the screen size and its scaler (a nested canvas takes its root's
    /// scale factor and keeps its rect); the UI layout pass runs it (see ui_layout.hpp).
    void applyLayout();

    /// Maps a point in screen pixels (origin top-left, y down) to this canvas's world space.
    Vec2 screenToCanvas(Vec2 screenPixels) const;
    Vec2 canvasToScreen(Vec2 canvasPoint) const;

    /// The canvas whose tree contains `node` nearest to the root, or null.
    static Canvas* rootCanvasOf(const Node* node);
    /// True when no canvas sits above this one: it takes its size from the screen.
    bool isRootCanvas() const { return rootCanvasOf(node()) == this; }
    /// The live root canvases in the order they draw: ascending sortOrder, equal orders in
    /// hierarchy order. A canvas nested in another draws as part of it, in hierarchy order.
    static std::vector<Canvas*> rootCanvasesInDrawOrder(const World& world);

protected:
    void awake() override;

private:
    float scaleFactor_ = 1;
};

class CanvasScaler : public Component {
public:
    Vec2 referenceResolution{640, 1024};
    /// 0 matches the width, 1 the height.
    float matchWidthOrHeight = 0;

    /// Screen pixels per canvas unit for a screen of this many pixels.
    float scaleFactorFor(Vec2 screenPixels) const;
};

}  // namespace engine
