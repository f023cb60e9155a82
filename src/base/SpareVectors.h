#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

// Storage of emptied vectors kept for the next object of the same kind. What a fight makes afresh again and again
// (the weapon made for every press of the attack button, with its polygon lists) would otherwise grow each of its
// lists from nothing; with the spares, a new list starts with the storage an earlier one left behind.
//
// Every thread draws from the same spares (an object made on one thread may be dropped on another). At most
// MAX_SPARE vectors wait; past that a given vector frees its storage as usual. Kinds that come and go in crowds (a
// shot's pictures, a dropped item's tooltip) keep more.
template <class T, std::size_t MaxSpare = 64> class SpareVectors {
public:
    static constexpr std::size_t MAX_SPARE = MaxSpare;

    // Empties the vector and keeps its storage among the spares; the vector is left without storage. A vector
    // that never had storage is only emptied.
    static void give(std::vector<T>& vector) noexcept
    {
        vector.clear();
        if (vector.capacity() == 0)
            return;
        Store& store = instance();
        std::lock_guard<std::mutex> lock(store.mutex);
        if (store.spares.size() < MAX_SPARE) {
            store.spares.push_back(std::move(vector));
            vector = std::vector<T>();
        }
    }

    // Gives an empty vector without storage the storage of a spare, when there is one; any other vector is left
    // as it is.
    static void take(std::vector<T>& vector) noexcept
    {
        if (!vector.empty() || vector.capacity() != 0)
            return;
        Store& store = instance();
        std::lock_guard<std::mutex> lock(store.mutex);
        if (store.spares.empty())
            return;
        vector.swap(store.spares.back());
        store.spares.pop_back();
    }

private:
    struct Store {
        Store() { spares.reserve(MAX_SPARE); }
        std::mutex mutex;
        std::vector<std::vector<T>> spares;
    };
    // Never destroyed: objects that static destructors drop late still find it, and the spares stay reachable.
    static Store& instance() noexcept
    {
        static Store* const store = new Store;
        return *store;
    }
};
