// The UI's part of the frame. At the start of a frame it lays the widgets out, takes the pointer
// (the topmost hit widget by depth gets press, release, click and drag; the game then sees the
// pointer as claimed) and feeds typed text to the focused input. After the 3D scene it builds the
// draw list and, when a GL context exists, draws it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_types.h"

namespace td {

class GameObject;
class UIRoot;
class UIWidget;
class UIInput;
class UIRenderer;
class UIAnchor;
class UIEventReceiver;
class UIFocusNavigator;
struct UIWorldView;

enum class UIKey { Backspace, Enter, Escape, Paste };

// One frame of pointer and keyboard as the UI sees it.
struct UIPointerFrame {
    bool present = false;  // false: no pointer this frame (nothing hovers)
    Vector2 position{0.f};  // pixels, origin bottom-left
    bool held = false;
    bool down = false;  // went down this frame
    bool up = false;    // was released this frame
    Vector2 scroll{0.f};  // wheel notches this frame (Input::scrollDelta)
};

class UIInputSource {
public:
    virtual ~UIInputSource() = default;
    virtual UIPointerFrame Pointer() = 0;
    // The frame as the steps the UI plays in order: each press and release where it happened,
    // then where the pointer ends the frame. A source without events gives one step.
    virtual void Pointers(std::vector<UIPointerFrame>& out) { out.push_back(Pointer()); }
    // The UI took this press: the game must not see it.
    virtual void ClaimPointer() {}
};

// The engine's Input: the primary pointer, unfiltered, and its claim.
class UIEngineInput : public UIInputSource {
public:
    UIPointerFrame Pointer() override;
    void Pointers(std::vector<UIPointerFrame>& out) override;
    void ClaimPointer() override;
};

// A pointer moved by hand (tests that want exact frames, scripted scenarios).
class UIManualInput : public UIInputSource {
public:
    void SetPointer(Vector2 pixel, bool held);
    // Wheel notches delivered with the next frame.
    void Scroll(Vector2 notches) { scroll_ += notches; }
    void ClearPointer() { present_ = false; }
    bool claimed() const { return claimed_; }

    UIPointerFrame Pointer() override;
    void ClaimPointer() override { claimed_ = true; }

private:
    bool present_ = false, held_ = false, wasHeld_ = false, claimed_ = false;
    Vector2 pos_{0.f};
    Vector2 scroll_{0.f};
};

// A widget as laid out this frame.
struct UINode {
    UIWidget* widget = nullptr;
    UIRoot* root = nullptr;
    Matrix4x4 toScreen{1.f};  // local units → screen pixels (flat roots)
    bool world = false;
    Vector3 anchor{0.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f};  // world roots
    Matrix4x4 inAnchor{1.f};
    const UIWorldView* view = nullptr;
    float parentAlpha = 1.f;  // product of the ancestors' alphas
    float alpha = 1.f;        // parentAlpha × the widget's own
    bool clipped = false;
    UIRect clip;
    float pixelsPerUnit = 1.f;

    Vector2 ToScreen(Vector2 local) const;
    // Screen pixel to local units (flat roots); false for world nodes.
    bool ToLocal(Vector2 pixel, Vector2& local) const;
};

class UISystem : public WorldSystem {
public:
    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The world's UI system, added on first use (the first UIRoot does it).
    static UISystem& Get(World& world);
    static UISystem* Find(World& world) { return world.GetSystem<UISystem>(); }

    // Where the pointer comes from: the engine's Input unless a test sets another.
    void SetInputSource(UIInputSource* source) { source_ = source; }
    UIInputSource& input() { return source_ ? *source_ : engineInput_; }

    // Typed text and editing keys for the focused input. A window feeds them from SDL's text
    // and key events; tests and scripts call these directly. Kept until the next frame.
    static void QueueText(std::string utf8);
    static void QueueKey(UIKey key);


    // Frame hooks.
    void BeginFrame() override;
    void LateFrame() override;
    void Render() override;
    // Drawn worlds: lays out, fills (rasterising the glyphs on show), sends every atlas page to
    // the GPU and draws once, so the first frame after loading does none of it.
    void SceneLoaded(World& world) override;

