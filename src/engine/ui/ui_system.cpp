#include "engine/ui/ui_system.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include <SDL.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/frame_cpu.h"
#include "engine/core/game_object.h"
#include "engine/core/static_reset.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_focus.h"
#include "engine/ui/ui_anchor.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_label.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_root.h"
#include "engine/ui/ui_widget.h"
#include "engine/ui/utf8.h"

namespace td {

namespace {

Matrix4x4 LocalTRS(const Transform& t) {
    Matrix4x4 m = glm::translate(Matrix4x4(1.f), t.localPosition());
    m = m * glm::mat4_cast(t.localRotation());
    return glm::scale(m, t.localScale());
}

}  // namespace

// ---- input

namespace {
struct KeyQueue {
    std::string text;
    std::vector<UIKey> keys;
};
KeyQueue gQueue;
bool gWatching = false;
TD_STATIC_RESET([] { gQueue = {}; });

int WatchEvents(void*, SDL_Event* e) {
    if (e->type == SDL_TEXTINPUT) {
        UISystem::QueueText(e->text.text);
    } else if (e->type == SDL_KEYDOWN) {
        SDL_Keycode k = e->key.keysym.sym;
        bool ctrl = (e->key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
        if (k == SDLK_BACKSPACE) UISystem::QueueKey(UIKey::Backspace);
        if (k == SDLK_RETURN || k == SDLK_KP_ENTER) UISystem::QueueKey(UIKey::Enter);
        if (k == SDLK_ESCAPE) UISystem::QueueKey(UIKey::Escape);
        if (k == SDLK_v && ctrl) UISystem::QueueKey(UIKey::Paste);
    }
    return 0;
}
}  // namespace

void UISystem::QueueText(std::string utf8) { gQueue.text += utf8; }
void UISystem::QueueKey(UIKey key) { gQueue.keys.push_back(key); }

UIPointerFrame UIEngineInput::Pointer() {
    const PointerState& p = Input::pointer();
    UIPointerFrame f;
    // A finger that has lifted is nowhere: nothing stays hovered on a touch screen.
    f.present = p.id == Input::kMouseId || p.held || Input::GetPointerUpRaw();
    f.position = p.position;
    f.held = p.held;
    f.down = Input::GetPointerDownRaw();
    f.up = Input::GetPointerUpRaw();
    f.scroll = Input::scrollDelta();
    // A wheel turn comes from a mouse, so there is a pointer where the mouse is, even before
    // its first click.
    if (f.scroll.x != 0.f || f.scroll.y != 0.f) f.present = true;
    return f;
}

void UIEngineInput::Pointers(std::vector<UIPointerFrame>& out) {
    // A slow frame may hold a press, its release and a move away: each edge is played where it
    // happened, so the click lands on the button that was under it.
    bool edges = false;
    for (const PointerEvent& e : Input::pointerEvents()) {
        if (e.kind == PointerEvent::Kind::Move) continue;
        edges = true;
        UIPointerFrame f;
        f.present = true;
        f.position = e.position;
        f.held = e.kind == PointerEvent::Kind::Down;
        f.down = f.held;
        f.up = !f.held;
        out.push_back(f);
    }
    UIPointerFrame end = Pointer();
    if (edges) end.down = end.up = false;  // played above
    out.push_back(end);
}

void UIEngineInput::ClaimPointer() { Input::ClaimPointer(); }

void UIManualInput::SetPointer(Vector2 pixel, bool held) {
    present_ = true;
    pos_ = pixel;
    held_ = held;
}

UIPointerFrame UIManualInput::Pointer() {
    UIPointerFrame f;
    f.present = present_;
    f.position = pos_;
    f.held = held_;
    f.down = held_ && !wasHeld_;
    f.up = !held_ && wasHeld_;
    wasHeld_ = held_;
    if (f.down) claimed_ = false;
    f.scroll = scroll_;
    scroll_ = {0.f, 0.f};
    return f;
}

// ---- nodes

Vector2 UINode::ToScreen(Vector2 local) const {
    if (!world) {
        Vector4 p = toScreen * Vector4(local.x, local.y, 0.f, 1.f);
        return {p.x, p.y};
    }
    Vector4 v = inAnchor * Vector4(local.x, local.y, 0.f, 1.f);
    Vector3 w = anchor + right * v.x + up * v.y;
    Vector3 s = view->worldToScreen(w);
    return {s.x, s.y};
}

bool UINode::ToLocal(Vector2 pixel, Vector2& local) const {
    if (world) return false;
    // The widget plane is z = 0 in local space; invert the 2D part of the mapping.
    float a = toScreen[0][0], b = toScreen[1][0], c = toScreen[0][1], d = toScreen[1][1];
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float px = pixel.x - toScreen[3][0], py = pixel.y - toScreen[3][1];
    local = {(d * px - b * py) / det, (-c * px + a * py) / det};
    return true;
}

// ---- system

UISystem::UISystem()
    : worldView_(std::make_unique<UIWorldView>()), navigator_(std::make_unique<UIFocusNavigator>()) {
    // Presses that land on a widget never reach the game or the joystick.
    Input::SetPointerClaimTest([this](Vector2 p) { return HitTest(p) != nullptr; });
    if (!gWatching && SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_AddEventWatch(WatchEvents, nullptr);
        gWatching = true;
    }
}

UISystem::~UISystem() {
    Input::SetPointerClaimTest(nullptr);
    if (UIInput* f = focusedInput()) f->OnFocusChanged(false);
}

UISystem& UISystem::Get(World& world) {
    if (UISystem* s = world.GetSystem<UISystem>()) return *s;
    auto sys = std::make_unique<UISystem>();
    UISystem& ref = *sys;
    ref.world_ = &world;
    world.AddSystem(std::move(sys));
    return ref;
}

namespace {
int HierarchyDepth(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
    return d;
}
}  // namespace

// Parents before children; insertion sort keeps equal depths in the order they came.
void UISystem::SortByDepth(std::vector<UIAnchor*>& list) {
    for (UIAnchor* a : list) a->order_ = HierarchyDepth(a->transform());
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t j = i; j > 0 && list[j]->order_ < list[j - 1]->order_; --j) std::swap(list[j], list[j - 1]);
}

void UISystem::AddAnchor(UIAnchor& anchor) {
    if (std::find(anchors_.begin(), anchors_.end(), &anchor) == anchors_.end()) anchors_.push_back(&anchor);
    if (std::find(pendingAnchors_.begin(), pendingAnchors_.end(), &anchor) == pendingAnchors_.end())
        pendingAnchors_.push_back(&anchor);
}

void UISystem::RemoveAnchor(UIAnchor& anchor) {
    anchors_.erase(std::remove(anchors_.begin(), anchors_.end(), &anchor), anchors_.end());
    pendingAnchors_.erase(std::remove(pendingAnchors_.begin(), pendingAnchors_.end(), &anchor), pendingAnchors_.end());
}

void UISystem::ApplyAnchors() {
    const Vector2 screen = UIScreen::Size();
    if (screen != anchorScreen_) {
        anchorScreen_ = screen;
        pendingAnchors_.clear();
        SortByDepth(anchors_);
        // Indexed: a callback may enable more anchors (they wait for the next call).
        for (size_t i = 0; i < anchors_.size(); ++i) anchors_[i]->Apply();
        return;
    }
    if (pendingAnchors_.empty()) return;
    // Kept buffers: a panel shown during a match allocates nothing here.
    std::vector<UIAnchor*>& due = dueAnchors_;
    due.swap(pendingAnchors_);
    pendingAnchors_.clear();
    SortByDepth(due);
    for (UIAnchor* a : due)
        if (std::find(anchors_.begin(), anchors_.end(), a) != anchors_.end()) a->Apply();
    due.clear();
}

const UISystem::ObjectInfo& UISystem::Info(const GameObject& go) {
    ObjectInfo& info = objects_[&go];
    info.seen = walkSerial_;
    const auto& comps = go.components();
    int64_t ids = 0;
    for (const auto& c : comps) ids += c->GetInstanceID();
    if (info.id == go.GetInstanceID() && info.components == comps.size() && info.componentIds == ids) return info;
    info.id = go.GetInstanceID();
    info.components = comps.size();
    info.componentIds = ids;
    info.root = nullptr;
    info.widgets.clear();
    info.receivers.clear();
    for (const auto& c : comps) {
        if (auto* w = c->As<UIWidget>()) info.widgets.push_back(w);
        if (!info.root) info.root = c->As<UIRoot>();
        // Receivers are a mix-in, not a component class: only RTTI tells.
        if (auto* b = c->As<Behaviour>(); b && dynamic_cast<UIEventReceiver*>(c.get())) info.receivers.push_back(b);
    }
    return info;
}

void UISystem::ForgetUnseenObjects() {
    // Objects not met by the last two walks are gone or hidden; their entries go once they
    // outnumber the rest, so a steady screen never frees or allocates here.
    if (objects_.size() < 256 || objects_.size() < 2 * nodes_.size()) return;
    for (auto it = objects_.begin(); it != objects_.end();)
        it = it->second.seen + 1 < walkSerial_ ? objects_.erase(it) : std::next(it);
}

void UISystem::Layout() {
    ApplyAnchors();
    ++walkSerial_;
    ++layoutWalks_;
    nodes_.clear();
    watched_.clear();
    watchedWidgets_.clear();
    watchedRoots_.clear();
    watchParent_ = -1;
    watchChildIndex_ = 0;
    watchParentM_ = nullptr;
    watchValid_ = true;
    watchFilled_ = false;
    watchedScreen_ = UIScreen::Size();
    for (UIRoot* r : UIRoot::list())
        watchedRoots_.push_back({r, r->isActiveAndEnabled(), r->drawsBeneathPanels(), r->sortingOrder, int(r->mode),
                                 r->enableOrder_, r->pixelsPerUnit()});
    worldViewValid_ = UIRoot::GetWorldView(*worldView_);
    if (worldViewValid_) {
        // The camera as world-space quads see it: five points in general position pin a
        // projection down, so equal images mean quads projected last time still hold.
        static const Vector3 kProbe[5] = {{0.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f},
                                          {1.f, 1.f, 1.f}};
        bool same = true;
        for (int i = 0; i < 5; ++i) {
            const Vector3 p = worldView_->worldToScreen(kProbe[i]);
            if (p != viewProbe_[i]) same = false;
            viewProbe_[i] = p;
        }
        if (!same) ++viewSerial_;
    }
    std::vector<UIRoot*>& roots = rootOrder_;
    roots.assign(UIRoot::list().begin(), UIRoot::list().end());
    // Insertion sort: stable, and unlike std::stable_sort it needs no scratch buffer.
    auto before = [](UIRoot* a, UIRoot* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableOrder_ < b->enableOrder_;
    };
    for (size_t i = 1; i < roots.size(); ++i)
        for (size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
    visitDepth_ = 0;
    // World-space UI (names and bars over cars) and the roots marked beneathPanels draw beneath
    // every screen panel, whatever the roots' orders, and not at all while a panel covers the
    // whole screen.
    worldCovered_ = false;
    for (UIRoot* r : roots)
        if (r->isActiveAndEnabled() && !r->drawsBeneathPanels()) LayoutRoot(*r);
    const size_t flat = nodes_.size();
    if (!worldCovered_)
        for (UIRoot* r : roots)
            if (r->isActiveAndEnabled() && r->drawsBeneathPanels()) LayoutRoot(*r);
    flatNodes_ = flat;
    std::rotate(nodes_.begin(), nodes_.begin() + std::ptrdiff_t(flat), nodes_.end());
    ForgetUnseenObjects();
    nodesCurrent_ = true;
}

const std::vector<UINode>& UISystem::nodes() const {
    static const std::vector<UINode> kNone;
    return nodesCurrent_ ? nodes_ : kNone;
}

bool UISystem::LayoutIfChanged() {
    ApplyAnchors();
    const Watch w = LayoutStands();
    if (w == Watch::Stands) {
        nodesCurrent_ = true;
        return true;
    }
    if (w == Watch::Parts && LayOutParts()) {
        ++partLayouts_;
        watchFilled_ = false;
        nodesCurrent_ = true;
        return false;
    }
    Layout();
    return false;
}

bool UISystem::LayOutParts() {
    const size_t n0 = nodes_.size(), w0 = watched_.size(), ww0 = watchedWidgets_.size();
    for (uint32_t at : dirty_) {
        const WatchedObject old = watched_[at];
        watchParent_ = old.parent;
        watchChildIndex_ = old.childIndex;
        visitDepth_ = 0;
        watchParentM_ = old.child ? &old.m : nullptr;
        Visit(*old.transform, *old.root, old.child ? old.m * LocalTRS(*old.transform) : old.m, old.alpha, old.clipped,
              old.clip, nullptr);
        watchParentM_ = nullptr;
        const size_t nodes = nodes_.size() - n0, entries = watched_.size() - w0, widgets = watchedWidgets_.size() - ww0;
        bool fits = nodes == old.nodeEnd - old.firstNode && entries == old.subtreeEnd - at &&
                    widgets == old.widgetsEnd - old.firstWidget;
        if (fits) {
            // Same shape: the new part takes the old one's place (nodes as rotated after the walk).
            const size_t total = n0, flat = flatNodes_;
            const size_t first = old.firstNode < flat ? old.firstNode + (total - flat) : old.firstNode - flat;
            std::copy(nodes_.begin() + std::ptrdiff_t(n0), nodes_.end(), nodes_.begin() + std::ptrdiff_t(first));
            const auto shift = [&](uint32_t v, size_t from, uint32_t to) { return uint32_t(v - from + to); };
            for (size_t k = 0; k < entries; ++k) {
                WatchedObject e = watched_[w0 + k];
                if (e.parent >= int(w0)) e.parent = int(shift(uint32_t(e.parent), w0, at));
                e.subtreeEnd = shift(e.subtreeEnd, w0, at);
                e.firstWidget = shift(e.firstWidget, ww0, old.firstWidget);
                e.widgetsEnd = shift(e.widgetsEnd, ww0, old.firstWidget);
                e.firstNode = shift(e.firstNode, n0, old.firstNode);
                e.nodeEnd = shift(e.nodeEnd, n0, old.firstNode);
                watched_[at + k] = e;
            }
            std::copy(watchedWidgets_.begin() + std::ptrdiff_t(ww0), watchedWidgets_.end(),
                      watchedWidgets_.begin() + std::ptrdiff_t(old.firstWidget));
        }
        nodes_.resize(n0);
        watched_.resize(w0);
        watchedWidgets_.resize(ww0);
        if (!fits) return false;  // the part grew or shrank: the whole layout is walked
    }
    return true;
}

UISystem::Watch UISystem::LayoutStands() {
    dirty_.clear();
    if (!watchValid_ || !watchFilled_ || UIScreen::Size() != watchedScreen_) return Watch::Whole;
    const std::vector<UIRoot*>& roots = UIRoot::list();
    if (roots.size() != watchedRoots_.size()) return Watch::Whole;
    for (size_t i = 0; i < roots.size(); ++i) {
        const UIRoot& r = *roots[i];
        const WatchedRoot& w = watchedRoots_[i];
        if (&r != w.root || r.isActiveAndEnabled() != w.active || r.drawsBeneathPanels() != w.beneath ||
            r.sortingOrder != w.sortingOrder || int(r.mode) != w.mode || r.enableOrder_ != w.enableOrder ||
            r.pixelsPerUnit() != w.pixelsPerUnit)
            return Watch::Whole;
    }
    // Parents come before their children, so each child is found in a parent already known
    // alive and unchanged before it is read. A change marks the part that must be laid out again
    // (the object, or its parent when its place among the children changed) and the walk goes on
    // past it: what lies inside is walked afresh anyway.
    auto mark = [this](uint32_t at) {
        while (!dirty_.empty() && dirty_.back() >= at) dirty_.pop_back();  // inside the new part
        dirty_.push_back(at);
        return watched_[at].subtreeEnd;
    };
    for (uint32_t i = 0; i < watched_.size();) {
        const WatchedObject& e = watched_[i];
        if (e.parent >= 0) {
            const std::vector<Transform*>& kids = watched_[size_t(e.parent)].transform->children();
            if (size_t(e.childIndex) >= kids.size() || kids[size_t(e.childIndex)] != e.transform ||
                kids[size_t(e.childIndex)]->gameObject().GetInstanceID() != e.id) {
                i = mark(uint32_t(e.parent));
                continue;
            }
        }
        const Transform& t = *e.transform;
        const GameObject& go = t.gameObject();
        bool changed = go.activeSelf() != e.active;
        if (!changed && e.active) {
            changed = t.poseVersion() != e.pose || t.children().size() != e.children;
            const auto& comps = go.components();
            if (!changed && comps.size() != e.components) changed = true;
            if (!changed) {
                int64_t ids = 0;
                for (const auto& c : comps) ids += c->GetInstanceID();
                changed = ids != e.componentIds;
            }
            for (uint32_t k = e.firstWidget; !changed && k < e.firstWidget + e.widgetCount; ++k) {
                const WatchedWidget& ww = watchedWidgets_[k];
                const UIWidget& w = *ww.widget;
                if (w.depth != ww.depth && e.parent >= 0) {
                    // A new place among the siblings: the parent's part is laid out again.
                    i = mark(uint32_t(e.parent));
                    goto next;
                }
                changed = w.enabled() != ww.enabled || w.depth != ww.depth || w.visualScale != ww.visualScale ||
                          w.clipChildren != ww.clipChildren || w.hidesWorldSpace != ww.hidesWorldSpace ||
                          w.FillChanged() || w.LayoutInputsChanged();
            }
        }
        if (changed) {
            i = mark(i);
            continue;
        }
        ++i;
    next:;
    }
    if (dirty_.empty()) return Watch::Stands;
    // A part that may cover the world-space UI, or one the walk did not reach from a flat root,
    // changes more than itself; many parts cost as much as the whole.
    if (dirty_.size() > 16) return Watch::Whole;
    for (uint32_t at : dirty_) {
        const WatchedObject& e = watched_[at];
        if (!e.revisit) return Watch::Whole;
        for (uint32_t k = e.firstWidget; k < e.widgetsEnd; ++k)
            if (watchedWidgets_[k].hidesWorldSpace || watchedWidgets_[k].widget->hidesWorldSpace) return Watch::Whole;
    }
    return Watch::Parts;
}

const std::vector<UISystem::OrderedChild>& UISystem::ChildrenInOrder(const Transform& t) {
    if (childOrder_.size() <= visitDepth_) childOrder_.resize(visitDepth_ + 1);
    std::vector<OrderedChild>& kids = childOrder_[visitDepth_];
    kids.clear();
    int index = 0;
    for (Transform* c : t.children()) {
        const ObjectInfo& info = Info(c->gameObject());
        kids.push_back({c, info.widgets.empty() ? 0 : info.widgets.front()->depth, index++});
    }
    // Stable: equal depths keep their sibling order.
    for (size_t i = 1; i < kids.size(); ++i)
        for (size_t j = i; j > 0 && kids[j].depth < kids[j - 1].depth; --j) std::swap(kids[j], kids[j - 1]);
    return kids;
}

void UISystem::LayoutRoot(UIRoot& root) {
    if (root.mode != UIRoot::Mode::WorldSpace) {
        Matrix4x4 base(1.f);
        if (root.mode == UIRoot::Mode::Canvas) {
            Vector2 half = UIScreen::Size() * 0.5f;
            float s = root.pixelsPerUnit();
            base = glm::scale(glm::translate(Matrix4x4(1.f), Vector3(half, 0.f)), Vector3(s, s, 1.f));
        }
        Visit(root.transform(), root, base, 1.f, false, {}, nullptr);
        return;
    }
    // What a world-space root draws follows the camera and the objects it hangs over: while it
    // has anything to show, no layout stands. Empty, it is watched for a child coming on.
    for (const Transform* c : root.transform().children())
        if (c->gameObject().activeSelf()) watchValid_ = false;
    if (watchValid_) {
        const GameObject& go = root.gameObject();
        const int self = int(watched_.size());
        const ObjectInfo& info = Info(go);
        WatchedObject entry{&root.transform(), -1, 0, go.GetInstanceID(), root.transform().poseVersion(),
                            root.transform().children().size(), info.components, info.componentIds, true,
                            uint32_t(watchedWidgets_.size()), 0};
        entry.widgetsEnd = entry.firstWidget;
        entry.firstNode = entry.nodeEnd = uint32_t(nodes_.size());
        entry.subtreeEnd = uint32_t(self) + 1 + uint32_t(root.transform().children().size());
        watched_.push_back(entry);
        int index = 0;
        for (Transform* c : root.transform().children()) {
            WatchedObject child{c, self, index++, c->gameObject().GetInstanceID(), 0, 0, 0, 0, false,
                                entry.firstWidget, 0};
            child.widgetsEnd = entry.firstWidget;
            child.firstNode = child.nodeEnd = entry.firstNode;
            child.subtreeEnd = uint32_t(watched_.size()) + 1;
            watched_.push_back(child);
        }
    }
    if (!worldViewValid_) return;
    const UIWorldView& view = *worldView_;
    auto visitAnchor = [&](Transform& anchor, bool childrenOnly) {
        UINode tmpl;
        tmpl.world = true;
        tmpl.view = worldView_.get();
        tmpl.anchor = anchor.position();
        float scale = anchor.lossyScale().x * root.worldScale;
        tmpl.right = view.right * scale;
        tmpl.up = view.up * scale;
        Vector3 s0 = view.worldToScreen(tmpl.anchor);
        if (s0.z <= 0.f) return;  // behind the camera
        Vector3 s1 = view.worldToScreen(tmpl.anchor + tmpl.up);
        tmpl.pixelsPerUnit = glm::length(Vector2(s1.x - s0.x, s1.y - s0.y));
        if (!childrenOnly) {
            Visit(anchor, root, Matrix4x4(1.f), 1.f, false, {}, &tmpl);
            return;
        }
        for (Transform* c : anchor.children()) Visit(*c, root, LocalTRS(*c), 1.f, false, {}, &tmpl);
    };
    if (!root.billboardChildren) {
        visitAnchor(root.transform(), true);
        return;
    }
    const std::vector<OrderedChild>& kids = ChildrenInOrder(root.transform());
    ++visitDepth_;
    for (const OrderedChild& c : kids)
        if (c.transform->gameObject().activeInHierarchy()) visitAnchor(*c.transform, false);
    --visitDepth_;
}

void UISystem::Visit(Transform& t, UIRoot& root, const Matrix4x4& m, float alpha, bool clipped, const UIRect& clip,
                     const UINode* tmpl) {
    GameObject& go = t.gameObject();
    const int self = int(watched_.size());
    WatchedObject entry{&t, watchParent_, watchChildIndex_, go.GetInstanceID(), 0, 0, 0, 0, false, 0, 0};
    entry.revisit = tmpl == nullptr;
    entry.root = &root;
    // A pose change of this very object must show when only its part is walked again.
    entry.child = watchParentM_ != nullptr;
    entry.m = watchParentM_ ? *watchParentM_ : m;
    entry.alpha = alpha;
    entry.clipped = clipped;
    entry.clip = clip;
    entry.firstWidget = entry.widgetsEnd = uint32_t(watchedWidgets_.size());
    entry.firstNode = entry.nodeEnd = uint32_t(nodes_.size());
    entry.subtreeEnd = uint32_t(self + 1);
    if (!go.activeInHierarchy()) {
        watched_.push_back(entry);
        return;
    }
    const ObjectInfo& info = Info(go);
    entry.pose = t.poseVersion();
    entry.children = t.children().size();
    entry.components = info.components;
    entry.componentIds = info.componentIds;
    entry.active = true;
    entry.widgetCount = uint32_t(info.widgets.size());
    watched_.push_back(entry);
    for (UIWidget* w : info.widgets)
        watchedWidgets_.push_back({w, w->enabled(), w->clipChildren, w->hidesWorldSpace, w->depth, w->visualScale});
    watched_[size_t(self)].widgetsEnd = uint32_t(watchedWidgets_.size());
    if (&t != &root.transform() && info.root) return;  // a nested root draws itself

    Matrix4x4 mm = m;
    float childAlpha = alpha;
    bool childClipped = clipped;
    UIRect childClip = clip;
    bool first = true;
    for (UIWidget* w : info.widgets) {
        if (!w->isActiveAndEnabled()) continue;
        if (first && w->visualScale != 1.f) mm = glm::scale(m, Vector3(w->visualScale, w->visualScale, 1.f));
        UINode n = tmpl ? *tmpl : UINode{};
        n.widget = w;
        n.root = &root;
        if (tmpl)
            n.inAnchor = mm;
        else {
            n.toScreen = mm;
            n.pixelsPerUnit = glm::length(Vector2(mm[0][0], mm[0][1]));
        }
        n.parentAlpha = alpha;
        n.alpha = alpha * w->color.a;
        n.clipped = clipped;
        n.clip = clip;
        if (tmpl) {
            float sx = glm::length(Vector2(mm[0][0], mm[0][1]));
            n.pixelsPerUnit = tmpl->pixelsPerUnit * sx;
        }
        w->UpdateLayout(n.pixelsPerUnit);
        if (w->hidesWorldSpace && n.alpha > 0.f) worldCovered_ = true;
        nodes_.push_back(n);
        if (first) {
            childAlpha = n.alpha;
            if (w->clipChildren && !tmpl) {
                UIRect r = w->localRect();
                Vector2 a = n.ToScreen({r.x, r.y}), b = n.ToScreen({r.xMax(), r.yMax()});
                UIRect sr = UIRect::MinMax(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
                childClip = clipped ? clip.Intersect(sr) : sr;
                childClipped = true;
            }
        }
        first = false;
    }

    const std::vector<OrderedChild>& kids = ChildrenInOrder(t);
    ++visitDepth_;
    const int parentBefore = watchParent_, indexBefore = watchChildIndex_;
    const Matrix4x4* parentMBefore = watchParentM_;
    watchParent_ = self;
    watchParentM_ = &mm;
    for (const OrderedChild& c : kids) {
        watchChildIndex_ = c.index;
        Visit(*c.transform, root, mm * LocalTRS(*c.transform), childAlpha, childClipped, childClip, tmpl);
    }
    watchParent_ = parentBefore;
    watchChildIndex_ = indexBefore;
    watchParentM_ = parentMBefore;
    --visitDepth_;
    WatchedObject& done = watched_[size_t(self)];
    done.subtreeEnd = uint32_t(watched_.size());
    done.widgetsEnd = uint32_t(watchedWidgets_.size());
    done.nodeEnd = uint32_t(nodes_.size());
}

UIWidget* UISystem::HitTest(Vector2 pixel) {
    LayoutIfChanged();
    return HitTestNodes(pixel);
}

bool UISystem::IsHitTarget(const UIWidget& w) const {
    if (w.raycastTarget) return true;
    // The layout just met every node's object, so its entry is current.
    auto it = objects_.find(&w.gameObject());
    if (it == objects_.end()) return w.IsHitTarget();
    for (const Behaviour* b : it->second.receivers)
        if (b->enabled()) return true;
    return false;
}

UIWidget* UISystem::HitTestNodes(Vector2 pixel) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const UINode& n = *it;
        if (n.world || !IsHitTarget(*n.widget)) continue;
        if (n.clipped && !n.clip.Contains(pixel)) continue;
        Vector2 local;
        if (!n.ToLocal(pixel, local)) continue;
        if (n.widget->localRect().Contains(local)) return n.widget;
    }
    return nullptr;
}

void SendUIEvent(GameObject& go, const std::function<void(UIEventReceiver&)>& fn) {
    std::vector<UIEventReceiver*> receivers;
    for (auto& c : go.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        auto* r = dynamic_cast<UIEventReceiver*>(c.get());
        if (b && r && b->isActiveAndEnabled()) receivers.push_back(r);
    }
    Ref<GameObject> alive(&go);
    for (UIEventReceiver* r : receivers) {
        if (!alive) return;
        fn(*r);
    }
}

namespace {
GameObject* DragHandlerFor(GameObject* go) {
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent()) {
        for (auto& c : t->gameObject().components()) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            auto* r = dynamic_cast<UIEventReceiver*>(c.get());
            if (b && r && b->isActiveAndEnabled() && r->WantsDrag()) return &t->gameObject();
        }
        if (t->gameObject().GetComponent<UIRoot>()) break;
    }
    return nullptr;
}
}  // namespace

