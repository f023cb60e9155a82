/*
 * Floats short texts such as numbers and combat words over the level; each one holds, fades and
 * then marks itself dead. The kind given at construction picks its motion, timing and base colour.
 * On a server-side level a text queues one game event in its first step, and fromGameEvent builds
 * a separate local text from such an event. A new number can absorb an earlier one for the same
 * target: it takes over the sum while the old text burns out faster. step advances the counters,
 * position and jitter, and draw only reads them.
 */
#include "combat/CombatText.h"

#include "base/Log.h"
#include "base/Random.h"
#include "base/Translation.h"
#include "level/Level.h"
#include "level/NetGameEvent.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float WIDTH = 7.f;
constexpr float HEIGHT = 6.f;
constexpr std::int32_t DRAW_DEPTH = 100;
// A merged number burns its hold and fade this many steps at a time.
constexpr int MERGED_BURN = 4;
// The kind is sent to clients as the event's textStyle and fed back into the constructor there, so
// these values have to mean the same on both ends.
constexpr int WEAPON_NAME_KIND = 16;
constexpr int POTION_KIND = 10;
constexpr int CURSED_POTION_KIND = 11;
constexpr int SCROLL_KIND = 12;
constexpr int SHRINE_KIND = 17;
constexpr int ANGRY_SHRINE_KIND = 18;
constexpr int PURE_KIND = 6;

// Whether the text is a non-negative decimal number that can be summed: one digit at least, digits only.
bool isNumber(const std::string& text)
{
    // The empty check is needed because all_of is true for an empty range. A sign fails the test
    // too, so "-5" does not count as a number.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a text of digits, held at the int range (a number from the network may be longer than any int).
std::int64_t numberValue(const std::string& digits)
{
    constexpr std::int64_t MAX = std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (char c : digits) {
        value = value * 10 + (c - '0');
        // Checking after each digit keeps value far below the 64-bit limit however long the text
        // is: "2147483648" already returns 2147483647 at its last digit.
        if (value > MAX)
            return MAX;
    }
    return value;
}

// The words the fighters show, kept as written so that every machine shows them in its own player's language.
std::string combatWord(const std::string& text)
{
    if (text == "resist")
        return translateInContext("Combat word", "resist");
    if (text == "dodge")
        return translateInContext("Combat word", "dodge");
    if (text == "miss")
        return translateInContext("Combat word", "miss");
    if (text == "block")
        return translateInContext("Combat word", "block");
    if (text == "auto-block")
        return translateInContext("Combat word", "auto-block");
    // Anything else, numbers included, is shown unchanged.
    return text;
}

} // namespace

// A null level is allowed and makes the text local. The level argument only decides who announces
// the text; it is not stored here, so code that needs the level member has to wait until the text
// has been added to a level.
CombatText::CombatText(float x, float y, Level* level, int kind, bool emphasized, int eventTag)
    : Entity(x, EntityType::COMBAT_TEXT, y, WIDTH, HEIGHT)
    , eventTag(eventTag)
    , emphasized(emphasized)
    , shake(emphasized || kind == ANGRY_SHRINE_KIND)
    , kind(kind)
{
    collidesWithTiles = false;
    depth = DRAW_DEPTH;
    alwaysLit = true;

    if (kind == WEAPON_NAME_KIND) {
        vx = 0.f;
        vy = -0.4f;
        fadeTime = 10;
    } else {
        // A random spread keeps texts that start at one spot from lying on each other. A draw of
        // 0.5 for both gives vx 0 and vy -0.8.
        vx = randomFloat() * 0.8f - 0.4f;
        vy = -0.7f - randomFloat() * 0.2f;
    }
    // These kinds replace the random drift set above with a slow, straight rise, and a longer hold
    // or fade gives time to read them.
    if (kind == POTION_KIND || kind == CURSED_POTION_KIND) {
        holdTime = 70;
        vx = 0.f;
        vy = -0.25f;
    } else if (kind == SCROLL_KIND) {
        growIn = true;
        holdTime = 5;
        fadeTime = 80;
        vx = 0.f;
        vy = -0.1f;
    }
    // The counters start from the final times, so this has to follow every branch that changes
    // holdTime or fadeTime.
    holdLeft = holdTime;
    fadeLeft = fadeTime;

    // The host announces its texts once; everywhere else a text is this machine's own.
    if (level != nullptr && level->isServerSide && kind != LOCAL_KIND)
        sendEvent = true;
    else
        locallyControlled = true;
    updateColor();
}

