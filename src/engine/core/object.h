// Base of everything that lives in a scene, and the weak handle that reads as empty once the
// object is destroyed.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace td {

class Object;

// Shared between an object and every Ref to it; cleared when the object is destroyed.
struct ObjectLife {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    int GetInstanceID() const { return id_; }
    // False once the object has been destroyed (immediately, or when a delayed destroy came due).
    bool IsAlive() const { return life_->object != nullptr; }

    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

protected:
    friend class World;
    void MarkDestroyed() { life_->object = nullptr; }

private:
    std::string name_;
    int id_;
    std::shared_ptr<ObjectLife> life_;
};

// A weak handle: empty when made from nullptr or once its object is destroyed.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->Life();
    }
    Ref(T& p) : Ref(&p) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : life_(other.LifeBlock()), ptr_(other.get()) {
        if (!ptr_) life_.reset();
    }

    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    const std::shared_ptr<ObjectLife>& LifeBlock() const { return life_; }

private:
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

}  // namespace td
