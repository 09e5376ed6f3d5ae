// What the browser test asks of the running story, from the page's JavaScript:
//   Module.ccall("story_probe", "string", ["string"], ["node Canvas/home/panel/title/play"])
// Questions, one a call, each answered with a JSON text:
//   scene                        {"scene": "home"}
//   node PATH                    {"found": true, "active": true, "x": 540, "y": 1500} (the centre of
//                                its rect in screen pixels, as a script's tap PATH would press)
//   point X Y                    {"x": ..., "y": ...}: a point of the root canvas on the screen
//   field PATH Type.field        {"value": ...} as the registry reads it, or {"found": false}
//   pref KEY                     {"value": 2, "saved": true}, or {"value": null} when not stored
// Paths are the scripts' (docs/script.md). It only reads: nothing it answers changes the story.
#pragma once

#include "app/story_app.hpp"

namespace story {

/// Answers questions about `app` from now on.
void installWebProbe(StoryApp& app);

}  // namespace story