// Makes the text for a unit's request and returns it already added to the level. The request's
// team flag becomes emphasized, and its player index becomes the client that is left out of the
// event.
std::shared_ptr<CombatText> CombatText::showForUnit(
    Level& level, const Unit::CombatTextRequest& request, const std::shared_ptr<Unit>& unit)
{
    auto made = std::make_shared<CombatText>(
        request.x, request.y, &level, request.kind, request.playerTeam, request.playerIndex);
    made->criticalHit = request.critical;
    made->shrinkWhileFading = request.pop;
    // The critical flag is set after construction: the colour must follow it.
    made->updateColor();
    std::shared_ptr<Entity> entity = made;
    level.addEntity(entity);
    // The number comes after addEntity because the merge search in setNumber walks the entities
    // through the level member.
    made->setNumber(request.number, unit);
    return made;
}

// Reverses the record written in step: textStyle is the kind, flagB emphasized and flagA the
// critical hit. The tag of -1 names no client to leave out.
std::shared_ptr<CombatText> CombatText::fromGameEvent(Level& level, const NetGameEvent& event)
{
    auto made = std::make_shared<CombatText>(event.x, event.y, &level, event.textStyle, event.flagB, -1);
    made->criticalHit = event.flagA;
    made->shrinkWhileFading = true;
    // The copy is this client's own text, not a replicated entity: the client's entity pass steps it (a
    // replicated mark would hand it to interpolation, and it would never fade).
    made->updateColor();
    std::shared_ptr<Entity> entity = made;
    level.addEntity(entity);
    made->setText(event.text);
    if (event.kind != NetGameEvent::COMBAT_TEXT_ON_ENTITY)
        return made;
    if (const std::shared_ptr<Entity> target = level.getEntityByNetId(event.entityNetId)) {
        // The client's copy of the setting "game.cumulativeCombatText".
        if (level.cumulativeCombatTextDamage)
            made->setClusterTarget(true, target);
        return made;
    }
    // The target may be unknown here by its id while an earlier text for it still holds the
    // pointer. Borrowing that pointer lets the new number merge all the same.
    if (const EntityList* entities = level.getEntities()) {
        for (const std::shared_ptr<Entity>& entity : *entities) {
            if (!entity || entity == made || entity->type != EntityType::COMBAT_TEXT || entity->dead)
                continue;
            const auto& other = static_cast<const CombatText&>(*entity);
            if (other.clusterTargetNetId == event.entityNetId) {
                made->copyClusterTarget(other);
                break;
            }
        }
    }
    return made;
}

// The text has to be set before the merge, which parses it and may replace it with a sum. Kinds
// outside 0 to MERGING_KINDS - 1 remember the unit but never look for a partner here and leave
// clusterTargetNetId as it was.
void CombatText::setNumber(int value, const std::shared_ptr<Entity>& unit)
{
    clusterTarget = unit;
    setText(std::to_string(value));
    if (kind >= 0 && kind < MERGING_KINDS && unit)
        setClusterTarget(level != nullptr && level->cumulativeCombatTextDamage, unit);
}

void CombatText::setText(const std::string& shown)
{
    text = shown;
}

// Translation happens only on the way to the screen. The stored text stays as written, so merging
// can parse it and the game event carries it untranslated.
std::string CombatText::getDisplayedText() const
{
    // A god's words travel in English and are shown in the watching player's language.
    if (kind == SHRINE_KIND || kind == ANGRY_SHRINE_KIND)
        return translateInContext("God speech", text);
    return combatWord(text);
}

// Links the text to its target and, when search is set, absorbs the first live text of the same
// kind and target whose centre is within MERGE_DISTANCE. The link is made even without a search,
// so that later texts can find this one. A null unit clears the link and sets the id to -1.
void CombatText::setClusterTarget(bool search, const std::shared_ptr<Entity>& unit)
{
    clusterTarget = unit;
    clusterTargetNetId = unit ? unit->netId : -1;
    if (!search || !unit || level == nullptr || level->getEntities() == nullptr)
        return;
    for (const std::shared_ptr<Entity>& entity : *level->getEntities()) {
        if (!entity || entity.get() == this || entity->type != EntityType::COMBAT_TEXT || entity->dead)
            continue;
        auto& other = static_cast<CombatText&>(*entity);
        if (other.kind != kind || other.clusterTarget.lock() != unit)
            continue;
        const sf::Vector2f between = other.getCenter() - getCenter();
        if (std::sqrt(between.x * between.x + between.y * between.y) > MERGE_DISTANCE)
            continue;
        // Dropping the old text's target stops later numbers from matching it, so its value is not
        // added twice; from now on only this text carries the total.
        other.merged = true;
        other.clusterTarget.reset();
        const bool mine = isNumber(text);
        const bool theirs = isNumber(other.text);
        if (!mine) {
            LOG(L_ERROR) << "CombatText::setClusterTarget"
                         << " My text is not a number: \"" << text << "\"";
        }
        if (!theirs) {
            LOG(L_ERROR) << "CombatText::setClusterTarget"
                         << " Other text is not a number: \"" << other.text << "\"";
        }
        if (mine && theirs) {
            // Each operand is at most the int maximum, so the 64-bit sum cannot overflow before it
            // is held to that range. "12" meeting "30" becomes "42".
            const std::int64_t sum = numberValue(text) + numberValue(other.text);
            setText(std::to_string(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max())));
            grown = true;
            // Moves a quarter of the way toward the absorbed text: from x 100 with the other at
            // 108, this one goes to 102.
            x += (other.x - x) / 4.f;
            y += (other.y - y) / 4.f;
        }
        return;
    }
}

