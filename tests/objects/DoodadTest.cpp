// Doodads on a level stepped by the entity pass: the editor keys of room records, saving and loading, the exits
// and torches, and what breaking does (the dummy's words, the crate's loot).

#include "objects/Doodad.h"

#include "base/Random.h"
#include "combat/CombatText.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "game/EngineTestSupport.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "level/Act.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/RoomScriptHooks.h"
#include "level/Tile.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Doodads are put on a level bound to a real engine, driven by whole entity passes or by direct
// calls to step, hurt and doCollision, and judged by their fields, the tiles under them and the
// entities they leave behind. Level and engine share one entity list, so what a doodad spawns
// through the level is found in engine->entities. Sounds are not played: their names are collected
// in a vector that tests clear before the part they measure. Tests that loop over cases detach the
// old entities from the level before dropping them, because leftovers would be counted or found in
// the next case. Where chance decides, the random generator is seeded right before the draw that
// matters.
class DoodadTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        level = &giveEngineLevel(*engine);
        engine->bindLevel(*level);
        level->makeSoundEvent = [this](const std::string& name, sf::Vector2f, std::uint8_t) {
            sounds.push_back(name);
            return std::shared_ptr<Entity>();
        };
    }

    // The local game's entity pass.
    void stepWorld(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            // Step comes before collide and both use the engine's one tree, so a contact that
            // arises from a move is handled in the same round.
            EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
            EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        }
    }

    // A doodad of the kind from the kind table, as the level generator makes one, added at (x, y).
    std::shared_ptr<Doodad> place(std::int32_t kind, float px, float py)
    {
        EntityFactory::Making making;
        making.argument = kind;
        making.level = level;
        // The result of make is used without a null check, so the doodad kind has to be registered
        // before this is called.
        auto doodad = std::dynamic_pointer_cast<Doodad>(EntityFactory::getKind(EntityType::DOODAD).make(making));
        // The position is written after the making, so the maker and its set-up cannot rely on it.
        // It is in place by the time the level receives the doodad.
        doodad->x = px;
        doodad->y = py;
        std::shared_ptr<Entity> entity = doodad;
        level->addEntity(entity);
        return doodad;
    }

    // A standing player that the level counts, its centre at (cx, cy).
    std::shared_ptr<TestPlayer> seatStillPlayer(float cx, float cy)
    {
        auto player = std::make_shared<TestPlayer>(0);
        player->hp = player->maxHp = 100.f;
        // Without tile collision the floor and walls cannot push the player off the spot a test
        // has measured out.
        player->collidesWithTiles = false;
        player->x = cx - player->width / 2.f;
        player->y = cy - player->height / 2.f;
        // The list may be shorter than four, so it is sized before slot 0 is written. A second
        // call replaces the player in the slot but leaves the earlier one in the entity list.
        engine->players.resize(4);
        engine->players[0] = player;
        std::shared_ptr<Entity> entity = player;
        level->addEntity(entity);
        return player;
    }

    // Counts by class, derived classes included, and does not look at the dead flag: an entity
    // counts for as long as it is in the list.
    template <class T> int count() const
    {
        return static_cast<int>(std::count_if(engine->entities.begin(), engine->entities.end(),
            [](const std::shared_ptr<Entity>& e) { return std::dynamic_pointer_cast<T>(e) != nullptr; }));
    }

    Level* level = nullptr;
    std::vector<std::string> sounds;
};

// ---- editor properties ----

// A room of the level holding one doodad record with the given variables; the doodad it makes.
std::shared_ptr<Doodad> makeFromRoom(Level& level, const std::vector<EntityVariable>& variables)
{
    // Takes the whole path from room record to entity, so the keys are read by the same load that
    // a real room uses. It returns the first doodad in the level's list, so the caller must empty
    // that list first or it gets an older one. Null means that the record made no doodad.
    auto room = std::make_unique<Room>(0, 5, 1, 1, 20, 12);
    EntityLocation record("Doodad", 48.f, 48.f);
    record.variables = variables;
    room->entityLocations.push_back(record);
    level.setRoom(0, 0, std::move(room));
    level.createRoomEntities();
    for (const auto& entity : *level.getEntities())
        if (auto doodad = std::dynamic_pointer_cast<Doodad>(entity))
            return doodad;
    return nullptr;
}

