// The events around the player's swings and the perks hanging on them: cast strength, coin healing, life steal,
// the Godfist on the local game, the server's copy and the client's copy, the end of a fist combo, enchantments,
// the rod's Spell Syphon and the small queries. A player stands in a real level so that its status effects run.

#include "player/PlayerTestSupport.h"

#include "base/Random.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Skill.h"
#include "combat/Weapon.h"
#include "entity/StatusEffect.h"
#include "game/EngineTestSupport.h"
#include "items/Item.h"
#include "level/NetGameEvent.h"
#include "net/ClientConnection.h"
#include "net/GameEventWire.h"
#include "net/Packets.h"
#include "net/wire/Message.h"
#include "net/wire/Netchan.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// LOCAL is a player with neither side flag set, SERVER the server's copy and CLIENT the copy on a
// client.
enum class Role { LOCAL, SERVER, CLIENT };

const char* roleName(Role role)
{
    return role == Role::LOCAL ? "local" : role == Role::SERVER ? "server" : "client";
}

class PlayerWeaponEventsTest : public ::testing::Test {
protected:
    // Must stand before player, which is a reference to an entity that the world's list owns.
    PlayerWorld world { OPEN_ROOM };
    SteppedPlayer& player = world.addPlayer(64.f, 48.f);

    // Writes both flags each time, so a role never lingers from the previous case.
    void setRole(Role role)
    {
        player.isServerSide = role == Role::SERVER;
        player.isClientSide = role == Role::CLIENT;
    }
    // Kinds in the order the events were raised, so a comparison checks the sequence as well as
    // the set.
    std::vector<std::int32_t> eventKinds() const
    {
        std::vector<std::int32_t> kinds;
        for (const NetGameEvent& event : world.level->gameEvents)
            kinds.push_back(event.kind);
        return kinds;
    }
    // A weapon with no script of its own and the given properties flags.
    static std::shared_ptr<Weapon> weaponWithFlags(std::uint16_t flags)
    {
        auto weapon = std::make_shared<Weapon>("", "");
        auto properties = std::make_shared<WeaponProperties>();
        properties->typeFlags = flags;
        weapon->weaponProperties = properties;
        return weapon;
    }
};

// Strength is the share of the way from ready to full that the cast timer has covered: with 10 and
// 30, a timer of 20 gives 10 / 20 = 0.5. The share has a floor of one step, 1 / 20 here, and a
// ceiling of 1. A window of no or negative length counts as full strength, which also avoids
// dividing by zero.
TEST_F(PlayerWeaponEventsTest, CastStrengthRisesFromTheReadyTimeToTheFullTime)
{
    struct Case {
        std::int32_t ready, full, castTimer;
        float strength;
    };
    const Case cases[] = {
        { 10, 30, 10, 1.f / 20.f }, // just ready: one step's worth, never 0
        { 10, 30, 20, 0.5f },
        { 10, 30, 30, 1.f },
        { 10, 30, 90, 1.f }, // held past the full charge
        { 20, 20, 20, 1.f }, // equal times
        { 0, 0, 0, 1.f }, // an instant skill
        { 30, 10, 30, 1.f }, // a full time before the ready time is full strength, not a negative one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ready << " " << c.full << " " << c.castTimer);
        Skill skill(Skill::FIREBALL);
        skill.minChargeTime = c.ready;
        skill.chargeTime = c.full;
        player.castTimer = c.castTimer;
        EXPECT_FLOAT_EQ(player.getCastStrength(&skill), c.strength);
    }
}