GameObject* UISystem::pressedObject() const { return pressed_.get(); }

bool UISystem::PointerLocal(const GameObject& go, Vector2& local) const {
    for (const UINode& n : nodes())
        if (&n.widget->gameObject() == &go) return n.ToLocal(lastPos_, local);
    return false;
}
GameObject* UISystem::hoveredObject() const { return hovered_.get(); }

UIInput* UISystem::focusedInput() const { return static_cast<UIInput*>(focus_.get()); }

void UISystem::SetFocus(UIInput* input) {
    UIInput* old = focusedInput();
    if (old == input) return;
    focus_ = Ref<Behaviour>(input);
    if (old) old->OnFocusChanged(false);
    if (input) input->OnFocusChanged(true);
}

GameObject* UISystem::ScrollTargetAt(Vector2 pixel, GameObject* hit) const {
    // Over a widget: the scroll view holding it, if any (a pop-up's blocker holds none, so the
    // wheel never moves what lies under a pop-up).
    if (hit) return DragHandlerFor(hit);
    // Over a gap of a scroll view, between its items: the topmost view under the pointer.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const UINode& n = *it;
        if (n.world || (n.clipped && !n.clip.Contains(pixel))) continue;
        Vector2 local;
        if (!n.ToLocal(pixel, local) || !n.widget->localRect().Contains(local)) continue;
        GameObject& go = n.widget->gameObject();
        if (DragHandlerFor(&go) == &go) return &go;
    }
    return nullptr;
}

