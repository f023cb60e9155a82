#pragma once

#include "entity/Unit.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class HoverText;
class Item;
class Player;
class Sprite;

// The statue of one of six gods. Players pray at it (the Bloody and the Light), drop or lay items on it (the
// Deranged, the Scholar, the Smith and the Shackled) or sacrifice their blood; the god judges what it is given
// against the run's piety (kept by the engine, reached through the level) and answers with gifts, blessings or
// nothing. Smashing a shrine brings the god's wrath.
//
// The whole step runs on every peer (a client's copy animates itself between states); gifts, piety changes
// that make entities, network events and speech only where the shrine is not a client-side copy.
class Shrine : public Unit {
public:
    // The gods; the editor cycles through 0 to 5. NUM_GODS has no god (set-up logs it), GOD_UNKNOWN is a shrine
    // whose god is not known yet (a room record before its "godType", a client's copy before its first state).
    enum GodType : std::int32_t {
        GOD_CHAOS = 0,
        GOD_BLOOD = 1,
        GOD_LIGHT = 2,
        GOD_EQUIP = 3,
        GOD_CURSE = 4,
        GOD_SPELL = 5,
        NUM_GODS = 6,
        GOD_UNKNOWN = 7,
    };

    // One thing given to the god: a pending item (verdict -1), a unit (a blood offering: verdict is the hit
    // points it gives, 0 for a carried creature) or a judged entry (neither; verdict 0, 1 or 2).
    struct ShrineOffering {
        std::shared_ptr<Item> item;
        std::shared_ptr<Unit> unit;
        std::int32_t age = 0;
        std::int32_t verdict = -1;
    };

    // A Light donation and the heal it buys; piety spent per Smith gift and per Shackled ring.
    static constexpr std::int32_t DONATION = 20;
    static constexpr std::int32_t BLOOD_PER_REWARD = 33;
    static constexpr std::int32_t SMITH_GIFT_PIETY = 180;
    static constexpr std::int32_t SCHOLAR_GIFT_PIETY = 12;
    static constexpr std::int32_t WRATH_PIETY = 200;
    // The most spell books the Scholar rolls for a gift whose skill differs from the recent ones; the last roll
    // is given whatever its skill.
    static constexpr int MAX_BOOK_DRAWS = 32;

    Shrine(float x, float y, std::int32_t godType);
    ~Shrine() override;

    // The god's name above the statue (English; translated where it is shown). Empty for no god.
    static const char* godTitle(std::int32_t god);
    // The enumerator's name the editor shows.
    static const char* godName(std::int32_t god);
    // The god's piety slot, or -1 for a value that names no god (outside 0 to 5).
    static int pietySlot(std::int32_t god);

    // Per-god set-up: sprites, body, title. GOD_UNKNOWN changes nothing.
    void setShrineType(std::int32_t god);

