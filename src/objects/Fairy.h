#pragma once

#include "entity/Unit.h"
#include "resources/gfx/Sprite.h"

#include <cstdint>
#include <memory>

class SpeechBubble;

// A small, harmless damsel the party frees from her cage: a fairy, a dryad, a demon or an angel. Free, she stands
// about, runs from whoever hurt her and can be carried by a player. Set down at the intermission she walks to the
// bonfire, circles it in a spiral of sparkles and is saved: her variant goes into the level's saved-fairy set, and
// later intermissions place her beside the bonfire again, where she wanders about. The authority decides in step;
// a client's copy mirrors the replicated state and runs only the visible motion in interpolate.
class Fairy : public Unit {
public:
    static constexpr float WIDTH = 7.f;
    static constexpr float HEIGHT = 10.f;
    static constexpr float WALK_SPEED = 0.7f;
    static constexpr std::int32_t VARIANT_COUNT = 4;
    // Steps after construction during which nothing hurts her.
    static constexpr std::int32_t HURT_GRACE_STEPS = 60;
    // Steps of the circling around the bonfire.
    static constexpr std::int32_t RESCUE_STEPS = 240;
    // The speech bubble's icons she shows.
    static constexpr std::int32_t ICON_DISTRESS = 4;
    static constexpr std::int32_t ICON_HAPPY = 5;
    // Draw layers: carried on the back, and otherwise.
    static constexpr std::int32_t DEPTH_ON_BACK = 6;
    static constexpr std::int32_t DEPTH_FREE = 4;

    // The sheet folder of a variant ("damsel/fairy/" ...), or null for a value outside 0 to 3.
    static const char* folderOf(std::int32_t variant);
    // A copy's first state names the variant (a fairy's or a cage's) by one of the four bits of variantBits, the
    // lowest set one counting. A state without one is refused whole: false, logged as an ERROR of who.
    static bool readFirstVariant(std::uint32_t variantBits, std::int32_t& variant, const char* who);

    // A fairy of the variant (0 fairy, 1 dryad, 2 demon, 3 angel); the level comes with setLevel.
    Fairy(float x, float y, std::int32_t variant);
    ~Fairy() override;

    // Forgets the bonfire and the old speech bubble; with a level: the sprites and a new bubble. On the
    // authority an intermission level starts her idling (random side, 60 to 200 steps); any other level makes her
    // happy (icon and sound).
    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    // Four words: the flags with the variant bit, the carrier's network id, corneredDelay and the followed player's
    // network id (-1 for none). Writing clears the hurt event.
    EntityState& getEntityState() override;
    // The received state is outside input: a first state without a variant bit is refused whole (ERROR); a carrier
    // that is not a unit and a followed id that is not a player are logged and change nothing; ids that are not
    // found are logged at DEBUG and leave the links as they are.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    // Doors and blocking doodads corner her; a blocking doodad also pushes her out of itself.
    void doCollision(const std::shared_ptr<Entity>& other) override;
    // Nothing while the grace runs, the hurt animation plays, she is dead, carried, rescuing or rescued.
    // Otherwise a landed hit alarms her (a hit from the players' side makes her flee the player), makes her hop
    // away from her run and replays the hurt animation.
    int hurt(DamageInfo& info) override;
    // Ignored while she circles the bonfire. Picked up by a living unit: she calms down, leaves the entity pass,
    // follows the carrier's facing and remembers the carrier as the player to run from. Put down: the free draw
    // layer and the entity pass again.
    void setPickedUp(const std::weak_ptr<Unit>& picker) override;

    // The eight sheets of her variant (none for a variant outside 0 to 3); the current sprite becomes idle.
    void initSprites();
    // On the carrier's back (drawn in front of it) or in its hands.
    void setOnBack(bool value);

    // The living unit that carries her, or null.
    std::shared_ptr<Unit> getCarrier() const;
    bool isCarried() const { return getCarrier() != nullptr; }
    // Shows the bubble's icon for the steps (the bubble fades a repeated icon back in, a new one from nothing).
    void showIcon(std::int32_t icon, std::int32_t steps);

    // ---- State (public for inspection) ----
    std::int32_t variant = 0;
    std::int32_t stepCounter = 0;
    std::int32_t hurtGrace = HURT_GRACE_STEPS;
    bool alarmed = false;
    bool fleeingPlayer = false;
    bool runLeft = false;
    bool cornered = false;
    std::int32_t corneredDelay = 10;
    bool hurtAnimation = false;
    bool hurtEvent = false;
    bool onBack = false;
    bool onLedge = false;
    bool atIntermission = false;
    bool rescuing = false;
    std::int32_t rescuePhase = 0;
    std::int32_t rescueCounter = 0;
    bool rescued = false;
    std::int32_t idleTimer = 0;
    std::int32_t walkTimer = 0;
    // The last unit that carried her (a player): the one she runs from once hurt by the players' side.
    std::weak_ptr<Unit> followedPlayer;
    std::shared_ptr<SpeechBubble> speechBubble;
    // The intermission's bonfire, once found (the first of the level's list).
    std::shared_ptr<Entity> bonfire;

    Sprite idleSprite;
    Sprite hurtSprite;
    Sprite walkSprite;
    Sprite corneredSprite;
    Sprite deadSprite;
    Sprite pickupSprite;
    Sprite onbackSprite;
    Sprite ledgebackSprite;
    Sprite* currentSprite = nullptr;

private:
    bool authority() const;
    // Uncovers the map around the fairy (queued in the level's reveal queue).
    void revealAround();
    // Finds the bonfire the first time she looks at the intermission; more than one is an ERROR.
    void findBonfire();
    void startRescue();
    // The approach: walks to between 24 and 32 pixels of the bonfire's centre, then starts circling.
    void approachBonfire();
    // One step of the spiral around the bonfire; the last one saves her variant.
    void circleBonfire(std::int32_t& counter);
    // The fall of the approach: a hop over a wall on the right, gravity, a soft landing.
    void fallWhileApproaching();
    void wanderBesideBonfire();
    void standOrRun();
    void moveFree();
    void applyContacts();
    void placeSpeechBubble();
    void emitParticle(float px, float py);
    void restartHurtAnimation();
    // The carrier's fade (a player walking through a door), 1 when none.
    float carrierFade(bool& fading) const;
};