void UISystem::HandlePointer(const UIPointerFrame& p) {
    UIWidget* hit = p.present ? HitTestNodes(p.position) : nullptr;
    GameObject* hitObj = hit ? &hit->gameObject() : nullptr;
    overUI_ = hit != nullptr;

    if (!p.held || p.down) {
        GameObject* old = hovered_.get();
        if (old != hitObj) {
            if (old) SendUIEvent(*old, [](UIEventReceiver& r) { r.OnUIHover(false); });
            hovered_ = Ref<GameObject>(hitObj);
            if (hitObj) SendUIEvent(*hitObj, [](UIEventReceiver& r) { r.OnUIHover(true); });
        }
    }

    if (p.down) {
        claimedThisPress_ = hit != nullptr;
        pressed_ = Ref<GameObject>(hitObj);
        dragTarget_ = Ref<GameObject>(DragHandlerFor(hitObj));
        pressPos_ = lastPos_ = p.position;
        dragging_ = false;
        if (claimedThisPress_) input().ClaimPointer();
        UIInput* focusHere = hitObj ? hitObj->GetComponent<UIInput>() : nullptr;
        if (focusHere && !focusHere->isActiveAndEnabled()) focusHere = nullptr;
        SetFocus(focusHere);
        if (hitObj) SendUIEvent(*hitObj, [](UIEventReceiver& r) { r.OnUIPress(true); });
    } else if (p.held) {
        if (claimedThisPress_) input().ClaimPointer();
        if (!dragging_ && glm::length(p.position - pressPos_) > kDragThreshold && (dragTarget_ || pressed_)) {
            dragging_ = true;
            GameObject* target = dragTarget_ ? dragTarget_.get() : pressed_.get();
            if (dragTarget_ && pressed_ && pressed_.get() != dragTarget_.get()) {
                // The scroll view takes the gesture: the item under the finger is let go, unclicked.
                GameObject* item = pressed_.get();
                pressed_.reset();
                SendUIEvent(*item, [](UIEventReceiver& r) { r.OnUIPress(false); });
            }
            if (target) SendUIEvent(*target, [](UIEventReceiver& r) { r.OnUIDragStart(); });
        }
        if (dragging_) {
            GameObject* target = dragTarget_ ? dragTarget_.get() : pressed_.get();
            if (target && p.position != lastPos_) {
                Vector2 delta = p.position - lastPos_;
                for (const UINode& n : nodes_)
                    if (&n.widget->gameObject() == target) {
                        Vector2 a, b;
                        if (n.ToLocal(lastPos_, a) && n.ToLocal(p.position, b)) delta = b - a;
                        break;
                    }
                SendUIEvent(*target, [delta](UIEventReceiver& r) { r.OnUIDrag(delta); });
            }
        }
        lastPos_ = p.position;
    }

    if (p.present && (p.scroll.x != 0.f || p.scroll.y != 0.f))
        if (GameObject* view = ScrollTargetAt(p.position, hitObj)) {
            const Vector2 notches = p.scroll;
            SendUIEvent(*view, [notches](UIEventReceiver& r) { r.OnUIScroll(notches); });
        }

    if (p.up) {
        if (claimedThisPress_) input().ClaimPointer();
        if (dragging_) {
            GameObject* target = dragTarget_ ? dragTarget_.get() : pressed_.get();
            if (target) SendUIEvent(*target, [](UIEventReceiver& r) { r.OnUIDragEnd(); });
        }
        if (GameObject* pr = pressed_.get()) {
            bool click = hitObj == pr;
            SendUIEvent(*pr, [](UIEventReceiver& r) { r.OnUIPress(false); });
            if (click && pressed_) SendUIEvent(*pr, [](UIEventReceiver& r) { r.OnUIClick(); });
        }
        pressed_.reset();
        dragTarget_.reset();
        dragging_ = false;
    }
}