    void setLevel(Level* newLevel) override;
    void step() override;
    void interpolate() override { step(); }
    EntityState& getEntityState() override;
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>& other) override;
    bool ignoresCollisionWith(const std::shared_ptr<Entity>& other) override;
    void save(EntityLocation& location) override;
    void load(const EntityLocation& location) override;
    std::string editorMod() override;
    bool hasEditorMod() override { return true; }
    int hurt(DamageInfo& info) override;
    void stun() override { }

    // A prayer. Without force a client's copy only notes the shrine for the server (the player's next input
    // carries it) and a server's copy does nothing; the server prays with force for the client's player.
    virtual void activate(const std::shared_ptr<Player>& player, bool force);
    // The god's judgement of one item: -1 refused, 0 taken, 1 pleased, 2 a special rule fired.
    std::int32_t useItem(const std::shared_ptr<Item>& item);
    // The god's blessing effect at the target's centre, or at the position without a target.
    void doEffect(const std::shared_ptr<Entity>& target, sf::Vector2f position);
    // The god's wrath when its statue falls; nothing unless the shrine is dead.
    void destroyEffect();

    void startAcceptAnimation();
    void startRejectAnimation();
    void startGiftAnimation();
    // The god says a line (colour 0 calm, 1 angry); nothing on a client's copy.
    void speak(int colour, const std::string& line);
    // Places a gift on the statue's top, popping up.
    void presentGift(const std::shared_ptr<Item>& item);
    void pullIntoShrine(const std::shared_ptr<Unit>& unit);
    void completeSacrifice();

    // The run's state the gods keep, owned by the game engine for a whole run: the piety per god and the item
    // types offered to each (six entries each), and the skills of the last two spell books offered to the
    // Scholar. The engine binds it to each level it runs; a level without it judges against nothing kept.
    struct RunState {
        std::vector<std::int32_t>* pieties = nullptr;
        std::vector<std::vector<std::int32_t>>* offeredItemTypes = nullptr;
        std::vector<std::int32_t>* recentSpellBookSkills = nullptr;
    };
    static void bindRunState(const Level* level, const RunState& state);
    // Forgets every level bound to this run (the engine's run ends or the engine goes).
    static void unbindRunState(const std::vector<std::int32_t>* pieties);
    static RunState runStateOf(const Level* level);
    // The run's piety of a god and the types offered to it: null without a level or without the run's lists.
    std::int32_t* piety(std::int32_t god) const;
    std::vector<std::int32_t>* offeredTypes(std::int32_t god) const;
    bool hasRunState() const;
    // A unit the shrine draws itself (between its statue and its doors) is not drawn by the world: a player is
    // hidden meanwhile. Other units keep being drawn by the world.
    static void setDrawnByHolder(Unit& unit, bool drawn);
    static bool isDrawnByHolder(const Unit& unit);

    std::int32_t shrineType = GOD_UNKNOWN;
    std::int32_t donatedGold = 0;
    std::int32_t hurtFlash = 0;
    std::int32_t cooldown = 0;
    bool playerTouching = false;
    std::int32_t touchTicks = 0;
    std::shared_ptr<HoverText> titleText;
    std::vector<std::unique_ptr<Sprite>> sprites;
    Sprite* currentSprite = nullptr;
    std::shared_ptr<Player> offeringPlayer;
    bool sacrificeDone = false;
    bool acceptPlaying = false;
    bool rejectPlaying = false;
    bool giftPlaying = false;
    std::list<ShrineOffering> offerings;
    std::vector<std::shared_ptr<Item>> itemsOnTop;
    std::int32_t healedPlayerNetId = -1;
    // The players (by slot, bit 0 for slot 0) the Deranged's wrath slapped, as the authority drew it; replicated in
    // flags5 so that a client slaps its own player when the authority's draw says so, and only then.
    std::uint32_t slappedSlots = 0;
    bool holdsPlayer = false;

private:
    void stepChaos();
    void stepScholar();
    void stepSmith();
    void stepCurse();
    void stepBlood();
    void stepLight();
    // The Deranged's and the Scholar's accept animation; true when it ran this step.
    bool stepAcceptWait();
    // The Deranged's gift and the Smith's heat: the second sheet, shown while it plays; the gift ends once the
    // sheet is played out (or missing).
    void playGiftSheet();
    void answerChaos(std::int32_t verdict);
    void answerScholar(std::int32_t verdict);
    void answerSmith(std::int32_t verdict);
    void bindCurse(ShrineOffering& front);
    // Sprite by index, or null for an index the god does not have.
    Sprite* spriteAt(std::size_t index) const;
    // Lets the front offering's unit go (drawn by itself again, back in collisions, controls back).
    void releaseUnit(const std::shared_ptr<Unit>& unit);
    // Moves an item halfway to its place on the statue's top.
    void glideToTop(Item& item) const;
    // The hurt of a player runs where its hit points are decided: its own machine, or the local game.
    static bool decidesPlayerHere(const Unit& player);
    void addEvent(std::shared_ptr<Entity> event);
    void particles(sf::Vector2f corner, sf::Vector2f size, int kind, int count);
    void shake(float magnitude);
    void globalSound(const char* name);
    bool authority() const { return level != nullptr && !isClientSide; }
    std::shared_ptr<Item> addGift(std::shared_ptr<Item> item);
    void wrathChaos();
    void wrathBlood();
    void wrathLight();
    void wrathSmith();
    void wrathCurse();
    void wrathScholar(std::int32_t oldPiety);
};
