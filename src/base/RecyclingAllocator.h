#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TARNVEL_POISON_BLOCK(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define TARNVEL_UNPOISON_BLOCK(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define TARNVEL_POISON_BLOCK(block, size) ((void)(block), (void)(size))
#define TARNVEL_UNPOISON_BLOCK(block, size) ((void)(block), (void)(size))
#endif

// Spare blocks of one size: a freed block waits here for the next object of its size instead of going back to
// the heap, so that what a fight makes and drops again and again (a sound's event entity, the record of a hit)
// costs no allocation once the fight is under way. At most SPARE_BYTES of blocks wait; past that a freed block
// goes back to the heap. Every thread draws from the same spares (an entity made on one thread may be dropped on
// another).
template <std::size_t Size, std::size_t Align> class SpareBlocks {
public:
    static_assert(Align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from the plain operator new");
    static constexpr std::size_t SPARE_BYTES = 256 * 1024;
    static constexpr std::size_t MAX_SPARE = SPARE_BYTES / Size > 16 ? SPARE_BYTES / Size : 16;

    static void* take()
    {
        Spares& spares = instance();
        {
            std::lock_guard<std::mutex> lock(spares.mutex);
            if (spares.head != nullptr) {
                Link* block = spares.head;
                TARNVEL_UNPOISON_BLOCK(block + 1, Size - sizeof(Link));
                spares.head = block->next;
                --spares.count;
                return block;
            }
        }
        return ::operator new(Size);
    }

    static void give(void* block) noexcept
    {
        Spares& spares = instance();
        {
            std::lock_guard<std::mutex> lock(spares.mutex);
            if (spares.count < MAX_SPARE) {
                Link* link = ::new (block) Link { spares.head };
                spares.head = link;
                ++spares.count;
                // The link stays readable, so that the leak checker follows the chain of spares.
                TARNVEL_POISON_BLOCK(link + 1, Size - sizeof(Link));
                return;
            }
        }
        ::operator delete(block);
    }

private:
    struct Link {
        Link* next;
    };
    static_assert(Size >= sizeof(Link));
    struct Spares {
        std::mutex mutex;
        Link* head = nullptr;
        std::size_t count = 0;
    };
    // Never destroyed: objects that static destructors drop late still find it, and the spares stay reachable.
    static Spares& instance()
    {
        static Spares* const spares = new Spares;
        return *spares;
    }
};

// An allocator whose single objects come from the spare blocks of their size (arrays come from the heap). For
// std::allocate_shared (the object with its counts) and for node containers (a map's nodes).
template <class T> class RecyclingAllocator {
public:
    using value_type = T;

    RecyclingAllocator() noexcept = default;
    template <class U> RecyclingAllocator(const RecyclingAllocator<U>&) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n == 1)
            return static_cast<T*>(SpareBlocks<blockSize(), alignof(T)>::take());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* block, std::size_t n) noexcept
    {
        if (n == 1)
            SpareBlocks<blockSize(), alignof(T)>::give(block);
        else
            std::allocator<T>().deallocate(block, n);
    }

    template <class U> bool operator==(const RecyclingAllocator<U>&) const noexcept { return true; }

private:
    // Sizes rounded up to 16 bytes share their spares.
    static constexpr std::size_t blockSize() { return (sizeof(T) + 15) / 16 * 16; }
};