TEST_F(PlayerWeaponEventsTest, PickedUpCoinsHealOneInFourOnlyWithTheAttribute)
{
    struct Case {
        std::int32_t coinHeal, coins;
    };
    const Case cases[] = { { 1, 40 }, { 1, 0 }, { 0, 40 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coinHeal << " " << c.coins);
        player.coinHeal = c.coinHeal;
        // Low enough that even 40 healed coins would end at 50, well under the maximum of 100, so
        // no heal is cut off.
        player.hp = 10.f;
        // What the heal draws: one number per coin.
        seedRandom(77);
        // Replays the heal in advance: with the same seed, each coin takes one random number and
        // heals one point when it is below 0.25. Without the attribute the loop does not run.
        int expected = 0;
        for (int i = 0; c.coinHeal != 0 && i < c.coins; ++i)
            expected += randomFloat() < 0.25f ? 1 : 0;
        // The number that follows the replayed draws; in the two cases that heal nothing it is the
        // first one after the seed.
        const int nextDraw = randomInt();

        auto gold = std::make_shared<Item>(world.level.get(), 64.f, 48.f, Item::GOLD_ITEM_TYPE, 1);
        gold->value = c.coins;
        // Back to the same seed, so that the pickup sees the very numbers counted above. Anything
        // that draws between here and the pickup would break the comparison.
        seedRandom(77);
        EXPECT_FALSE(player.pickUpItem(gold, 0, 1));
        EXPECT_EQ(player.hp, 10.f + static_cast<float>(expected));
        if (expected == 0) {
            EXPECT_EQ(randomInt(), nextDraw) << "no coin, or no attribute: nothing is drawn";
        }
    }
}