void CombatText::copyClusterTarget(const CombatText& other)
{
    setClusterTarget(true, other.clusterTarget.lock());
}

// The offset is taken from where both stand now, so the text keeps its present distance from the
// entity. Null detaches it.
void CombatText::attachTo(const std::shared_ptr<Entity>& entity)
{
    attachTarget = entity;
    if (entity)
        attachOffset = sf::Vector2f(x - entity->x, y - entity->y);
}

// Derives the colours from kind, criticalHit, emphasized and alpha. Nothing calls it when those
// change, so whoever sets one after construction has to call it again.
void CombatText::updateColor()
{
    Color fill { 255, 255, 255 };
    switch (kind) {
    case 0:
        // A critical hit takes precedence over emphasized, so a text with both flags is yellow.
        if (criticalHit)
            fill = { 255, 255, 0 };
        else if (emphasized)
            fill = { 230, 50, 50 };
        break;
    case 1:
        fill = { 255, 165, 0 };
        break;
    case 2:
        fill = { 77, 253, 252 };
        break;
    case 3:
        fill = { 200, 200, 0 };
        break;
    case 4:
        fill = { 148, 68, 169 };
        break;
    case 5:
        fill = { 88, 139, 100 };
        break;
    case PURE_KIND:
        if (emphasized) {
            fill = { 230, 10, 10 };
            outlineColor = { 0, 10, 20 };
        } else {
            fill = { 255, 255, 220 };
            outlineColor = { 40, 40, 50 };
        }
        break;
    case 7:
        fill = { 40, 255, 40 };
        break;
    case 8:
        fill = { 99, 155, 255 };
        break;
    case 9:
        fill = { 180, 180, 255 };
        break;
    case POTION_KIND:
        fill = { 99, 103, 255 };
        break;
    case CURSED_POTION_KIND:
        fill = { 195, 50, 50 };
        break;
    case SCROLL_KIND:
        fill = { 118, 115, 255 };
        break;
    case LOCAL_KIND:
        fill = { 210, 190, 255 };
        break;
    case 14:
    case WEAPON_NAME_KIND:
        fill = { 180, 180, 180 };
        break;
    case SHRINE_KIND:
        fill = { 100, 100, 200 };
        break;
    case ANGRY_SHRINE_KIND:
        fill = { 220, 20, 20 };
        break;
    default:
        break;
    }
    const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
    fillColor = { fill.r, fill.g, fill.b, a };
    outlineColor.a = a;
}

void CombatText::step()
{
    // The event waits for the first step because the text, the critical flag and the target id are
    // filled in after construction. The flag is cleared first, so a text is announced at most
    // once.
    if (sendEvent) {
        sendEvent = false;
        if (level != nullptr) {
            NetGameEvent record;
            // A text that names no unit travels as a text at a position.
            record.kind = clusterTargetNetId == -1 ? NetGameEvent::COMBAT_TEXT : NetGameEvent::COMBAT_TEXT_ON_ENTITY;
            // The hurt player's own client showed its number already.
            record.excludedClient = eventTag;
            record.x = x;
            record.y = y;
            record.text = text;
            record.textStyle = kind;
            record.entityNetId = clusterTargetNetId;
            record.flagB = emphasized;
            record.flagA = criticalHit;
            level->gameEvents.push_back(std::move(record));
        }
    }

    // This comes on top of the normal countdown below, so a merged text loses 5 a step: a hold of
    // 10 is gone after 2 steps instead of 10.
    if (merged) {
        if (holdLeft > 0)
            holdLeft = std::max(holdLeft - MERGED_BURN, 0);
        else
            fadeLeft = std::max(fadeLeft - MERGED_BURN, 0);
    }
    // The fade starts only once the hold is used up, and the text dies in the step after both
    // reach 0. A hold of 5 and a fade of 80 therefore end in step 86.
    if (holdLeft >= 1)
        --holdLeft;
    else if (fadeLeft >= 1)
        --fadeLeft;
    else
        dead = true;
    // During the hold fadeLeft equals fadeTime, which gives 255; with 5 of 10 fade steps left it
    // is 127. A fadeTime of 0 would divide by zero.
    alpha = fadeTime > 0 ? fadeLeft * 255 / fadeTime : 0;

    // Drag stops the sideways drift early: a start of 0.4 adds up to less than 3.6 in all. A
    // merged text gains upward speed and so pulls away from the number that replaced it.
    vx *= 0.9f;
    if (merged)
        vy -= 0.01f;
    vy *= 0.98f;
    x += vx;
    y += vy;
    // Attachment overrides the drift just applied. Once the target is dead or gone, the text
    // floats on from its last position.
    if (const std::shared_ptr<Entity> target = attachTarget.lock(); target && !target->dead) {
        x = target->x + attachOffset.x;
        y = target->y + attachOffset.y;
    }
    jitter = randomFloat();
}

