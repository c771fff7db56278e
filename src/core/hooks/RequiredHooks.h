#pragma once

// Hooks that the start-up must wire have no default that does nothing, so
// that one left unwired cannot pass unseen: each set of them names those
// still empty, and the application lists them once its start-up is done.
// A part built on its own (as its tests build it) may leave some empty;
// `callHook` then does nothing and gives the empty value.

#include <QStringList>

#include <functional>
#include <type_traits>
#include <utility>

namespace vellane::core {

class UnsetHooks {
public:
    template <class Signature>
    void need(const char* owner, const char* name, const std::function<Signature>& hook) {
        if (!hook) names_ << QString::fromLatin1(owner) + "::" + QString::fromLatin1(name);
    }
    const QStringList& names() const { return names_; }

private:
    QStringList names_;
};

template <class Signature, class... Args>
auto callHook(const std::function<Signature>& hook, Args&&... args) {
    using Result = typename std::function<Signature>::result_type;
    if (!hook) {
        if constexpr (std::is_void_v<Result>)
            return;
        else
            return Result{};
    }
    return hook(std::forward<Args>(args)...);
}

}  // namespace vellane::core
