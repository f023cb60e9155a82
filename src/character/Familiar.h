#pragma once

#include "entity/Entity.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>

class Player;
class Sprite;

// A small demon that hovers beside its player and helps it, granted by worn item attributes. Four kinds: the
// shooter fires fans of energy bolts at monsters near it, the healer gives back part of the damage its player
// takes, the melee familiar dashes at monsters with the damage its player took, and the lifter now and then
// grabs its player and carries it up into the air. The player keeps its familiars in a list, at most one per
// kind; the authority steps them and clients mirror them from the replicated state.
//
// The familiar refers to its player weakly: the player's list holds the familiar, so a strong reference back
// would keep both alive for ever. A familiar whose player is gone leaves with it.
class Familiar : public Entity {
public:
    static constexpr std::int32_t SHOOTER = 0;
    static constexpr std::int32_t HEALER = 1;
    static constexpr std::int32_t MELEE = 2;
    static constexpr std::int32_t LIFTER = 3;
    static constexpr std::int32_t KIND_COUNT = 4;
    // The kind a familiar built from the network starts with, until its first state names the real one.
    static constexpr std::int32_t UNSET_KIND = 4;
    // The owner byte of a familiar without a player.
    static constexpr std::uint8_t NO_OWNER = 255;
    // A melee familiar stores at most this much of its player's damage.
    static constexpr std::int32_t MAX_DAMAGE_POOL = 50;
    static constexpr float SIZE = 9.f;

    // A familiar of the kind for the player (may be null), not yet in a level: a 9 x 9 box at the player's
    // centre x and top y ((0, 0) without a player), replicated, passing through tiles, invulnerable, on the
    // players' team, drawn on layer 6 and always lit.
    Familiar(std::int32_t familiarKind, const std::shared_ptr<Player>& owner);
    ~Familiar() override;

    // Entering a level loads the kind's sheet.
    void setLevel(Level* newLevel) override;
    // The authority's step: timers, then the kind's behaviour, then the animation.
    void step() override;
    // A client's copy: eases toward the replicated position, turns the melee familiar and animates.
    void interpolate() override;
    // Position, the flag word (bit 0 flashing, bit 1 stored damage, bit 2 facing left, bit 3 arrived, bits 8 to
    // 10 the kind) and the owner byte: the player's index, NO_OWNER without one.
    EntityState& getEntityState() override;
    // A client's copy takes the state. A kind outside 0 to 3 refuses the whole record (WARNING); the owner
    // is looked up among the level's players by index and taken only when it is a player.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override { }
    void draw(sf::RenderTarget& target) override;
    // The melee familiar strikes a monster it touches while it has stored damage.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Leaves its player's list, forgets the player and dies.
    void onDestroyed() override;

    // Replaces the sprite with the kind's sheet and sets whether it takes part in entity contacts (only the
    // melee kind does; a kind outside the table keeps the setting).
    void setKind(std::int32_t newKind);
    // The player's step hands over the damage the player took since its previous step.
    void onOwnerDamaged(int damage);
    // The player it serves, or null.
    std::shared_ptr<Player> getPlayer() const { return player.lock(); }

    // The melee familiar's drawing rotation: turns toward straight up while idle, else toward its target point.
    void aimMelee();
    // Turns the rotation a little toward the unit direction d.
    void turnToward(sf::Vector2f d);

    std::int32_t kind = 0;
    std::unique_ptr<Sprite> sprite;
    std::int32_t age = 0;
    std::int32_t attackCooldown = 160; // shooter: steps until it may fire
    std::int32_t hitCooldown = 0; // melee: steps until it may strike again
    std::int32_t flashTimer = 0; // steps of the white flash after an action
    std::int32_t damagePool = 0; // damage its player has taken and it has not used yet
    std::int32_t healAmount = 0; // healer: hit points to give back
    std::int32_t healDelay = 0; // healer: steps until they are given
    std::int32_t swing = 0; // healer: its place on its arc, -5 to 5
    sf::Vector2f targetPoint; // melee: where it dashes
    bool arrived = true; // melee: it needs a new target point
    bool facingLeft = false;
    float rotation = 0.f; // melee: drawing rotation in degrees
    std::int32_t lifterMode = 0; // lifter: 0 hovering, 1 closing in, 2 lifting
    std::int32_t lifterTimer = 100;
    sf::Vector2f netTarget; // clients: the last replicated position

private:
    void stepShooter(Player& owner);
    void stepHealer(Player& owner);
    void stepMelee(Player& owner);
    void stepLifter(Player& owner);
    // Circles the player's top-left corner at 14 pixels.
    void circle(const Player& owner);
    // The melee target point: the nearest monster when it is close to the familiar (true), else the player's
    // centre (false).
    bool pickTargetPoint(const Player& owner);
    // Moves the fraction f of the way toward p.
    void moveToward(sf::Vector2f p, float f);

    std::weak_ptr<Player> player;
    // Set once a player was given: a familiar that loses its player goes too.
    bool hadPlayer = false;
};