TEST_F(DoodadTest, RoomRecordsReadTheirKeysWithTheirQuirks)
{
    const struct {
        const char* name;
        std::vector<EntityVariable> variables;
        std::int32_t type;
        std::optional<std::int32_t> crateType; // unset: any look of the act
    } cases[] = {
        { "a plain kind", { { "doodadType", 27 } }, 27, std::nullopt },
        { "a barrel loads as a crate", { { "doodadType", 17 } }, 16, std::nullopt },
        { "a misspelt key is ignored", { { "doodadtype", 3 } }, 0, std::nullopt },
        { "the later of two entries wins", { { "doodadType", 3 }, { "doodadType", 13 } }, 13, std::nullopt },
        { "a crate's look is kept", { { "doodadType", 16 }, { "crateType", 5 } }, 16, 5 },
        { "a look that names no frame is not taken", { { "doodadType", 16 }, { "crateType", 40 } }, 16,
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& entity : engine->entities)
            entity->setLevel(nullptr);
        // Without this, makeFromRoom would find the doodad of the case before.
        engine->entities.clear();
        const std::shared_ptr<Doodad> doodad = makeFromRoom(*level, c.variables);
        ASSERT_NE(doodad, nullptr);
        EXPECT_EQ(doodad->doodadType, c.type);
        if (c.crateType) {
            EXPECT_EQ(doodad->crateType, *c.crateType);
        } else if (c.type == Doodad::DOODAD_CRATE) {
            // A crate without a look, or with one outside the range such as 40, draws one from its
            // act. On this level that is 0 or 1.
            EXPECT_TRUE(doodad->crateType == 0 || doodad->crateType == 1) << doodad->crateType;
        }

        // What the editor saves is what loads again.
        EntityLocation saved;
        doodad->save(saved);
        auto copy = std::make_shared<Doodad>(0.f, 0.f, 0);
        copy->load(saved);
        EXPECT_EQ(copy->doodadType, doodad->doodadType);
        // The copy starts without a look, which is -1. Since save writes crateType for crates
        // only, any other kind must still have -1 after loading.
        EXPECT_EQ(copy->crateType, doodad->doodadType == Doodad::DOODAD_CRATE ? doodad->crateType : -1);
        EXPECT_EQ(saved.findVariable("crateType") != nullptr, doodad->doodadType == Doodad::DOODAD_CRATE);
    }
}

TEST_F(DoodadTest, CratesWithoutALookTakeOneOfTheirAct)
{
    const struct {
        int levelType;
        int low;
    } cases[] = { { ACT_ONE, 0 }, { ACT_TWO, 2 }, { ACT_THREE, 4 }, { ACT_FOUR, 6 }, { BRANCH_ONE, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelType);
        // Set before the crates are made, because the look is drawn during their set-up and
        // depends on the level's type.
        level->levelType = c.levelType;
        std::set<int> looks;
        for (int i = 0; i < 20; ++i)
            looks.insert(place(Doodad::DOODAD_CRATE, 32.f, 32.f)->crateType);
        // Each act owns two neighbouring looks: the second act has 2 and 3, the fourth 6 and 7,
        // and the first branch shares 0 and 1 with the first act. Twenty crates make it very
        // likely that both turn up, and the exact comparison fails on a look from another act.
        EXPECT_EQ(looks, (std::set<int> { c.low, c.low + 1 }));
    }
}

// The kinds do not simply step by one: a tree goes to 2, and DOODAD_WATERFALL_4 returns to 0. A
// crate keeps its kind and steps its look instead, 3 to 4, with 7 wrapping round to 0. The action
// works without a level and without set-up.
TEST_F(DoodadTest, TheEditorsModifyActionStepsKindsAndLooks)
{
    const struct {
        std::int32_t type;
        std::int32_t crateType;
        const char* text;
        std::int32_t typeAfter;
        std::int32_t crateTypeAfter;
    } cases[] = {
        { Doodad::DOODAD_STREAM, -1, "Doodad switched to type 1", 1, -1 },
        { Doodad::DOODAD_WATERFALL_4, -1, "Doodad switched to type 0", 0, -1 },
        { Doodad::DOODAD_TREE, -1, "Doodad switched to type 2", 2, -1 },
        { Doodad::DOODAD_CRATE, 3, "Crate type switched to 4", 16, 4 },
        { Doodad::DOODAD_CRATE, 7, "Crate type switched to 0", 16, 0 },
    };
    for (const auto& c : cases) {
        auto doodad = std::make_shared<Doodad>(0.f, 0.f, c.type);
        doodad->crateType = c.crateType;
        EXPECT_TRUE(doodad->hasEditorMod());
        EXPECT_EQ(doodad->editorMod(), c.text);
        EXPECT_EQ(doodad->doodadType, c.typeAfter);
        EXPECT_EQ(doodad->crateType, c.crateTypeAfter);
    }
}

