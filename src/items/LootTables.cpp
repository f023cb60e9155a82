/*
 * Builds the fixed set of weighted loot tables, keyed by table id. A table holds either item
 * entries with floor ranges or links that name other tables by id, so a group such as ARMOUR
 * branches into leaf tables that hold the item types. Worn gear is generated in tiers from a first
 * item type, while weapons, potions and the rest are spelled out. No item is drawn here: the map
 * is returned by value and no state is kept between calls.
 */
#include "items/LootTables.h"

LootTableEntry::LootTableEntry(std::initializer_list<int> values)
{
    const int* v = values.begin();
    // The length of the list decides what each number means: { 0, 3, 93 } is weight 3 from floor 0
    // with no upper limit, while { 0, 3, 1, 49 } is weight 1 on floors 0 to 3.
    if (values.size() == 3) {
        minFloor = v[0];
        weight = static_cast<float>(v[1]);
        itemType = v[2];
    } else if (values.size() == 4) {
        minFloor = v[0];
        maxFloor = v[1];
        weight = static_cast<float>(v[2]);
        itemType = v[3];
    }
}

namespace LootTables {

namespace {

LootTable linksTo(std::initializer_list<LootTableLink> links) { return LootTable { {}, links }; }

LootTable entriesOf(std::initializer_list<LootTableEntry> entries) { return LootTable { entries, {} }; }

// Sixteen worn pieces in four tiers of four, the item types counted on from the first: floors 0 to 2, 3 to 5,
// 6 to 8, and 9 and deeper.
void addTiers(LootTable& table, int firstType, int weight)
{
    // The upper bound -1 marks the open tier. It must become a three-value entry, which keeps the
    // default maxFloor; stored as it is, -1 would make the entry eligible on no floor.
    static constexpr int BOUNDS[4][2] = { { 0, 2 }, { 3, 5 }, { 6, 8 }, { 9, -1 } };
    // The type runs on across the tiers: from 123 they get 123 to 126, 127 to 130, 131 to 134 and
    // 135 to 138.
    int type = firstType;
    for (const auto& bound : BOUNDS) {
        for (int i = 0; i < 4; ++i, ++type) {
            if (bound[1] < 0)
                table.entries.push_back({ bound[0], weight, type });
            else
                table.entries.push_back({ bound[0], bound[1], weight, type });
        }
    }
}

LootTable tiered(int firstType, int weight)
{
    LootTable table;
    addTiers(table, firstType, weight);
    return table;
}

} // namespace

std::map<std::int32_t, LootTable> build()
{
    std::map<std::int32_t, LootTable> tables;
    tables[HELMETS] = tiered(123, 2);
    tables[BODY_ARMOUR] = tiered(155, 2);
    tables[GLOVES] = tiered(187, 2);
    tables[BOOTS] = tiered(171, 2);
    // The two named rings come first; each is made once per run at most.
    LootTable rings = entriesOf({ { 1, 1, 205 }, { 2, 1, 210 } });
    // The tiers are appended, so the named rings stay and the table ends with 18 entries, all of
    // weight 1.
    addTiers(rings, 139, 1);
    tables[RINGS] = rings;
    tables[AMULETS] = tiered(107, 2);
    // Links store only ids, so a linked table need not be built before the one that names it.
    tables[ARMOUR] = linksTo({ { AMULETS, 0.7f }, { BOOTS, 1.f }, { BODY_ARMOUR, 1.1f }, { GLOVES, 1.f },
        { HELMETS, 1.f }, { RINGS, 0.75f } });

    tables[DAGGERS] = entriesOf({ { 0, 2, 45 }, { 1, 3, 46 }, { 2, 2, 47 } });
    tables[SWORDS] = entriesOf({ { 0, 3, 1, 49 }, { 0, 1, 50 }, { 2, 1, 51 }, { 4, 1, 52 }, { 6, 1, 53 } });
    tables[BLUNT] = entriesOf({ { 0, 2, 55 }, { 0, 2, 56 }, { 1, 2, 57 }, { 1, 2, 62 }, { 2, 2, 58 }, { 3, 2, 59 },
        { 3, 2, 60 }, { 4, 2, 61 } });
    tables[BOWS] = entriesOf({ { 0, 3, 93 }, { 2, 2, 94 }, { 1, 2, 95 } });
    tables[WANDS] = entriesOf({ { 0, 1, 68 }, { 0, 1, 69 }, { 0, 1, 70 }, { 0, 1, 71 }, { 0, 1, 72 }, { 0, 1, 73 },
        { 0, 1, 74 }, { 0, 1, 75 } });
    tables[RODS] = entriesOf({ { 0, 5, 3, 79 }, { 2, 2, 80 }, { 5, 2, 81 } });
    tables[FIST] = entriesOf({ { 1, 3, 85 }, { 3, 2, 86 }, { 5, 2, 87 } });
    tables[AXES] = entriesOf({ { 0, 4, 1, 64 }, { 3, 1, 65 } });
    tables[WEAPONS] = linksTo({ { SWORDS, 1.f }, { DAGGERS, 1.f }, { BLUNT, 1.f }, { BOWS, 1.f }, { FIST, 1.f },
        { AXES, 1.f }, { RODS, 1.f } });
    tables[WEAPON_OR_ARMOUR] = linksTo({ { WEAPONS, 1.f }, { ARMOUR, 1.f } });

    tables[GOOD_POTIONS] = entriesOf({ { 0, 8, 6 }, { 0, 2, 8 }, { 0, 2, 9 }, { 0, 2, 10 }, { 0, 2, 11 }, { 0, 2, 12 },
        { 0, 2, 13 }, { 0, 2, 14 }, { 0, 2, 15 }, { 0, 2, 16 }, { 0, 2, 17 }, { 0, 2, 18 }, { 0, 1, 19 }, { 0, 1, 20 },
        { 0, 1, 21 }, { 0, 1, 22 } });
    tables[BAD_POTIONS] = entriesOf({ { 0, 3, 7 }, { 0, 2, 23 }, { 0, 2, 24 }, { 0, 2, 25 }, { 0, 2, 26 }, { 0, 2, 27 },
        { 0, 1, 28 }, { 0, 1, 29 }, { 0, 1, 30 }, { 0, 1, 31 } });
    tables[POTIONS] = linksTo({ { GOOD_POTIONS, 60.f }, { BAD_POTIONS, 40.f } });
    tables[SCROLLS] = entriesOf({ { 0, 12, 34 }, { 0, 1, 41 }, { 0, 6, 35 }, { 0, 1, 36 }, { 0, 6, 38 },
        { 0, 12, 39 }, { 0, 20, 40 } });
    tables[SPELL_BOOKS] = entriesOf({ { 1, 1, 216 } });
    tables[THROWN] = entriesOf({ { 0, 8, 100 }, { 0, 3, 101 }, { 1, 2, 212 } });

    tables[EQUIPMENT] = linksTo({ { WEAPONS, 30.f }, { ARMOUR, 60.f }, { THROWN, 4.f }, { WANDS, 6.f } });
    tables[SHOP] = linksTo({ { WEAPON_OR_ARMOUR, 19.f }, { SCROLLS, 2.f }, { POTIONS, 3.f }, { WANDS, 1.f },
        { THROWN, 1.f }, { SPELL_BOOKS, 1.f } });
    tables[GENERAL] = linksTo(
        { { WEAPON_OR_ARMOUR, 10.f }, { SCROLLS, 1.f }, { POTIONS, 2.f }, { WANDS, 1.f }, { THROWN, 1.f } });
    return tables;
}

} // namespace LootTables
