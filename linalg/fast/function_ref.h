// function_ref.h -- a borrowed callable for the kernels' parallel parts.
//
// std::function copies a lambda that captures more than two references
// onto the heap, and the kernels that promise to allocate nothing hand
// such lambdas to the pool on every call, one thread or many.  This only
// points at the caller's callable, which outlives the call it is passed to.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tavo::fast {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
    FunctionRef(F &&f) noexcept // NOLINT: converts from any callable, as std::function does
        : callable_(const_cast<void *>(static_cast<const void *>(std::addressof(f)))),
          call_([](void *callable, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F> *>(callable))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

private:
    void *callable_;
    R (*call_)(void *, Args...);
};

} // namespace tavo::fast
