// Intrusive reference counting: the base of every node and action, and the owning pointer to them.
#pragma once

#include <cassert>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

/// Base of reference-counted engine objects. A new object has a count of zero until a RefPtr holds it.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++m_refCount; }
    void release() {
        assert(m_refCount > 0);
        if (--m_refCount == 0) delete this;
    }
    uint32_t getReferenceCount() const { return m_refCount; }

    /// Live objects derived from Ref, for leak checks in tests.
    static int64_t liveObjects();

protected:
    Ref();
    virtual ~Ref();

private:
    uint32_t m_refCount = 0;
};

/// Owning smart pointer over an intrusive count.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Adopts a raw pointer: the one place an owner is made from one (prefer makeRef and the factories).
    explicit RefPtr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr() {
        if (m_ptr) m_ptr->release();
    }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(m_ptr, o.m_ptr);
        return *this;
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    bool operator==(const RefPtr& o) const { return m_ptr == o.m_ptr; }
    bool operator==(const T* p) const { return m_ptr == p; }
    void reset() { *this = RefPtr(); }

private:
    T* m_ptr = nullptr;
};

/// True for an owning pointer to Base or to a type derived from it; what the calls that keep an object
/// accept, so that a plain pointer (which says nothing of ownership) does not compile there.
template <class P> struct IsRefPtr : std::false_type {};
template <class T> struct IsRefPtr<RefPtr<T>> : std::true_type { using Element = T; };
template <class P, class Base>
concept OwningPtrTo = IsRefPtr<std::remove_cvref_t<P>>::value &&
    std::derived_from<typename IsRefPtr<std::remove_cvref_t<P>>::Element, Base>;

/// The same object seen as a derived type the caller knows it has.
template <class T, class U> RefPtr<T> staticRefCast(const RefPtr<U>& p) {
    return RefPtr<T>(static_cast<T*>(p.get()));
}

/// The same object as a derived type, or null when it is not one.
template <class T, class U> RefPtr<T> dynamicRefCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

/// Makes a new reference-counted object and hands it to an owning pointer.
template <class T, class... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace engine
