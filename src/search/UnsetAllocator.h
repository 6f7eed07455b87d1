#pragma once

#include <memory>
#include <new>
#include <utility>

// Leaves the values of a vector it sizes unset: where every entry is written
// afterwards, most often on the reading threads, a million of them are not
// first set to zero, one after the other, on the window's thread.
template <typename T> struct UnsetAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() noexcept = default;
    template <typename U> UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