void UISystem::HandleKeys(const UIInput* focusBefore) {
    KeyQueue q;
    std::swap(q, gQueue);
    const std::string& text = q.text;
    UIInput* f = focusedInput();
    if (f && !f->isActiveAndEnabled()) {
        SetFocus(nullptr);
        f = nullptr;
    }
    // A field that took the keys this frame (Return or Space on EDIT opened it) never gets the
    // key that opened it: that Return would confirm it at once, that Space would type itself.
    if (!f || f != focusBefore) return;
    if (!text.empty()) f->Insert(text);
    for (UIKey k : q.keys) {
        if (!focusedInput()) break;
        if (k == UIKey::Backspace) f->Backspace();
        if (k == UIKey::Paste) f->Paste();
        if (k == UIKey::Enter) f->Submit();
        if (k == UIKey::Escape) SetFocus(nullptr);
    }
}

void UISystem::BeginFrame() {
    FrameCpu::Scope cpu(FrameCpu::UiLayout);
    // Places follow the window even in frames that lay nothing out (headless).
    ApplyAnchors();
    const UIInput* focusBefore = focusedInput();
    pointerSteps_.clear();
    input().Pointers(pointerSteps_);
    bool present = false;
    for (const UIPointerFrame& p : pointerSteps_) present |= p.present;
    // The layout is only needed to find what the pointer is over; with no pointer (headless,
    // a lifted finger) nothing hovers or hits, and nothing of the layout is used. The focus
    // lays it out for itself while keys or pads play the UI.
    if (present || dragging_)
        LayoutIfChanged();
    else
        nodesCurrent_ = false;  // kept for the next frame's watch, but not for this one
    for (size_t i = 0; i < pointerSteps_.size(); ++i) {
        // A click may have opened or closed a panel: the next step sees the screen as it is now.
        if (i > 0 && pointerSteps_[i].present) LayoutIfChanged();
        HandlePointer(pointerSteps_[i]);
    }
    // Before typed text: a field that has the keys keeps them, and Escape still closes its dialog.
    navigator_->Update(*this);
    HandleKeys(focusBefore);
}