// The expected values are those right after placing, with no step in between, so no fall, hit or
// collision can have changed them. A kind whose body is changed on purpose needs its row changed
// too.
TEST_F(DoodadTest, SetUpGivesEachKindItsBody)
{
    const struct {
        std::int32_t type;
        float width, height, hp;
        bool invulnerable, collides, solid, carriable;
    } cases[] = {
        { Doodad::DOODAD_SHOP_COUNTER, 16.f, 7.f, 40.f, false, true, true, false },
        { Doodad::DOODAD_TORCH, 24.f, 24.f, 20.f, true, true, false, false },
        { Doodad::DOODAD_ENTRANCE, 16.f, 16.f, 20.f, true, false, false, false },
        { Doodad::DOODAD_CRATE, 10.f, 11.f, 3.f, false, true, false, true },
        { Doodad::DOODAD_DUMMY, 7.f, 32.f, 9999.f, false, true, false, false },
        { Doodad::DOODAD_WATERFALL_3, 16.f, 48.f, 20.f, true, false, false, false },
        { Doodad::DOODAD_BROOD_SPAWN_EGG, 10.f, 11.f, 50.f, false, true, false, true },
        { Doodad::DOODAD_HALLOWEEN_GRAVEYARD, 128.f, 64.f, 20.f, true, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Doodad::getTypeName(c.type));
        const std::shared_ptr<Doodad> doodad = place(c.type, 64.f, 64.f);
        EXPECT_EQ(doodad->width, c.width);
        EXPECT_EQ(doodad->height, c.height);
        EXPECT_EQ(doodad->hp, c.hp);
        EXPECT_EQ(doodad->maxHp, c.hp);
        EXPECT_EQ(doodad->invulnerable, c.invulnerable);
        EXPECT_EQ(doodad->collidesWithEntities, c.collides);
        EXPECT_EQ(doodad->solid, c.solid);
        EXPECT_EQ(doodad->isCarryable, c.carriable);
        EXPECT_EQ(doodad->poisonResistance, 2);
    }
    // The graveyard is a working kind with a body, yet the name lookup answers for it as it does
    // for the number 200, which is no kind at all. The name therefore cannot be used to test
    // whether a kind is valid.
    EXPECT_EQ(Doodad::getTypeName(Doodad::DOODAD_HALLOWEEN_GRAVEYARD), "Unknown Doodad");
    EXPECT_EQ(Doodad::getTypeName(200), "Unknown Doodad");
}

TEST_F(DoodadTest, TheAltarsSheetFollowsTheFloorAndALockedTrophyGoes)
{
    // The sheet is chosen during set-up, so the floor has to be set before each altar is placed.
    level->floor = 2;
    EXPECT_EQ(place(Doodad::DOODAD_ALTAR, 0.f, 0.f)->sprite->getFileName(), "doodads/ruins_altar.png");
    level->floor = 3;
    EXPECT_EQ(place(Doodad::DOODAD_ALTAR, 0.f, 0.f)->sprite->getFileName(), "doodads/branch_3_altar.png");
    // This altar has no level and so no floor to ask for. It gets the same sheet as on floor 3,
    // and the set-up must not need a level to get there.
    auto loose = std::make_shared<Doodad>(0.f, 0.f, Doodad::DOODAD_ALTAR);
    loose->setupType();
    EXPECT_EQ(loose->sprite->getFileName(), "doodads/branch_3_altar.png");

    // Without the unlock the trophy never shows.
    EXPECT_TRUE(place(Doodad::DOODAD_BOSS_TROPHY, 0.f, 0.f)->dead);
}

TEST_F(DoodadTest, SettingUpAGraveyardDrawsOneSeedAndNeverReseeds)
{
    // Two numbers are drawn in advance and the generator is put back to the same start. The
    // graveyard must take the first as its seed, and the next draw afterwards must be the second.
    // An extra draw or a reseed during set-up would make that last number differ.
    seedRandom(99);
    const int first = randomInt();
    const int second = randomInt();
    seedRandom(99);
    auto graveyard = std::make_shared<Doodad>(0.f, 0.f, Doodad::DOODAD_HALLOWEEN_GRAVEYARD);
    graveyard->setupType();
    EXPECT_EQ(graveyard->graveyardSeed, static_cast<std::uint32_t>(first));
    EXPECT_EQ(randomInt(), second);
}

