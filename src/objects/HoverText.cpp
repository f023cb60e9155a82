/*
 * Shows a label in the world that fades in and out, can type itself out and can hold button icons
 * within its text. The show methods arm a timer, step turns it into alpha, and draw translates the
 * text, has layout cut it into placed pieces and paints them. The replicated state carries a
 * revision instead of the text. While that differs from receivedRevision, takeDetailsRequest
 * allows timed requests, which appendDetails answers and readDetails takes in.
 */
#include "objects/HoverText.h"

#include "base/TextUtil.h"
#include "base/Translation.h"
#include "input/Input.h"
#include "input/InputGlyph.h"
#include "level/EntityLocation.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The button codes, each at the index of the input action it names.
constexpr std::array<const char*, 13> BUTTON_CODES
    = { "LE", "RI", "DO", "UP", "JU", "AT", "RA", "SK", "SW", "WA", "ME", "PA", "EX" };

// flags4 of the replicated state.
constexpr std::uint32_t BIT_ANIMATED = 1u << 0;
constexpr std::uint32_t BIT_SUBTLE = 1u << 1;
constexpr std::uint32_t BIT_CENTRED = 1u << 2;

// A fade step: a show fades in by 0.06 (0.03 when subtle), the fade-out goes by 0.1 (0.03 when subtle).
constexpr float FADE_IN = 0.06f;
constexpr float FADE_OUT = 0.1f;
constexpr float FADE_SUBTLE = 0.03f;

// Upper bounds, in bits, of the Huffman-coded fields of a details entry: a byte codes to at most
// Message::MAX_CODE_LENGTH bits, and the bits of a width that are not whole bytes go plain.
constexpr std::int32_t codedBits(std::int32_t width)
{
    // A width of 11 is 3 plain bits and one coded byte; 32 is four coded bytes with no plain bits.
    return width % 8 + (width / 8) * Message::MAX_CODE_LENGTH;
}
// The net id, type and revision in the order appendDetails writes them; the last 11 bits allow for
// what the string takes beyond its bytes.
constexpr std::int32_t ENTRY_HEAD_BITS = codedBits(32) + codedBits(16) + codedBits(8) + codedBits(11);
// The reply's closing net id must still fit after the entry.
constexpr std::int32_t CLOSING_BITS = codedBits(32);

std::uint8_t alphaByte(float alpha, float scale)
{
    // Clamped as an int before the narrowing, so a large alpha saturates instead of wrapping.
    // Alpha 0.5 at scale 235 gives 117.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(alpha * scale), 0, 255));
}

} // namespace

HoverText::HoverText(float x, float y, float width, float height, std::string labelText)
    : Entity(x, EntityType::HOVER_TEXT, y, width, height)
    , text(std::move(labelText))
{
    team = 2;
    collidesWithEntities = false;
    collidesWithTiles = false;
    alwaysLit = true;
    depth = 99;
    networked = true;
}

void HoverText::setLevel(Level* newLevel)
{
    if (newLevel == nullptr) {
        // A player's prompt: the player lets go of it (which also empties attachedEntity and marks it dead).
        if (std::shared_ptr<Entity> owner = attachedEntity.lock()) {
            if (auto player = std::dynamic_pointer_cast<Player>(owner))
                player->detachHoverText();
        }
        // Also forgets an owner that is not a player.
        attachedEntity.reset();
    }
    // Comes last, so the player's detach above runs while the label still has its old level.
    Entity::setLevel(newLevel);
}

void HoverText::step()
{
    // Clocks the typing and the wobble, and stands still while the label is invisible.
    if (alpha != 0.f)
        ++visibleSteps;
    // From 2 up the timer counts down and the label brightens; at 1 and 0 it fades out. A plain
    // show of 3 steps starting dark gives 0.06, 0.12, 0.02 and then 0, if targetAlpha is at least
    // 0.12.
    if (showTimer >= 2) {
        --showTimer;
        if (alpha < targetAlpha)
            alpha = std::min(targetAlpha, alpha + (subtle ? FADE_SUBTLE : FADE_IN));
    } else if (showTimer >= 0) {
        showTimer = 0;
        if (alpha > 0.f)
            alpha = std::max(0.f, alpha - (subtle ? FADE_SUBTLE : FADE_OUT));
    }
    // A negative timer holds the text as it is.
}

void HoverText::show(std::int32_t index)
{
    // Set rather than added to, so calling this every step keeps the label lit, and it fades once
    // the calls stop and the timer has run down.
    showTimer = SHOW_STEPS;
    playerIndex = index;
}

void HoverText::showHoverText(std::int32_t steps, std::int32_t glyphPlayerIndex)
{
    showTimer = steps;
    playerIndex = glyphPlayerIndex;
}

