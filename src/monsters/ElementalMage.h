#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class SpecialEffect;
class Sprite;

// The island caster. It takes one of three elements (fire, ice, lightning) that sets its resistances, armour, pace,
// look and spells. It wanders its platform until a target has been close and visible long enough, then walks at it,
// jumps at walls, keeps 64 pixels away, switches element now and then and charges one of two spells of its element
// while it glows in the element's colour. It has no contact damage; its body stays when it dies.
class ElementalMage : public SpriteCreature {
public:
    enum EMType : std::int32_t { FIRE = 0, ICE = 1, LIGHTNING = 2 };
    static constexpr int ELEMENT_COUNT = 3;
    static constexpr float SIZE = 16.f;
    // Alert counter: engaged from 30 on; 90 while the target is close or a spell charges.
    static constexpr std::int32_t ENGAGED = 30;
    static constexpr std::int32_t ALERT_HELD = 90;
    static constexpr float NOTICE_DISTANCE = 128.f;
    static constexpr float KEEP_DISTANCE = 64.f;
    static constexpr std::int32_t SHAKE_STEPS = 30;
    // The cast cooldown at which the mage may switch element.
    static constexpr std::int32_t SWITCH_AT_COOLDOWN = 20;
    static constexpr int SPELL_KINDS = 6;

    // One look of the mage; each has a sheet per element and an unprefixed one.
    enum Look : int { IDLE = 0, WALK, HURT, DIE, CAST, JUMP, LOOK_COUNT };

    ElementalMage(float x, float y, std::int32_t element);
    ~ElementalMage() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override { }
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    void stun() override { }
    void applyPhysics() override;
    void initSprites() override;
    bool setChampion(int newChampionLevel) override;
    std::string describeState() const override;

    // Takes the element (0 fire, 1 ice, 2 lightning): resistances, armour and a fresh pace; the previous element is
    // the one it leaves (the next one round when they are the same) and the change's transition starts. Unless
    // silent, the authority plays the switch sound. An element outside 0..2 is refused with an ERROR line.
    void setEMType(std::int32_t newElement, bool silent);
    // The AI of one step of a living mage on the authority.
    void runAi();
    // One step of a charging spell; the release when the cast timer runs out.
    void stepCast();
    // The particles and the lightning arc that show the element and a charging spell, on every peer.
    void emitCastEffects();

    // The spell kind the element and the distance to the target choose (lightning: whether the target stands over
    // the mage's floor with open space between them at foot level).
    std::int32_t chooseSpellKind(float distance) const;
    // The lightning spell's ground test against the current target.
    bool groundTestPasses() const;
    // The aim of a spell released now: towards the target's centre when it is visible and apart from the mage's,
    // else straight ahead.
    sf::Vector2f spellAim() const;

    // The sheet current now (null before the mage has a level), and the sheets it chooses from.
    Sprite* getSheet(int elementIndex, Look look) const;
    Sprite* getTransitionSheet(int from, int to) const;
    const std::shared_ptr<SpecialEffect>& getArc() const { return arc; }

    // Members, in order.
    std::int32_t element = FIRE;
    std::int32_t previousElement = ICE;
    std::uint32_t particleTicks = 0;
    std::int32_t alertCounter = 0;
    std::int32_t shakeTimer = 0;
    std::int32_t wanderTimer = 0;
    std::int32_t facingTimer = 0;
    std::int32_t jumpCooldown = 0;
    std::int32_t castCooldown = 0;
    std::int32_t castTimer = 0;
    std::int32_t castDuration = 0;
    std::int32_t spellKind = 0;
    bool wanderPause = false;
    bool transition = false;
    bool ready = true;
    bool switchToggle = true;
    bool targetVisible = false;
    float spellDamageFactor = 1.f;
    std::int64_t stepCounter = 0;

private:
    // Whether the tile at the pixel lies in the grid and is solid or a one-way platform.
    bool standable(float px, float py) const;
    bool solidAt(float px, float py) const;
    void playSound(const char* name);
    void startSpell(std::int32_t kind);
    void release(sf::Vector2f hand, sf::Vector2f aim);
    // Logs the cause once for this mage (bit of `loggedCauses`); false when it was logged before.
    bool firstTime(std::uint32_t cause);

    std::array<std::array<std::unique_ptr<Sprite>, LOOK_COUNT>, ELEMENT_COUNT + 1> sheets;
    std::array<std::array<std::unique_ptr<Sprite>, ELEMENT_COUNT>, ELEMENT_COUNT> transitions;
    float shakeOffset = 0.f;
    std::shared_ptr<SpecialEffect> arc;
    std::uint32_t loggedCauses = 0;
};
