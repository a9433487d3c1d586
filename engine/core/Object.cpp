/*
 * Gives each object a slot and a generation, and advances the generation on release, so that a Ref
 * still holding the old pair reads as null. It also turns type information into readable names.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace eng {

namespace detail {
const uint32_t* g_generations = nullptr;
uint32_t g_generationCount = 0;

namespace {
struct HandleTable {
    // Slot 0 is never handed out, so a zeroed Ref can never match a live object.
    std::vector<uint32_t> generations{0xFFFFFFFFu};
    std::vector<uint32_t> freeSlots;
};
HandleTable& Table() {
    static HandleTable t;
    return t;
}
}  // namespace

uint32_t AcquireHandle() {
    HandleTable& t = Table();
    if (!t.freeSlots.empty()) {
        uint32_t i = t.freeSlots.back();
        t.freeSlots.pop_back();
        return i;
    }
    t.generations.push_back(1);
    // Growing the vector may move its storage, so the pointer that inline Ref checks read is
    // refreshed after each push. Reusing a slot moves nothing.
    g_generations = t.generations.data();
    g_generationCount = uint32_t(t.generations.size());
    return uint32_t(t.generations.size() - 1);
}

void ReleaseHandle(uint32_t index) {
    HandleTable& t = Table();
    // The generation changes here, not on reuse, so Refs go null at once. On reaching 0xFFFFFFFF,
    // slot 0's mark, it restarts at 1.
    if (++t.generations[index] == 0xFFFFFFFFu) t.generations[index] = 1;
    t.freeSlots.push_back(index);
}

}  // namespace detail

std::string FullTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string SimpleTypeName(const std::type_info& type) {
    std::string full = FullTypeName(type);
    // Cut template arguments, then namespaces.
    size_t lt = full.find('<');
    // Arguments go first because they may hold "::" too: "eng::Pool<eng::Ball>" becomes
    // "eng::Pool", then "Pool", not "Ball>".
    std::string head = lt == std::string::npos ? full : full.substr(0, lt);
    size_t colon = head.rfind("::");
    return colon == std::string::npos ? head : head.substr(colon + 2);
}

}  // namespace eng
