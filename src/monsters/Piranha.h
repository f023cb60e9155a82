#pragma once

#include "monsters/SpriteCreature.h"

#include <cstdint>
#include <memory>
#include <string>

class Sprite;

// The biting fish of the pools. In water it drifts at random until it sees a target in the water, then chases
// it and bites on contact at a fixed pace; out of water it flops about and bites nothing; dead, its body floats
// up. A champion swims through the air as well. The lit variant (the "Lightfish" of the tower) is a harmless,
// invulnerable fish out of the entity collision that slowly follows the players and lights the map around it.
class Piranha : public SpriteCreature {
public:
    static constexpr float WIDTH = 13.f;
    static constexpr float HEIGHT = 7.f;
    // Steps before the first bite of a chase, and between bites.
    static constexpr int FIRST_BITE_DELAY = 50;
    static constexpr int BITE_INTERVAL = 30;
    // Steps a landed hit keeps the fish from steering.
    static constexpr int STUN_STEPS = 10;
    static constexpr float RETARGET_DISTANCE = 240.f;
    static constexpr int SIGHT_RANGE_TILES = 20;
    // Champions out of water swim no faster than this.
    static constexpr float CHAMPION_AIR_SPEED = 0.5f;
    // The lit variant's map light around it, in tiles: on the authority and on a client's copy.
    static constexpr float LIGHT_RADIUS = 4.2f;
    static constexpr float COPY_LIGHT_RADIUS = 3.5f;
    // Frame counts of the sheets, when the sheets themselves cannot be read.
    static constexpr int SWIM_FRAMES = 8;
    static constexpr int ATTACKING_FRAMES = 6;
    static constexpr int HURT_FRAMES = 2;
    static constexpr int DEAD_FRAMES = 6;

    // Replicated flag word.
    static constexpr std::uint32_t FLAG_FACING_LEFT = 1u << 0;
    static constexpr std::uint32_t FLAG_CHASING = 1u << 1;
    static constexpr std::uint32_t FLAG_DEAD = 1u << 2;
    static constexpr std::uint32_t FLAG_IN_WATER = 1u << 3;
    static constexpr std::uint32_t FLAG_HURT = 1u << 4;
    static constexpr std::uint32_t FLAG_CARRIED = 1u << 5;
    static constexpr std::uint32_t FLAG_LIT = 1u << 6;

    Piranha(float x, float y, bool litVariant = false);
    ~Piranha() override;

    // The lit variant is the "Lightfish".
    std::string getName() override { return lit ? "Lightfish" : Monster::getName(); }

    void setLevel(Level* newLevel) override;
    void step() override;
    // The client's copy: it moves by its velocity and looks for its target, but neither steers nor bites.
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    // While frozen: falls as any unit does, with its sprite kept in place.
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    // The four sheets of the variant.
    void loadSprites();

    // The lit variant (replicated).
    bool lit = false;
    // Hunting its target; the target's centre is near enough to show the attacking sprite.
    bool chasing = false;
    bool close = false;
    std::int32_t stepCounter = 0;
    // A bite lands once this has run out.
    std::int32_t biteTimer = FIRST_BITE_DELAY;
    // Runs after every landed hit; the fish does not steer meanwhile.
    std::int32_t stunTimer = 0;
    // Damage of one bite.
    std::int32_t baseDamage = 0;

    std::unique_ptr<Sprite> swimSprite;
    std::unique_ptr<Sprite> attackingSprite;
    std::unique_ptr<Sprite> hurtSprite;
    std::unique_ptr<Sprite> deadSprite;

private:
    bool isChampion() const { return championLevel > 0; }
    // Asks for the nearest opponent now and then, and always while it has none.
    void retargetNow();
    // The lit variant's light request around its centre.
    void lightMap(float radius);
};
