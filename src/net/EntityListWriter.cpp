#include "net/EntityListWriter.h"

#include "entity/EntityFactory.h"
#include "net/Snapshot.h"
#include "net/wire/Message.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// What a record is for, most urgent first.
enum Urgency : std::uint8_t {
    // A player's change: the other players' copies follow each of its states, and a fight's stream of arrivals
    // and removals (the trails of its embers) must not hold them where the player was seconds ago.
    PLAYER_CHANGE = 0,
    // An arrival, a removal, or an id that names another kind: the client's set of entities.
    MEMBERSHIP = 1,
    // A near entity's change, or a far one that must go out so that the client does not step back.
    PROMPT = 2,
    // A far entity's change on its turn or out of tolerance.
    FAR_CHANGE = 3,
};

// One number of the merged lists.
struct Planned {
    const EntityState* from = nullptr; // the base state, if the base has the number
    bool hasTo = false; // the update has the number
    EntityState to; // the state to write for it: the server's, or for a far entity in whole pixels
    bool write = false;
    bool chosen = false;
    std::uint8_t urgency = MEMBERSHIP;
    int32_t bits = 0;
};

bool sameOnTheWire(const EntityState& a, const EntityState& b)
{
    return a.number == b.number && Snapshot::lastChangedField(a, b) == 0;
}

bool onlyPlaceDiffers(const EntityState& from, const EntityState& to)
{
    EntityState placed = to;
    placed.x = from.x;
    placed.y = from.y;
    return Snapshot::lastChangedField(from, placed) == 0;
}

float wholePixels(float v)
{
    // Far past any level the fraction is gone already; +0 turns -0 into 0, which costs one bit.
    if (!std::isfinite(v) || std::fabs(v) >= 8388608.f)
        return v;
    return std::round(v) + 0.f;
}

} // namespace

EntityListWriter::EntityListWriter()
    : latest_(static_cast<size_t>(Snapshot::MAX_ENTITIES))
    , withheld_(static_cast<size_t>(Snapshot::MAX_ENTITIES))
    , effectSends_(static_cast<size_t>(Snapshot::MAX_ENTITIES), 0)
{
}

void EntityListWriter::limitEffectSends(bool lagging)
{
    effectSendLimit_ = lagging ? MAX_EFFECT_SENDS : 0;
}

bool EntityListWriter::gaveUpOn(int32_t number) const
{
    return number >= 0 && static_cast<size_t>(number) < effectSends_.size()
        && effectSends_[static_cast<size_t>(number)] == GIVEN_UP;
}

void EntityListWriter::reset()
{
    for (EntityState& state : latest_)
        state.number = -1;
    for (EntityState& state : withheld_)
        state.number = -1;
    std::fill(effectSends_.begin(), effectSends_.end(), 0);
}

EntityRelevance EntityListWriter::relevanceOf(
    float x, float y, float width, float height, float viewerX, float viewerY)
{
    const bool nearX = x + width >= viewerX - NEAR_HALF_WIDTH && x <= viewerX + NEAR_HALF_WIDTH;
    const bool nearY = y + height >= viewerY - NEAR_HALF_HEIGHT && y <= viewerY + NEAR_HALF_HEIGHT;
    // A box that cannot be placed (not a number) counts as near.
    if (std::isnan(x + width + y + height + viewerX + viewerY))
        return EntityRelevance::NEAR;
    return nearX && nearY ? EntityRelevance::NEAR : EntityRelevance::FAR;
}

EntityRelevance EntityListWriter::carriedRelevanceOf(
    float x, float y, float width, float height, float viewerX, float viewerY)
{
    const bool onX = x + width >= viewerX - VIEW_HALF_WIDTH && x <= viewerX + VIEW_HALF_WIDTH;
    const bool onY = y + height >= viewerY - VIEW_HALF_HEIGHT && y <= viewerY + VIEW_HALF_HEIGHT;
    // A box that cannot be placed (not a number) counts as near.
    if (std::isnan(x + width + y + height + viewerX + viewerY))
        return EntityRelevance::NEAR_COARSE;
    return onX && onY ? EntityRelevance::NEAR_COARSE : EntityRelevance::FAR;
}

EntityState EntityListWriter::coarse(const EntityState& state)
{
    EntityState out = state;
    out.x = wholePixels(state.x);
    out.y = wholePixels(state.y);
    return out;
}

EntityState EntityListWriter::withMotionOf(const EntityState& state, const EntityState& motion)
{
    EntityState out = state;
    out.x = motion.x;
    out.y = motion.y;
    out.dx = motion.dx;
    out.dy = motion.dy;
    return out;
}

EntityState EntityListWriter::withOwnPaceOf(const EntityState& state, const EntityState& held)
{
    EntityState out = state;
    out.dx = held.dx;
    out.dy = held.dy;
    if (state.type < 0 || state.type > 255)
        return out;
    const auto& paced = EntityFactory::getKind(static_cast<EntityType>(state.type)).copyPacedBits;
    std::uint32_t* words[] = { &out.flags, &out.flags2, &out.flags3, &out.flags4, &out.flags5, &out.flags6 };
    const std::uint32_t heldWords[] = { held.flags, held.flags2, held.flags3, held.flags4, held.flags5, held.flags6 };
    for (size_t i = 0; i < paced.size(); ++i)
        *words[i] = (*words[i] & ~paced[i]) | (heldWords[i] & paced[i]);
    return out;
}