// The size factor before draw halves it. shrinkWhileFading falls from 1.3 to 0.8 along a cubic
// curve (0.8625 at half the fade) and takes precedence over growIn, which rises from 0 to 1 over
// the hold. Other texts go from 1.0 to 0.9.
float CombatText::drawScale() const
{
    const float r = fadeTime > 0 ? static_cast<float>(fadeLeft) / static_cast<float>(fadeTime) : 0.f;
    float s;
    if (shrinkWhileFading)
        s = r * r * r * 0.5f + 0.8f;
    else if (growIn)
        s = holdTime > 0 ? 1.f - static_cast<float>(holdLeft) / static_cast<float>(holdTime) : 1.f;
    else
        s = r * 0.1f + 0.9f;
    if (kind == SHRINE_KIND || kind == ANGRY_SHRINE_KIND)
        s = 1.1f;
    // A number that has absorbed another swells by 0.75 at the start of its hold; halfway through,
    // only about 0.09 of that is left.
    if (grown && holdTime > 0) {
        const float h = static_cast<float>(holdLeft) / static_cast<float>(holdTime);
        s += 0.75f * h * h * h;
    }
    return s;
}

sf::Vector2f CombatText::shakeOffset() const
{
    if (!shake)
        return sf::Vector2f(0.f, 0.f);
    // Both axes come from the one random value stored by step, so repeated draws between steps
    // agree. The fraction of the scaled value serves as the second number: jitter 0.25 gives about
    // (-0.25, -0.17).
    const float wide = jitter * 15997.31f;
    return sf::Vector2f(jitter - 0.5f, (wide - std::floor(wide)) - 0.5f);
}

void CombatText::draw(sf::RenderTarget& target)
{
    const sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr || text.empty())
        return;
    // step changes alpha without calling updateColor, so the alpha inside the stored colours may
    // be stale and the current one is put in here.
    const auto a = static_cast<sf::Uint8>(std::clamp(alpha, 0, 255));
    const std::string shown = getDisplayedText();
    // Translated words may hold characters outside ASCII, so the bytes are decoded as UTF-8
    // explicitly; a plain std::string would be read in the current locale's encoding.
    sf::Text label(sf::String::fromUtf8(shown.begin(), shown.end()), *font, CHARACTER_SIZE);
    label.setOutlineThickness(OUTLINE_THICKNESS);
    label.setFillColor(sf::Color(fillColor.r, fillColor.g, fillColor.b, a));
    label.setOutlineColor(sf::Color(outlineColor.r, outlineColor.g, outlineColor.b, a));
    const float s = drawScale() / 2.f;
    label.setScale(s, s);
    // Centred horizontally on the entity's x, its top at the entity's y.
    const sf::FloatRect bounds = label.getLocalBounds();
    // The origin is in unscaled local coordinates, so a change of scale grows or shrinks the text
    // about its top centre. bounds.left and bounds.top are included because SFML's text bounds
    // need not start at 0.
    label.setOrigin(bounds.left + bounds.width / 2.f, bounds.top);
    const sf::Vector2f offset = shakeOffset();
    label.setPosition(x + offset.x, y + offset.y);
    target.draw(label);
}

bool CombatText::ignoresCollisionWith(const std::shared_ptr<Entity>& other)
{
    return !other || other->type != EntityType::COMBAT_TEXT;
}

// Pushes two overlapping texts apart along the line between them, 1/16 each per call, so that they
// drift clear instead of jumping. With dx 3 and dy 4 each side moves by 0.0375 and 0.05.
void CombatText::doCollision(const std::shared_ptr<Entity>& other)
{
    if (!other || other->type != EntityType::COMBAT_TEXT)
        return;
    const float dx = other->x - x;
    const float dy = other->y - y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Texts at exactly the same spot have no direction to part in, and dividing by the zero length
    // would turn both positions into NaN.
    if (!(length > 0.f))
        return;
    const float px = dx / length / 16.f;
    const float py = dy / length / 16.f;
    x -= px;
    y -= py;
    other->x += px;
    other->y += py;
}