// Progress is kept in damage, not in health. At a rate of 0.165 a hit of 100 is worth 16.5 points:
// 16 are paid, which uses up 16 / 0.165 = 96.97 damage, and 3.03 stays for the next hit. The plain
// case pays 7 points and leaves nothing over.
TEST_F(PlayerWeaponEventsTest, LifeStealPaysWholePointsAndKeepsTheRest)
{
    struct Case {
        const char* what;
        std::int32_t lifeSteal;
        bool evilForm, berserk;
        Role role;
        int healed;
        float progress;
    };
    const Case cases[] = {
        { "life steal", 1, false, false, Role::LOCAL, 7, 0.f },
        { "with Evil Transformation", 1, true, false, Role::LOCAL, 16, 100.f - 16.f / 0.165f },
        { "with Berserk and Berserker's Blood 2", 1, false, true, Role::LOCAL, 10, 100.f - 10.f / 0.105f },
        { "on the server's copy", 1, false, false, Role::SERVER, 7, 0.f },
        { "a client's copy heals nobody", 1, false, false, Role::CLIENT, 0, 0.f },
        { "cursed life steal", -1, false, false, Role::LOCAL, 0, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preparation runs as a local player, and the role under test is set just before the
        // hit. The player is shared by all cases, so effects and progress are cleared first.
        setRole(Role::LOCAL);
        player.statusEffects.clear();
        player.lifeStealProgress = 0.f;
        player.lifeSteal = c.lifeSteal;
        player.perks.berserkLevel = c.berserk ? 2 : 0;
        if (c.evilForm)
            player.inflictStatusEffect(STATUS_EVIL_TRANSFORMATION, 600, 1.f, nullptr);
        if (c.berserk)
            player.inflictStatusEffect(STATUS_BERSERK, 600, 1.f, nullptr);
        // Given anew in each case, because the hit takes it away in all roles but the server's.
        player.inflictStatusEffect(STATUS_STEALTH, 1, 0.f, nullptr);
        // Status effects recompute the stats; the heal is measured against a roomy maximum.
        player.maxHp = 100.f;
        player.hp = 50.f;
        // Drops whatever the preparation may have raised, so the count below belongs to the hit
        // alone.
        world.level->gameEvents.clear();
        setRole(c.role);

        player.onWeaponDealtDamage(1, 4, false, 100.f);
        EXPECT_EQ(player.hp, 50.f + static_cast<float>(c.healed));
        EXPECT_NEAR(player.lifeStealProgress, c.progress, 1e-3f);
        // The server's copy heals but keeps its stealth; it raises the event checked below, and
        // the owning client breaks the stealth on receiving it.
        EXPECT_EQ(player.hasStatusEffect(STATUS_STEALTH), c.role == Role::SERVER) << "the hit breaks stealth";
        if (c.role == Role::SERVER) {
            ASSERT_EQ(world.level->gameEvents.size(), 1u);
            const NetGameEvent& event = world.level->gameEvents.front();
            EXPECT_EQ(event.kind, NetGameEvent::WEAPON_DEALT_DAMAGE);
            EXPECT_EQ(event.targetClient, player.playerIndex);
            EXPECT_EQ(event.valueA, 1);
            EXPECT_EQ(event.valueB, 4);
            EXPECT_FALSE(event.flag);
            // The event's amount is an integer field that carries the bits of the float, so the
            // damage arrives exactly and must be cast back, not converted.
            EXPECT_EQ(std::bit_cast<float>(event.amount), 100.f);
        } else {
            EXPECT_TRUE(world.level->gameEvents.empty());
        }
    }
}

TEST_F(PlayerWeaponEventsTest, ABloodyAdherentAtLowHealthHealsOneOnOddDraws)
{
    player.background.type = 25;
    player.hp = 20.f;
    seedRandom(1);
    int heals = 0;
    for (int i = 0; i < 40; ++i) {
        // Measured per hit, since health is put back to 20 after each one to keep the player in
        // the low-health range.
        const float before = player.hp;
        player.onWeaponDealtDamage(0, 4, false, 10.f);
        const float healed = player.hp - before;
        EXPECT_TRUE(healed == 0.f || healed == 1.f);
        heals += healed > 0.f ? 1 : 0;
        player.hp = 20.f;
    }
    // Wide bounds on 40 hits: they show that the heal happens sometimes and not always, without
    // fixing the exact odds.
    EXPECT_GT(heals, 5);
    EXPECT_LT(heals, 35);
    // Only the hits that heal add their 10 damage, and at rate 0 none of it is paid out: 12 heals
    // would leave 120.
    EXPECT_FLOAT_EQ(player.lifeStealProgress, 10.f * static_cast<float>(heals))
        << "a healing step adds to the progress, but its rate is 0";

    // No damage, no draw.
    seedRandom(5);
    // The first number after the seed. Getting it again after the hit proves that the hit took
    // none.
    const int nextDraw = randomInt();
    seedRandom(5);
    player.onWeaponDealtDamage(0, 4, false, 0.f);
    EXPECT_EQ(randomInt(), nextDraw);
}

// Keyframes count from 0, so of 4 the last is number 3. A swing counts only when that keyframe is
// reported as done: each round makes three calls and raises the streak by one.
TEST_F(PlayerWeaponEventsTest, FinishedSwingsBuildABerserkStreakThatAPauseEnds)
{
    player.perks.berserkLevel = 1;
    for (int swing = 1; swing <= 3; ++swing) {
        player.onWeaponDealtDamage(2, 4, true, 5.f); // not the final keyframe
        player.onWeaponDealtDamage(3, 4, false, 5.f); // the final keyframe, not done yet
        player.onWeaponDealtDamage(3, 4, true, 5.f);
        EXPECT_EQ(player.berserkStreak, swing);
        // Each counted swing sets the timer back to 60 rather than adding to it.
        EXPECT_EQ(player.berserkStreakTimer, 60);
    }
    // 59 steps leave one on the timer, and the streak is still whole; the next step drops it to 0
    // in one go, not swing by swing.
    world.run(59);
    EXPECT_EQ(player.berserkStreak, 3);
    world.run(1);
    EXPECT_EQ(player.berserkStreak, 0);

    player.isSkeleton = true;
    player.onWeaponDealtDamage(3, 4, true, 5.f);
    EXPECT_EQ(player.berserkStreak, 0) << "a skeleton builds no streak";
}

// A local player holds the effect himself. The server's copy keeps a record in godfistSwing and
// raises events instead. A client's copy ignores its own unforced calls and acts on forced ones.
TEST_F(PlayerWeaponEventsTest, TheGodfistIsChargedAndSpentOnEachRole)
{
    struct Case {
        Role role;
        bool forced;
        bool effect; // the Godfist effect is present after setGodFist
        bool serverRecord; // godfistSwing
        std::vector<std::int32_t> events; // after setGodFist, then triggerGodFist
        bool glow; // triggerGodFist spawned the glow copies
        float chargeGlow;
    };
    const Case cases[] = {
        { Role::LOCAL, false, true, false, {}, true, 1.f },
        { Role::SERVER, false, false, true, { NetGameEvent::GOD_FIST_ACTIVATE, NetGameEvent::GOD_FIST_TRIGGER }, true,
            1.f },
        { Role::CLIENT, false, false, false, {}, false, 1.f },
        { Role::CLIENT, true, true, false, {}, true, 0.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << roleName(c.role) << (c.forced ? " forced" : ""));
        setRole(Role::LOCAL);
        player.statusEffects.clear();
        player.godfistSwing = false;
        // Starts at 1 so that a call that leaves it alone can be told from the forced one on a
        // client, which sets it to 0.
        player.chargeGlow = 1.f;
        player.chargeGlowOffsets.clear();
        player.facingLeft = true;
        world.level->gameEvents.clear();
        setRole(c.role);

        player.setGodFist(c.forced);
        EXPECT_EQ(player.hasStatusEffect(STATUS_GODFIST), c.effect);
        EXPECT_EQ(player.godfistSwing, c.serverRecord);
        player.triggerGodFist(c.forced);
        EXPECT_EQ(eventKinds(), c.events);
        for (const NetGameEvent& event : world.level->gameEvents)
            EXPECT_EQ(event.targetClient, player.playerIndex);
        EXPECT_EQ(player.chargeGlowOffsets.size(), c.glow ? 9u : 0u);
        // Facing left, behind is to the right: each offset lies within 40 pixels of the point (50,
        // 0). Where no glow was spawned the list is empty and the loop checks nothing.
        for (const sf::Vector2f& offset : player.chargeGlowOffsets)
            EXPECT_LE(std::hypot(offset.x - 50.f, offset.y), 40.f) << "behind a player facing left";
        EXPECT_EQ(player.chargeGlow, c.chargeGlow);
    }
}

// The weapon's hitLanded decides at the end of the swing: a hit gives the effect and keeps the
// three recorded hashes, a miss clears them and gives nothing.
TEST_F(PlayerWeaponEventsTest, AFistComboThatLandsChargesTheGodfistAndAMissForgetsIt)
{
    player.perks.fistDirectionChange = 1;
    player.perks.godfistEnabled = true;
    for (const bool landed : { true, false }) {
        SCOPED_TRACE(landed ? "landed" : "missed");
        player.statusEffects.clear();
        player.comboHashes = { 1u, 2u, 3u };
        // A new weapon for each pass, because the end of a swing marks the old one dead.
        auto fist = weaponWithFlags(Weapon::FLAG_CLOSE_COMBAT);
        fist->hitLanded = landed;
        player.currentWeapon = fist;
        player.isAttacking = true;

        player.onCurrWeaponStopSwinging();
        EXPECT_EQ(player.hasStatusEffect(STATUS_GODFIST), landed);
        EXPECT_EQ(player.comboHashes.size(), landed ? 3u : 0u);
        EXPECT_TRUE(fist->dead) << "an item's weapon is made anew for the next swing";
        EXPECT_EQ(player.currentWeapon, nullptr);
        EXPECT_FALSE(player.isAttacking);
    }

    // The next close-combat swing spends the charged Godfist.
    auto fist = weaponWithFlags(Weapon::FLAG_CLOSE_COMBAT);
    player.currentWeapon = fist;
    // The miss in the second pass left no Godfist, so it is charged by hand before the swing.
    player.setGodFist(false);
    player.comboHashes = { 1u, 2u, 3u };
    player.onSwingStart();
    EXPECT_FALSE(player.hasStatusEffect(STATUS_GODFIST));
    EXPECT_TRUE(player.comboHashes.empty());
    // The nine glow copies are the trace of triggerGodFist, which shows that the effect was spent
    // and not merely removed.
    EXPECT_EQ(player.chargeGlowOffsets.size(), 9u);
}

// At enchant level 1 there is room for one enchantment: a second kind pushes out the first, while
// the same kind shares its slot and keeps the higher level, here 2 over 1.
TEST_F(PlayerWeaponEventsTest, EnchantmentsBeyondTheSlotsEndOldestFirst)
{
    player.perks.enchantLevel = 1;
    player.addEnchantment(2.f, STATUS_FIRE_ENCHANTED);
    player.addEnchantment(1.f, STATUS_FIRE_ENCHANTED);
    ASSERT_TRUE(player.hasStatusEffect(STATUS_FIRE_ENCHANTED));
    EXPECT_EQ(player.getStatusEffect(STATUS_FIRE_ENCHANTED)->level, 2.f) << "the same kind only grows stronger";
    EXPECT_TRUE(player.getStatusEffect(STATUS_FIRE_ENCHANTED)->permanent);

    player.addEnchantment(3.f, STATUS_ICE_ENCHANTED);
    EXPECT_FALSE(player.hasStatusEffect(STATUS_FIRE_ENCHANTED));
    EXPECT_TRUE(player.hasStatusEffect(STATUS_ICE_ENCHANTED));

    player.addEnchantment(3.f, STATUS_BERSERK);
    EXPECT_FALSE(player.hasStatusEffect(STATUS_BERSERK)) << "not an enchantment";
}

TEST_F(PlayerWeaponEventsTest, SpellDamageChargesTheRodInTheMeleeSlotNotAnotherWeaponInUse)
{
    // Put back at the end of the test. The slots hold weak pointers, so the local rod has to live
    // as long as they are in use.
    const std::vector<std::weak_ptr<Item>> savedMeleeSlots = player.inventory.meleeWeapons;
    auto rod = std::make_shared<Item>(nullptr, 0.f, 0.f, 80, 1);
    rod->maxCharges = 8;
    rod->charges = 2;
    player.inventory.meleeWeapons = { rod };
    player.inventory.currMeleeWeaponIndex = 0;
    player.perks.rodRechargeRate = 1;

    // A bow is in use: the rod charges, the bow keeps its own count.
    auto bow = weaponWithFlags(Weapon::FLAG_BOW);
    bow->charges = 0;
    player.currentWeapon = bow;
    player.currentWeaponItem = std::make_shared<Item>(nullptr, 0.f, 0.f, 93, 1);
    // 10 spell damage is worth 5 charges at this rate: 2 + 5 = 7, under the maximum of 8, with no
    // progress left over.
    player.rodSpellSyphon(10.f);
    EXPECT_EQ(rod->charges, 7);
    EXPECT_FLOAT_EQ(player.spellSyphonProgress, 0.f);
    EXPECT_EQ(bow->charges, 0);

    // The rod's own weapon shares the count, never past the maximum.
    auto rodWeapon = weaponWithFlags(0x20);
    rodWeapon->charges = 7;
    player.currentWeapon = rodWeapon;
    player.currentWeaponItem = rod;
    player.rodSpellSyphon(10.f);
    EXPECT_EQ(rod->charges, 8);
    EXPECT_EQ(rodWeapon->charges, 8);
    player.inventory.meleeWeapons = savedMeleeSlots;
}

TEST_F(PlayerWeaponEventsTest, CarryingAndSlingQueries)
{
    EXPECT_FALSE(player.isCarrying());
    player.heldUnit = std::make_shared<HeldUnit>(EntityType::PET_DOG);
    EXPECT_FALSE(player.isCarrying()) << "the pet dog does not count";
    player.heldUnit = std::make_shared<HeldUnit>(EntityType::FAIRY);
    EXPECT_TRUE(player.isCarrying());
    player.heldUnit.reset();

    struct Case {
        std::uint16_t flags;
        bool sling;
    };
    // Either of the bits 0x08 and 0x10 is enough, and both together count as well; 0x40 alone does
    // not.
    const Case cases[] = { { 0x00, false }, { 0x08, true }, { 0x10, true }, { 0x40, false }, { 0x18, true } };
    EXPECT_FALSE(player.hasSlingWeapon()) << "no weapon";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        player.currentWeapon = weaponWithFlags(c.flags);
        EXPECT_EQ(player.hasSlingWeapon(), c.sling);
    }
    player.currentWeapon.reset();
}