    // Lays out every active root afresh (tests may call it).
    void Layout();
    // Lays out only when the last layout would not come out the same: a widget, an object's
    // pose, activity, children or components, a root or the screen changed since (tweens and
    // game code writing fields are seen by the same watch). World-space roots follow the camera
    // and the cars, so while one shows every call lays out.
    bool LayoutIfChanged();  // true: the last layout stood
    // Full layout walks so far.
    int layoutWalks() const { return layoutWalks_; }
    // Layouts of only the changed parts (a pulsing frame, a moved badge) so far.
    int partLayouts() const { return partLayouts_; }
    // The widgets as laid out by the last layout this frame (empty when none was needed). Valid
    // until an object of the UI is destroyed.
    const std::vector<UINode>& nodes() const;
    // The topmost widget that takes the pointer at this pixel, or nullptr (lays out afresh).
    UIWidget* HitTest(Vector2 pixel);
    // Lays out and brings the draw list up to date (a frame only does it when a renderer draws
    // it): widgets whose drawing inputs are as at their last fill keep their quads, and when
    // none changed the list stays as it was.
    const UIDrawList& BuildDrawList();
    const UIDrawList& drawList() const { return drawList_; }
    // Widgets filled anew by the last BuildDrawList (0 when the list was kept as it was).
    int lastRefilledWidgets() const { return refilled_; }
    // The next BuildDrawList fills every widget again.
    void InvalidateDrawList() { refillAll_ = true; }
    // Draw calls of the last UI pass drawn (0 before the first, or headless).
    int lastDrawCalls() const;
    // Atlas uploads of this world's UI pass so far: whole pages and single changed rectangles.
    int wholePageUploads() const;
    // Times the pass sent its vertex and index lists to the GPU (an unchanged list is not sent).
    int listUploads() const;
    int rectangleUploads() const;

    // What the pointer is doing with the UI.
    GameObject* pressedObject() const;
    GameObject* hoveredObject() const;
    bool pointerOverUI() const { return overUI_; }
    // Where the pointer was last seen, in the local units of the widget on `go` (false when
    // that object has no laid-out widget).
    bool PointerLocal(const GameObject& go, Vector2& local) const;
    bool pointerClaimed() const { return claimedThisPress_; }

    // The focused text input (at most one).
    UIInput* focusedInput() const;
    void SetFocus(UIInput* input);

    static constexpr float kDragThreshold = 10.f;  // pixels before a press becomes a drag

    // Keyboard and gamepad focus over the buttons of the top-most panel (ui_focus.h).
    UIFocusNavigator& navigator() { return *navigator_; }

    // Anchors enabled in this world: a new one is applied at the start of the next frame (or
    // layout), all of them again whenever the screen changes size (parents before children).
    void AddAnchor(UIAnchor& anchor);
    void RemoveAnchor(UIAnchor& anchor);
    void ApplyAnchors();

private:
    void LayoutRoot(UIRoot& root);
    // What the last layout walk met, in walk order (parents first), to tell whether another
    // would come out the same without walking: each object as it was, each widget's layout
    // fields, the roots. A child is found through its parent's child list before it is read, so
    // an object destroyed since is never touched.
    struct WatchedObject {
        Transform* transform;
        int parent;      // index of the parent's entry; -1 for a root's own object
        int childIndex;  // its place among the parent's children
        int id;
        uint64_t pose;
        size_t children, components;
        int64_t componentIds;
        bool active;
        uint32_t firstWidget, widgetCount;
        // The subtree's ends among the entries, watched widgets and nodes (as walked), and how
        // the walk came in, so a change inside it lays out only that part again.
        uint32_t subtreeEnd = 0, widgetsEnd = 0, firstNode = 0, nodeEnd = 0;
        bool revisit = false;  // visited from a flat root with what follows
        bool child = false;    // m is the parent's mapping, this object's own pose still to apply
        UIRoot* root = nullptr;
        Matrix4x4 m{1.f};
        float alpha = 1.f;
        bool clipped = false;
        UIRect clip;
    };
    struct WatchedWidget {
        UIWidget* widget;
        bool enabled, clipChildren, hidesWorldSpace;
        int depth;
        float visualScale;
    };
    struct WatchedRoot {
        UIRoot* root;
        bool active, beneath;
        int sortingOrder, mode;
        uint64_t enableOrder;
        float pixelsPerUnit;
    };
    std::vector<WatchedObject> watched_;
    std::vector<WatchedWidget> watchedWidgets_;
    std::vector<WatchedRoot> watchedRoots_;
    int watchParent_ = -1, watchChildIndex_ = 0;
    const Matrix4x4* watchParentM_ = nullptr;  // the parent's mapping while its children are visited
    Vector2 watchedScreen_{0.f};
    bool watchValid_ = false;  // the last layout was walked whole, no world-space root in it
    bool watchFilled_ = false;  // and the list was filled from it, so fill records hold its state
    bool nodesCurrent_ = false;
    int layoutWalks_ = 0, partLayouts_ = 0;
    size_t flatNodes_ = 0;  // nodes of the first pass, before the world-space ones moved ahead of them
    std::vector<uint32_t> dirty_;  // entries whose subtrees changed, outermost only
    enum class Watch { Stands, Parts, Whole };
    Watch LayoutStands();
    bool LayOutParts();
    void PrepareGlyphs(World& world);
    static void SortByDepth(std::vector<UIAnchor*>& list);
    std::vector<UIAnchor*> anchors_, pendingAnchors_, dueAnchors_;
    Vector2 anchorScreen_{0.f};
    bool worldCovered_ = false;  // a shown widget hides world-space UI this layout
    void Visit(Transform& t, UIRoot& root, const Matrix4x4& m, float alpha, bool clipped, const UIRect& clip,
               const UINode* anchorTemplate);
    void HandlePointer(const UIPointerFrame& p);
    void FillDrawList();
    void HandleKeys(const UIInput* focusBefore);
    UIWidget* HitTestNodes(Vector2 pixel) const;
    bool IsHitTarget(const UIWidget& w) const;
    // The scroll view a wheel turn at this pixel moves (`hit`: the widget the pointer is over).
    GameObject* ScrollTargetAt(Vector2 pixel, GameObject* hit) const;
    World* world_ = nullptr;

