#pragma once

// Counts the heap allocations made by the calling thread while `counting` is
// on. Global operator new is replaced, and so are malloc and its kin, since
// JUCE's buffers allocate through them; a plug-in library loaded into the
// executable takes them from here too (glibc: the real ones stay reachable
// as __libc_*).
//
// The replacements are definitions: include this in exactly one source file
// of an executable. Memory that a sanitizer's runtime allocates for a loaded
// library cannot be freed through them, so an executable that loads the
// bundle stays out of the sanitizer build.

#include <atomic>
#include <cstdlib>
#include <new>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool counting = false;
std::atomic<long> allocations { 0 };

void count() noexcept
{
    if (counting)
        ++allocations;
}

void* allocate (std::size_t size)
{
    count();
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
    count();
    if (void* p = __libc_memalign (static_cast<std::size_t> (align), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Counts from zero for its lifetime.
struct CountAllocations
{
    CountAllocations() { allocations = 0; counting = true; }
    ~CountAllocations() { counting = false; }
};
} // namespace

extern "C"
{
void* malloc (std::size_t size) { count(); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) { count(); return __libc_calloc (n, size); }
void* realloc (void* p, std::size_t size) { count(); return __libc_realloc (p, size); }
void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
#ifndef __cpp_sized_deallocation
// clang 14 leaves the sized forms out of <new> unless sized deallocation is
// on, yet code built by GCC (libstdc++) calls them.
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