const UIDrawList& UISystem::BuildDrawList() {
    // The same layout over the same fill records: the fill would keep every quad and the list.
    if (LayoutIfChanged() && !refillAll_ && UITexturePage::releasedCount() == releaseSerial_ &&
        drawList_.serial() != 0) {
        refilled_ = 0;
        changedAll_ = false;
        changedMin_ = Vector2(std::numeric_limits<float>::max());
        changedMax_ = Vector2(std::numeric_limits<float>::lowest());
        return drawList_;
    }
    FillDrawList();
    watchFilled_ = true;
    return drawList_;
}

bool UISystem::NeedsRefill(const UINode& n) const {
    const UIWidget& w = *n.widget;
    const UIWidget::FillRecord& f = w.fill_;
    if (!f.valid || f.listSerial != drawList_.serial()) return true;
    if (f.world != n.world || f.parentAlpha != n.parentAlpha || f.alpha != n.alpha ||
        f.pixelsPerUnit != n.pixelsPerUnit || f.clipped != n.clipped)
        return true;
    if (n.clipped && (f.clip.x != n.clip.x || f.clip.y != n.clip.y || f.clip.width != n.clip.width ||
                      f.clip.height != n.clip.height))
        return true;
    if (n.world) {
        if (f.viewSerial != viewSerial_ || f.anchor != n.anchor || f.right != n.right || f.up != n.up ||
            f.inAnchor != n.inAnchor)
            return true;
    } else if (f.toScreen != n.toScreen) {
        return true;
    }
    return w.FillChanged();
}

