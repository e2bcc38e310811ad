// Intrusive reference counting: the base of every node and action, and the owning pointer to them.
#pragma once

#include <cassert>
#include <cstdint>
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
    RefPtr(T* p) : m_ptr(p) {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.m_ptr) {}
    RefPtr(RefPtr&& o) noexcept : m_ptr(std::exchange(o.m_ptr, nullptr)) {}
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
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

/// Makes a new reference-counted object and hands it to an owning pointer.
template <class T, class... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

} // namespace engine