EntityState& HoverText::getEntityState()
{
    entityState.x = x;
    entityState.y = y;
    entityState.dx = width;
    entityState.dy = height;
    // setEntityState casts this back to a signed value, so a negative timer, which holds the
    // label, survives the trip.
    entityState.flags = static_cast<std::uint32_t>(showTimer);
    entityState.flags2 = static_cast<std::uint32_t>(animDelay);
    entityState.flags3 = revision;
    entityState.flags4 = (animated ? BIT_ANIMATED : 0u) | (subtle ? BIT_SUBTLE : 0u) | (centred ? BIT_CENTRED : 0u);
    return entityState;
}

void HoverText::setEntityState(const EntityState& state)
{
    // A label controlled on this machine keeps its own position; the size, timer and style still
    // come from the state.
    if (!locallyControlled) {
        x = state.x;
        y = state.y;
    }
    width = state.dx;
    height = state.dy;
    showTimer = static_cast<std::int32_t>(state.flags);
    animDelay = static_cast<std::int32_t>(state.flags2);
    revision = static_cast<std::uint8_t>(state.flags3);
    animated = (state.flags4 & BIT_ANIMATED) != 0;
    subtle = (state.flags4 & BIT_SUBTLE) != 0;
    centred = (state.flags4 & BIT_CENTRED) != 0;
}

void HoverText::save(EntityLocation& location)
{
    Entity::save(location);
    // Sizes are stored as whole pixels, the fraction cut off: 20.7 is saved as 20.
    location.variables.emplace_back("w", static_cast<std::int32_t>(width));
    location.variables.emplace_back("h", static_cast<std::int32_t>(height));
    location.variables.emplace_back("text", text);
    location.variables.emplace_back("animated", animated);
    if (animated)
        location.variables.emplace_back("animDelay", animDelay);
    if (subtle)
        location.variables.emplace_back("subtle", subtle);
}

void HoverText::load(const EntityLocation& location)
{
    // save leaves out subtle when it is false, so the flags are cleared first; otherwise loading
    // over a subtle label would leave it subtle.
    animated = false;
    subtle = false;
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "w")
            width = static_cast<float>(variable.getInt());
        else if (variable.name == "h")
            height = static_cast<float>(variable.getInt());
        else if (variable.name == "text")
            text = variable.text;
        else if (variable.name == "animated")
            animated = variable.getBool();
        else if (variable.name == "subtle")
            subtle = variable.getBool();
        else if (variable.name == "animDelay")
            animDelay = variable.getInt();
    }
    // Every load is a new text for the clients (the revision wraps at 256).
    revision = static_cast<std::uint8_t>(revision + 1);
}

// ---- layout ----

