/*
 * Runs the room scripting: a condition tree is tested against what touched the trigger since its
 * last step, and the result is pushed to the linked entities. Collisions fill the touching list
 * between steps; a step then evaluates, drives the outputs and empties the list, in that order.
 * One test can leave data for later ones: the player found by the touching test is read by the
 * player tests and by the hover text output. Triggers chain by writing their result into each
 * other's input value. The rest stores the tree as nested variables, reads it back with a depth
 * limit, resolves links by uid and prints the tree for the editor.
 */
#include "level/Trigger.h"

#include "base/Log.h"
#include "entity/EntityVariable.h"
#include "level/EntityLocation.h"
#include "level/Level.h"
#include "level/PlayerActivity.h"
#include "level/RoomScriptHooks.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Text.hpp>

#include <algorithm>

namespace {

// Accepts null, so it can be handed straight to a search over the touching list.
bool isLivingPlayer(const std::shared_ptr<Entity>& entity)
{
    return entity && entity->type == EntityType::PLAYER && !entity->dead;
}

} // namespace

// 32 x 32 is only the starting size; load replaces it with the stored "w" and "h".
Trigger::Trigger(float x, float y)
    : Entity(x, EntityType::TRIGGER, y, 32.f, 32.f)
{
    collidesWithTiles = false;
}

Trigger::~Trigger()
{
    touchingPlayer.reset();
    linked.clear();
    touching.clear();
}

void Trigger::setLevel(Level* newLevel)
{
    Entity::setLevel(newLevel);
    // Leaving the world: overlapping triggers report each other, so what touched it goes too, or they would
    // keep each other (and the player they touched) alive.
    if (newLevel == nullptr) {
        linked.clear();
        touching.clear();
        touchingPlayer.reset();
    }
}

// A permanent trigger that has fired skips evaluation, so touchingPlayer keeps the player of the
// step that fired it.
void Trigger::step()
{
    // The first step never evaluates; a permanent trigger that has fired stays fired.
    if ((!fired || !permanent) && stepCounter > 0)
        fired = evaluate(condition);
    // Outputs run on every step, the first included. As fired starts out false, that first step
    // already takes the closing branch for linked doors.
    applyOutputs();
    touching.clear();
    ++stepCounter;
}

// The list holds strong references, and an entity reported twice stands in it twice. That does no
// harm, as the tests only ask whether some entry matches.
void Trigger::doCollision(const std::shared_ptr<Entity>& other)
{
    if (other)
        touching.push_back(other);
}

// Negation is applied here alone, and test calls back into evaluate for sub-conditions, so each
// node inverts its own result. A negated AND over a true and a false child is therefore true.
bool Trigger::evaluate(const Condition& node)
{
    const bool result = test(node);
    return node.negation ? !result : result;
}

