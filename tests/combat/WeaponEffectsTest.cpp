// A weapon's effect cues at their keyframe steps and on each side of a networked game, the shockwaves of a cue,
// the held projectile's place and launch velocity, and the weapon image, its shake, a clone's tint, the
// after-images and the aiming arm. Every case runs a real swing of the knight's sword, stepped by the entity pass.
#include "WeaponHitFixture.h"

#include "combat/SpellEntity.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class WeaponEffectsTest : public WeaponHitFixture {
protected:
    // The spells in the level, in the order they were added.
    std::vector<std::shared_ptr<SpellEntity>> spells() const
    {
        std::vector<std::shared_ptr<SpellEntity>> found;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (entity->type == EntityType::SPELL)
                found.push_back(std::static_pointer_cast<SpellEntity>(entity));
        return found;
    }
    // The sword's first keyframe lasts 5 steps and carries the cue, beside the cues added since this floor was
    // built (the script outlives each row's fresh floor and sword).
    void addCue(EffectCue cue)
    {
        ownProperties(*sword).perFrameDuration = 5;
        std::vector<EffectCue>& cues = scriptRecord().keyframes[0].effectCues;
        if (cuedSword.lock() != sword)
            cues.clear();
        cuedSword = sword;
        cues.push_back(cue);
        retakeScript(*sword);
    }
    std::weak_ptr<Weapon> cuedSword;
    // The swing's steps (counted from 1) in which a new network event of the kind appeared.
    std::vector<int> stepsWithNewEvents(std::uint8_t kind)
    {
        std::vector<int> fired;
        sword->startSwing(0, false, 0, 0.f);
        std::size_t seen = events(kind).size();
        for (int i = 1; i <= 30 && sword->attacking; ++i) {
            step(); // the player's step swings its current weapon
            const std::size_t now = events(kind).size();
            for (std::size_t n = seen; n < now; ++n)
                fired.push_back(i);
            seen = now;
        }
        return fired;
    }
};

