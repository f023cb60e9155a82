#pragma once

#include "entity/Entity.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>

class Item;
class ParticleSystem;
class Player;
class Sprite;
class Unit;

// The campfire the party rests at. A player who touches it and presses "interact" lights it and takes a seat:
// the fire walks the player to the seat, then heals 20 hit points every 20 steps up to the floor's cap,
// refreshes skills and wands once per floor, hands out earned character levels, cooks carried critters and
// burns offered scrolls and spell books for extra healing. The whole step runs on every machine (a client copy
// simulates itself); healing, rest effects, cooking, offerings and network events only on the authority.
class Bonfire : public Entity {
public:
    Bonfire(float x, float y);
    ~Bonfire() override;

    // One seat per player index.
    struct Seat {
        std::shared_ptr<Player> player;
        bool active = false;
        std::int32_t pendingHeal = 0; // offering healing waiting for this player
        // On a client: the fire's state locked this player's controls and has not given them back yet (the copy
        // may free the seat itself, before the state that frees it arrives).
        bool controlsHeld = false;
    };
    // An item flying into the fire.
    struct Offering {
        std::weak_ptr<Item> item;
        std::int32_t timer = 0;
        float startX = 0.f;
        float startY = 0.f;
        std::int32_t value = 0;
    };
    // A carried critter flying into the fire.
    struct Cooking {
        std::weak_ptr<Unit> food;
        std::int32_t cookedType = 0;
        std::weak_ptr<Player> player;
        std::int32_t timer = 0;
        float startX = 0.f;
        float startY = 0.f;
    };

    // The seat's x offset from the fire's centre, by the player's slot (0 to 3).
    static constexpr float SEAT_OFFSETS[4] = { -18.f, 18.f, -29.f, 29.f };
    // The healing one tick gives at most, and the steps between ticks.
    static constexpr std::int32_t HEAL_PER_TICK = 20;
    static constexpr std::uint32_t TICK_STEPS = 20;
    // Steps an offering or a cooking takes to reach the fire.
    static constexpr std::int32_t FLIGHT_STEPS = 30;

    // The healing cap of one floor: (strength + 4) x 5, (strength + 2) x 5 in hard mode, and 5 more for a
    // "Survivor".
    static std::int32_t healingCap(std::int32_t strength, bool hardMode, bool survivor);
    // What an offered item type gives: a scroll 2 per item of the stack, a spell book 10, anything else 0. Types
    // outside the item table and counts below 1 give nothing; the product is held to a sane bound.
    static std::int32_t offeringValue(std::int32_t itemType, std::int32_t count);
    // The item type a carried critter cooks into (dead: the chicken was dead), or -1 for anything else.
    static std::int32_t cookedTypeOf(EntityType food, bool dead);

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }

    // Lights the fire (the first time with a burst of flame) and seats the player, who may be null.
    virtual void light(const std::shared_ptr<Player>& player);
    // Takes an item a seated player dropped: a scroll or a spell book flies into the fire and, on arrival, adds
    // its value to every seat's pending heal. Anything else, an item that is gone, already offered, held by
    // somebody or on another level, is refused.
    virtual void sacrificeItem(const std::shared_ptr<Item>& item);
    // Starts cooking the carried critter; a critter that does not cook is only dropped by its carrier.
    void cookFood(const std::shared_ptr<Unit>& food, const std::shared_ptr<Player>& player);
    // A burst of flame (an arriving offering, or a client catching up with the server's flares).
    void flare();
    // The burst of sparkles around a fairy circling the fire: seven pairs of sparks from the fire's own pool
    // (nothing once the pool is full).
    void emitSparkles();
    // The slot (0 to 3) in which the level holds the player, or 4 when it holds it in none.
    int findPlayerSlot(const std::shared_ptr<Player>& player) const;
    bool isLit() const { return lit; }

    std::uint32_t stepCount = 0;
    std::int32_t burstCount = 0;
    std::int32_t serverBurstCount = 0; // on a client copy: the server's burstCount from the last state
    std::int32_t strength = 0; // rescued fairies (intermission floors)
    std::array<Seat, 4> seats;
    // Healing given here by player index, used instead of the level's counts on custom-world floors.
    std::array<std::int32_t, 4> healedHere {};
    // The rest effects this fire has given by player index: on custom-world floors each fire gives them once.
    std::array<bool, 4> restedHere {};
    std::list<Offering> offerings;
    std::list<Cooking> cooking;

private:
    // The player of a slot, or null (also for a slot beyond the level's player list).
    std::shared_ptr<Player> playerAt(int slot) const;
    bool networkedGame() const { return isClientSide != isServerSide; }
    void sound(const char* name, sf::Vector2f at);
    // One spark pair of the lit fire from the own pool.
    void sparks();
    void emitFlame();
    // The rest of one seat for this step; false when the seat was freed.
    void stepSeat(int index);
    void restOnce(Player& player);
    void freeSeat(int index);
    void stepOfferings(bool& burst);
    void stepCooking(bool& burst);
    void stepFirelight(bool burst, float r1);
    // The arc an offering or a food takes: t from 0 to 1 toward (tx, ty), peaking 5 pixels above the line.
    static sf::Vector2f arcPoint(float startX, float startY, float tx, float ty, float t);

    bool lit = false;
    std::unique_ptr<Sprite> unlitSprite;
    std::unique_ptr<Sprite> litSprite;
    std::unique_ptr<ParticleSystem> particles;
};
