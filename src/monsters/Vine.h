#pragma once

#include "entity/Monster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Sprite;

// The creeping vine that sprouts where a seed comes to rest. It grows in for 70 steps, then its tip crawls
// through the air towards its target (or wanders), trailing a chain of up to 20 segments from its fixed root,
// and hurts every unit of another team that the tip touches. A leash draws an over-long vine back towards 161 px
// from its root. It withers after 400 active steps. The body box is the crawling tip.
class Vine : public Monster {
public:
    static constexpr float SIZE = 6.f;
    static constexpr int GROW_STEPS = 70;
    static constexpr int ACTIVE_STEPS = 400;
    static constexpr int FADE_STEPS = 40;
    static constexpr std::size_t MAX_NODES = 20;
    static constexpr float SEGMENT = 7.f;
    static constexpr float LEASH = 161.f;
    static constexpr float TOP_SPEED = 1.3f;
    static constexpr float HIT_SPEED = 0.2f;
    static constexpr int HIT_COOLDOWN = 25;
    static constexpr int PAUSE_STEPS = 15;
    static constexpr float RETARGET_DISTANCE = 240.f;
    // Frame count of the sheets when the pictures themselves cannot be read.
    static constexpr int SHEET_FRAMES = 6;

    struct Node {
        float x = 0.f;
        float y = 0.f;
        float angle = 0.f;
        float lengthScale = 1.f;
    };

    // A vine rooted at (x, y) (a seed's bottom centre), its tip 3 px above.
    Vine(float x, float y);
    ~Vine() override;

    // A vine moved before it enters a level (the seed puts the one it made at its own bottom centre) is rooted
    // where it was put. With a level, the three sprites.
    void setLevel(Level* newLevel) override;
    void step() override;
    // A client's copy runs the same step between states: its own branches keep to what the server decides.
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    int hurt(DamageInfo& info) override;
    // A stunned vine holds still for 15 steps.
    void stun() override { pauseTimer = PAUSE_STEPS; }
    void applyPhysics() override { relaxChain(); }
    void initSprites() override;
    void drawSilhouette(sf::RenderTarget& target) override;
    std::string describeState() const override;

    // Lays the chain out afresh: the tip 3 px above the root, the body box centred on the tip.
    void rootAt(float rootX, float rootY);
    // The leash, then one relaxation of the chain towards 7 px segments; the chain grows at the root.
    void relaxChain();
    bool isActive() const { return tick >= static_cast<std::uint32_t>(GROW_STEPS); }

    std::vector<Node> nodes;
    std::uint32_t tick = 0;
    std::int32_t activeTicks = 0;
    std::int32_t vineDeadTicks = 0;
    std::int32_t pauseTimer = 0;
    float speedRatio = 0.f;
    float heading = -1.5707964f;
    float turnRate = 0.f;
    // The contact damage.
    std::int32_t baseDamage = 0;

    std::unique_ptr<Sprite> stemSprite;
    std::unique_ptr<Sprite> baseSprite;
    std::unique_ptr<Sprite> headSprite;

private:
    void crawl();
};
