#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One node of a trigger's condition tree: the condition type (0 to 26, stored in rooms by name), whether the
// result is inverted, and for AND and OR the sub-conditions. A plain record: the trigger evaluates it
// (Trigger::evaluate) and writes and reads its stored form.
struct Condition {
    enum Type : int {
        AND = 0,
        OR = 1,
        TOUCHING_PLAYER = 2,
        TOUCHING_CHEST_CLOSED = 3,
        TOUCHING_DROPPED_ITEM = 4,
        TOUCHING_BREAKABLE_WALL = 5,
        TOUCHING_LIVING_MONSTERS = 6,
        PLAYER_HANGING = 7,
        PLAYER_WALKING_SLOW = 8,
        PLAYER_SITTING = 9,
        PLAYER_CLIMBING = 10,
        PLAYER_MENU_OPEN = 11,
        PLAYER_TAB_INVENTORY = 12,
        PLAYER_TAB_SKILLS = 13,
        PLAYER_TAB_AFFINITIES = 14,
        INPUT_TRUE = 15,
        TUTORIAL_PLAYER_MAX_HP = 16,
        TUTORIAL_PLAYER_EQUIPPED_SWORD = 17,
        TUTORIAL_PLAYER_EQUIPPED_BOW = 18,
        TUTORIAL_PLAYER_HAS_BOW = 19,
        TUTORIAL_PLAYER_HAS_ARROWS = 20,
        TUTORIAL_PLAYER_LEARNED_BOOK = 21,
        TUTORIAL_PLAYER_HAS_AFFINITYPOINTS = 22,
        TUTORIAL_PLAYER_HAS_GOLD = 23,
        TUTORIAL_SHOPKEEPER_ALIVE = 24,
        TUTORIAL_SHOPKEEPER_ANGRY = 25,
        SPECIAL_EXTINGUISH_TORCH = 26,
        // The type of a name that the table lacks: such a condition never holds (unless negated).
        UNKNOWN_TYPE = 27,
    };
    static constexpr int TYPE_COUNT = 27;

    // The type (0 to 26) of a stored condition name; logs an ERROR and gives UNKNOWN_TYPE for a name that the
    // table lacks. The first call builds the name-to-type table from the type names; any thread may call it.
    static int getTypeFromString(const std::string& name);
    // How many names the name-to-type table holds: 0 until the first lookup has built it.
    static std::size_t getKnownTypeNameCount();
    // The stored name of a type; "" for UNKNOWN_TYPE and any value outside 0 to 26.
    static std::string getTypeName(int type);

    // Fields, in order. A new condition tests for a touching player.
    int type = TOUCHING_PLAYER;
    bool negation = false;
    std::vector<Condition> subConditions;
};
