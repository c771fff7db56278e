#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>

namespace vellane::stage {

class Event;

// A listener with an identity, so that it can be refused as a duplicate and
// removed again: the same method on the same object is the same handler,
// while every closure made is a new one (copies of a Handler stay equal).
class Handler {
public:
    // A closure; it may take the event or nothing. The constraint keeps
    // Handler itself out, so copying and moving still use their own
    // constructors.
    template <class F>  // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
    requires(!std::same_as<std::remove_cvref_t<F>, Handler> &&
             (std::invocable<F&, Event&> || std::invocable<F&>)) Handler(F&& f)
        : fn_(wrap(std::forward<F>(f))), key_{.closure = nextClosureId()} {}

    // A method of an object that outlives its registrations (the application
    // object and the page, bar and tool objects it owns).
    template <class T>
    Handler(T* object, void (T::*method)(Event&))
        : fn_([object, method](Event& e) { (object->*method)(e); }), key_(methodKey(object, method)) {}
    template <class T>
    Handler(T* object, void (T::*method)())
        : fn_([object, method](Event&) { (object->*method)(); }), key_(methodKey(object, method)) {}

    // A method of a shared-owned object, held weakly: once the object has
    // gone the handler does nothing, so a listener never keeps it alive.
    template <class T>
    Handler(const std::shared_ptr<T>& object, void (T::*method)(Event&))
        : fn_([weak = std::weak_ptr<T>(object), method](Event& e) {
              if (auto o = weak.lock()) (o.get()->*method)(e);
          }),
          key_(methodKey(object.get(), method)) {}

    void operator()(Event& e) const { fn_(e); }
    bool operator==(const Handler& other) const { return key_ == other.key_; }

private:
    struct Key {
        const void* object = nullptr;
        const std::type_info* type = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> method{};
        std::uint64_t closure = 0;
        bool operator==(const Key& o) const {
            return object == o.object && closure == o.closure && method == o.method &&
                   (type == o.type || (type && o.type && *type == *o.type));
        }
    };

    template <class F>
    static std::function<void(Event&)> wrap(F&& f) {
        if constexpr (std::invocable<F&, Event&>)
            return std::function<void(Event&)>(std::forward<F>(f));
        else
            return [g = std::forward<F>(f)](Event&) mutable { g(); };
    }

    template <class T, class M>
    static Key methodKey(const T* object, M method) {
        static_assert(sizeof(M) <= sizeof(Key::method), "member pointer wider than expected");
        Key k{.object = object, .type = &typeid(T)};
        std::memcpy(k.method.data(), &method, sizeof(M));
        return k;
    }

    static std::uint64_t nextClosureId();

    std::function<void(Event&)> fn_;
    Key key_;
};

}  // namespace vellane::stage