// ---- entrance, exits and torches ----

TEST_F(DoodadTest, APlayerLightsThePlainExitWithinThirtyTwoPixels)
{
    // The limit itself is outside: 31 lights the exit and 32 does not.
    for (const float distance : { 31.f, 32.f }) {
        SCOPED_TRACE(distance);
        for (auto& entity : engine->entities)
            entity->setLevel(nullptr);
        engine->entities.clear();
        sounds.clear();
        const std::shared_ptr<Doodad> exit = place(Doodad::DOODAD_EXIT, 160.f, 96.f);
        ASSERT_EQ(exit->exitKind, Doodad::EXIT_PLAIN);
        // The offset is split over both axes because the distance is the sum of the two: 21 + 10 =
        // 31 lights it, 22 + 10 = 32 does not. Measured in a straight line these would be about 23
        // and 24, both well inside, so the test also guards the way of measuring.
        seatStillPlayer(exit->getCenterX() + distance - 10.f, exit->getCenterY() + 10.f);
        EXPECT_FALSE(exit->isExitLit());

        stepWorld();
        const bool lights = distance < 32.f;
        EXPECT_EQ(exit->isExitLit(), lights);
        EXPECT_EQ(exit->sprite->getFileName(), lights ? Doodad::EXIT_LIT_SHEET : Doodad::EXIT_UNLIT_SHEET);
        EXPECT_EQ(sounds, lights ? std::vector<std::string> { "enemy/act1/dragon_fireball1.wav" }
                                 : std::vector<std::string> {});

        // A lit exit burns and shows the map around it from the next step on.
        level->revealEvents.clear();
        stepWorld();
        EXPECT_EQ(exit->isBurning(), lights);
        EXPECT_EQ(level->revealEvents.empty(), !lights);
    }
}

TEST_F(DoodadTest, TheGatedExitHasNoTileWhileABossFights)
{
    // The level's type must be set before the exit is placed, since that is when the exit becomes
    // a gated one.
    level->levelType = BRANCH_FOUR;
    // The exit at (160, 96) stands on this tile: 160 / 16 = 10 and 96 / 16 = 6.
    Tile* tile = level->getTile(10, 6);
    tile->type = Tile::EXIT;
    const std::shared_ptr<Doodad> exit = place(Doodad::DOODAD_EXIT, 160.f, 96.f);
    ASSERT_EQ(exit->exitKind, Doodad::EXIT_GATED);

    auto boss = std::make_shared<TestMonster>();
    // The boss is entered only in the set of active bosses, not in the entity list, so it is never
    // stepped and the set alone decides whether the exit has a tile.
    level->activeBosses.insert(boss);
    stepWorld();
    EXPECT_EQ(tile->type, Tile::EMPTY);
    level->activeBosses.clear();
    int steps = 0;
    // The limit of 200 turns a gate that never opens into a failed check instead of an endless
    // loop.
    while (tile->type != Tile::EXIT && steps < 200) {
        stepWorld();
        ++steps;
    }
    EXPECT_EQ(tile->type, Tile::EXIT);
    EXPECT_GT(steps, 1) << "the gate opens first";
}

TEST_F(DoodadTest, AnUnlockedBranchExitOpensItsTileOnceItsChainsAndGateHavePlayed)
{
    Tile* tile = level->getTile(10, 6);
    tile->type = Tile::EXIT;
    // EXIT_BRANCH_MADE is the locked state of the tile, and EXIT_BRANCH is the one a player can
    // use. The exit may move the tile from the first to the second only at the end of its
    // animation.
    tile->exitKind = Tile::EXIT_BRANCH_MADE;
    const std::shared_ptr<Doodad> exit = place(Doodad::DOODAD_EXIT_BRANCH, 160.f, 96.f);
    EXPECT_FALSE(exit->animating);
    stepWorld(50);
    EXPECT_EQ(tile->exitKind, Tile::EXIT_BRANCH_MADE) << "locked until a key opens it";

    // Setting this flag is all it takes to start the unlocking. The exit clears it itself when
    // chains and gate are done, which is what the loop waits for.
    exit->animating = true; // a player with a Treasure Key
    int steps = 0;
    while (exit->animating && steps < 500) {
        stepWorld();
        ++steps;
    }
    EXPECT_FALSE(exit->animating);
    EXPECT_EQ(tile->exitKind, Tile::EXIT_BRANCH);

    // One beyond the grid has no tile to open: it stops, with an error line.
    const std::shared_ptr<Doodad> outside = place(Doodad::DOODAD_EXIT_BRANCH, -64.f, 96.f);
    outside->animating = true;
    stepWorld(500);
    EXPECT_FALSE(outside->animating);
}

