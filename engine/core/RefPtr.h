#pragma once
// A retained field written once: RefPtr<T> holds one reference to a Ref-derived object and
// gives it back when it lets go. Underneath it is the same retain/release every engine object
// counts with; only the bookkeeping moves out of the setters and destructors.
//
//   RefPtr<Texture2D> _texture;        // retained
//   void setTexture(Texture2D* t) { _texture = t; }
//
// Taking a raw pointer retains it. RefPtr<T>::adopt(p) takes over a reference the caller
// already owns (a fresh `new T`, count 1) without retaining again. A move hands the reference
// over without touching the count.
//
// Assignment retains the incoming object before it releases the outgoing one: assigning the
// object that is already held, or one that only the old object keeps alive (a child held by
// its parent), is safe.
//
// Main thread only, like the counts themselves.

#include <cstddef>
#include <utility>

namespace engine {

template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* object) : _object(object) {
        if (_object) _object->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other._object) {}
    RefPtr(RefPtr&& other) noexcept : _object(other._object) { other._object = nullptr; }
    ~RefPtr() { reset(); }

    // Takes over one reference the caller owns; does not retain.
    static RefPtr adopt(T* object) {
        RefPtr held;
        held._object = object;
        return held;
    }

    RefPtr& operator=(T* object) {
        // Retain first: object may be the held one, or kept alive only by it.
        if (object) object->retain();
        T* old = _object;
        _object = object;
        if (old) old->release();
        return *this;
    }
    RefPtr& operator=(const RefPtr& other) { return *this = other._object; }
    RefPtr& operator=(RefPtr&& other) noexcept {
        if (this != &other) {
            T* old = _object;
            _object = other._object;
            other._object = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset();
        return *this;
    }

    // Lets go of the object. The field is null before the release runs, so a destructor
    // that the release triggers never sees the dying object through it.
    void reset() {
        T* old = _object;
        _object = nullptr;
        if (old) old->release();
    }

    // Hands the held reference to the caller, who now owes its release; the field is null.
    // For calls that release the object themselves (a view's end, for one).
    [[nodiscard]] T* disown() {
        T* object = _object;
        _object = nullptr;
        return object;
    }

    T* get() const { return _object; }
    T* operator->() const { return _object; }
    T& operator*() const { return *_object; }
    explicit operator bool() const { return _object != nullptr; }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a._object == b._object; }
    friend bool operator!=(const RefPtr& a, const RefPtr& b) { return a._object != b._object; }
    friend bool operator==(const RefPtr& a, const T* b) { return a._object == b; }
    friend bool operator!=(const RefPtr& a, const T* b) { return a._object != b; }
    friend bool operator==(const T* a, const RefPtr& b) { return a == b._object; }
    friend bool operator!=(const T* a, const RefPtr& b) { return a != b._object; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a._object == nullptr; }
    friend bool operator!=(const RefPtr& a, std::nullptr_t) { return a._object != nullptr; }
    friend bool operator==(std::nullptr_t, const RefPtr& b) { return b._object == nullptr; }
    friend bool operator!=(std::nullptr_t, const RefPtr& b) { return b._object != nullptr; }

  private:
    T* _object = nullptr;
};

}  // namespace engine
