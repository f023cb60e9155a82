#pragma once

#include "entity/EntityState.h"

#include <cstdint>
#include <vector>

class Message;
class Snapshot;

// How near an entity is to what one client shows.
enum class EntityRelevance : std::uint8_t {
    // On the client's screen or about to come onto it (and every player): each change goes out in the next
    // update, exactly as the server holds it.
    NEAR,
    // Well off the client's screen: changes may wait a few updates, and the position goes in whole pixels.
    FAR,
    // The client's own player: the client steps it and the server's copy follows its reports, so its place and
    // velocity are the client's; an update carries only the rest of its state.
    OWN,
    // Something the client would neither show nor play (an effect it made itself, or one out of its sight and
    // hearing): it does not arrive while it is so, and once held back it stays held back for as long as it
    // lives. A copy the client already holds is kept as a far one.
    UNUSED,
    // Near, and a creature whose copy moves by itself between states (with the velocity it was given, or carried
    // along by the copy in front of it): each change goes out in the next update like a near one's, its place in
    // whole pixels; the copy's own motion covers the fraction. A change of its place and velocity alone that
    // keeps the copy within NEAR_MOTION_TOLERANCE of the server's until the next update is not one. An effect
    // (a sound, a burst of particles) is sent so too: it plays where it arrives.
    NEAR_COARSE,
    // Near, and an entity whose copy moves itself between states and takes a state's place only to put back a
    // copy that strayed (Entity::copyPlacesItself): its velocity and the bits its kind runs at the copy's own
    // pace go out on its turn (one update in FAR_REFRESH_UPDATES), the client keeping what it holds of them
    // meanwhile; a change of place alone waits while the place stays within SELF_PLACED_TOLERANCE of the one the
    // client holds; every other change goes out in the next update like a near one's, its place in whole pixels.
    SELF_PLACED,
};

// The entity list of the game updates to one client: which records an update carries and how exactly.
//
// An update names only what the client's copy of the base snapshot does not already say: entities that arrived
// or left, and entities whose state differs from the base. An entity the list does not name keeps its base
// state on the client (which applies every entity of every snapshot it stores), and the snapshot the server
// records for the update keeps the base state for it too, so that the next delta is coded against what the
// client holds.
//
// Near entities and players go out whenever they change (near creatures in whole pixels); the client's own player
// without its place and velocity; a near entity whose copy places itself with its velocity and paced bits on its
// turn, and its place once it strays. A far entity that changed is written on its turn (one
// update in FAR_REFRESH_UPDATES, the turns of different entities spread over the updates), at once when the
// position the client shows would stray more than FAR_TOLERANCE pixels from the server's during the next
// update, and always in whole pixels. Held back, it keeps the base state in the recorded snapshot; that is only
// allowed while the base state is the one the previous update recorded, so that no update takes a client back
// to an older state than one it may already show. Arrivals and removals are never held back.
//
// What does not fit in the message is left for the next update in order of urgency: the players' changes go first
// (a handful of records the other players' copies follow), then arrivals, removals and kind changes, then near
// changes and the writes that keep a client from stepping back, then far changes.
//
// Lives on the server thread with its client's record.
class EntityListWriter {
public:
    // Near: an entity's box reaches within this many pixels of the centre of the client's player on each axis.
    // The client's world view is 640 x 360 pixels (a wide window shows up to about 860 across) around its
    // player, with a camera that trails the player a little.
    static constexpr float NEAR_HALF_WIDTH = 480.f;
    static constexpr float NEAR_HALF_HEIGHT = 300.f;
    // What the client's view shows at most around the centre of its player (the widest window, and the camera's
    // trail behind a falling player). An entity whose copy is carried along by another's counts as near only
    // within it: off the view its copy is nothing anybody sees, and the one it follows brings it along (its
    // state has no velocity to tell where it goes, so a far one out of tolerance would go out every update).
    static constexpr float VIEW_HALF_WIDTH = 440.f;
    static constexpr float VIEW_HALF_HEIGHT = 200.f;
    // A far entity's changes wait at most this many updates.
    static constexpr int32_t FAR_REFRESH_UPDATES = 4;
    // The most a far entity's shown position may stray, in pixels, before it is written out of turn: half a tile.
    // Nobody sees it stray (the near box reaches past the view), and it is placed exactly once it comes near.
    static constexpr float FAR_TOLERANCE = 8.f;
    // The most a near creature's copy may stray, in pixels, through a change of its motion alone that is not
    // written: the half pixel its whole-pixel place may already be off by (a creature at rest whose speed is
    // still dying away).
    static constexpr float NEAR_MOTION_TOLERANCE = 0.5f;
    // The most a self-placed entity's place may stray, in pixels, before it is written: half of what its copy
    // lets stray, so that a copy following the server's within the other half never takes an older place back.
    static constexpr float SELF_PLACED_TOLERANCE = FAR_TOLERANCE / 2.f;
    // Game steps between two updates, for the position a client's copy extrapolates to.
    static constexpr int32_t STEPS_PER_UPDATE = 3;
    // To a client whose connection lags, the most updates that carry an effect (a sound, a burst, a shake) before
    // the client has acknowledged one of them. An effect plays when its copy arrives and its copy does nothing
    // after; until the acknowledgement comes back every update writes it whole again, and on a lossy line with a
    // long way back that was most of what an update carried in a busy fight. Past this many it is given up for
    // that client: each more would come later still, and the chance that none of them arrived is the line's loss
    // to this power.
    static constexpr int32_t MAX_EFFECT_SENDS = 3;

