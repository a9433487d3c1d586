// korvo::ClassId: the run-time identity of a class, comparable, hashable and with a printable
// full name. The popup queue keys its templates, cache and queue entries by it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/core/Object.h"

namespace korvo {

class ClassId {
public:
    template <class T>
    static ClassId Of() {
        return ClassId(typeid(T));
    }
    // The dynamic class of an object.
    template <class T>
    static ClassId OfObject(const T& object) {
        return ClassId(typeid(object));
    }

    explicit ClassId(const std::type_info& type) : _type(&type) {}

    // With namespaces: "korvo::PopupGenericConfirm".
    std::string FullName() const { return eng::FullTypeName(*_type); }
    std::string Name() const { return eng::SimpleTypeName(*_type); }
    size_t Hash() const { return std::type_index(*_type).hash_code(); }

    bool operator==(const ClassId& o) const { return *_type == *o._type; }
    bool operator<(const ClassId& o) const { return std::type_index(*_type) < std::type_index(*o._type); }

private:
    const std::type_info* _type;
};

}  // namespace korvo

template <>
struct std::hash<korvo::ClassId> {
    size_t operator()(const korvo::ClassId& id) const { return id.Hash(); }
};
