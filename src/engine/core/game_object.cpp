/*
 * Creates game objects with their Transform in place, and links further components to them. The
 * static calls work on the current world, while an object's own calls use the world it was made
 * in. Attach and SetActive change the object first and tell the world last.
 */
#include "engine/core/game_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace td {

GameObject::GameObject(World& world, std::string name) : world_(&world) {
    SetName(std::move(name));
    auto t = std::unique_ptr<Transform>(new Transform());
    // Linked by hand, not through Attach, so the world gets no OnComponentAttached for it.
    t->gameObject_ = this;
    t->transform_ = t.get();
    t->typeId_ = ComponentTypeId<Transform>();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject& GameObject::Create(std::string name, Transform* parent) {
    World* w = World::Current();
    if (!w) {
        Debug::LogError("GameObject::Create with no world");
        // A reference is returned, so there is no null to give back as Find does.
        std::abort();
    }
    return w->CreateGameObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
    World* w = World::Current();
    return w ? w->Find(name) : nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindWithTag(tag) : nullptr;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    if (activeWatch_) activeWatch_(activeWatchOwner_, activeWatchTag_, value);
    world_->RefreshActiveState(*this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    c->transform_ = transform_;
    // Taken before the move, which leaves `c` null.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->OnComponentAttached(*this, ref);
}

}  // namespace td
