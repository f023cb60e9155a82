/*
 * Keeps one shared pair of function pointers, which set overwrites whole and get exposes by
 * reference.
 */
#include "monsters/FloaterOrders.h"

namespace {

FloaterOrders& registered()
{
    static FloaterOrders orders;
    return orders;
}

} // namespace

void FloaterOrders::set(FloaterOrders orders)
{
    registered() = orders;
}

const FloaterOrders& FloaterOrders::get()
{
    return registered();
}
