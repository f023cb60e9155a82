#include "base/SpareTexts.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t MAX_SPARE = 512;
constexpr std::size_t MAX_CAPACITY = 2048;

struct Store {
    Store() { spares.reserve(MAX_SPARE); }
    std::mutex mutex;
    std::vector<std::string> spares;
};

// Never destroyed: texts that static destructors drop late still find it, and the spares stay reachable.
Store& instance() noexcept
{
    static Store* const store = new Store;
    return *store;
}

// The memory a text holds in place, without any of its own.
std::size_t inPlaceCapacity() noexcept
{
    static const std::size_t capacity = std::string().capacity();
    return capacity;
}

} // namespace

void SpareTexts::take(std::string& text) noexcept
{
    if (!text.empty() || text.capacity() > inPlaceCapacity())
        return;
    Store& store = instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.spares.empty())
        return;
    text.swap(store.spares.back());
    store.spares.pop_back();
}

void SpareTexts::give(std::string& text) noexcept
{
    text.clear();
    if (text.capacity() <= inPlaceCapacity())
        return;
    if (text.capacity() <= MAX_CAPACITY) {
        Store& store = instance();
        std::lock_guard<std::mutex> lock(store.mutex);
        if (store.spares.size() < MAX_SPARE) {
            store.spares.push_back(std::move(text));
            return;
        }
    }
    std::string().swap(text);
}
