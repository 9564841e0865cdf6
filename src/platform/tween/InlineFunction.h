#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace yf {

template <class Signature, size_t Capacity>
class InlineFunction;

namespace detail {
template <class T>
struct IsNullable : std::bool_constant<std::is_pointer_v<T> || std::is_member_pointer_v<T>> {};
template <class Sig>
struct IsNullable<std::function<Sig>> : std::true_type {};
template <class Sig, size_t N>
struct IsNullable<InlineFunction<Sig, N>> : std::true_type {};
}  // namespace detail

// A copyable callable like std::function, but a callable of up to Capacity bytes is kept inside
// the object, so the lambdas that tweens keep (a `this`, a handle or two, a std::function) cost no
// heap allocation. Bigger or over-aligned callables fall back to the heap. An empty function
// pointer or std::function makes an empty InlineFunction, so `if (f)` means what it says.
template <class R, class... Args, size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}  // NOLINT: an empty callback reads naturally as nullptr

    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
    InlineFunction(F&& f) {  // NOLINT: converts from any callable, as std::function does
        static_assert(std::is_copy_constructible_v<D>, "a tween callback must be copyable");
        if constexpr (detail::IsNullable<D>::value) {
            if (!f) return;
        }
        if constexpr (kFitsInline<D>) {
            ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
            ops_ = &kInlineOps<D>;
        } else {
            *reinterpret_cast<D**>(buffer_) = new D(std::forward<F>(f));
            ops_ = &kHeapOps<D>;
        }
    }

    InlineFunction(const InlineFunction& o) : ops_(o.ops_) {
        if (!ops_) return;
        if (ops_->trivial)
            std::memcpy(buffer_, o.buffer_, Capacity);
        else
            ops_->copy(buffer_, o.buffer_);
    }
    InlineFunction(InlineFunction&& o) noexcept : ops_(o.ops_) { TakeFrom(o); }
    InlineFunction& operator=(const InlineFunction& o) {
        if (this != &o) {
            InlineFunction copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            ops_ = o.ops_;
            TakeFrom(o);
        }
        return *this;
    }
    ~InlineFunction() { Reset(); }

    void Reset() {
        if (ops_) {
            if (!ops_->trivial) ops_->destroy(buffer_);
            ops_ = nullptr;
        }
    }

    explicit operator bool() const { return ops_ != nullptr; }

    // Calling an empty function is a programming error, as with std::function.
    R operator()(Args... args) const { return ops_->invoke(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...); }

    // Whether a callable of this type is kept inline (no heap allocation).
    template <class F>
    static constexpr bool kFitsInline = sizeof(F) <= Capacity && alignof(F) <= alignof(void*) &&
                                        std::is_nothrow_move_constructible_v<F>;

private:
    struct Ops {
        bool trivial;  // kept inline and trivially copyable: copied bytewise, nothing to destroy
        R (*invoke)(void*, Args...);
        void (*copy)(void* dst, const void* src);
        void (*move)(void* dst, void* src) noexcept;
        void (*destroy)(void*) noexcept;
    };

    template <class D>
    static constexpr Ops kInlineOps = {
        std::is_trivially_copyable_v<D>,
        [](void* s, Args... a) -> R { return std::invoke(*static_cast<D*>(s), std::forward<Args>(a)...); },
        [](void* d, const void* s) { ::new (d) D(*static_cast<const D*>(s)); },
        [](void* d, void* s) noexcept {
            ::new (d) D(std::move(*static_cast<D*>(s)));
            static_cast<D*>(s)->~D();
        },
        [](void* s) noexcept { static_cast<D*>(s)->~D(); },
    };
    template <class D>
    static constexpr Ops kHeapOps = {
        false,
        [](void* s, Args... a) -> R { return std::invoke(**static_cast<D**>(s), std::forward<Args>(a)...); },
        [](void* d, const void* s) { *static_cast<D**>(d) = new D(**static_cast<D* const*>(s)); },
        [](void* d, void* s) noexcept { *static_cast<D**>(d) = *static_cast<D**>(s); },
        [](void* s) noexcept { delete *static_cast<D**>(s); },
    };

    // ops_ is already o.ops_.
    void TakeFrom(InlineFunction& o) noexcept {
        if (!ops_) return;
        if (ops_->trivial)
            std::memcpy(buffer_, o.buffer_, Capacity);
        else
            ops_->move(buffer_, o.buffer_);
        o.ops_ = nullptr;
    }

    static_assert(Capacity >= sizeof(void*), "the buffer must hold at least a pointer");
    alignas(void*) unsigned char buffer_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace yf
