// Handle<T> and Object: how code holds the scene's objects and components without owning them.
//
// A `Scene` owns every `SceneObject` and, through it, every `Component`; everything else holds a `Handle<T>`,
// a weak handle that tests false from the moment its object or component is destroyed (`Scene::Destroy` marks
// at once, although the memory goes only at the end of the frame). `->`, `*` and `Get()` give access; `->`
// and `*` on a dead handle throw `std::logic_error`, `Get()` gives nullptr. Two handles are equal when they
// name the same object (whether or not it still lives); an empty handle equals only another empty one.
//
// Main thread only, like everything the scene owns.
#pragma once

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace Engine {

template <class T>
class Handle;

// The base of everything a scene owns and hands out through handles.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    Object() = default;

private:
    friend class Scene;
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    template <class>
    friend class Handle;
    // Set by Scene::Destroy; from then on no handle reaches the object.
    bool destroyed_ = false;
};

template <class T>
class Handle {
public:
    Handle() = default;
    // The handle of an object the scene already owns (e.g. `Handle<MyComponent>(this)` inside a component's
    // steps). Inside a constructor the object is not owned yet and the handle is empty.
    explicit Handle(T* object) : ptr_(object) {
        if (object)
            life_ = static_cast<Object*>(object)->weak_from_this();
        if (life_.expired())
            ptr_ = nullptr;
    }
    // A handle to a derived type converts to a handle to its base.
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : life_(other.life_), ptr_(other.ptr_) {}

    // True while the object lives and has not been destroyed.
    bool IsAlive() const {
        if (!ptr_)
            return false;
        std::shared_ptr<Object> held = life_.lock();
        return held && !held->destroyed_;
    }
    explicit operator bool() const { return IsAlive(); }

    // The object, or nullptr once it has been destroyed.
    T* Get() const { return IsAlive() ? ptr_ : nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    // The same object as another type (dynamic_cast); empty when it is not one.
    template <class U>
    Handle<U> As() const {
        Handle<U> result;
        if (U* cast = dynamic_cast<U*>(ptr_)) {
            result.life_ = life_;
            result.ptr_ = cast;
        }
        return result;
    }

    template <class U>
    bool operator==(const Handle<U>& other) const {
        return !life_.owner_before(other.life_) && !other.life_.owner_before(life_);
    }

private:
    template <class>
    friend class Handle;

    T& Checked() const {
        T* object = Get();
        if (!object)
            throw std::logic_error("use of a handle whose object was destroyed");
        return *object;
    }

    std::weak_ptr<Object> life_;
    T* ptr_ = nullptr;
};

}  // namespace Engine
