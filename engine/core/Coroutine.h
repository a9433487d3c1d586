// The C++20 coroutine library types under one name, also where the standard library still
// ships them as <experimental/coroutine> (libc++ 13, the web toolchain's).
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace eng::coro
#endif
