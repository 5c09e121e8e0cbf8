// One way to write a widget tree, so every screen reads like a scene file's widget list:
// nodes, sprites, labels, buttons, bars, shades and pop-ins with the same defaults everywhere.
// Objects are created in their parent's world.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_sprite.h"
#include "engine/ui/ui_tweener.h"

namespace td {

class GameObject;
class Transform;

struct UIBuilder {
    // The outline of every label: a dark ink that reads on every panel colour.
    static Color Ink() { return Color::Hex("#102040"); }
    static Color Gold() { return Color::Hex("#ffd23f"); }
    // Labels sit above the sprites of their own level unless told otherwise.
    static constexpr int kLabelDepth = 2;
    static constexpr int kButtonDepth = 1;

    // The size of the canvas `canvas` is (or of the screen when it is no root), in its units.
    static Vector2 CanvasSize(Transform& canvas);

    // A plain object at a local position.
    static GameObject& Node(const std::string& name, Transform& parent, Vector2 pos = {0.f, 0.f});
    // A node with a bare widget: groups, fades and orders what is under it.
    static UIWidget& Group(const std::string& name, Transform& parent, Vector2 pos = {0.f, 0.f}, int depth = 0,
                           Vector2 size = {100.f, 100.f});
    static UISprite& Sprite(const std::string& name, Transform& parent, const std::string& sprite, Vector2 pos,
                            Vector2 size, int depth = 0, Color tint = Color::White(),
                            UISprite::Type type = UISprite::Type::Simple);
    // A 9-sliced sprite (panels, cards, bars).
    static UISprite& Sliced(const std::string& name, Transform& parent, const std::string& sprite, Vector2 pos,
                            Vector2 size, int depth = 0, Color tint = Color::White());
    // Outlined single-line text, shrunk to fit its box.
    static UILabel& Label(const std::string& name, Transform& parent, const std::string& text, Vector2 pos,
                          Vector2 size, int fontSize, Color color = Color::White(), int depth = kLabelDepth,
                          UILabel::Alignment align = UILabel::Alignment::Center);
    // A sliced sprite that clicks, with its caption (none when `text` is empty) as "Label".
    static UIButton& Button(const std::string& name, Transform& parent, const std::string& sprite,
                            const std::string& text, Vector2 pos, Vector2 size, int fontSize,
                            std::function<void()> onClick = nullptr, int depth = kButtonDepth);
    // The caption a button carries: a little above centre, inside the sprite's rim.
    static UILabel& ButtonCaption(UIButton& button, const std::string& text, int fontSize);
    // A bar: sliced trough, a fill growing from the left, and the slider that drives it.
    static UISlider& Bar(const std::string& name, Transform& parent, const std::string& fill, Vector2 pos, Vector2 size,
                         int depth = 0, UISprite** fillOut = nullptr);
    // A shade over `size` that keeps the pointer from whatever lies under it and, while it shows,
    // hides world-space UI (bars over cars).
    static UISprite& Blocker(Transform& parent, Vector2 size, float alpha, int depth = 0);
    // Where a widget sits on any window: `point` of its parent's rectangle ((0,0) bottom-left,
    // (1,1) top-right) plus `offset` units; see UIAnchor. Without an offset, the object's
    // position as built is its offset from that point.
    static UIAnchor& Pin(GameObject& go, Vector2 point, Vector2 offset,
                         UIAnchor::Relative to = UIAnchor::Relative::Parent);
    static UIAnchor& Pin(GameObject& go, Vector2 point, UIAnchor::Relative to = UIAnchor::Relative::Parent);
    static UIAnchor& Pin(Component& widget, Vector2 point, UIAnchor::Relative to = UIAnchor::Relative::Parent);
    // The widget on `go` fills its parent (or the canvas) less `inset`, centred.
    static UIAnchor& Fill(GameObject& go, Vector2 inset = {0.f, 0.f},
                          UIAnchor::Relative to = UIAnchor::Relative::Parent);
    // Anchor points by name.
    static constexpr Vector2 kTopLeft{0.f, 1.f}, kTop{0.5f, 1.f}, kTopRight{1.f, 1.f};
    static constexpr Vector2 kLeft{0.f, 0.5f}, kCenter{0.5f, 0.5f}, kRight{1.f, 0.5f};
    static constexpr Vector2 kBottomLeft{0.f, 0.f}, kBottom{0.5f, 0.f}, kBottomRight{1.f, 0.f};

    // A pop-in: scales from `from` to full size with a little overshoot when enabled.
    static TweenScale& Pop(GameObject& go, float from = 0.7f, float duration = 0.3f);
};

}  // namespace td
