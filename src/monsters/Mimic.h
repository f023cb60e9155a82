#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Item;
class Level;
class Sprite;

// A treasure chest that bites. It lies still and fully lit until a player touches it or something hurts it, then
// wakes with a sound, plays its transformation and hops about in alternating directions, biting every unit of
// another team it touches in the air, once per hop. It may hold items, which it releases when it dies; an empty
// one drops a piece of equipment instead. A "Mimic Whisperer" tames it by touch, and a chest touched by one turns
// into a tamed mimic.
class Mimic : public SpriteCreature {
public:
    static constexpr float WIDTH = 10.f;
    static constexpr float HEIGHT = 10.f;
    static constexpr std::int32_t HOP_STEPS = 7;
    static constexpr std::int32_t HURT_STEPS = 20;
    // The character background that tames mimics.
    static constexpr std::uint8_t WHISPERER_BACKGROUND = 24;

    Mimic(float x, float y);
    ~Mimic() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    // The bite, and a player's touch that wakes it.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid) override;
    int hurt(DamageInfo& info) override;
    void stun() override { hurtTimer = HURT_STEPS; }
    void applyPhysics() override;
    // The stat block; also empties the stored items, so a mimic's items are given after it entered its level.
    void initSprites() override;
    // Releases the stored items, or drops a piece of equipment when it holds none.
    bool onDeath(bool withoutExperience) override;
    // Mimics have no champions.
    bool setChampion(int) override { return false; }

    // Wakes the mimic, once.
    void awaken();
    // Replaces the items inside the mimic; the old ones become visible again, the new ones are hidden while
    // the mimic is in a level.
    void setStoredItems(std::vector<std::shared_ptr<Item>> items);
    // The set-up of a mimic that takes a chest's place on the players' side: tamed, hit points and bite for
    // the floor.
    void tame() { tamed = true; }
    void setPower(int floor);

    // Installs what chests ask of mimics (MimicHooks); called from the kind's registration.
    static void installChestHooks();

    bool awake = false;
    bool active = false;
    bool hopping = false;
    bool hopRight = false;
    std::int32_t hopTimer = HOP_STEPS;
    std::int32_t hurtTimer = 0;
    bool tamed = false;
    std::int32_t damageMin = 2;
    std::int32_t damageMax = 5;
    std::vector<std::shared_ptr<Item>> storedItems;

private:
    std::unique_ptr<Sprite> disguiseSprite;
    std::unique_ptr<Sprite> transformSprite;
    std::unique_ptr<Sprite> activeSprite;
    std::unique_ptr<Sprite> hurtSprite;
    // The vertical speed of the previous client step (a new hop starts when a fall turns into a rise).
    float lastVy = 0.f;
};