bool Trigger::test(const Condition& node)
{
    switch (node.type) {
    // Stops at the first false child, so later children are not tested and their side effects do
    // not happen. An AND without children is true.
    case Condition::AND:
        for (const Condition& sub : node.subConditions) {
            if (!evaluate(sub))
                return false;
        }
        return true;
    // Stops at the first true child; an OR without children is false.
    case Condition::OR:
        for (const Condition& sub : node.subConditions) {
            if (evaluate(sub))
                return true;
        }
        return false;
    // Clears the old player first, so a failed test leaves none behind. With several living
    // players in the list, the one recorded first is taken.
    case Condition::TOUCHING_PLAYER: {
        touchingPlayer.reset();
        const auto found = std::find_if(touching.begin(), touching.end(), isLivingPlayer);
        if (found == touching.end())
            return false;
        touchingPlayer = *found;
        return true;
    }
    case Condition::TOUCHING_CHEST_CLOSED:
        return std::any_of(touching.begin(), touching.end(), [](const std::shared_ptr<Entity>& e) {
            return e && e->type == EntityType::CHEST && !RoomScriptHooks::of(e.get()).isOpened();
        });
    case Condition::TOUCHING_DROPPED_ITEM:
        return std::any_of(touching.begin(), touching.end(), [](const std::shared_ptr<Entity>& e) {
            return e && e->type == EntityType::ITEM && RoomScriptHooks::of(e.get()).isPickable();
        });
    case Condition::TOUCHING_BREAKABLE_WALL:
        return std::any_of(touching.begin(), touching.end(),
            [](const std::shared_ptr<Entity>& e) { return e && e->type == EntityType::BREAKABLE_WALL; });
    // The pet dog is left out even when it carries the monster flag, so it never counts as a
    // monster still alive.
    case Condition::TOUCHING_LIVING_MONSTERS:
        return std::any_of(touching.begin(), touching.end(), [](const std::shared_ptr<Entity>& e) {
            return e && e->isMonster && !e->dead && e->type != EntityType::PET_DOG;
        });
    case Condition::INPUT_TRUE:
        return inputValue;
    // The limit itself is not enough: 30 gold fails, 31 passes.
    case Condition::TUTORIAL_PLAYER_HAS_GOLD:
        return level != nullptr && level->gold != nullptr && *level->gold > TUTORIAL_GOLD;
    case Condition::TUTORIAL_SHOPKEEPER_ALIVE:
    case Condition::TUTORIAL_SHOPKEEPER_ANGRY: {
        if (level == nullptr)
            return false;
        const auto keepers = level->getEntitiesOfType(EntityType::SHOP_KEEPER);
        // Both shopkeeper conditions are false without a keeper, so a negated "alive" holds in a
        // level that has none. With several keepers only the first is looked at.
        if (keepers.empty() || !keepers.front())
            return false;
        return node.type == Condition::TUTORIAL_SHOPKEEPER_ALIVE ? !keepers.front()->dead
                                                                 : RoomScriptHooks::of(keepers.front().get()).isAngry();
    }
    // This holds unconditionally and works by its side effect, which applyOutputs reads. Placed
    // last in an AND, it sets the flag only once the children before it are true.
    case Condition::SPECIAL_EXTINGUISH_TORCH:
        extinguishTorch = true;
        return true;
    case Condition::TUTORIAL_PLAYER_MAX_HP:
    case Condition::TUTORIAL_PLAYER_HAS_BOW:
        // Named and stored, but without a test of their own.
        return false;
    default:
        return testPlayerActivity(node.type);
    }
}

// Relies on TOUCHING_PLAYER having been tested earlier in the same evaluation. In an AND it must
// stand before the player tests; the other way round they read the player left by an earlier step,
// or none.
bool Trigger::testPlayerActivity(int type) const
{
    PlayerActivity activity;
    if (!touchingPlayer || !RoomScriptHooks::of(touchingPlayer.get()).getPlayerActivity(activity))
        return false;
    switch (type) {
    case Condition::PLAYER_HANGING:
        return activity.hanging;
    case Condition::PLAYER_WALKING_SLOW:
        return activity.walkingSlow && touchingPlayer->onGround;
    case Condition::PLAYER_SITTING:
        return activity.sittingAtBonfire;
    case Condition::PLAYER_CLIMBING:
        return activity.climbing;
    case Condition::PLAYER_MENU_OPEN:
        return activity.menuOpen;
    // The tab number counts only while the menu is open.
    case Condition::PLAYER_TAB_INVENTORY:
        return activity.menuOpen && activity.menuTab == 0;
    case Condition::PLAYER_TAB_SKILLS:
        return activity.menuOpen && activity.menuTab == 1;
    case Condition::PLAYER_TAB_AFFINITIES:
        return activity.menuOpen && activity.menuTab == 3;
    case Condition::TUTORIAL_PLAYER_EQUIPPED_SWORD:
        return activity.meleeWeaponItemType == ITEM_BROAD_SWORD;
    case Condition::TUTORIAL_PLAYER_EQUIPPED_BOW:
        return activity.rangedWeaponItemType == ITEM_SHORT_BOW || activity.rangedWeaponItemType == ITEM_LONGBOW;
    case Condition::TUTORIAL_PLAYER_HAS_ARROWS:
        return activity.ammunitionType != PlayerActivity::NO_AMMUNITION;
    case Condition::TUTORIAL_PLAYER_LEARNED_BOOK:
        return std::find(activity.skillTypes.begin(), activity.skillTypes.end(), SKILL_FIREBALL)
            != activity.skillTypes.end();
    case Condition::TUTORIAL_PLAYER_HAS_AFFINITYPOINTS:
        return activity.unspentAffinityPoints > 0;
    default:
        // Types 27 and above (names the table lacks, or numbers from a file).
        return false;
    }
}