void UISystem::FillDrawList() {
    // Pages freed since the last fill may be drawn from by kept quads: everything fills again.
    const uint64_t released = UITexturePage::releasedCount();
    if (released != releaseSerial_) refillAll_ = true;
    releaseSerial_ = released;

    bool same = !refillAll_ && filledWidgets_.size() == nodes_.size() && drawList_.serial() != 0;
    // The same widgets in the same order: only the refilled ones' quads, old and new, changed.
    bool sameWidgets = same;
    refill_.resize(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const UINode& n = nodes_[i];
        refill_[i] = refillAll_ || NeedsRefill(n);
        if (sameWidgets && filledWidgets_[i] != n.widget) sameWidgets = false;
        if (refill_[i] || !sameWidgets) same = false;
    }
    refilled_ = 0;
    changedAll_ = !sameWidgets;
    changedMin_ = Vector2(std::numeric_limits<float>::max());
    changedMax_ = Vector2(std::numeric_limits<float>::lowest());
    if (same) return;  // nothing changed: the last list stands, GPU copy and all

    UIDrawList& out = building_;
    out.Clear();
    filledWidgets_.clear();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const UINode& n = nodes_[i];
        UIWidget& w = *n.widget;
        UIWidget::FillRecord& f = w.fill_;
        const size_t start = out.quadCount();
        if (!refill_[i]) {
            out.CopyQuads(drawList_, f.firstQuad, f.quadCount, n.clipped, n.clip);
        } else {
            if (!f.valid || f.listSerial != drawList_.serial()) changedAll_ = true;
            if (!changedAll_) NoteChanged(drawList_, f.firstQuad, f.quadCount);
            if (n.alpha > 0.f) {
                UIGeometry g(n, out);
                w.OnFill(g);
            }
            if (!changedAll_) NoteChanged(out, start, out.quadCount() - start);
            w.RememberFill();
            f.toScreen = n.toScreen;
            f.inAnchor = n.inAnchor;
            f.anchor = n.anchor;
            f.right = n.right;
            f.up = n.up;
            f.parentAlpha = n.parentAlpha;
            f.alpha = n.alpha;
            f.pixelsPerUnit = n.pixelsPerUnit;
            f.world = n.world;
            f.clipped = n.clipped;
            f.clip = n.clip;
            f.viewSerial = viewSerial_;
            f.valid = true;
            ++refilled_;
        }
        f.firstQuad = uint32_t(start);
        f.quadCount = uint32_t(out.quadCount() - start);
        filledWidgets_.push_back(&w);
    }
    std::swap(drawList_, building_);
    drawList_.NewSerial();
    for (UIWidget* w : filledWidgets_) w->fill_.listSerial = drawList_.serial();
    refillAll_ = false;
}

