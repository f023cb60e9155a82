#include "net/CopyFields.h"

#include "bosses/BossFinal.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityState.h"
#include "entity/StatusEffect.h"
#include "entity/Unit.h"
#include "game/GameEngine.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemStateBits.h"
#include "player/Player.h"
#include "player/PlayerKinds.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

namespace copy_fields {

namespace {

// Hit points travel as a float's bits; a copy gives back what it was given, so only a value it changed differs.
bool sameHp(float sent, float kept)
{
    // No hit points are no hit points, however far below nothing the blow went.
    if (sent <= 0.f && kept <= 0.f)
        return true;
    if (std::isnan(sent) || std::isnan(kept))
        return std::isnan(sent) == std::isnan(kept);
    return std::fabs(sent - kept) <= 0.001f;
}

// Hit points in whole points for the report (0 for none or a value that is no number).
std::uint32_t wholePoints(float hp)
{
    return std::isfinite(hp) && hp > 0.f ? static_cast<std::uint32_t>(std::lround(std::min(hp, 1.0e9f))) : 0u;
}

// The final boss's cast count in its second word, and whether a copy's count keeps a sent one: the same count, or
// both casting with counts within the copy's slack.
constexpr std::uint32_t CAST_COUNT_BITS = 0xFFu << 16;
bool castCountKept(std::uint32_t sent, std::uint32_t kept)
{
    const std::uint32_t sentCount = (sent & CAST_COUNT_BITS) >> 16;
    const std::uint32_t keptCount = (kept & CAST_COUNT_BITS) >> 16;
    if (sentCount == keptCount)
        return true;
    const bool bothCast = (sent >> 28) == BossFinal::MODE_CAST && (kept >> 28) == BossFinal::MODE_CAST;
    return bothCast && std::max(sentCount, keptCount) - std::min(sentCount, keptCount) <= BossFinal::CAST_COUNT_SLACK;
}

// A kind and a count per place, for a whole list of places (an empty place is kind -1).
using Holding = std::vector<std::pair<std::int32_t, std::int32_t>>;

void hold(Holding& out, const std::shared_ptr<Item>& item)
{
    if (item)
        out.emplace_back(item->itemType, item->count);
    else
        out.emplace_back(-1, 0);
}

Holding gridOf(const Inventory& inventory)
{
    Holding out;
    for (int column = 0; column < Inventory::GRID_COLUMNS; ++column)
        for (int row = 0; row < Inventory::GRID_ROWS; ++row)
            hold(out, inventory.items[column][row]);
    return out;
}

Holding equipmentOf(const Inventory& inventory)
{
    Holding out;
    for (const std::shared_ptr<Item>& item : inventory.equipment) {
        hold(out, item);
        out.back().second = 0; // worn equipment is one piece; its count says nothing
    }
    return out;
}

} // namespace

std::vector<FieldLost> stateFieldsLost(const std::vector<const EntityState*>& sent, Entity& copy)
{
    std::vector<FieldLost> lost;
    if (sent.empty() || !sent.front())
        return lost;
    const EntityState kept = copy.getEntityState();
    // An effect that has ended stays in a unit's list, fading, until the unit's next step drops it, and its state
    // still names it until then: on either side it may be named or already gone, so the copy's status effects are
    // also read without the ended ones.
    EntityState keptActive = kept;
    if (const auto* unit = dynamic_cast<const Unit*>(&copy)) {
        std::uint32_t words[2] = { 0u, 0u };
        for (const std::unique_ptr<StatusEffect>& effect : unit->statusEffects)
            if (effect && !effect->ended && effect->type >= 0 && effect->type < 64)
                words[effect->type / 32] |= 1u << (effect->type % 32);
        keptActive.statusEffectFlags = words[0];
        keptActive.statusEffectFlags2 = words[1];
    }
    // The bits the kind's copies run at their own pace count as kept whatever they say.
    std::array<std::uint32_t, 6> paced = EntityFactory::getKind(copy.type).copyPacedBits;
    if (copy.type == EntityType::ITEM) {
        const std::shared_ptr<Entity> holder = static_cast<const Item&>(copy).owner.lock();
        if (holder && holder->locallyControlled)
            paced[1] |= item_state::WORN_BITS;
    }
    // A hit on this machine's own player is judged here: a projectile stuck in him is stuck (flags bit 1) in a unit
    // (flags3 bit 1) whatever the server's says.
    if (copy.type == EntityType::PROJECTILE) {
        const std::shared_ptr<Unit>& stuckIn = static_cast<const Projectile&>(copy).stuckIn;
        if (stuckIn && stuckIn->locallyControlled) {
            paced[0] |= 1u << 1;
            paced[2] |= 1u << 1;
        }
    }
    // A player's copy that holds the stun status effect is stunned by the effect's own step, on its own machine's
    // time, as his own client is; the server's record of a client's player takes the stun from that client's report a
    // line's delay later. While the copy or a state it was sent holds the effect, the stunned bit is the effect's.
    if (copy.type == EntityType::PLAYER) {
        const std::uint32_t stun = 1u << STATUS_STUNNED;
        const bool effectHeld = (kept.statusEffectFlags & stun) != 0
            || std::any_of(sent.begin(), sent.end(),
                [&](const EntityState* state) { return state && (state->statusEffectFlags & stun) != 0; });
        if (effectHeld)
            paced[0] |= playerStunnedStateBit();
        // A copy swimming in water stands for a moment on a body it comes down on (a creature, another player's
        // copy): this machine's collision between two states sets it on the ground, where the server's swims on.
        if (!copy.locallyControlled && (kept.flags & playerInFluidStateBit()) != 0)
            paced[0] |= playerOnGroundStateBit();
    }
    // A projectile the server sends once (a trap's dart: its state is taken at the throw and then frozen) takes that
    // state and flies on by itself: its facing, stuck, on-ground, weightless, in-water and stuck-facing bits and its
    // marks of a changed state and of a unit it is stuck in (flags3 bits 0 and 1) are its own flight's, not the
    // state's. It is judged on what it keeps of the state: its kind, size, gravity, team, thrower and damage.
    if (copy.type == EntityType::PROJECTILE && (sent.front()->flags3 & (1u << 2)) != 0
        && static_cast<const Projectile&>(copy).sendStateOnce) {
        paced[0] |= (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 7);
        paced[2] |= (1u << 0) | (1u << 1);
    }
    // A beam's copy eases its width towards each width it is sent, so that the beam does not jump between updates:
    // its width lies between the widths it was sent (and the one it eased from) rather than on one of them. It is
    // held to the span of those sent, so a width the copy never moves towards still counts. It goes half the way
    // with each state it takes, so after the states given it lies within 2^-n of their span (widths run from 0 to 1)
    // however far off the width it eased from was.
    bool beam = false;
    bool easedWidthKept = false;
    if (copy.type == EntityType::SPELL) {
        const int spell = static_cast<const SpellEntity&>(copy).spellType;
        if (spell == SpellEntity::LIGHTBEAM || spell == SpellEntity::LIGHTNINGBEAM) {
            beam = true;
            paced[1] = ~0u;
            const float width = std::bit_cast<float>(kept.flags2);
            float low = INFINITY;
            float high = -INFINITY;
            for (const EntityState* state : sent)
                if (state) {
                    const float w = std::bit_cast<float>(state->flags2);
                    low = std::min(low, w);
                    high = std::max(high, w);
                }
            const float easing = std::ldexp(1.f, -static_cast<int>(std::min<std::size_t>(sent.size(), 20)));
            const float slack = std::max(easing, 0.001f);
            easedWidthKept = std::isfinite(width) && width >= low - slack && width <= high + slack;
        }
    }
    // The final boss's copy counts a cast on by itself between states and takes the count it is sent only once its
    // own runs more than BossFinal::CAST_COUNT_SLACK off (a line's wavering shifts the two): while the copy and a
    // state it was sent both cast, its count (flags2 bits 16 to 23) is held to within that slack of the sent one.
    bool castCount = false;
    if (copy.type == EntityType::FINAL_BOSS) {
        castCount = true;
        paced[1] |= CAST_COUNT_BITS;
    }
    const auto pace = [&](std::size_t word) { return word < paced.size() ? ~paced[word] : ~0u; };
    using Word = std::uint32_t (*)(const EntityState&);
    const std::pair<const char*, Word> words[] = {
        { "flags", [](const EntityState& s) { return s.flags; } },
        { "flags2", [](const EntityState& s) { return s.flags2; } },
        { "flags3", [](const EntityState& s) { return s.flags3; } },
        { "flags4", [](const EntityState& s) { return s.flags4; } },
        { "flags5", [](const EntityState& s) { return s.flags5; } },
        { "flags6", [](const EntityState& s) { return s.flags6; } },
        { "owner", [](const EntityState& s) { return static_cast<std::uint32_t>(s.owner); } },
        { "statusEffects", [](const EntityState& s) { return s.statusEffectFlags; } },
        { "statusEffects", [](const EntityState& s) { return s.statusEffectFlags2; } },
    };
    const auto anySent = [&](auto same) {
        return std::any_of(sent.begin(), sent.end(), [&](const EntityState* state) { return state && same(*state); });
    };
    for (std::size_t w = 0; w < std::size(words); ++w) {
        const auto& name = words[w].first;
        const auto& word = words[w].second;
        const std::uint32_t held = pace(w);
        const std::uint32_t mine = word(kept);
        const std::uint32_t mineActive = word(keptActive);
        if (anySent([&](const EntityState& state) {
                return ((word(state) ^ mine) & held) == 0 || ((word(state) ^ mineActive) & held) == 0;
            }))
            continue;
        if (lost.empty() || lost.back().field != name)
            lost.push_back({ name, word(*sent.front()), mine });
    }
    if (castCount && !anySent([&](const EntityState& state) { return castCountKept(state.flags2, kept.flags2); })
        && std::none_of(lost.begin(), lost.end(), [](const FieldLost& l) { return l.field == "flags2"; })) {
        const auto at = std::find_if(lost.begin(), lost.end(), [](const FieldLost& l) { return l.field > "flags2"; });
        lost.insert(at, { "flags2", sent.front()->flags2, kept.flags2 });
    }
    if (beam && !easedWidthKept) {
        const auto at = std::find_if(lost.begin(), lost.end(), [](const FieldLost& l) { return l.field > "flags2"; });
        lost.insert(at, { "flags2", sent.front()->flags2, kept.flags2 });
    }
    if (!anySent([&](const EntityState& state) { return sameHp(state.hp, kept.hp); }))
        lost.push_back({ "hp", wholePoints(sent.front()->hp), wholePoints(kept.hp) });
    return lost;
}

PlayerRecord playerRecordOf(const Player& player)
{
    return { player.baseStats, player.bonusStats, player.experienceLevel, gridOf(player.inventory),
        equipmentOf(player.inventory) };
}

std::vector<std::string> playerFieldsDiffering(const Player& server, const Player& client)
{
    return playerFieldsDiffering(playerRecordOf(server), { playerRecordOf(client) });
}

std::vector<std::string> playerFieldsDiffering(const PlayerRecord& record, const std::vector<PlayerRecord>& leader)
{
    std::vector<std::string> differing;
    const auto differs = [&](auto field) {
        return std::none_of(
            leader.begin(), leader.end(), [&](const PlayerRecord& led) { return field(led) == field(record); });
    };
    if (differs([](const PlayerRecord& r) { return r.baseStats; }))
        differing.emplace_back("baseStats");
    if (differs([](const PlayerRecord& r) { return r.bonusStats; }))
        differing.emplace_back("bonusStats");
    if (differs([](const PlayerRecord& r) { return r.level; }))
        differing.emplace_back("level");
    if (differs([](const PlayerRecord& r) { return r.items; }))
        differing.emplace_back("items");
    if (differs([](const PlayerRecord& r) { return r.equipment; }))
        differing.emplace_back("equipment");
    return differing;
}

PartyRecord partyRecordOf(const GameEngine& engine)
{
    return { std::clamp(engine.gold, 0, 65535), engine.experience, engine.partyLevel };
}

std::vector<std::string> partyFieldsDiffering(const PartyRecord& server, const PartyRecord& client)
{
    std::vector<std::string> differing;
    if (server.gold != client.gold)
        differing.emplace_back("gold");
    if (server.experience != client.experience)
        differing.emplace_back("experience");
    if (server.partyLevel != client.partyLevel)
        differing.emplace_back("partyLevel");
    return differing;
}

} // namespace copy_fields