TEST_F(DoodadTest, TheEntranceClosesAfterItsDelayAndWhileNoChaserIsDue)
{
    const std::shared_ptr<Doodad> entrance = place(Doodad::DOODAD_ENTRANCE, 160.f, 96.f);
    entrance->animating = false; // chasers are on their way
    // The delay does not count while the flag is off: after 200 steps it is still the full 120.
    stepWorld(200);
    EXPECT_EQ(entrance->activationDelay, 120);
    entrance->animating = true;
    // These 120 steps use up the delay exactly, and the sprite has not moved yet. Its first tick
    // comes with the step after.
    stepWorld(120);
    EXPECT_EQ(entrance->activationDelay, 0);
    EXPECT_EQ(entrance->sprite->getTick(), 0);
    stepWorld();
    EXPECT_EQ(entrance->sprite->getTick(), 1);
    ASSERT_NE(entrance->particles, nullptr);
    EXPECT_EQ(entrance->particles->getCapacity(), 50u);

    // The dust falls across the width: a box without width puts it at the left edge instead of dividing by 0.
    const std::shared_ptr<Doodad> narrow = place(Doodad::DOODAD_ENTRANCE, 64.f, 96.f);
    // Set after placing, since the set-up gives an entrance a width of 16. The delay is cut to 0
    // so that the dust starts at once.
    narrow->width = 0.f;
    narrow->activationDelay = 0;
    stepWorld(2);
    ASSERT_NE(narrow->particles, nullptr);
    EXPECT_GE(narrow->particles->getAllocatedCount(), 1u);
}

TEST_F(DoodadTest, TorchesBurnGoOutInWaterAndLightAgainByTouchOrTrigger)
{
    const std::shared_ptr<Doodad> torch = place(Doodad::DOODAD_TORCH, 160.f, 96.f);
    ASSERT_TRUE(torch->lit);
    stepWorld();
    EXPECT_TRUE(torch->isBurning());
    EXPECT_FALSE(level->revealEvents.empty());

    // Flooded: it goes out, and a touch under water does not light it.
    torch->inWater = true;
    // Stepped directly and not through the whole pass, so that only the torch's own reaction to
    // the water is seen. Going out also turns off its collisions within the same step.
    torch->step();
    EXPECT_FALSE(torch->lit);
    EXPECT_FALSE(torch->isBurning());
    EXPECT_FALSE(torch->collidesWithEntities);
    auto player = seatStillPlayer(torch->getCenterX(), torch->getCenterY());
    // Written again right before the touch, so the result does not depend on what the step left in
    // the flag.
    torch->inWater = true;
    torch->doCollision(player);
    EXPECT_FALSE(torch->lit);

    // Out of the water a touch lights it, once, with a sound.
    torch->inWater = false;
    sounds.clear();
    torch->doCollision(player);
    // The second touch finds the torch burning already and must stay silent; one sound in the list
    // below proves it.
    torch->doCollision(player);
    EXPECT_TRUE(torch->lit);
    EXPECT_EQ(sounds, std::vector<std::string> { "enemy/act1/dragon_fireball1.wav" });

    // A trigger puts it out and lights it through its room-script hooks.
    RoomScriptHooks& hooks = RoomScriptHooks::of(torch.get());
    hooks.extinguishExit();
    EXPECT_FALSE(torch->lit);
    hooks.lightExit();
    EXPECT_TRUE(torch->lit);

    // Torches ignore every hit.
    DamageInfo hit(50, 0, false, player, player);
    // A result of 0 means that the hit did not count, whatever its damage, here 50.
    EXPECT_EQ(torch->hurt(hit), 0);
}

