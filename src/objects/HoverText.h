#pragma once

#include "entity/Entity.h"
#include "level/RoomScriptHooks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Message;

// A floating label: a short text drawn in the world at a point. It fades in while something keeps showing it
// (a trigger, a sign, the player's prompt) and fades out a few steps after the last show. The text may hold line
// breaks ("\n"), highlight toggles ("#") and two-letter button codes ("@UP") that draw the icon or the key name
// of an input action, and it may be revealed byte by byte and bob up and down.
//
// The text itself is not in the replicated state: a client fetches it through the entity-details exchange,
// keyed by the revision the state carries (takeDetailsRequest, appendDetails, readDetails).
class HoverText : public Entity, public RoomScriptHooks {
public:
    // Steps of visibility a show gives.
    static constexpr std::int32_t SHOW_STEPS = 10;
    // The longest text the details record carries (its length field has 11 bits).
    static constexpr std::size_t MAX_REPLICATED_BYTES = 2047;
    // A client asks for a text again no sooner than this, on its network clock.
    static constexpr std::int64_t DETAILS_RETRY_MICROS = 2000000;

    // Team 2, no collision with entities or tiles, always lit, draw depth 99, replicated.
    HoverText(float x, float y, float width, float height, std::string labelText);

    // Virtual operations, in slot order.
    // Leaving the level detaches the label from the player whose prompt it is.
    void setLevel(Level* newLevel) override;
    // The fade (below).
    void step() override;
    // Copies fade on their own between states.
    void interpolate() override { step(); }
    // Position, size, showTimer, animDelay, revision and the three drawing flags; nothing of the base record.
    EntityState& getEntityState() override;
    // The same words back; the position only when this copy is not driven locally.
    void setEntityState(const EntityState& state) override;
    void draw(sf::RenderTarget& target) override;
    void doCollision(const std::shared_ptr<Entity>&) override { }
    // The entity part, then "w", "h", "text", "animated" (+ "animDelay" when animated), "subtle" (when subtle).
    void save(EntityLocation& location) override;
    void takeEditorInput(class Input* editorInput) override { input = editorInput; }
    // Reads the keys above by exact name (the later of two wins); raises the revision so clients fetch again.
    void load(const EntityLocation& location) override;

    // Shows the text for SHOW_STEPS more steps, with the glyphs of the player slot's controls.
    void show(std::int32_t index);
    // A trigger's show: the same for the given number of steps.
    void showHoverText(std::int32_t steps, std::int32_t glyphPlayerIndex) override;

    // Makes the label belong to the entity (null: to nobody). The label does not move with it.
    void setAttachedEntity(const std::shared_ptr<Entity>& entity) { attachedEntity = entity; }
    // The entity the label belongs to, or null.
    std::shared_ptr<Entity> getAttachedEntity() const { return attachedEntity.lock(); }

    // ---- layout ----
    // One piece of a laid-out text: a run of bytes drawn as text, or the icon of an input action. Positions are
    // relative to the label's origin before the centring and bobbing offsets.
    struct Piece {
        enum Kind : std::uint8_t { TEXT, BUTTON };
        // The fill of a run: the plain start colour, the highlight, or plain white after a highlight closed.
        enum Ink : std::uint8_t { BASE, HIGHLIGHT, PLAIN };
        Kind kind = TEXT;
        std::string text;
        std::int32_t action = -1;
        float x = 0.f;
        float y = 0.f;
        Ink ink = BASE;
    };
    // What the walk needs from outside: the reveal, the width of a run, and the controls (without glyphs, a
    // button code ends the text).
    struct LayoutRules {
        bool reveal = false; // animated and in a level: byte i shows once visibleSteps > animDelay + (i+1) x interval
        std::int32_t visibleSteps = 0;
        std::int32_t animDelay = 0;
        float charInterval = 1.f;
        std::function<float(const std::string&)> measure; // null: every run is 0 wide
        std::function<bool(std::int32_t action)> hasIcon; // null: no input layer
        std::function<std::string(std::int32_t action)> bindText;
    };
    // Walks the text byte by byte into pieces: "\n" starts a row 12 pixels lower, "#" flips the highlight, "@"
    // and two letters are a button code (a code that is cut off or unknown ends the text; an action without an
    // icon appends its key name to the run), anything else joins the run.
    static std::vector<Piece> layout(const std::string& text, const LayoutRules& rules);
    // How far a label whose drawn run starts at `left` and is `width` wide moves sideways to lie inside a view
    // that starts at `viewLeft` and is `viewWidth` wide, a small margin kept (0 when it lies inside; a label wider
    // than the view keeps its start in sight).
    static float insideViewShift(float left, float width, float viewLeft, float viewWidth);
    // The input action of a two-letter button code ("LE" 0 ... "EX" 12), -1 for none. Case-sensitive.
    static std::int32_t buttonAction(char first, char second);

    // ---- the entity-details exchange ----
    // Client: true (and the request time noted) when the text of this revision is missing and was last asked
    // for more than DETAILS_RETRY_MICROS ago.
    bool takeDetailsRequest(std::int64_t nowMicros);
    // Server: appends this label's entry (net id 32 bits, type 16, revision 8, then the text as an 11-bit length
    // and its bytes, cut to MAX_REPLICATED_BYTES at a character boundary) when it fits together with the
    // reply's closing net id; false, writing nothing, when it does not.
    bool appendDetails(Message& reply) const;
    // Client: reads the revision and text of an entry whose net id and type were read, and takes them unless
    // the message ran short. Without a label (null) the entry is read and dropped.
    static bool readDetails(Message& message, HoverText* label);
    // The text as it is replicated: at most MAX_REPLICATED_BYTES, not splitting a character.
    static std::string replicatedText(const std::string& text);

    // Members, in order.
    std::int32_t visibleSteps = 0;
    std::int32_t playerIndex = 0;
    // ---- game over, services and score ----
    // The input whose bound keys the text names (not owned; null: button codes end the text).
    class Input* input = nullptr;
    // ---- end of game over, services and score ----
    bool hidden = false;
    std::string text;
    std::int64_t detailsRequestTime = 0;
    std::uint8_t revision = 1;
    std::uint8_t receivedRevision = 0;
    std::int32_t showTimer = 0;
    float targetAlpha = 1.f;
    float alpha = 0.f;
    bool centred = false;
    bool subtle = false;
    bool wobble = false;
    bool animated = false;
    std::int32_t animDelay = 0;
    float charInterval = 1.f;

private:
    // The owner (a player's prompt): held weakly, since the player holds its label.
    std::weak_ptr<Entity> attachedEntity;
};