void UISystem::NoteChanged(const UIDrawList& list, size_t firstQuad, size_t quads) {
    const size_t end = std::min(list.vertices.size(), (firstQuad + quads) * 4);
    for (size_t v = firstQuad * 4; v < end; ++v) {
        changedMin_ = glm::min(changedMin_, Vector2(list.vertices[v].x, list.vertices[v].y));
        changedMax_ = glm::max(changedMax_, Vector2(list.vertices[v].x, list.vertices[v].y));
    }
}

int UISystem::lastDrawCalls() const { return renderer_ ? renderer_->lastDrawCalls() : 0; }
int UISystem::wholePageUploads() const { return renderer_ ? renderer_->uploads().pages : 0; }
int UISystem::listUploads() const { return renderer_ ? renderer_->listUploads() : 0; }
int UISystem::rectangleUploads() const { return renderer_ ? renderer_->uploads().rects : 0; }

void UISystem::PrepareGlyphs(World& world) {
    UIFont* font = UIFont::Default();
    if (!font) return;
    // Every label on a flat root, shown or waiting (countdown, match panel, result), at the size
    // it lands on screen: its text and the digits counters show. A label that shrinks to fit
    // may end up smaller; world-space ones depend on the camera. Both rasterise when shown.
    std::vector<UILabel*> labels;
    for (GameObject* r : world.roots()) r->GetComponentsInChildren<UILabel>(labels, true);
    for (UILabel* l : labels) {
        UIRoot* root = l->root();
        if (!root || root->mode == UIRoot::Mode::WorldSpace) continue;
        const float rootScale = root->transform().lossyScale().x, scale = l->transform().lossyScale().x;
        // A panel waiting scaled to nothing for its pop-in is prepared at its resting size.
        const float relative = rootScale > 1e-3f && scale > 1e-3f ? scale / rootScale : 1.f;
        UIFontSize& size = font->Size(UIFont::SnapPixelSize(float(l->fontSize) * root->pixelsPerUnit() * relative));
        size_t i = 0;
        uint32_t cp;
        while (utf8::Next(l->text, i, cp))
            if (cp > ' ') size.Glyph(cp);
        for (uint32_t d = '0'; d <= '9'; ++d) size.Glyph(d);
    }
}