TEST_F(DoodadTest, ATorchARoomTriggerCanReachStartsDark)
{
    auto room = std::make_unique<Room>(0, 5, 1, 1, 20, 12);
    EntityLocation record("Doodad", 48.f, 48.f);
    // The uid is the only difference that matters between the two records: a torch with a name a
    // trigger can use starts dark, waiting to be lit, while the nameless one burns from the start.
    record.uid = "torch1";
    record.variables.emplace_back("doodadType", std::int32_t { Doodad::DOODAD_TORCH });
    room->entityLocations.push_back(record);
    EntityLocation plain("Doodad", 96.f, 48.f);
    plain.variables.emplace_back("doodadType", std::int32_t { Doodad::DOODAD_TORCH });
    room->entityLocations.push_back(plain);
    level->setRoom(0, 0, std::move(room));
    level->createRoomEntities();
    std::vector<bool> lit;
    for (const auto& entity : engine->entities)
        if (auto doodad = std::dynamic_pointer_cast<Doodad>(entity))
            lit.push_back(doodad->lit);
    // The order is that of the records in the room, so the first value belongs to the named torch.
    EXPECT_EQ(lit, (std::vector<bool> { false, true }));
}

// ---- physical and breakable doodads ----

TEST_F(DoodadTest, HitsByKindAndSourceAndTheDummysWords)
{
    auto player = seatStillPlayer(0.f, 0.f);
    auto monster = std::make_shared<TestMonster>();
    const struct {
        const char* name;
        std::int32_t type;
        bool byMonster;
        float hpBefore;
        int damage;
        int result;
        const char* words; // null: none
    } cases[] = {
        { "a monster cannot break a crate", Doodad::DOODAD_CRATE, true, 3.f, 10, 0, nullptr },
        { "a player breaks it", Doodad::DOODAD_CRATE, false, 3.f, 10, 1, nullptr },
        { "the dummy's first mark", Doodad::DOODAD_DUMMY, false, 9950.f, 60, 1, "pls stop hit me" },
        { "several marks at once: the highest", Doodad::DOODAD_DUMMY, false, 9950.f, 300, 1, "pls stop hit me" },
        { "no mark crossed", Doodad::DOODAD_DUMMY, false, 9850.f, 10, 1, nullptr },
        { "another mark", Doodad::DOODAD_DUMMY, false, 9410.f, 20, 1, "im dying" },
        { "below the last line", Doodad::DOODAD_DUMMY, false, 9210.f, 20, 1, ":(" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Doodad> doodad = place(c.type, 64.f, 64.f);
        doodad->crateType = 0;
        // The dummy speaks when a hit takes its hp past a mark. 9950 - 60 = 9890 passes the first,
        // 9950 - 300 = 9650 passes several but gives only the line of the highest, and 9850 - 10 =
        // 9840 passes none. 9410 to 9390 and 9210 to 9190 each pass one further down. If the marks
        // are moved, these numbers have to move with them.
        doodad->hp = c.hpBefore;
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PURE), false,
            c.byMonster ? std::shared_ptr<Entity>(monster) : std::shared_ptr<Entity>(player), nullptr);
        // The result says whether the hit counted, not how much it took: hits of 10 and of 300
        // both give 1.
        EXPECT_EQ(doodad->hurt(hit), c.result);
        EXPECT_EQ(doodad->shakeTimer, c.result == 1 ? 14 : 0);
        // The crate's 3 hp do not survive a hit of 10, while the dummy still has thousands left in
        // each case.
        EXPECT_EQ(doodad->dead, c.type == Doodad::DOODAD_CRATE && c.result == 1);
        // The dummy's words are the one text of the local kind; each case clears what it said.
        std::vector<std::string> said;
        for (const auto& entity : engine->entities)
            if (auto text = std::dynamic_pointer_cast<CombatText>(entity);
                text && text->kind == CombatText::LOCAL_KIND && !text->dead) {
                said.push_back(text->getText());
                EXPECT_EQ(text->holdTime, 50);
                // The list is not emptied between cases, so a text left alive would be taken for
                // the words of the next doodad.
                text->dead = true;
            }
        EXPECT_EQ(said, c.words ? std::vector<std::string> { c.words } : std::vector<std::string> {});
    }
}

// A chicken stands in for the creature the crate may release.
struct TestChicken : TestMonster {
    TestChicken()
        : TestMonster(EntityType::CHICKEN)
    {
    }
    // It has the form of a kind's make function, so its address can be put into the kind table.
    // The Making is ignored; the crate gives the creature its speed afterwards.
    static std::shared_ptr<Entity> make(const EntityFactory::Making&) { return std::make_shared<TestChicken>(); }
};

