// Korvo::Callback: a callback without arguments or result; an empty one means "absent".
#pragma once

#include <functional>

namespace Korvo {

using Callback = std::function<void()>;

}  // namespace Korvo