bool EntityListWriter::withinTolerance(const EntityState& shown, const EntityState& now, float tolerance)
{
    for (const float steps : { 0.f, static_cast<float>(STEPS_PER_UPDATE) }) {
        const float ex = (now.x - shown.x) + steps * (now.dx - shown.dx);
        const float ey = (now.y - shown.y) + steps * (now.dy - shown.dy);
        // A field that is not a number never counts as close.
        if (!(std::fabs(ex) <= tolerance && std::fabs(ey) <= tolerance))
            return false;
    }
    return true;
}

EntityListWriter::Result EntityListWriter::write(Message& message, const Snapshot* base, Snapshot& snapshot,
    int32_t frame, const std::vector<EntityRelevance>& relevance, int32_t bitLimit)
{
    constexpr int32_t NONE = 99999;
    const auto known = [](int32_t number) { return number >= 0 && number < Snapshot::MAX_ENTITIES; };
    const auto relevanceOfNumber = [&](int32_t number) {
        return number >= 0 && static_cast<size_t>(number) < relevance.size() ? relevance[static_cast<size_t>(number)]
                                                                              : EntityRelevance::NEAR;
    };
    // A copy the client holds of an unused entity is kept like a far one.
    const auto isFar = [&](int32_t number) {
        const EntityRelevance r = relevanceOfNumber(number);
        return r == EntityRelevance::FAR || r == EntityRelevance::UNUSED;
    };
    // An arrival waits while unused, and for good once it has waited: unless the previous update carried it
    // (its client may hold it; leaving it out would take it away).
    const auto holdsBackArrival = [&](const EntityState& state) {
        const int32_t number = state.number;
        if (!known(number) || latest_[static_cast<size_t>(number)].number >= 0)
            return false;
        return sameOnTheWire(withheld_[static_cast<size_t>(number)], state)
            || relevanceOfNumber(number) == EntityRelevance::UNUSED;
    };
    // An effect given up stays given up while the server holds it, whatever the connection's grade does
    // meanwhile: sent again, it would play again where the client has let its copy go.
    const auto givesUp = [&](const EntityState& state) {
        if (state.type != static_cast<int32_t>(EntityType::NET_EVENT) || !known(state.number))
            return false;
        std::uint8_t& sends = effectSends_[static_cast<size_t>(state.number)];
        if (effectSendLimit_ > 0 && sends >= effectSendLimit_)
            sends = GIVEN_UP;
        return sends == GIVEN_UP;
    };
    const auto onTurn = [&](int32_t number) {
        const int64_t phase = (static_cast<int64_t>(frame) + number) % FAR_REFRESH_UPDATES;
        return phase == 0;
    };

    Result result;
    const int32_t baseCount = base ? base->count : 0;
    std::vector<Planned> plan;
    plan.reserve(static_cast<size_t>(snapshot.count + baseCount));

    int32_t newIndex = 0;
    int32_t oldIndex = 0;
    while (newIndex < snapshot.count || oldIndex < baseCount) {
        const EntityState* to = newIndex < snapshot.count ? &snapshot.entities[static_cast<size_t>(newIndex)] : nullptr;
        const EntityState* from = oldIndex < baseCount ? &base->entities[static_cast<size_t>(oldIndex)] : nullptr;
        const int32_t newNum = to ? to->number : NONE;
        const int32_t oldNum = from ? from->number : NONE;
        Planned p;
        if (newNum <= oldNum) {
            p.hasTo = true;
            p.to = isFar(newNum) || relevanceOfNumber(newNum) == EntityRelevance::NEAR_COARSE ? coarse(*to) : *to;
            if (newNum == oldNum && relevanceOfNumber(newNum) == EntityRelevance::OWN)
                p.to = withMotionOf(*to, *from);
            if (newNum == oldNum && relevanceOfNumber(newNum) == EntityRelevance::SELF_PLACED) {
                p.to = coarse(*to);
                // Between its turns the copy keeps the newest velocity and paced bits it may hold.
                const EntityState& held = known(newNum) && latest_[static_cast<size_t>(newNum)].number == newNum
                    ? latest_[static_cast<size_t>(newNum)]
                    : *from;
                if (!onTurn(newNum) && held.type == to->type)
                    p.to = withOwnPaceOf(p.to, held);
            }
        }
        if (newNum < oldNum) {
            if (givesUp(*to)) {
                ++result.givenUp;
            } else if (holdsBackArrival(*to)) {
                withheld_[static_cast<size_t>(newNum)] = *to;
                ++result.withheld;
            } else {
                p.write = true;
            }
            ++newIndex;
        } else if (oldNum < newNum) {
            p.from = from;
            p.write = true;
            ++oldIndex;
        } else {
            p.from = from;
            ++newIndex;
            ++oldIndex;
            if (givesUp(p.to)) {
                // A client that took one of the updates which carried it and then one which gave it up has
                // let its copy go (it played when it came); a base that has it must not bring it back to play
                // again.
                p.hasTo = false;
                p.write = true;
                ++result.givenUp;
            } else if (Snapshot::lastChangedField(*from, p.to) == 0) {
                // Unchanged: the client's base already says it.
            } else if (from->type != p.to.type) {
                p.write = true;
            } else if (relevanceOfNumber(newNum) == EntityRelevance::SELF_PLACED && onlyPlaceDiffers(*from, p.to)
                && std::fabs(p.to.x - from->x) <= SELF_PLACED_TOLERANCE
                && std::fabs(p.to.y - from->y) <= SELF_PLACED_TOLERANCE && known(newNum)
                && sameOnTheWire(latest_[static_cast<size_t>(newNum)], *from)) {
                // Only its place changed, and by less than its copy lets stray: the client keeps what it holds.
                ++result.deferred;
            } else if (relevanceOfNumber(newNum) == EntityRelevance::NEAR_COARSE
                && Snapshot::lastChangedField(*from, withMotionOf(p.to, *from)) == 0
                && withinTolerance(*from, p.to, NEAR_MOTION_TOLERANCE) && known(newNum)
                && sameOnTheWire(latest_[static_cast<size_t>(newNum)], *from)) {
                // Only its motion changed, and its copy stays where it shows it within the half pixel.
                ++result.deferred;
            } else if (!isFar(newNum)) {
                p.write = true;
                p.urgency = p.to.type == static_cast<int32_t>(EntityType::PLAYER) ? PLAYER_CHANGE : PROMPT;
            } else if (onTurn(newNum) || !withinTolerance(*from, *to)) {
                p.write = true;
                p.urgency = FAR_CHANGE;
            } else if (known(newNum) && sameOnTheWire(latest_[static_cast<size_t>(newNum)], *from)) {
                ++result.deferred;
            } else {
                // The previous update recorded a newer state than the base: leaving the entity out now would
                // take a client that has that update back to the base's.
                p.write = true;
                p.urgency = PROMPT;
            }
        }
        if (p.write)
            p.bits = Snapshot::deltaEntityBits(p.from, p.hasTo ? &p.to : nullptr);
        plan.push_back(std::move(p));
    }

    // Choose what fits, most urgent first; the rest waits.
    const int32_t room = bitLimit - message.getBitCursor()
        - Message::codedLength(Snapshot::END_OF_LIST, Snapshot::NUMBER_BITS);
    int64_t wanted = 0;
    for (const Planned& p : plan)
        wanted += p.write ? p.bits : 0;
    if (wanted <= room) {
        for (Planned& p : plan)
            p.chosen = p.write;
    } else {
        std::vector<size_t> order;
        for (size_t i = 0; i < plan.size(); ++i)
            if (plan[i].write)
                order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
            [&plan](size_t a, size_t b) { return plan[a].urgency < plan[b].urgency; });
        int64_t used = 0;
        for (size_t i : order) {
            if (used + plan[i].bits > room)
                continue;
            used += plan[i].bits;
            plan[i].chosen = true;
        }
    }

    // Write in number order, and record what the client will hold.
    std::vector<EntityState> recorded;
    recorded.reserve(plan.size());
    for (const Planned& p : plan) {
        if (p.chosen) {
            Snapshot::writeDeltaEntity(message, p.from, p.hasTo ? &p.to : nullptr);
            ++result.records;
            if (!p.from && p.hasTo && p.to.type == static_cast<int32_t>(EntityType::NET_EVENT) && known(p.to.number)) {
                std::uint8_t& sends = effectSends_[static_cast<size_t>(p.to.number)];
                if (sends < GIVEN_UP - 1)
                    ++sends;
            }
            if (p.hasTo)
                recorded.push_back(p.to);
            continue;
        }
        if (p.write)
            ++result.leftOut;
        // Left out or not named: the client keeps the base's state; an arrival that waits is not there yet.
        if (p.from)
            recorded.push_back(*p.from);
    }
    message.writeBits(Snapshot::END_OF_LIST, Snapshot::NUMBER_BITS);

    // A number the server no longer holds frees its place among the held-back arrivals.
    std::vector<bool> present(withheld_.size(), false);
    for (int32_t i = 0; i < snapshot.count; ++i) {
        const int32_t number = snapshot.entities[static_cast<size_t>(i)].number;
        if (known(number))
            present[static_cast<size_t>(number)] = true;
    }
    for (size_t number = 0; number < withheld_.size(); ++number) {
        if (!present[number]) {
            withheld_[number].number = -1;
            effectSends_[number] = 0;
        }
    }

    // One state per number: no more than the snapshot holds, unless numbers outside the range were given.
    const size_t kept = std::min(recorded.size(), snapshot.entities.size());
    std::copy(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(kept), snapshot.entities.begin());
    snapshot.count = static_cast<int32_t>(kept);
    for (EntityState& state : latest_)
        state.number = -1;
    for (const EntityState& state : recorded)
        if (known(state.number))
            latest_[static_cast<size_t>(state.number)] = state;
    return result;
}