    struct Result {
        // Records written: changes, arrivals and removals.
        int32_t records = 0;
        // Far entities whose changes wait for their turn.
        int32_t deferred = 0;
        // Records that did not fit in the message.
        int32_t leftOut = 0;
        // Arrivals held back as unused to the client.
        int32_t withheld = 0;
        // Effects given up for the client (MAX_EFFECT_SENDS), held back or taken off the client's list.
        int32_t givenUp = 0;
    };

    EntityListWriter();

    // Forgets what earlier updates recorded.
    void reset();

    // Writes the entity list of the update of `frame` and its end mark, coded against base (null: none, every
    // entity is new). snapshot holds the update's states, sorted by number with each number once; afterwards it
    // holds what the client holds once it has decoded the list. relevance is indexed by number (numbers past its
    // end count as near). The records, with the end mark, stay within bitLimit bits of the message.
    Result write(Message& message, const Snapshot* base, Snapshot& snapshot, int32_t frame,
        const std::vector<EntityRelevance>& relevance, int32_t bitLimit);

    // Whether effects are given up after MAX_EFFECT_SENDS (a client whose connection lags) or sent until the
    // client acknowledges one (every other). Applies from the next write on.
    void limitEffectSends(bool lagging);
    // Whether the effect of this number was given up for the client: sent MAX_EFFECT_SENDS times before the
    // client acknowledged any of those updates. It stays so for as long as the server holds the number.
    bool gaveUpOn(int32_t number) const;

    // Near or far: the box (x, y, width, height) against the centre of the client's player.
    static EntityRelevance relevanceOf(float x, float y, float width, float height, float viewerX, float viewerY);
    // The same for an entity whose copy is carried along by another's: near (coarse) on the view, far off it.
    static EntityRelevance carriedRelevanceOf(
        float x, float y, float width, float height, float viewerX, float viewerY);
    // The state a far entity is written with: its position rounded to whole pixels (those cost about half the
    // bits of a fraction on the wire). The other fields are not all positions and speeds, and stay as they are.
    static EntityState coarse(const EntityState& state);
    // The state with the place and velocity of `motion` (the client's own player: those are the client's).
    static EntityState withMotionOf(const EntityState& state, const EntityState& motion);
    // The state with the velocity of `held` and, in the words flags to flags6, the bits the kind of `state` runs
    // at its copy's own pace (the entity whose copy places itself, between its turns).
    static EntityState withOwnPaceOf(const EntityState& state, const EntityState& held);
    // Whether a client showing `shown` stays within `tolerance` pixels of `now` until the next update, each
    // extrapolated with its own speed.
    static bool withinTolerance(const EntityState& shown, const EntityState& now, float tolerance = FAR_TOLERANCE);

private:
    // By number: the state the latest update recorded (number -1: none).
    std::vector<EntityState> latest_;
    // By number: the state of an arrival held back as unused (number -1: none), until the number leaves the
    // server's snapshot or names a state that differs.
    std::vector<EntityState> withheld_;
    // By number: the updates that carried the effect's arrival, against a base without it; GIVEN_UP once given up.
    static constexpr std::uint8_t GIVEN_UP = 255;
    std::vector<std::uint8_t> effectSends_;
    // The sends after which an effect is given up; 0: never.
    int32_t effectSendLimit_ = 0;
};
