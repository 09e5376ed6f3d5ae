// Coroutine support in one spelling: engine::coro::coroutine_handle, engine::coro::suspend_always, ...
// Include this instead of <coroutine>: the web toolchain's library only has <experimental/coroutine>.
// That toolchain also lacks symmetric transfer (await_suspend returning a handle needs wasm tail
// calls), so code built on this suspends with void or bool await_suspend and resumes from a loop.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
namespace coro = std;
}
#else
#include <experimental/coroutine>
#if defined(__clang__) && __has_warning("-Wdeprecated-experimental-coroutine")
// The experimental header is the only one this library has, so its deprecation says nothing useful.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace engine {
namespace coro = std::experimental;
}
#endif