// The server's game events for a client's own player reach that player on the client.
class PlayerOwnGameEventsTest : public TempFolderTest {
protected:
    // The level has to be there before the player is seated. Seat 1 is the index the test later
    // gives the client as its own.
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // The client's level: the player it holds is the client's.
        giveEngineLevel(engine).isClientSide = true;
        player = seatPlayer(engine, 1);
    }
    // One SV_GAME_EVENTS message with the events, as the client receives it.
    void receive(ClientConnection& client, const std::vector<NetGameEvent>& events)
    {
        // The layout is the message type in 8 bits, the number of events in 8 bits, then the
        // events one after another. The count field limits one message to 255 events.
        Message out(Netchan::MAX_MESSAGE_SIZE);
        out.writeBits(SV_GAME_EVENTS, 8);
        out.writeBits(static_cast<std::int32_t>(events.size()), 8);
        for (const NetGameEvent& event : events)
            writeGameEvent(out, event);
        Message in(out.getData(), out.getSize());
        // Two 32-bit reads move past what stands ahead of the type, so that dispatchMessage starts
        // at the type itself. Without them it would take the wrong bits for it.
        in.readBits(32, true);
        in.readBits(32, true);
        client.dispatchMessage(in, sf::IpAddress::LocalHost, 27015);
    }
    static NetGameEvent event(NetGameEvent::Kind kind)
    {
        NetGameEvent made;
        made.kind = kind;
        return made;
    }
    // Bound to the loopback address, so the connection stays on this machine.
    static ClientConnectionSettings quietClient()
    {
        ClientConnectionSettings settings;
        settings.bindAddress = sf::IpAddress::LocalHost;
        settings.libraryLookupFallback = false;
        return settings;
    }

    GameEngine engine;
    std::shared_ptr<EnginePlayer> player;
};