    UIEngineInput engineInput_;
    UIInputSource* source_ = nullptr;
    std::vector<UIPointerFrame> pointerSteps_;  // kept: no allocation once grown
    std::vector<UINode> nodes_;
    // Kept between frames so a steady screen lays out without allocating: the roots in order,
    // and one children buffer per depth of the walk.
    std::vector<UIRoot*> rootOrder_;
    struct OrderedChild {
        Transform* transform;
        int depth;
        int index;  // among the parent's children
    };
    std::deque<std::vector<OrderedChild>> childOrder_;  // a deque: deeper levels never move shallower ones
    size_t visitDepth_ = 0;
    const std::vector<OrderedChild>& ChildrenInOrder(const Transform& t);

    // What the walk needs of each object, found once rather than cast for on every visit; found
    // again when the object's components change (new ids only ever grow, so their count and
    // the sum of their ids tell).
    struct ObjectInfo {
        int id = 0;
        size_t components = 0;
        int64_t componentIds = 0;
        uint64_t seen = 0;
        UIRoot* root = nullptr;
        std::vector<UIWidget*> widgets;
        std::vector<Behaviour*> receivers;  // behaviours that take pointer events
    };
    std::unordered_map<const GameObject*, ObjectInfo> objects_;
    uint64_t walkSerial_ = 0;
    const ObjectInfo& Info(const GameObject& go);
    void ForgetUnseenObjects();

    // The retained draw list: the last list, the one being built, and the camera world-space
    // quads were projected with (a probe of a few projected points).
    UIDrawList drawList_, building_;
    std::vector<UIWidget*> filledWidgets_;  // the nodes of the last fill, in order
    std::vector<uint8_t> refill_;
    Vector3 viewProbe_[5]{};
    uint64_t viewSerial_ = 1;
    int refilled_ = 0;
    bool refillAll_ = true;
    bool NeedsRefill(const UINode& n) const;
    uint64_t releaseSerial_ = 0;
    std::vector<uint64_t> released_;  // kept: taking none each frame allocates nothing
    bool listed_ = false;             // the list was built this frame, before the scene rendered
    // What the last fill changed: everything, or the quads within these corners (screen pixels).
    bool changedAll_ = true;
    Vector2 changedMin_{0.f}, changedMax_{0.f};
    Vector2 lastListSize_{0.f};
    void NoteChanged(const UIDrawList& list, size_t firstQuad, size_t quads);
    std::unique_ptr<UIRenderer> renderer_;
    std::unique_ptr<UIWorldView> worldView_;
    bool worldViewValid_ = false;

    Ref<GameObject> pressed_, hovered_, dragTarget_;
    Ref<UIWidget> dragWidget_;
    Vector2 pressPos_{0.f}, lastPos_{0.f};
    bool dragging_ = false, claimedThisPress_ = false, overUI_ = false;
    Ref<Behaviour> focus_;
    std::unique_ptr<UIFocusNavigator> navigator_;
};

// Sends an event to every enabled receiver on the object.
void SendUIEvent(GameObject& go, const std::function<void(UIEventReceiver&)>& fn);

}  // namespace td