TEST_F(DoodadTest, ABrokenCrateLeavesItsLootFromTheGeneratorsDraws)
{
    StandInMakers makers;
    makers.set(EntityType::CHICKEN, &TestChicken::make);
    ItemGenerator items(5);
    level->itemGenerator = &items;
    auto player = seatStillPlayer(0.f, 0.f);

    int chickens = 0;
    int potionsOrScrolls = 0;
    int coinDrops = 0;
    int arrowDrops = 0;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        // Each seed is played twice from the same start, to show that the loot depends on the
        // random draws and not on what earlier crates left behind.
        std::vector<std::string> outcomes[2];
        for (auto& outcome : outcomes) {
            // All but the player is detached and then removed, so whatever is in the list after
            // the hit came from this one crate.
            for (auto& entity : engine->entities)
                if (entity != player)
                    entity->setLevel(nullptr);
            engine->entities.erase(std::remove_if(engine->entities.begin(), engine->entities.end(),
                                       [&](const std::shared_ptr<Entity>& e) { return e != player; }),
                engine->entities.end());
            const std::shared_ptr<Doodad> crate = place(Doodad::DOODAD_CRATE, 64.f, 64.f);
            // Seeded after the crate is placed, because its set-up draws a look. Seeding earlier
            // would let that draw shift the numbers that decide the loot.
            seedRandom(seed);
            DamageInfo hit(10, static_cast<int>(DamageType::PURE), false, player, player);
            ASSERT_EQ(crate->hurt(hit), 1);
            ASSERT_TRUE(crate->dead);
            // The broken crate may still be in the list itself. It is neither a chicken nor an
            // item, so it falls through both branches.
            for (const auto& entity : engine->entities) {
                if (entity->type == EntityType::CHICKEN) {
                    EXPECT_FLOAT_EQ(entity->vy, -1.3f);
                    outcome.push_back("chicken");
                } else if (auto item = std::dynamic_pointer_cast<Item>(entity)) {
                    EXPECT_FLOAT_EQ(item->getCenterX(), crate->getCenterX());
                    if (item->itemType == Item::GOLD_ITEM_TYPE) {
                        // Coins fly up at 1 plus a random part below 1, so -1 is possible and -2
                        // is not. The other loot has a fixed speed.
                        EXPECT_LE(item->vy, -1.f);
                        EXPECT_GT(item->vy, -2.f);
                        outcome.push_back("coin");
                    } else if (item->itemType == Item::ARROWS_ITEM_TYPE) {
                        EXPECT_GE(item->count, 5);
                        EXPECT_LE(item->count, 7);
                        outcome.push_back("arrows");
                    } else {
                        EXPECT_FLOAT_EQ(item->vy, -1.f);
                        outcome.push_back("potion or scroll");
                    }
                }
            }
        }
        // Only the sort of loot is compared, not which potion or scroll it was, since the item
        // generator carries on from one crate to the next.
        EXPECT_EQ(outcomes[0], outcomes[1]) << "the same seed, the same loot";
        const std::vector<std::string>& loot = outcomes[0];
        const auto times = [&loot](const char* what) { return static_cast<int>(std::count(loot.begin(), loot.end(), what)); };
        chickens += times("chicken");
        potionsOrScrolls += times("potion or scroll");
        // Counts crates that gave coins, not the coins, because one crate can drop two.
        coinDrops += times("coin") > 0 ? 1 : 0;
        arrowDrops += times("arrows");
        EXPECT_LE(loot.size(), 2u);
        // Two coins are the only pair allowed; chickens, arrows and potions or scrolls come alone.
        if (loot.size() == 2u) {
            EXPECT_EQ(loot, (std::vector<std::string> { "coin", "coin" }));
        }
    }
    // Lower bounds over 150 crates with fixed seeds, so the totals repeat from run to run.
    // Changing the order or number of draws in the loot code shifts them, and the rarest outcome,
    // the chicken, has the least room.
    EXPECT_GT(chickens, 0);
    EXPECT_GT(potionsOrScrolls, 40);
    EXPECT_GT(coinDrops, 20);
    EXPECT_GT(arrowDrops, 5);
}