// A cue fires in its window of the keyframe: every step (0), the last d steps, the first d steps; a stop-swing cue
// once, when the swing ends. A one-step cue at the end of a keyframe fires on its last step (the window used to
// miss the last step, so such a cue never fired).
TEST_F(WeaponEffectsTest, ACueFiresInItsWindowOfTheKeyframe)
{
    struct Row {
        const char* what;
        std::uint8_t frameDuration;
        bool atStart;
        bool onStop;
        std::vector<int> steps;
    };
    const std::vector<Row> rows = {
        { "every step", 0, false, false, { 1, 2, 3, 4, 5 } },
        { "the last 3 steps", 3, false, false, { 3, 4, 5 } },
        { "the last step", 1, false, false, { 5 } },
        { "the first 3 steps", 3, true, false, { 1, 2, 3 } },
        { "the swing's end", 3, false, true, { 15 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(false, false);
        EffectCue cue;
        cue.type = EffectCueType::SCREEN_SHAKE;
        cue.frameDuration = row.frameDuration;
        cue.beginAtFrameStart = row.atStart;
        cue.onlyExecuteOnWeaponStopSwing = row.onStop;
        cue.position = sf::Vector2f(6.f, -2.f);
        cue.radius = 120.f;
        cue.shakeAmount = 3.f;
        cue.shakeTime = 7;
        addCue(cue);
        EXPECT_EQ(stepsWithNewEvents(NetEvent::KIND_SCREEN_SHAKE), row.steps);
        const std::vector<NetEvent*> shakes = events(NetEvent::KIND_SCREEN_SHAKE);
        ASSERT_FALSE(shakes.empty());
        EXPECT_EQ(shakes[0]->shakeCode, 120);
        EXPECT_EQ(shakes[0]->shakeMagnitude, 3.f);
        EXPECT_EQ(shakes[0]->shakeDuration, 7);
        EXPECT_NEAR(shakes[0]->x, 104.f + 6.f, 0.01f) << "at the cue's point from the script's pivot";
    }
}

// Who shows a cue: the authority (a local game, the server) sends events, the server's sound marked with the
// wielding player's slot so that the player's own client does not play it twice; a client shows the cues of its
// own player's weapon at once on its own machine and nothing of anybody else's.
TEST_F(WeaponEffectsTest, EachSideShowsTheCuesThatAreItsOwn)
{
    struct Row {
        const char* what;
        bool server;
        bool client;
        bool ownPlayer;
        bool events;
        bool localShow;
    };
    const std::vector<Row> rows = {
        { "a local game", false, false, true, true, false },
        { "the server", true, false, false, true, false },
        { "the own player's weapon on a client", false, true, true, false, true },
        { "another player's weapon on a client", false, true, false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(row.server, row.client, row.ownPlayer);
        player->playerIndex = 2;
        for (const EffectCueType type : { EffectCueType::SCREEN_SHAKE, EffectCueType::PARTICLES, EffectCueType::SFX }) {
            EffectCue cue;
            cue.type = type;
            cue.frameDuration = 1;
            cue.shakeAmount = 4.f;
            cue.shakeTime = 9;
            cue.particleType = 3;
            cue.particleCount = 6;
            cue.aabb = sf::Vector2f(4.f, 4.f);
            cue.sfxFilename = "player/swing_weapon1.wav";
            addCue(cue);
        }
        const std::uint32_t particlesBefore = level->getParticleSystem()->getAllocatedCount();
        EXPECT_EQ(stepsWithNewEvents(NetEvent::KIND_SCREEN_SHAKE).size(), row.events ? 1u : 0u);
        EXPECT_EQ(events(NetEvent::KIND_PARTICLES).size(), row.events ? 1u : 0u);
        const std::vector<NetEvent*> soundEvents = events(NetEvent::KIND_SOUND);
        ASSERT_EQ(soundEvents.size(), row.events ? 1u : 0u);
        if (row.server) {
            EXPECT_EQ(soundEvents[0]->originator, 2) << "marked with the wielding player's slot";
        }
        // The events play where they are made too; without them only the own player's weapon shows its cues.
        if (!row.events) {
            EXPECT_EQ(level->shakeMagnitude, row.localShow ? 4.f : 0.f);
            EXPECT_EQ(level->shakeTime, row.localShow ? 9.f : 0.f);
            EXPECT_EQ(level->getParticleSystem()->getAllocatedCount() > particlesBefore, row.localShow);
        }
    }

    // A goblin's club on the server: the sound has no originating player.
    build(true, false);
    auto club = std::make_shared<Weapon>("test-swing", "test-blade");
    std::shared_ptr<Entity> entity = club;
    level->addEntity(entity);
    club->setParent(goblin);
    EffectCue cue;
    cue.type = EffectCueType::SFX;
    cue.sfxFilename = "player/swing_weapon1.wav";
    scriptRecord().keyframes[0].effectCues.push_back(cue);
    retakeScript(*club);
    swing(*club);
    const std::vector<NetEvent*> soundEvents = events(NetEvent::KIND_SOUND);
    ASSERT_FALSE(soundEvents.empty());
    EXPECT_EQ(soundEvents[0]->originator, NetEvent::NO_ORIGINATOR);
}

// A shockwave cue sends two waves apart from its point, unless the wielder stands on a one-way platform.
TEST_F(WeaponEffectsTest, AShockwaveCueSendsTwoWavesApart)
{
    for (const bool onPlatform : { false, true }) {
        SCOPED_TRACE(onPlatform ? "on a platform" : "on the ground");
        build(false, false);
        EffectCue cue;
        cue.type = EffectCueType::GENERATE_SHOCKWAVES;
        cue.frameDuration = 1;
        cue.position = sf::Vector2f(10.f, 0.f);
        addCue(cue);
        sword->startSwing(0, false, 0, 0.f);
        // The waves as they are on the step they are made.
        std::vector<std::shared_ptr<SpellEntity>> made;
        for (int i = 0; i < 30 && sword->attacking; ++i) {
            player->onPlatform = onPlatform;
            sword->stepAttack(false, false);
            step();
            if (made.empty())
                made = spells();
        }
        if (onPlatform) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(made.size(), 2u);
        // The cue's point: 10 pixels in front of the pivot (104, 170).
        for (int i = 0; i < 2; ++i) {
            const SpellEntity& wave = *made[static_cast<std::size_t>(i)];
            EXPECT_EQ(wave.spellType, SpellEntity::SHOCKWAVE);
            EXPECT_NEAR(wave.startX, i == 0 ? 114.f - 10.f : 114.f, 0.5f);
            EXPECT_NEAR(wave.startY, 170.f - 24.f, 0.5f);
            EXPECT_EQ(wave.minDamage, 10);
            EXPECT_EQ(wave.maxDamage, 10);
            EXPECT_EQ(wave.caster, player);
        }
        EXPECT_LT(made[0]->vx, 0.f) << "the first runs the other way";
        EXPECT_GT(made[1]->vx, 0.f);
    }
}

// The held projectile sits at the keyframe's projectile point and leaves with the speed of the moment the swing
// lets it go: a bow by how far it is drawn (0.1 when let go at once, or the weapon's own speed), a thrown item by
// the swing's progress (a boomerang at least 2, a dagger faster).
TEST_F(WeaponEffectsTest, TheHeldProjectileLeavesWithTheSwingsSpeed)
{
    AttackScriptDatabase::AttackScript ranged("test-ranged");
    ranged.useAimOrigin = true;
    ranged.keyframes.resize(3);
    for (Keyframe& keyframe : ranged.keyframes)
        keyframe.projectileMid = sf::Vector2f(10.f, -3.f);
    AttackScriptDatabase::attackScripts().emplace(ranged.name, ranged);
    WeaponProperties bow("test-ranged");
    bow.perFrameDuration = 4;
    AttackScriptDatabase::weaponPropertiesMap().emplace(bow.name, bow);

    struct Row {
        const char* what;
        std::uint16_t typeFlags;
        float projectileVelocity;
        std::int32_t itemType;
        int steps; // attack steps before the release: 1 leaves keyframe 0 with 3 of 4 steps left, 6 keyframe 1
                   // with 2 left (progress 1.5)
        bool facingLeft;
        float speed;
    };
    const std::vector<Row> rows = {
        { "a bow let go at once", Weapon::FLAG_BOW, -1.f, Weapon::NO_ITEM_TYPE, 1, false, 0.1f },
        { "a bow of its own speed", Weapon::FLAG_BOW, 5.f, Weapon::NO_ITEM_TYPE, 1, false, 5.f },
        { "a drawn bow", Weapon::FLAG_BOW, -1.f, Weapon::NO_ITEM_TYPE, 6, false, 5.f },
        { "a drawn bow facing left", Weapon::FLAG_BOW, -1.f, Weapon::NO_ITEM_TYPE, 6, true, 5.f },
        { "a thrown item", 0, -1.f, Weapon::NO_ITEM_TYPE, 6, false, 1.875f },
        { "a boomerang", 0, -1.f, 101, 6, false, 2.f },
        { "a throwing dagger", 0, -1.f, 104, 6, false, 2.925f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(false, false);
        goblin->x = 300.f;
        auto weapon = std::make_shared<Weapon>("test-ranged", "test-ranged");
        WeaponProperties& own = ownProperties(*weapon);
        own.typeFlags = row.typeFlags;
        own.projectileVelocity = row.projectileVelocity;
        weapon->itemType = row.itemType;
        player->setCurrentWeapon(weapon, nullptr);
        player->facingLeft = row.facingLeft;
        weapon->startSwing(0, false, 0, 0.f);
        // The swing is handed a projectile of the test's own, whose place the steps then show.
        auto held = std::make_shared<TestProjectile>();
        weapon->currProjectile = held;
        for (int i = 0; i < row.steps; ++i)
            step(); // the player's step swings its current weapon
        const float side = row.facingLeft ? -1.f : 1.f;
        EXPECT_NEAR(held->getCenterX(), weapon->scriptOrigin.x + side * 10.f, 0.01f);
        EXPECT_NEAR(held->getCenterY(), weapon->scriptOrigin.y - 3.f, 0.01f);
        weapon->stopSwing();
        EXPECT_NEAR(held->vx, side * row.speed, 1e-4f);
        EXPECT_NEAR(held->vy, 0.f, 1e-4f);
        EXPECT_EQ(weapon->currProjectile, nullptr);
        EXPECT_EQ(held->level, level.get()) << "the released projectile is in the level";
    }
}

// The weapon image sits on its keyframe, thrown back along its own direction by the hit shake's steps and turned
// by at most 1.67 degrees a step; a clone's image is a dark shadow.
TEST_F(WeaponEffectsTest, TheWeaponImageShakesBackAlongItsBlade)
{
    for (const int shake : { 0, 1, 6 }) {
        SCOPED_TRACE(shake);
        build(false, false);
        Keyframe& keyframe = scriptRecord().keyframes[0];
        keyframe.origin = sf::Vector2f(6.f, 0.f);
        keyframe.originDegrees = 90.f; // the blade points down
        keyframe.weaponGfxScale = sf::Vector2f(2.f, 1.5f);
        retakeScript(*sword);
        sword->sprite = std::make_unique<Sprite>(); // the sheet itself is not loaded in a test
        sword->startSwing(0, false, 0, 0.f);
        sword->hitShakeTimer = shake;
        step();
        const sf::Vector2f place = sword->scriptOrigin + sf::Vector2f(6.f, 0.f);
        EXPECT_NEAR(sword->sprite->getPosition().x, place.x, 1e-3f);
        EXPECT_NEAR(sword->sprite->getPosition().y, place.y - static_cast<float>(shake), 1e-3f);
        EXPECT_LE(std::abs(sword->sprite->getRotation() - 90.f), 1.6667f * static_cast<float>(shake) + 1e-3f);
        EXPECT_EQ(sword->sprite->getScale(), sf::Vector2f(2.f, 1.5f));
        EXPECT_EQ(sword->hitShakeTimer, std::max(shake - 1, 0)) << "the weapon's step counts the shake down";
    }

    build(false, false);
    sword->sprite = std::make_unique<Sprite>();
    sword->clone = true;
    player->facingLeft = true;
    sword->startSwing(0, false, 0, 0.f);
    sword->stepAttack(true, false);
    step();
    EXPECT_EQ(sword->sprite->getColor(), sf::Color(0, 0, 0, 200));
    EXPECT_TRUE(sword->sprite->isFlipped());
    EXPECT_EQ(sword->sprite->getScale().x, -1.f) << "mirrored when facing left";
}

// After-images: each attacking step adds a copy of the image and fades every copy by 2; a copy whose alpha was
// below 3 goes at once. None are added while the weapon does not swing.
TEST_F(WeaponEffectsTest, AfterImagesFadeTwoAStep)
{
    struct Row {
        const char* what;
        std::uint8_t alpha;
        bool attacking;
        std::vector<std::uint8_t> left;
    };
    const std::vector<Row> rows = {
        { "opaque", 255, true, { 253 } },
        { "alpha 3 survives one more step", 3, true, { 1 } },
        { "alpha 2 goes in the same pass", 2, true, {} },
        { "not swinging", 255, false, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(false, false);
        scriptRecord().useAfterImages = true;
        retakeScript(*sword);
        sword->sprite = std::make_unique<Sprite>();
        sword->sprite->setAlpha(row.alpha);
        if (row.attacking)
            sword->startSwing(0, false, 0, 0.f);
        step();
        std::vector<std::uint8_t> left;
        for (const Sprite& image : sword->afterImages)
            left.push_back(image.getColor().a);
        EXPECT_EQ(left, row.left);
    }

    // An opaque image leaves a trail of about 127 copies, each 2 fainter than the next newer one.
    build(false, false);
    scriptRecord().useAfterImages = true;
    retakeScript(*sword);
    sword->sprite = std::make_unique<Sprite>();
    sword->startSwing(0, false, 0, 0.f);
    sword->keyframeFramesLeft = 1000; // the swing lasts while the trail builds
    for (int i = 0; i < 200; ++i)
        step();
    ASSERT_EQ(sword->afterImages.size(), 127u);
    EXPECT_EQ(sword->afterImages.front().getColor().a, 1);
    EXPECT_EQ(sword->afterImages.back().getColor().a, 253);
}

// A player lends its aiming arm to a ranged weapon whose script draws one, pivoted at the script's arm anchor; a
// goblin has no arm to lend.
TEST_F(WeaponEffectsTest, OnlyAPlayerLendsItsAimingArm)
{
    AttackScriptDatabase::AttackScript ranged("test-aim");
    ranged.useAimOrigin = true;
    ranged.aimArmSpriteName = "player/aim_arm.png";
    ranged.aimArmAnchor = sf::Vector2f(0.5f, 0.25f);
    ranged.keyframes.resize(2);
    AttackScriptDatabase::attackScripts().emplace(ranged.name, ranged);
    WeaponProperties bow("test-aim");
    AttackScriptDatabase::weaponPropertiesMap().emplace(bow.name, bow);

    for (const bool byPlayer : { true, false }) {
        SCOPED_TRACE(byPlayer ? "the knight" : "a goblin");
        build(false, false);
        auto weapon = std::make_shared<Weapon>("test-aim", "test-aim");
        if (byPlayer) {
            player->setCurrentWeapon(weapon, nullptr);
        } else {
            std::shared_ptr<Entity> entity = weapon;
            level->addEntity(entity);
            weapon->setParent(goblin);
        }
        weapon->startSwing(0, false, weapon->parent->team, 0.f);
        weapon->stepAttack(false, false);
        step();
        if (!byPlayer) {
            EXPECT_EQ(weapon->aimArmSprite, nullptr);
            continue;
        }
        ASSERT_EQ(weapon->aimArmSprite, &player->aimArmSprite);
        const Sprite& arm = player->aimArmSprite;
        EXPECT_EQ(arm.getOrigin(), sf::Vector2f(static_cast<float>(arm.getFrameWidth()) * 0.5f,
                                       static_cast<float>(arm.getFrameHeight()) * 0.25f));
        EXPECT_NEAR(arm.getPosition().x, weapon->scriptOrigin.x, 1e-3f);
        EXPECT_NEAR(arm.getPosition().y, weapon->scriptOrigin.y, 1e-3f);
    }
}

} // namespace
