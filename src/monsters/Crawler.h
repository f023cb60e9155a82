#pragma once

#include "monsters/SpriteCreature.h"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Crawler;
class Sprite;

// The mother of a brood of crawlers: the worm boss keeps weak links to the crawlers placed with it, and wakes when
// its brood dwindles. A crawler only holds its mother; the list is the mother's.
class CrawlerBrood {
public:
    // Brood left after a death below which the mother wakes.
    static constexpr std::size_t WAKE_BELOW = 3;

    virtual ~CrawlerBrood() = default;

    // Makes the crawler one of the mother's brood: the crawler holds the mother and the mother's list holds a weak
    // link to the crawler. A null mother or crawler, or a crawler already in a brood, changes nothing.
    static void adopt(const std::shared_ptr<CrawlerBrood>& mother, const std::shared_ptr<Crawler>& crawler);
    // Crawlers of the brood still in the list.
    std::size_t broodSize() const { return brood.size(); }

protected:
    // Wakes the mother; called each time a crawler of the brood dies and fewer than WAKE_BELOW are left.
    virtual void activate() = 0;

private:
    friend class Crawler;
    // A crawler of the brood died: its entry leaves the list (and entries of crawlers that are gone with it),
    // and the mother wakes when fewer than WAKE_BELOW remain.
    void onBroodDeath(const Crawler& crawler);

    std::vector<std::weak_ptr<Crawler>> brood;
};

// The first caves' crawler: a small poisonous creature that creeps along floors, walls and ceilings round the
// rock, turning about inner and outer corners. It has no target and hunts nobody; what it touches is bitten and
// poisoned. A knock-back, a stun or any landed hit tears it off its surface: it tumbles, settles and creeps on. It
// will not creep past the back of a shop's door. Crawlers placed with the worm boss are its brood (CrawlerBrood).
class Crawler : public SpriteCreature {
public:
    static constexpr float SIZE = 8.f;
    static constexpr float SPEED = 0.4f;
    // Steps of one corner turn, and of the two parts of the recovery after a knock.
    static constexpr int CORNER_STEPS = 50;
    static constexpr int TUMBLE_STEPS = 30;
    static constexpr int SETTLE_STEPS = 10;
    static constexpr int BITE_COOLDOWN = 60;
    static constexpr int POISON_STEPS = 600;
    static constexpr float POISON_STRENGTH = 0.005f;

    // The way it creeps along its surface.
    enum CrawlSurface : std::int32_t { MOVING_LEFT = 0, MOVING_RIGHT = 1, MOVING_UP = 2, MOVING_DOWN = 3 };

    Crawler(float x, float y);
    ~Crawler() override;

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override;
    EntityState& getEntityState() override;
    // Refused whole: a number that is not finite, a place far outside the level, a rotation or a step beyond
    // three turns.
    void setEntityState(const EntityState& state) override;
    void updateSprite() override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    void applyForce(float ax, float ay) override;
    int hurt(DamageInfo& info) override;
    void stun() override;
    void applyPhysics() override;
    void initSprites() override;
    std::string describeState() const override;

    // Whether rock lies under its feet: five probes 12 pixels from the centre, fanned about its down direction.
    bool isAttached() const;

    const Sprite* getMainSprite() const { return mainSprite.get(); }
    const Sprite* getHurtSprite() const { return hurtSprite.get(); }
    const std::shared_ptr<CrawlerBrood>& getMother() const { return mother; }

    bool clinging = false;
    // Degrees.
    float rotation = 0.f;
    std::int32_t surface = MOVING_DOWN;
    std::int32_t cornerCounter = 0;
    bool innerCorner = false;
    sf::Vector2f cornerFrom;
    sf::Vector2f cornerTo;
    // An outer corner's swing about its pivot.
    sf::Vector2f arcEnd;
    sf::Vector2f arcStart;
    sf::Vector2f pivot;
    sf::Vector2f arcOffset;
    std::int32_t damageMin = 1;
    std::int32_t damageMax = 3;
    // Its centre has once been in a free tile (a crawler placed inside rock is drawn behind it until then).
    bool emerged = false;
    std::int32_t tumbleCounter = 0;
    std::int32_t settleCounter = 0;
    float landedRotation = 0.f;
    // The rotation change of the last step (replayed by copies).
    float rotationStep = 0.f;
    bool wasOnGround = false;

private:
    friend class CrawlerBrood;

    // One step along the surface while clinging.
    void crawl();
    // The turn about an outer corner (outer) or into an inner one, from the direction of crawling to `to`.
    void startInnerCorner();
    void startOuterCorner(sf::Vector2f from, sf::Vector2f to, sf::Vector2f end, sf::Vector2f pivotPoint);
    void stepCorner();
    // The door of the shop room it is in, and the hurt that keeps it from creeping past the door's back.
    void watchShopDoor();
    // Lets go of its surface and ends any corner turn.
    void letGo();
    // The tumble and settling on landing (the copy replays the same).
    void tumbleAndSettle(bool authority);
    bool solidAt(float px, float py) const;

    std::shared_ptr<CrawlerBrood> mother;
    std::shared_ptr<Entity> shopDoor;
    int shopCellX = -1;
    int shopCellY = -1;
    std::unique_ptr<Sprite> mainSprite;
    std::unique_ptr<Sprite> hurtSprite;
    // A refused state is logged once per copy.
    bool refusalLogged = false;
};