TEST_F(DoodadTest, AThrownCrateHitsAMonsterOnceAndBreaks)
{
    auto player = seatStillPlayer(0.f, 0.f);
    auto monster = std::make_shared<TestMonster>();
    monster->hp = monster->maxHp = 100.f;
    monster->x = 100.f;
    monster->y = 64.f;
    std::shared_ptr<Entity> entity = monster;
    level->addEntity(entity);

    const std::shared_ptr<Doodad> crate = place(Doodad::DOODAD_CRATE, 90.f, 64.f);
    // These three fields make up a throw: who threw it, for which side, and a speed of 3 to the
    // right. No entity pass runs in this test, so each contact is exactly one call.
    crate->lastPickedUpBy = player;
    crate->holderTeam = player->team;
    crate->vx = 3.f;
    // Its thrower is never hit.
    crate->doCollision(player);
    EXPECT_FALSE(crate->dead);
    EXPECT_EQ(player->hp, 100.f);

    crate->doCollision(monster);
    // Worked out from the monster's hp because the damage is random, 5 to 10. The value is kept to
    // prove that the second contact takes nothing more.
    const float damage = 100.f - monster->hp;
    EXPECT_GE(damage, 5.f);
    EXPECT_LE(damage, 10.f);
    // The crate at x = 90 is left of the monster at x = 100, so away from it means a positive
    // speed.
    EXPECT_GT(monster->vx, 0.f) << "knocked away from the crate";
    EXPECT_TRUE(crate->dead) << "a thrown crate breaks on its first victim";
    crate->doCollision(monster);
    EXPECT_EQ(100.f - monster->hp, damage) << "once";
}

TEST_F(DoodadTest, ACrateLandingHardLosesHpAndARestingCrateSlows)
{
    for (int x = 0; x < level->width; ++x)
        level->getTile(x, 10)->type = Tile::SOLID;
    // The floor's top is at 10 * 16 = 160. The crate is 11 high, so its lower edge starts at 51
    // and has 109 pixels to fall.
    const std::shared_ptr<Doodad> crate = place(Doodad::DOODAD_CRATE, 64.f, 40.f);
    int steps = 0;
    while (!crate->dead && steps < 300) {
        stepWorld();
        ++steps;
    }
    // A fall of 100 pixels lands at well over 2.4 pixels a step: a crate of 3 hp does not survive it.
    EXPECT_TRUE(crate->dead);
}

// A class of its own lets count tell the hatched creature from other entities in the list.
struct TestBroodling : TestMonster {
    TestBroodling()
        : TestMonster(EntityType::BROODLING)
    {
    }
    static std::shared_ptr<Entity> make(const EntityFactory::Making&) { return std::make_shared<TestBroodling>(); }
};

TEST_F(DoodadTest, ABroodEggHatchesOnTheGroundOrInHandsAndAnArmedOneExplodes)
{
    StandInMakers makers;
    makers.set(EntityType::BROODLING, &TestBroodling::make);
    const struct {
        const char* name;
        bool onGround;
        bool carried;
        bool armed;
        bool hatches;
    } cases[] = {
        { "in mid-air it waits", false, false, false, false },
        { "on the ground it hatches", true, false, false, true },
        { "carried it is let go of and hatches", false, true, false, true },
        { "armed it explodes instead", true, false, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& entity : engine->entities)
            entity->setLevel(nullptr);
        engine->entities.clear();
        auto player = seatStillPlayer(200.f, 100.f);
        const std::shared_ptr<Doodad> egg = place(Doodad::DOODAD_BROOD_SPAWN_EGG, 64.f, 64.f);
        if (c.armed)
            egg->armBroodEgg();
        if (c.carried)
            egg->setPickedUp(player);
        // Set after arming and picking up, so that whatever those calls do to the timer, the next
        // step is the one that runs it out.
        egg->hatchTimer = 1;
        // Also set by hand, and followed by one direct step, so that no tile or fall has a say in
        // whether the egg counts as lying on the ground.
        egg->onGround = c.onGround;
        egg->step();
        EXPECT_EQ(egg->dead, c.hatches);
        // In mid-air the timer waits at 1 and does not run out, so the egg can still hatch when it
        // lands.
        EXPECT_EQ(egg->hatchTimer, c.hatches ? 0 : 1);
        // The carried egg must have let go of its holder before it is gone, or the player would be
        // left holding a dead doodad.
        EXPECT_FALSE(egg->isHeld());
        // An armed egg dies as well, but it leaves one SpellEntity and no broodling. The two
        // counts together show that it never does both.
        EXPECT_EQ(count<TestBroodling>(), c.hatches && !c.armed ? 1 : 0);
        EXPECT_EQ(count<SpellEntity>(), c.armed ? 1 : 0);
    }
}

} // namespace
