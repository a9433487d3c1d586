/*
 * Reports the type a parameter value holds at the moment by visiting its variant; an empty value
 * (std::monostate) is reported as void.
 */
#include "game/framework/BaseEvent.h"

namespace Korvo::Analytics {

const std::type_info& HeldType(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> const std::type_info& {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                return typeid(void);
            else
                return typeid(V);
        },
        value);
}

}  // namespace Korvo::Analytics
