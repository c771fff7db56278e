#pragma once

// Hooks that the start-up must wire have no default that does nothing, so
// that one left unwired cannot pass unseen: each set of them names those
// still empty, and the application lists them once its start-up is done.
// A part built on its own (as its tests build it) may leave some empty;
// `callHook` then does nothing and gives the empty value.

#include <QStringList>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace vellane::core {

class UnsetHooks {
public:
    // The hooks of one set, named in the same order as they are given:
    // need("Sync", "now, send", now, send). A hook is anything that tells
    // whether it is set, as std::function does.
    template <class... Hooks>
    void need(const char* owner, const char* names, const Hooks&... hooks) {
        const QStringList listed = QString::fromLatin1(names).split(u',', Qt::SkipEmptyParts);
        if (listed.size() != static_cast<qsizetype>(sizeof...(hooks)))
            throw std::logic_error(std::string(owner) + ": the hooks named and the hooks given differ");
        qsizetype i = 0;
        ((static_cast<bool>(hooks) ? void()
                                   : void(names_ << QString::fromLatin1(owner) + "::" + listed[i].trimmed()),
          ++i),
         ...);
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

// Names each hook by its own member name: VELLANE_NEED_HOOKS(unset, "Sync", now, send).
#define VELLANE_NEED_HOOKS(unset, owner, ...) (unset).need(owner, #__VA_ARGS__, __VA_ARGS__)