std::int32_t HoverText::buttonAction(char first, char second)
{
    // Both letters must match, in upper case: "JU" gives 4, while "ju" gives -1.
    for (std::size_t i = 0; i < BUTTON_CODES.size(); ++i) {
        if (BUTTON_CODES[i][0] == first && BUTTON_CODES[i][1] == second)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Splits a text at its markers into pieces placed relative to the label's corner. A newline starts
// a row 12 lower, # switches the ink, and @ with two letters becomes an icon or the name of the
// bound key. With 5 pixels a letter, "Go #up#" gives "Go " at 0 and "up" at 15 in HIGHLIGHT.
std::vector<HoverText::Piece> HoverText::layout(const std::string& text, const LayoutRules& rules)
{
    std::vector<Piece> pieces;
    std::string run;
    float runX = 0.f;
    float rowY = 0.f;
    Piece::Ink ink = Piece::BASE;
    // Closes the running text as a piece in the current ink and moves runX past it, so it has to
    // come before any change of row or ink and before an icon. An empty run adds no piece.
    const auto flush = [&]() {
        if (run.empty())
            return;
        Piece piece;
        piece.text = run;
        piece.x = runX;
        piece.y = rowY;
        piece.ink = ink;
        runX += rules.measure ? rules.measure(run) : 0.f;
        pieces.push_back(std::move(piece));
        run.clear();
    };

    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Character i appears once visibleSteps exceeds (i + 1) * charInterval + animDelay: with
        // an interval of 2 and a delay of 10, the first at step 13 and the second at step 15.
        // Markers take up their turns too.
        if (rules.reveal
            && static_cast<float>(rules.visibleSteps)
                    - (static_cast<float>(i + 1) * rules.charInterval + static_cast<float>(rules.animDelay))
                <= 0.f)
            break;
        const char c = text[i];
        if (c == '\n') {
            flush();
            runX = 0.f;
            rowY += 12.f;
        } else if (c == '#') {
            flush();
            // The first # leaves BASE for good: later ones switch between HIGHLIGHT and PLAIN, so
            // words after a highlighted one are not drawn in the base ink.
            ink = ink == Piece::HIGHLIGHT ? Piece::PLAIN : Piece::HIGHLIGHT;
        } else if (c == '@') {
            // A marker cut short, an unknown code or a missing hasIcon ends the layout here: the
            // text before it is kept and the rest is dropped.
            if (i + 2 >= n)
                break;
            flush();
            const std::int32_t action = buttonAction(text[i + 1], text[i + 2]);
            if (!rules.hasIcon || action < 0)
                break;
            // An icon takes a slot 16 pixels wide. Without one the key's name joins the running
            // text, so it is measured and inked like the words around it.
            if (rules.hasIcon(action)) {
                Piece piece;
                piece.kind = Piece::BUTTON;
                piece.action = action;
                piece.x = runX;
                piece.y = rowY;
                piece.ink = ink;
                pieces.push_back(std::move(piece));
                runX += 16.f;
            } else if (rules.bindText) {
                run += rules.bindText(action);
            }
            // Skips the two code letters; the loop's own increment passes the @.
            i += 2;
        } else {
            run += c;
        }
    }
    flush();
    return pieces;
}

void HoverText::draw(sf::RenderTarget& target)
{
    if (hidden)
        return;
    // Outside a level the timer's fade is not used and brightness sets the alpha directly.
    if (level == nullptr)
        alpha = brightness;
    if (alpha == 0.f || text.empty())
        return;

    const std::string shown = translate(text);
    // Centres by an estimate of 5 pixels a byte instead of measuring: 10 bytes give 3 - 25 = -22.
    const float offsetX = centred ? 3.f - 2.5f * static_cast<float>(shown.size()) : 3.f;
    // Sways by up to one pixel, a full swing taking about 188 steps.
    const float offsetY = wobble ? -std::sin(static_cast<float>(visibleSteps) / 30.f) : 0.f;

    const sf::Font* font = ResourceManager::getDefaultFont();
    sf::Text label;
    if (font != nullptr)
        label.setFont(*font);
    label.setCharacterSize(16);
    label.setOutlineColor(sf::Color(0, 0, 0, alphaByte(alpha, 255.f)));
    // The half scale below applies to the outline as well, so it shows one pixel thick.
    label.setOutlineThickness(2.f);
    label.setScale(0.5f, 0.5f);
    const sf::Color base = subtle ? sf::Color(140, 140, 140, alphaByte(alpha, 235.f))
                                  : sf::Color(255, 255, 255, alphaByte(alpha, 225.f));
    const sf::Color highlight(230, 100, 100, alphaByte(alpha, 255.f));
    const sf::Color plain(255, 255, 255, alphaByte(alpha, 255.f));

    // A copy that mirrors the server shows the first pad's glyphs.
    if (isClientSide)
        playerIndex = 0;
    const int slot = playerIndex;
    Input* controls = input;

    LayoutRules rules;
    // The typing depends on visibleSteps, which step advances; outside a level the text is shown
    // whole.
    rules.reveal = animated && level != nullptr;
    rules.visibleSteps = visibleSteps;
    rules.animDelay = animDelay;
    rules.charInterval = charInterval;
    // A run advances by the width it is drawn at (the text is drawn at half size).
    rules.measure = [&](const std::string& run) {
        if (font == nullptr)
            return 0.f;
        // Measuring overwrites the shared label's string, so the drawing loop sets it again for
        // each piece.
        label.setString(utf8ToString(run));
        return label.getLocalBounds().width * label.getScale().x;
    };
    // Without an input both callbacks stay empty, and layout stops at the first button marker.
    if (controls != nullptr) {
        rules.hasIcon = [&](std::int32_t action) {
            return controls->getControllerButtonSprite(slot, action, false) != nullptr;
        };
        rules.bindText = [&](std::int32_t action) { return controls->getBindText(slot, action, false); };
    }

    const std::vector<Piece> pieces = layout(shown, rules);
    // A label that would run past an edge of the view is drawn inside it (a long line beside the player, or a
    // language whose words are longer).
    float right = 0.f;
    // Finds the furthest right end over all rows; x starts again on each row, so the last piece
    // would not be enough.
    for (const Piece& piece : pieces)
        right = std::max(right, piece.x + (piece.kind == Piece::TEXT ? rules.measure(piece.text) : 16.f));
    const sf::View& view = target.getView();
    const float viewLeft = view.getCenter().x - view.getSize().x * 0.5f;
    // One shift serves the whole label, so its rows stay lined up with each other.
    const float shiftX = insideViewShift(x + offsetX, right, viewLeft, view.getSize().x);
    for (const Piece& piece : pieces) {
        const float px = x + offsetX + shiftX + piece.x;
        const float py = y + offsetY + piece.y;
        if (piece.kind == Piece::TEXT) {
            // Without a font the words are skipped but the icons are still drawn.
            if (font == nullptr)
                continue;
            label.setString(utf8ToString(piece.text));
            label.setFillColor(piece.ink == Piece::BASE ? base : piece.ink == Piece::HIGHLIGHT ? highlight : plain);
            label.setPosition(px, py);
            target.draw(label);
            continue;
        }
        const InputGlyph* glyph
            = controls != nullptr ? controls->getControllerButtonSprite(slot, piece.action, false) : nullptr;
        sf::Texture* sheet = glyph != nullptr ? ResourceManager::getTexture(glyph->getSheet()) : nullptr;
        // An icon whose sheet is missing leaves its slot empty, as the layout has already made
        // room for it.
        if (sheet == nullptr)
            continue;
        // The icon is centred 8 pixels right of and 6 below the run's corner.
        sf::Sprite icon(*sheet, glyph->frameRect(sheet->getSize()));
        const float half = static_cast<float>(glyph->getFrameSize()) * 0.5f;
        icon.setOrigin(half, half);
        icon.setScale(glyph->getScale());
        icon.setColor(sf::Color(255, 255, 255, alphaByte(alpha, 255.f)));
        icon.setPosition(px + 8.f, py + 6.f);
        target.draw(icon);
    }
}

// Returns how far to move a label so that it keeps 4 pixels from the view's edges. In a view
// starting at 100 and 320 wide, a label at 380 of width 60 ends at 440, past 416, and moves by
// -24; one at 90 moves by 14. The test for a too wide label comes first, because the right-edge
// rule would push its start out of sight.
float HoverText::insideViewShift(float left, float width, float viewLeft, float viewWidth)
{
    constexpr float MARGIN = 4.f;
    // A label wider than the view keeps its start in sight.
    if (width + 2.f * MARGIN >= viewWidth)
        return viewLeft + MARGIN - left;
    if (left + width > viewLeft + viewWidth - MARGIN)
        return viewLeft + viewWidth - MARGIN - (left + width);
    if (left < viewLeft + MARGIN)
        return viewLeft + MARGIN - left;
    return 0.f;
}

// ---- the entity-details exchange ----

bool HoverText::takeDetailsRequest(std::int64_t nowMicros)
{
    // True while the text is out of date and more than the retry time has passed since the last
    // request. The time is noted below as the request is granted, so a lost request or reply leads
    // to another one later.
    if (revision == receivedRevision || nowMicros - detailsRequestTime <= DETAILS_RETRY_MICROS)
        return false;
    detailsRequestTime = nowMicros;
    return true;
}

std::string HoverText::replicatedText(const std::string& text)
{
    if (text.size() <= MAX_REPLICATED_BYTES)
        return text;
    // text[end] is the first byte to be dropped. If it continues a character, end moves back to
    // that character's first byte and the whole character goes: a two-byte letter lying across the
    // limit is left out, and the result is one byte shorter than the limit.
    std::size_t end = MAX_REPLICATED_BYTES;
    // Back off continuation bytes so that the cut falls between two characters.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

bool HoverText::appendDetails(Message& reply) const
{
    const std::string sent = replicatedText(text);
    // The worst case is checked before the first write, so an entry goes in whole or not at all,
    // and a false return leaves the reply as it was.
    const std::int32_t worst = ENTRY_HEAD_BITS + static_cast<std::int32_t>(sent.size()) * codedBits(8);
    if (reply.overflowed() || reply.getMaxBits() - reply.getBitCursor() < worst + CLOSING_BITS)
        return false;
    reply.writeBits(netId, 32);
    reply.writeBits(static_cast<std::int32_t>(type), 16);
    reply.writeBits(revision, 8);
    reply.writeString(sent);
    return true;
}

// Starts at the revision, so the caller must already have read the net id and type that
// appendDetails writes before it.
bool HoverText::readDetails(Message& message, HoverText* label)
{
    // Both fields are read even when label is null, which moves the message past this entry to
    // whatever follows it.
    const auto received = static_cast<std::uint8_t>(message.readBits(8));
    std::string receivedText = message.readString();
    if (message.overflowed() || label == nullptr)
        return false;
    // Keeps the revision that came with this text. If a state has raised revision in the meantime,
    // the two still differ and takeDetailsRequest asks again.
    label->receivedRevision = received;
    label->text = std::move(receivedText);
    return true;
}
