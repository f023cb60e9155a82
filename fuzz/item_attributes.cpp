// Reads an item's attributes from the network the way an item's detail block carries them: a count, then each
// attribute's type, value and blessing. A damaged type or value must come out refused (the type no item takes),
// never as an attribute outside the enumeration or with a value that is not a number; an accepted one, written
// again, must read back the same.
//
// Input: the message bytes (8 bits of count, then 41 bits per attribute).
#include "base/Log.h"
#include "items/ItemAttribute.h"
#include "net/wire/Message.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    static const bool named = [] {
        ItemAttribute::initAttributeStrings();
        return true;
    }();
    (void)named;
    if (size > 4096)
        return 0;
    Message in(data, static_cast<int32_t>(size));
    const int32_t count = in.readBits(8);
    for (int32_t i = 0; i < count; ++i) {
        const bool cursedVariant = (i & 1) != 0;
        const ItemAttribute attribute = ItemAttribute::read(in, cursedVariant);
        if (in.overflowed())
            break;
        if (attribute.type == NUM_ATTRIBUTE_TYPES)
            continue;
        check(attribute.type >= 0 && attribute.type < NUM_ATTRIBUTE_TYPES);
        check(std::isfinite(attribute.value));
        check(!ItemAttribute::getStringFromType(attribute.type).empty());

        Message out(64);
        attribute.serialize(out);
        check(!out.overflowed());
        Message back(out.getData(), out.getSize());
        back.readBits(32, true);
        back.readBits(32, true);
        const ItemAttribute again = ItemAttribute::read(back, cursedVariant);
        check(!back.overflowed());
        check(again.type == attribute.type && again.value == attribute.value && again.blessed == attribute.blessed);
        check(again.negative == attribute.negative && again.description == attribute.description);
    }
    return 0;
}