void Trigger::applyOutputs()
{
    // Links are weak, so an entity that is gone is passed over here.
    for (const std::weak_ptr<Entity>& link : linked) {
        const std::shared_ptr<Entity> entity = link.lock();
        if (!entity)
            continue;
        if (entity->type == EntityType::TRIGGER) {
            // The other trigger sees this value when it next evaluates INPUT_TRUE. The value is
            // overwritten, not combined: with two triggers linked to the same one, the last to
            // step decides.
            if (auto other = std::dynamic_pointer_cast<Trigger>(entity))
                other->inputValue = fired;
            continue;
        }
        RoomScriptHooks& hooks = RoomScriptHooks::of(entity.get());
        if (fired) {
            switch (entity->type) {
            case EntityType::HOVER_TEXT:
                // A condition that never finds a player through TOUCHING_PLAYER shows no text, as
                // there is no one to choose the glyphs for.
                if (touchingPlayer) {
                    // Our own player on a networked client reads its glyphs from the first slot's pad.
                    const bool localOnClient = touchingPlayer->isClientSide && touchingPlayer->locallyControlled;
                    hooks.showHoverText(HOVER_TEXT_STEPS, localOnClient ? 0 : touchingPlayer->getPlayerIndex());
                }
                break;
            case EntityType::DOODAD:
                if (hooks.getDoodadType() == DOODAD_LEVEL_EXIT) {
                    if (extinguishTorch)
                        hooks.extinguishExit();
                    else
                        hooks.lightExit();
                }
                break;
            case EntityType::FALLING_DOOR:
                // Runs on each step the trigger holds, so a door with a height of 1 or less is
                // left as it is.
                if (entity->height > 1.f) {
                    hooks.startFalling();
                    entity->solid = true;
                    entity->vy = 0.5f;
                }
                break;
            case EntityType::TOWER_DOOR:
                hooks.setDoorOpen(true);
                break;
            default:
                break;
            }
        } else {
            // Only doors react to a result that is false. A hover text is simply not renewed, and
            // an exit keeps its state.
            if (entity->type == EntityType::FALLING_DOOR && hooks.canRaiseAndFall())
                hooks.slamShut();
            else if (entity->type == EntityType::TOWER_DOOR)
                hooks.setDoorOpen(false);
        }
    }
}

// Appends to linked without clearing it, so a second call would link everything twice.
void Trigger::processEditorLinks(const std::map<std::string, std::shared_ptr<Entity>>& entitiesByUid)
{
    for (const std::string& link : links) {
        const auto found = entitiesByUid.find(link);
        if (found == entitiesByUid.end() || !found->second) {
            LOG(L_ERROR) << "Trigger::processEditorLinks"
                         << " " << uid << ": Invalid link to: " << link;
            continue;
        }
        linked.push_back(found->second);
    }
}

EntityVariable Trigger::writeCondition(const Condition& node, const std::string& name)
{
    EntityVariable variable(EntityVariable::KIND_MAP, 0);
    variable.name = name;
    variable.map.emplace("type", EntityVariable("type", Condition::getTypeName(node.type)));
    // Written only when set; the reader takes a missing entry as false.
    if (node.negation)
        variable.map.emplace("negation", EntityVariable("negation", true));
    if ((node.type == Condition::AND || node.type == Condition::OR) && !node.subConditions.empty()) {
        EntityVariable list(EntityVariable::KIND_LIST, 0);
        list.name = "subConditions";
        for (const Condition& sub : node.subConditions)
            list.list.push_back(writeCondition(sub, ""));
        variable.map.emplace("subConditions", std::move(list));
    }
    return variable;
}

namespace {

// Conditions nest this deep at most; rooms come from files, and the tree is walked recursively.
constexpr int MAX_CONDITION_DEPTH = 32;

} // namespace

void Trigger::readCondition(const EntityVariable& variable, Condition& node)
{
    readCondition(variable, node, 0);
}

