// Base of everything that can be held by a Ref: scene objects and components.
// Each object owns a slot in one handle table; a slot's generation changes when its
// object dies, which is how a Ref notices without ever touching freed memory.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace eng {

namespace detail {
uint32_t AcquireHandle();
void ReleaseHandle(uint32_t index);
// The handle table's generations, for the check every Ref makes inline; set whenever the
// table grows.
extern const uint32_t* g_generations;
extern uint32_t g_generationCount;
inline uint32_t HandleGeneration(uint32_t index) {
    return index < g_generationCount ? g_generations[index] : 0xFFFFFFFEu;
}
}  // namespace detail

class Object {
public:
    Object()
        : _handleIndex(detail::AcquireHandle()), _handleGeneration(detail::HandleGeneration(_handleIndex)) {}
    virtual ~Object() { detail::ReleaseHandle(_handleIndex); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t HandleIndex() const { return _handleIndex; }
    uint32_t HandleGen() const { return _handleGeneration; }
    // A stable id for the object's lifetime (index and generation).
    uint64_t Id() const { return (uint64_t(_handleGeneration) << 32) | _handleIndex; }

private:
    uint32_t _handleIndex;
    uint32_t _handleGeneration;
};

// The simple name of a class (without namespaces or template arguments' namespaces).
std::string SimpleTypeName(const std::type_info& type);
// The full, demangled name of a class.
std::string FullTypeName(const std::type_info& type);

// A weak handle to an Object: reads as null once its target is destroyed, never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(T& target) { Reset(&target); }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { Reset(other.Get()); }

    T* Get() const { return _ptr && detail::HandleGeneration(_index) == _generation ? _ptr : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing a Ref whose object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get());
    }
    bool operator==(const T* p) const { return Get() == p; }

    void Reset(T* target = nullptr) {
        _ptr = target;
        if (target) {
            const Object* o = target;
            _index = o->HandleIndex();
            _generation = o->HandleGen();
        } else {
            _index = _generation = 0;
        }
    }

private:
    T* _ptr = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

}  // namespace eng
