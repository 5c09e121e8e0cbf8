/*
 * Assembles widget subtrees in small steps: Node makes an object under its parent, and the other
 * creators add a component to it and fill in its fields. Button and Bar start from Sliced, which
 * is Sprite with the sliced type. They return references to the new components, so a caller can go
 * on adjusting them. Pin, Fill and Pop work on an object that already exists.
 */
#include "engine/ui/ui_builder.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/ui_root.h"

namespace td {

Vector2 UIBuilder::CanvasSize(Transform& canvas) {
    if (auto* root = canvas.gameObject().GetComponent<UIRoot>()) return root->size();
    return UIScreen::Size();
}

GameObject& UIBuilder::Node(const std::string& name, Transform& parent, Vector2 pos) {
    GameObject& go = parent.gameObject().world().CreateGameObject(name, &parent);
    go.transform().SetLocalPosition({pos.x, pos.y, 0.f});
    return go;
}

UIWidget& UIBuilder::Group(const std::string& name, Transform& parent, Vector2 pos, int depth, Vector2 size) {
    UIWidget& w = Node(name, parent, pos).AddComponent<UIWidget>();
    w.depth = depth;
    w.SetDimensions(size.x, size.y);
    return w;
}

UISprite& UIBuilder::Sprite(const std::string& name, Transform& parent, const std::string& sprite, Vector2 pos,
                            Vector2 size, int depth, Color tint, UISprite::Type type) {
    UISprite& s = Node(name, parent, pos).AddComponent<UISprite>();
    s.spriteName = sprite;
    s.type = type;
    s.SetDimensions(size.x, size.y);
    s.depth = depth;
    s.color = tint;
    return s;
}

UISprite& UIBuilder::Sliced(const std::string& name, Transform& parent, const std::string& sprite, Vector2 pos,
                            Vector2 size, int depth, Color tint) {
    return Sprite(name, parent, sprite, pos, size, depth, tint, UISprite::Type::Sliced);
}

UILabel& UIBuilder::Label(const std::string& name, Transform& parent, const std::string& text, Vector2 pos,
                          Vector2 size, int fontSize, Color color, int depth, UILabel::Alignment align) {
    UILabel& l = Node(name, parent, pos).AddComponent<UILabel>();
    l.text = text;
    l.SetDimensions(size.x, size.y);
    l.fontSize = fontSize;
    l.color = color;
    l.outline = true;
    l.outlineColor = Ink();
    l.multiLine = false;
    l.alignment = align;
    l.depth = depth;
    return l;
}

UIButton& UIBuilder::Button(const std::string& name, Transform& parent, const std::string& sprite,
                            const std::string& text, Vector2 pos, Vector2 size, int fontSize,
                            std::function<void()> onClick, int depth) {
    // The button goes on the sprite's own object, so UIButton::Target finds that sprite when no
    // tweenTarget is set.
    UISprite& s = Sliced(name, parent, sprite, pos, size, depth);
    UIButton& b = s.gameObject().AddComponent<UIButton>();
    b.normalSprite = sprite;
    if (!text.empty()) ButtonCaption(b, text, fontSize);
    if (onClick) b.AddOnClick(std::move(onClick));
    return b;
}

UILabel& UIBuilder::ButtonCaption(UIButton& button, const std::string& text, int fontSize) {
    // The box follows the button's size at this moment, so size the button first: 200 by 80 gives
    // a caption of 170 by 54. Without a widget, 100 by 60 is assumed.
    const UIWidget* w = button.GetComponent<UIWidget>();
    const Vector2 size = w ? Vector2{w->width, w->height} : Vector2{100.f, 60.f};
    return Label("Label", button.transform(), text, {0.f, 4.f}, {size.x - 30.f, size.y - 26.f}, fontSize);
}

UISlider& UIBuilder::Bar(const std::string& name, Transform& parent, const std::string& fill, Vector2 pos, Vector2 size,
                         int depth, UISprite** fillOut) {
    UISprite& bg = Sliced(name, parent, "bar_bg", pos, size, depth);
    // The origin sits on the left edge of a centred trough: at a width of 200 it is x = -100, and
    // the left pivot makes the fill span -100 to 100. Being a UISprite, it is driven by the slider
    // through fillAmount, not through its width.
    UISprite& f = Sliced("Fill", bg.transform(), fill, {-size.x * 0.5f, 0.f}, size, 1);
    f.pivot = {0.f, 0.5f};
    UISlider& slider = bg.gameObject().AddComponent<UISlider>();
    slider.foregroundWidget = &f;
    if (fillOut) *fillOut = &f;
    return slider;
}

UISprite& UIBuilder::Blocker(Transform& parent, Vector2 size, float alpha, int depth) {
    UISprite& s = Sprite("Blocker", parent, "white", {0.f, 0.f}, size, depth, Color(0.02f, 0.05f, 0.12f, alpha));
    s.raycastTarget = true;
    s.hidesWorldSpace = true;
    return s;
}

UIAnchor& UIBuilder::Pin(GameObject& go, Vector2 point, Vector2 offset, UIAnchor::Relative to) {
    // An existing anchor is reused, so pinning twice changes its settings instead of adding a
    // second one. Apply is not called here.
    UIAnchor* a = go.GetComponent<UIAnchor>();
    if (!a) a = &go.AddComponent<UIAnchor>();
    a->relativeTo = to;
    a->point = point;
    a->offset = offset;
    return *a;
}

UIAnchor& UIBuilder::Pin(GameObject& go, Vector2 point, UIAnchor::Relative to) {
    // Call this while the object still stands where it was built; after the anchor has moved it,
    // the position read here already includes the point. Built at (-20, -10) and pinned to the top
    // right, it ends 20 left of and 10 below that corner.
    const Vector3 at = go.transform().localPosition();
    return Pin(go, point, {at.x, at.y}, to);
}

UIAnchor& UIBuilder::Pin(Component& widget, Vector2 point, UIAnchor::Relative to) {
    return Pin(widget.gameObject(), point, to);
}

UIAnchor& UIBuilder::Fill(GameObject& go, Vector2 inset, UIAnchor::Relative to) {
    // The explicit zero offset drops the object's built position, which would otherwise push the
    // stretched widget off centre.
    UIAnchor& a = Pin(go, kCenter, {0.f, 0.f}, to);
    a.stretchWidth = a.stretchHeight = true;
    a.inset = inset;
    return a;
}

TweenScale& UIBuilder::Pop(GameObject& go, float from, float duration) {
    TweenScale& pop = go.AddComponent<TweenScale>();
    pop.from = Vector3(from, from, 1.f);
    pop.to = Vector3(1.f);
    pop.duration = duration;
    pop.method = UITweener::Method::BackOut;
    return pop;
}

}  // namespace td
