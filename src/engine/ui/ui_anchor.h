// Pins an object's position (and, if asked, its widget's size) to a point of its parent's
// rectangle or of the whole canvas, so a screen keeps its shape on any window. The anchor is
// applied when it is enabled and again whenever the window changes size, parents before
// children; between those moments the object may be moved freely (tweens, drags).
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/ui_types.h"

namespace td {

class UIWidget;

class UIAnchor : public Behaviour {
public:
    enum class Relative {
        Parent,  // the nearest ancestor with a widget (the canvas when there is none)
        Canvas,  // the root's whole canvas
    };
    Relative relativeTo = Relative::Parent;
    // Where in the target: (0,0) bottom-left, (0.5,0.5) centre, (1,1) top-right.
    Vector2 point{0.5f, 0.5f};
    // From that point to this object's origin, in units.
    Vector2 offset{0.f};
    // When set, the widget on this object takes the target's size less `inset` (units, both sides
    // together) along that axis.
    bool stretchWidth = false, stretchHeight = false;
    Vector2 inset{0.f};
    // A stretched size stops growing here (0: no limit), so a block keeps together on very wide
    // windows and the rest goes to the margins.
    Vector2 maxSize{0.f};
    // Called after every application with the target's size (a screen that lays out more than
    // one widget's place follows the window through it).
    std::function<void(Vector2 targetSize)> onApplied;

    // Places the object now.
    void Apply();
    // The target's rectangle in the parent's local units, as Apply uses it.
    UIRect TargetRect() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UISystem;
    int order_ = 0;  // hierarchy depth when last sorted
};

}  // namespace td