TEST_F(PlayerOwnGameEventsTest, TheClientsOwnPlayerTakesTheGodfistAndTheDivineAura)
{
    ClientConnection client(engine, quietClient());
    // The state and the player index are set by hand in place of a real join; the index must match
    // the seated player for the events to reach him.
    client.netState = ClientConnection::CLIENT_IN_GAME;
    client.myPlayerIndex = 1;
    // The events apply in the order of the list. The trigger spawns the glow but does not take the
    // effect away, so the Godfist is still there afterwards, until GOD_FIST_DEACTIVATE below.
    receive(client, { event(NetGameEvent::GOD_FIST_ACTIVATE), event(NetGameEvent::DIVINE_WEAPON_ACTIVATE),
                        event(NetGameEvent::GOD_FIST_TRIGGER) });
    EXPECT_TRUE(player->hasStatusEffect(STATUS_GODFIST));
    EXPECT_TRUE(player->hasStatusEffect(STATUS_DIVINE_AURA));
    // Same result as the forced call on a client's copy in the test of the roles above: glow at 0
    // and nine copies.
    EXPECT_EQ(player->chargeGlow, 0.f);
    EXPECT_EQ(player->chargeGlowOffsets.size(), 9u);

    player->inflictStatusEffect(STATUS_STEALTH, 1, 0.f, nullptr);
    NetGameEvent dealt = event(NetGameEvent::WEAPON_DEALT_DAMAGE);
    dealt.valueA = 2;
    dealt.valueB = 4;
    // Packed as the server's copy does it: the bits of 12.5, not the number 12.
    dealt.amount = std::bit_cast<std::int32_t>(12.5f);
    receive(client, { event(NetGameEvent::GOD_FIST_DEACTIVATE), dealt });
    EXPECT_FALSE(player->hasStatusEffect(STATUS_GODFIST));
    EXPECT_FALSE(player->hasStatusEffect(STATUS_STEALTH)) << "the weapon's hit breaks the stealth";

    // Without its own player the client logs what it could not apply.
    client.myPlayerIndex = 3;
    receive(client, { event(NetGameEvent::GOD_FIST_TRIGGER) });
    EXPECT_TRUE(logContains("Client::onReceiveGameEvents: myPlayer is null (NET_EVENT_GOD_FIST_TRIGGER)"));
}

} // namespace
