#pragma once

class Entity;

// What a chest asks of the mimic that takes its place when a "Mimic Whisperer" touches it. The mimic's kind
// installs these hooks when it is registered (from monsters/); without them, or when the kind table makes no
// mimic, a chest touched that way stays a chest.
struct MimicHooks {
    // Marks the mimic tamed (it fights on the players' side; the chest has put it on team 0).
    void (*tame)(Entity& mimic) = nullptr;
    // Sets hit points and damage for the floor.
    void (*setPower)(Entity& mimic, int floor) = nullptr;
    // Wakes the mimic once.
    void (*awaken)(Entity& mimic) = nullptr;

    // Installs all three hooks at once (an empty set removes them).
    static void set(const MimicHooks& hooks);
    // The installed hooks; all empty until the mimic kind installs them.
    static const MimicHooks& get();
};