void Trigger::readCondition(const EntityVariable& variable, Condition& node, int depth)
{
    if (variable.map.empty()) {
        // The older form stored the type as a bare number.
        node.type = std::clamp(variable.getInt(), 0, Condition::TYPE_COUNT - 1);
        return;
    }
    const auto type = variable.map.find("type");
    if (type == variable.map.end()) {
        LOG(L_ERROR) << "Trigger::load"
                     << " Condition does not have a valid type.";
        return;
    }
    node.type = Condition::getTypeFromString(type->second.text);
    // "not" wins when both spellings are present; writeCondition produces only "negation".
    const auto notEntry = variable.map.find("not");
    const auto negationEntry = variable.map.find("negation");
    if (notEntry != variable.map.end())
        node.negation = notEntry->second.getBool();
    else if (negationEntry != variable.map.end())
        node.negation = negationEntry->second.getBool();
    else
        node.negation = false;
    const auto subs = variable.map.find("subConditions");
    if (subs == variable.map.end())
        return;
    for (const EntityVariable& element : subs->second.list) {
        // The root is at depth 0, so nodes down to depth 32 are kept and their children dropped.
        // This also bounds evaluate, writeCondition and getConditionText for loaded trees, as they
        // have no limit of their own.
        if (depth == MAX_CONDITION_DEPTH) {
            LOG(L_ERROR) << "Trigger::load"
                         << " Condition nested more than " << MAX_CONDITION_DEPTH << " deep; the rest is skipped.";
            break;
        }
        Condition sub;
        readCondition(element, sub, depth + 1);
        node.subConditions.push_back(std::move(sub));
    }
}

void Trigger::save(EntityLocation& location)
{
    Entity::save(location);
    // Sizes are stored as whole numbers: a width of 32.5 is saved as 32.
    location.variables.emplace_back("w", static_cast<std::int32_t>(width));
    location.variables.emplace_back("h", static_cast<std::int32_t>(height));
    if (permanent)
        location.variables.emplace_back("permanent", true);
    location.variables.push_back(writeCondition(condition, "condition"));
}

void Trigger::load(const EntityLocation& location)
{
    // save leaves "permanent" out when it is false, so it has to be reset before reading. The
    // sub-conditions are cleared because readCondition appends, and a second load would otherwise
    // double them.
    permanent = false;
    condition.subConditions.clear();
    for (const EntityVariable& variable : location.variables) {
        if (variable.name == "w")
            width = static_cast<float>(variable.getInt());
        else if (variable.name == "h")
            height = static_cast<float>(variable.getInt());
        else if (variable.name == "permanent")
            permanent = variable.getBool();
        else if (variable.name == "condition")
            readCondition(variable, condition);
    }
}

// An AND of two conditions at depth 0 gives a "{" line, the first name, AND and the second name
// each behind one tab, then a "}" line.
std::string Trigger::getConditionText(const Condition& node, int depth)
{
    const std::string tabs(static_cast<std::size_t>(std::max(depth, 0)), '\t');
    const bool group = node.type == Condition::AND || node.type == Condition::OR;
    std::string text = tabs;
    if (node.negation)
        text += "NOT ";
    if (!group)
        return text + Condition::getTypeName(node.type) + "\n";
    text += "{\n";
    const std::string joiner
        = std::string(static_cast<std::size_t>(depth) + 1, '\t') + (node.type == Condition::AND ? "AND\n" : "OR\n");
    for (std::size_t i = 0; i < node.subConditions.size(); ++i) {
        if (i > 0)
            text += joiner;
        text += getConditionText(node.subConditions[i], depth + 1);
    }
    return text + tabs + "}\n";
}

void Trigger::drawEditorInfo(sf::RenderTarget& target)
{
    sf::Font* font = ResourceManager::getDefaultFont();
    if (font == nullptr)
        return;
    // Set at size 16 and scaled by 0.25, the text is 4 units high in the level.
    sf::Text text(getConditionText(condition, 0), *font, 16);
    text.setScale(0.25f, 0.25f);
    text.setPosition(x, y);
    text.setFillColor(sf::Color(255, 255, 255, 250));
    target.draw(text);
}