void UISystem::SceneLoaded(World& world) {
    if (!world.drawing() || !world.GetSystem<Renderer>()) return;
    // The anchors of the new screens go first, as the first frame would place them.
    ApplyAnchors();
    PrepareGlyphs(world);
    BuildDrawList();
    UITexturePage::TakeReleased(released_);
    if (!renderer_) renderer_ = std::make_unique<UIRenderer>();
    renderer_->Release(released_);
    renderer_->WarmUp(drawList_, UIScreen::Size());
}

void UISystem::Render() {
    // A renderer in the world means a GL context is current and the 3D pass has just run.
    // Without one nothing would draw the list, so none is built.
    if (!world_ || !world_->drawing() || !world_->GetSystem<Renderer>()) {
        renderer_.reset();
        UITexturePage::TakeReleased(released_);
        return;
    }
    Renderer* scene = world_->GetSystem<Renderer>();
    if (!listed_) {
        FrameCpu::Scope cpu(FrameCpu::UiLayout);
        BuildDrawList();
    }
    listed_ = false;
    FrameCpu::Scope cpu(FrameCpu::UiGl);
    UITexturePage::TakeReleased(released_);
    if (!renderer_) renderer_ = std::make_unique<UIRenderer>();
    renderer_->Release(released_);
    // The picture on show already holds this very list over the same scene.
    if (scene->overlayKept() && released_.empty()) return;
    int only[4];
    if (scene->overlayLimit(only) && released_.empty()) {
        const UIRect r{float(only[0]), float(only[1]), float(only[2]), float(only[3])};
        renderer_->Draw(drawList_, UIScreen::Size(), &r);
    } else {
        renderer_->Draw(drawList_, UIScreen::Size());
    }
    scene->OverlayDrawn();
}

void UISystem::LateFrame() {
    // The list is brought up to date before the scene renders, so the renderer knows whether
    // the whole picture (scene and UI) is the one it kept.
    if (!world_ || !world_->drawing()) return;
    Renderer* scene = world_->GetSystem<Renderer>();
    if (!scene) return;
    {
        FrameCpu::Scope cpu(FrameCpu::UiLayout);
        BuildDrawList();
    }
    listed_ = true;
    const Vector2 size = UIScreen::Size();
    uint64_t key = drawList_.serial();
    key = key * 0x9e3779b97f4a7c15ull ^ uint64_t(uint32_t(size.x)) << 32 ^ uint64_t(uint32_t(size.y));
    // What changed since the last list, in whole pixels and a pixel more each way (filtered edges).
    int changed[4] = {0, 0, 0, 0};
    const bool part = !changedAll_ && size == lastListSize_;
    if (part && changedMax_.x >= changedMin_.x) {
        const int x0 = std::max(0, int(std::floor(changedMin_.x)) - 2), y0 = std::max(0, int(std::floor(changedMin_.y)) - 2);
        const int x1 = std::min(int(size.x), int(std::ceil(changedMax_.x)) + 2);
        const int y1 = std::min(int(size.y), int(std::ceil(changedMax_.y)) + 2);
        changed[0] = x0, changed[1] = y0, changed[2] = std::max(0, x1 - x0), changed[3] = std::max(0, y1 - y0);
    }
    lastListSize_ = size;
    scene->SetOverlayKey(key, part, changed);
}

}  // namespace td
