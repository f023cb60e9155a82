// The room editor's property panels of the larger entity kinds: a trigger's condition tree, a hover text, an
// item with its kind, curse and attributes, an exit destination, a spring, a player modifier, a shop and any
// monster. Every widget writes straight into the entity, which saves the value with the room.
#include "editors/LevelEditor.h"

#include "combat/Skill.h"
#include "editors/EditorItemIds.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "items/ItemKindTable.h"
#include "level/Condition.h"
#include "level/RoomDatabase.h"
#include "level/Trigger.h"
#include "objects/ExitDestination.h"
#include "objects/HoverText.h"
#include "objects/PlayerModifier.h"
#include "objects/Shop.h"
#include "objects/Spring.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The one item type for which the item panel also offers the list of skills.
constexpr std::int32_t SPELL_BOOK_ITEM_TYPE = 216;
constexpr std::int32_t LAST_ITEM_TYPE = ItemKindTable::ITEM_TYPE_COUNT - 1;
// Limits how many further kinds one step may try; if none of them is defined, the old kind is put
// back.
constexpr int TYPE_STEP_TRIES = 10;
// The type field for a new attribute goes up to this number. Not every number below it need have a
// name; those without one can't be added.
constexpr int LAST_NEW_ATTRIBUTE_TYPE = 99;
// The largest delay accepted. A number outside 0 to this limit is ignored, not clamped.
constexpr std::int32_t MAX_ANIM_DELAY = 999998;

// The item panel's filter: one for the whole program, apart from the palette's.
ImGuiTextFilter& itemFilter()
{
    // Built on the first call and kept from then on, so the filter text stays when another item is
    // selected.
    static ImGuiTextFilter filter;
    return filter;
}

void tooltip(const char* text)
{
    // Asks about the widget drawn last, so a call belongs after its widget and before the next
    // one.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", text);
}

const char* conditionTooltip(int type)
{
    switch (type) {
    case Condition::AND:
    case Condition::OR:
        return "Logical AND Clause";
    case Condition::TOUCHING_PLAYER:
        return "Returns true if this Trigger is touching any player";
    case Condition::TOUCHING_CHEST_CLOSED:
        return "Returns true if this Trigger is touching a closed chest";
    case Condition::TOUCHING_DROPPED_ITEM:
        return "Returns true if this Trigger is touching a dropped item";
    case Condition::TOUCHING_BREAKABLE_WALL:
        return "Returns true if this Trigger is touching a breakable wall";
    case Condition::TOUCHING_LIVING_MONSTERS:
        return "Returns true if this Trigger is touching any living Monsters";
    case Condition::PLAYER_HANGING:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player is hanging on a ledge";
    case Condition::PLAYER_WALKING_SLOW:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player is walking slow";
    case Condition::PLAYER_SITTING:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player is sitting at a bonfire";
    case Condition::PLAYER_CLIMBING:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player is climbing a ladder";
    case Condition::PLAYER_MENU_OPEN:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player has a menu open";
    case Condition::PLAYER_TAB_INVENTORY:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player has their inventory open";
    case Condition::PLAYER_TAB_SKILLS:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player has their skills tab open";
    case Condition::PLAYER_TAB_AFFINITIES:
        return "Used in conjunction with TOUCHING_PLAYER, returns true if said player has their affinities tab open";
    case Condition::INPUT_TRUE:
        return "Returns true if incoming links have a logical true value.";
    default:
        // Types without a text of their own give an empty string and not null, because the result
        // is printed through %s.
        return "";
    }
}

// The attribute name without the lookup's ERROR line: the panel asks every frame.
std::string attributeName(std::int32_t type)
{
    // Looks the type up without adding it to the map. The word ERROR is also the sign the item
    // panel tests to recognize an undefined type.
    const auto found = ItemAttribute::typeToString.find(type);
    return found != ItemAttribute::typeToString.end() ? found->second : std::string("ERROR");
}

// Drags a whole number through a float field shown without decimals.
bool dragWhole(const char* label, std::int32_t& value, float speed, float low, float high)
{
    // The value is written back only after a change, so a number outside the limits that came with
    // the entity stays until someone edits it.
    float shown = static_cast<float>(value);
    const bool changed = ImGui::DragFloat(label, &shown, speed, low, high, "%.0f");
    EditorItemIds::note();
    // A number typed into the field can pass its limits, so it is clamped and then rounded to the
    // nearest whole number: with limits 1 and 20, 500 becomes 20 and 4.6 becomes 5.
    if (changed)
        value = static_cast<std::int32_t>(std::lround(std::clamp(shown, low, high)));
    return changed;
}

// The hover text buffer holds 255 bytes and the terminator; a longer text (a room file may carry one) is cut
// at the last whole character that fits.
void copyToTextBuffer(const std::string& text, char* buffer, std::size_t capacity)
{
    // With no room even for the terminator, nothing is written; capacity - 1 would also wrap
    // around to a huge number.
    if (capacity == 0)
        return;
    std::size_t length = std::min(text.size(), capacity - 1);
    // Steps back while the first byte left out continues a UTF-8 character. With a capacity of 4
    // and "ab" plus a three-byte character, length goes from 3 to 2 and "ab" remains, not a torn
    // character.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace

void LevelEditor::showTriggerPanel(const std::shared_ptr<Trigger>& trigger)
{
    ImGui::Separator();
    ImGui::Checkbox("Permanent On", &trigger->permanent);
    EditorItemIds::note();
    tooltip("Once this Trigger returns true, it never returns false afterwards.");
    // The slider works on a copy, and the trigger gets the value clamped and rounded, so an edited
    // size is a whole number. The same variable then serves for the height.
    float size = trigger->width;
    if (ImGui::SliderFloat("Width", &size, 16.f, 256.f, "%.0f"))
        trigger->width = std::round(std::clamp(size, 16.f, 256.f));
    EditorItemIds::note();
    size = trigger->height;
    if (ImGui::SliderFloat("Height", &size, 16.f, 256.f, "%.0f"))
        trigger->height = std::round(std::clamp(size, 16.f, 256.f));
    EditorItemIds::note();
    ImGui::Separator();
    ImGui::TextUnformatted("Conditions");
    // Counting starts at 0 on each step, so an unchanged tree gives its widgets the same ids every
    // time, which ImGui needs to follow clicks and open lists.
    int number = 0;
    showConditionEditor(trigger->condition, number);
}

// Draws one condition and then, by calling itself, everything below it. number is shared by the
// whole walk and gives ids from the top down: the root is 0, its first child 1, that child's own
// child 2, and the root's second child 3.
void LevelEditor::showConditionEditor(Condition& condition, int& number)
{
    // Kept before the children are drawn, since they move number on, and the button at the end
    // still needs this condition's id.
    const int own = number++;
    // ImGui uses what follows ## for the id but doesn't display it, so equal labels in different
    // conditions stay apart.
    const std::string suffix = "##" + std::to_string(own);

    if (condition.negation) {
        ImGui::TextUnformatted("NOT");
        ImGui::SameLine();
    }
    const std::string preview = Condition::getTypeName(condition.type) + suffix;
    if (ImGui::BeginCombo(suffix.c_str(), preview.c_str())) {
        for (int type = 0; type < Condition::TYPE_COUNT; ++type) {
            // Only the type changes; subconditions already present are kept.
            if (ImGui::Selectable(Condition::getTypeName(type).c_str(), type == condition.type))
                condition.type = type;
        }
        ImGui::EndCombo();
    }
    EditorItemIds::note();
    tooltip(conditionTooltip(condition.type));
    ImGui::SameLine();
    ImGui::Checkbox(("N" + suffix).c_str(), &condition.negation);
    EditorItemIds::note();
    tooltip("Do the opposite of this trigger condition (negation)");

    // This goes by the list and not by the type, so children left from an earlier AND or OR remain
    // visible and can be deleted.
    if (!condition.subConditions.empty()) {
        ImGui::Indent();
        // There is no increment in the loop head, because after a deletion the index must stay
        // where it is.
        for (std::size_t i = 0; i < condition.subConditions.size();) {
            // Read before the call, which moves number past the child's whole subtree; the Delete
            // button then carries the child's own number.
            const int child = number;
            showConditionEditor(condition.subConditions[i], number);
            ImGui::SameLine();
            const bool remove = ImGui::Button(("Delete##delete" + std::to_string(child)).c_str());
            EditorItemIds::note();
            tooltip("Delete this trigger condition.");
            // The child is erased only after its own call has returned, so no reference to it is
            // in use when the vector moves its elements.
            if (remove) {
                // The next one moves up into place i and is drawn next.
                condition.subConditions.erase(condition.subConditions.begin() + static_cast<std::ptrdiff_t>(i));
                // Skips the increment and also the joining word, which would belong to the element
                // just removed.
                continue;
            }
            // The word stands only between two neighbors: three children get it twice, and none
            // follows the last.
            if (i + 1 < condition.subConditions.size()) {
                if (condition.type == Condition::AND)
                    ImGui::TextUnformatted("AND");
                else if (condition.type == Condition::OR)
                    ImGui::TextUnformatted("OR");
            }
            ++i;
        }
        ImGui::Unindent();
    }
    if (condition.type == Condition::AND || condition.type == Condition::OR) {
        // The new condition is added after the loop over the list, so growing the vector can't
        // disturb it; it appears on the next step.
        if (ImGui::Button(("Add Subcondition" + suffix).c_str()))
            condition.subConditions.push_back(Condition {});
        EditorItemIds::note();
        tooltip("AND/OR conditions should have additional subconditions.");
    }
}

void LevelEditor::showHoverTextPanel(const std::shared_ptr<HoverText>& hoverText, bool justOpened)
{
    // The buffer is filled only on opening and holds the edited text from then on. A caller that
    // switches to another hover text must pass justOpened, or the previous text would be shown
    // and, after an edit, written into the new one.
    if (justOpened)
        copyToTextBuffer(hoverText->text, hoverTextBuf.data(), hoverTextBuf.size());
    // The entity changes only on an edit, so a text that was cut to fit stays whole in the entity
    // until then. strnlen keeps the search for the end inside the buffer.
    if (ImGui::InputTextMultiline("HoverText text:", hoverTextBuf.data(), hoverTextBuf.size(), ImVec2(350.f, 200.f)))
        hoverText->text = std::string(hoverTextBuf.data(), strnlen(hoverTextBuf.data(), hoverTextBuf.size()));
    EditorItemIds::note();
    ImGui::Checkbox("Subtle", &hoverText->subtle);
    EditorItemIds::note();
    ImGui::Checkbox("Animated", &hoverText->animated);
    EditorItemIds::note();
    // Switching the animation off only hides the delay; its value is kept for when it is switched
    // on again.
    if (hoverText->animated) {
        std::int32_t delay = hoverText->animDelay;
        // An unsuitable number is dropped and the old delay stays: entering 1000000 or -1 has no
        // effect.
        if (ImGui::InputInt("Animate Delay (in frames)", &delay, 1, 100) && delay >= 0 && delay <= MAX_ANIM_DELAY)
            hoverText->animDelay = delay;
        EditorItemIds::note("Animate Delay (in frames)");
    }
}

void LevelEditor::buildItemTypeList()
{
    // Filled once and then kept. A position in the list is the item type itself, so kinds without
    // a definition are entered too; leaving one out would shift all that follow.
    if (itemTypeList.empty()) {
        for (std::int32_t type = 0; type < ItemKindTable::ITEM_TYPE_COUNT; ++type) {
            Item scratch(nullptr, 0.f, 0.f, type, 1);
            scratch.setNameAndDescription(true);
            // The category picks the text color in the list: 0 for equipable, 1 for usable, 2 for
            // the rest. An item that is both equipable and usable counts as equipable.
            const std::int32_t category = scratch.equipable ? 0 : (scratch.usable ? 1 : 2);
            itemTypeList.push_back({ category, scratch.getBaseName() });
        }
    }
    if (skillNameList.empty()) {
        // Both ends of the range are included. Unnamed skills are left out, so here a position
        // isn't the type, and the type is stored beside the name.
        for (SkillType type = Skill::DASH; type <= Skill::SUMMON_MONSTER; ++type) {
            const Skill skill(type);
            if (skill.name != "UNKNOWN SKILL")
                skillNameList.emplace_back(type, skill.name);
        }
    }
}

// The list and the number field only propose a type; it is applied in one place below them. What
// follows depends on the resulting item: curse and attributes for equipment, a count for the rest,
// and a skill for spell books.
void LevelEditor::showItemPanel(const std::shared_ptr<Item>& item)
{
    buildItemTypeList();
    ImGui::TextUnformatted(item->getDisplayName().c_str());
    ImGui::Separator();
    ImGuiTextFilter& filter = itemFilter();
    filter.Draw("Filter");
    EditorItemIds::note();

    std::int32_t wanted = item->itemType;
    ImGui::BeginChild("itemTypeSelectorChild", ImVec2(0.f, 200.f), false);
    static const ImVec4 categoryColours[3] = { ImVec4(1.f, 1.f, 200.f / 255.f, 1.f),
        ImVec4(200.f / 255.f, 200.f / 255.f, 1.f, 1.f), ImVec4(200.f / 255.f, 1.f, 200.f / 255.f, 1.f) };
    for (std::size_t type = 0; type < itemTypeList.size(); ++type) {
        const ItemTypeEntry& entry = itemTypeList[type];
        // Undefined kinds carry the base name UNK and aren't offered. The filter looks at the name
        // alone, so typing a type number into it doesn't find that type.
        if (entry.baseName == "UNK" || !filter.PassFilter(entry.baseName.c_str()))
            continue;
        const std::string label = std::to_string(type) + ":" + entry.baseName + "##" + std::to_string(type);
        ImGui::PushStyleColor(ImGuiCol_Text, categoryColours[std::clamp(entry.category, 0, 2)]);
        if (ImGui::Selectable(label.c_str(), static_cast<std::int32_t>(type) == item->itemType))
            wanted = static_cast<std::int32_t>(type);
        EditorItemIds::note();
        ImGui::PopStyleColor();
    }
    ImGui::EndChild();

    // Remembers the proposal before the number field, so a change made in the field can be told
    // from a click in the list.
    const std::int32_t typed = wanted;
    ImGui::SetNextItemWidth(100.f);
    ImGui::InputInt("itemType", &wanted, 1, 100);
    EditorItemIds::note("itemType");
    // True only when the field moved to a direct neighbor of the current type. From 40, going to
    // 41 is a step; entering 100 isn't, and neither is choosing 41 in the list.
    const bool stepped = wanted != typed && std::abs(wanted - item->itemType) == 1;
    // Clamped after the step test: one down from type 0 proposes -1, comes back as 0 and changes
    // nothing.
    wanted = std::clamp(wanted, 0, LAST_ITEM_TYPE);
    if (wanted != item->itemType) {
        const std::int32_t previous = item->itemType;
        item->itemType = wanted;
        // The call works from the item's own itemType, so that is set first; the result tells
        // whether the kind is defined.
        bool defined = item->setNameAndDescription(false);
        if (!defined && stepped) {
            // One step up or down skips a gap of kinds without a definition.
            const std::int32_t direction = wanted > previous ? 1 : -1;
            // From 40 upward with 41 and 42 undefined, the first check fails at 41, the first try
            // fails at 42 and the second finds 43.
            for (int tries = 0; tries < TYPE_STEP_TRIES && !defined; ++tries) {
                const std::int32_t next = std::clamp(item->itemType + direction, 0, LAST_ITEM_TYPE);
                // At either end of the range the clamp returns the same type, and further tries
                // would repeat it.
                if (next == item->itemType)
                    break;
                item->itemType = next;
                defined = item->setNameAndDescription(false);
            }
        }
        // Nothing suitable was found, so the old type returns. The second call is needed because
        // the failed attempts ran on the same item, whose name and description must match its type
        // again.
        if (!defined) {
            item->itemType = previous;
            item->setNameAndDescription(false);
        }
    }

    if (item->equipable) {
        // Set on each step the panel is shown, so an item that had a count before it became
        // equipment drops to one.
        item->count = 1;
        ImGui::Separator();
        // The first two variables belong to the boxes and the other two hold the result; both
        // clicks are worked out before setCursed is called once with a consistent pair.
        bool cursed = item->cursed;
        bool godCursed = item->cursed && item->godCursed;
        bool newCursed = item->cursed;
        bool newGodCursed = item->godCursed;
        bool changed = false;
        // Unticking Cursed on a god-cursed item gives false || true, so the curse stays; God
        // Cursed has to be unticked first.
        if (ImGui::Checkbox("Cursed", &cursed)) {
            // A god-cursed item stays cursed.
            newCursed = cursed || item->godCursed;
            changed = true;
        }
        EditorItemIds::note();
        // Ticking this brings the ordinary curse along, while unticking it leaves that curse as it
        // was.
        if (ImGui::Checkbox("God Cursed", &godCursed)) {
            newGodCursed = godCursed;
            if (godCursed)
                newCursed = true;
            changed = true;
        }
        EditorItemIds::note();
        if (changed)
            item->setCursed(newCursed, newGodCursed);

        ImGui::Text("%d Item Attributes", static_cast<int>(item->attributes.size()));
        // The types are collected first and removed after the loop, since removing one inside it
        // would change the vector being walked and the attribute reference into it.
        std::vector<std::int32_t> removed;
        for (std::size_t i = 0; i < item->attributes.size(); ++i) {
            const ItemAttribute& attribute = item->attributes[i];
            const std::string name = attributeName(attribute.type);
            // Two attributes of one type (one of them blessed) may share the name: the index tells them apart.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Button(("-##" + name).c_str()))
                removed.push_back(attribute.type);
            EditorItemIds::note();
            ImGui::PopID();
            ImGui::SameLine();
            ImGui::Text("%s: %f", name.c_str(), static_cast<double>(attribute.value));
        }
        for (const std::int32_t type : removed)
            item->removeAttribute(type);

        // The draft of a new attribute is held by the editor between steps, and null means none is
        // being made. It isn't tied to an item: it goes to whichever item is shown when Add is
        // pressed.
        if (newAttribute) {
            ImGui::BeginChild("attrChild", ImVec2(200.f, 120.f), true);
            const std::string name = attributeName(newAttribute->type);
            ImGui::TextUnformatted(name.c_str());
            std::int32_t type = newAttribute->type;
            ImGui::SetNextItemWidth(100.f);
            if (ImGui::InputInt("type", &type, 1, 100)) {
                // Another type also means another name and a value starting from 0, so a number
                // entered for the previous type isn't carried over.
                newAttribute->type = std::clamp(type, 0, LAST_NEW_ATTRIBUTE_TYPE);
                newAttribute->setNameAndDescription(item->cursed && !item->godCursed);
                newAttribute->value = 0.f;
            }
            EditorItemIds::note("type");
            bool added = false;
            // A type without a name gets neither a value field nor an Add button, so it can't
            // reach the item.
            if (attributeName(newAttribute->type) != "ERROR") {
                ImGui::SetNextItemWidth(100.f);
                ImGui::InputFloat("val", &newAttribute->value, 0.f, 0.f, "%f");
                EditorItemIds::note();
                added = ImGui::Button("Add");
                EditorItemIds::note();
            }
            ImGui::EndChild();
            // Done after EndChild, because the reset destroys the draft that the widgets above
            // read and write.
            if (added) {
                item->addAttribute(*newAttribute);
                newAttribute.reset();
            }
        } else {
            if (ImGui::Button("Add New Attribute"))
                newAttribute = std::make_unique<ItemAttribute>(ItemAttribute::make(0.f, ATTRIBUTE_LIFE_STEAL));
            EditorItemIds::note();
        }
    } else {
        ImGui::SetNextItemWidth(100.f);
        if (ImGui::InputInt("count", &item->count, 1, 100))
            item->count = std::clamp(item->count, 1, 999);
        EditorItemIds::note("count");
    }

    // Apart from the branches above, so the skills are offered whether or not the kind is
    // equipable.
    if (item->itemType == SPELL_BOOK_ITEM_TYPE) {
        ImGui::BeginChild("spellTypeSelectorChild", ImVec2(0.f, 200.f));
        for (const auto& [type, name] : skillNameList) {
            // An item may have no skill yet; then no line is marked. A click on the marked skill
            // is ignored, so setSkill runs only for a real change.
            const bool current = item->skill && item->skill->type == type;
            if (ImGui::Selectable(name.c_str(), current) && !current)
                item->setSkill(type);
            EditorItemIds::note();
        }
        ImGui::EndChild();
    }
}

void LevelEditor::showExitDestinationPanel(const std::shared_ptr<ExitDestination>& exit)
{
    // -1 matches no entry, so with an empty or unlisted uid nothing is marked in the list, while
    // the closed box still shows the uid as stored.
    int current = -1;
    if (!exit->destUid.empty()) {
        for (std::size_t i = 0; i < roomUidList.size(); ++i) {
            if (roomUidList[i].first == exit->destUid) {
                current = static_cast<int>(i);
                break;
            }
        }
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Specify Exit Destination");
    if (ImGui::BeginCombo("room uid", exit->destUid.c_str())) {
        for (std::size_t i = 0; i < roomUidList.size(); ++i) {
            const auto& [uid, name] = roomUidList[i];
            const std::string label = name.empty() ? uid : uid + "(" + name + ")";
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(label.c_str(), static_cast<int>(i) == current))
                exit->destUid = uid;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    EditorItemIds::note();
    // Comes after the list, so a new choice is previewed in the same step. A uid the database
    // doesn't find gives no preview.
    if (roomDb != nullptr && !exit->destUid.empty()) {
        if (Room* destination = roomDb->getRoomByUid(exit->destUid))
            drawRoomPreview(destination, sf::Vector2f(200.f, 100.f));
    }
    ImGui::Checkbox("Locked", &exit->locked);
    EditorItemIds::note();
    tooltip("Does this door require a key to open?");
}

void LevelEditor::showSpringPanel(const std::shared_ptr<Spring>& spring)
{
    // The position is the stored value of facing: 0 is right, 1 up, 2 left and 3 down.
    static const char* const directions[4] = { "RIGHT", "UP", "LEFT", "DOWN" };
    // A value outside the table is shown as error and is left alone until a direction is chosen.
    const char* preview = spring->facing >= 0 && spring->facing < 4 ? directions[spring->facing] : "error";
    if (ImGui::BeginCombo("Facing Direction", preview)) {
        for (std::int32_t facing = 0; facing < 4; ++facing) {
            if (ImGui::Selectable(directions[facing], facing == spring->facing))
                spring->facing = facing;
        }
        ImGui::EndCombo();
    }
    EditorItemIds::note();
    dragWhole("Strength", spring->strength, 0.2f, 1.f, 20.f);
    dragWhole("Cooldown (Frames)", spring->cooldown, 0.2f, 0.f, 120.f);
    ImGui::Checkbox("Stuns", &spring->stuns);
    EditorItemIds::note();
    // The duration is hidden while stunning is off but keeps its value.
    if (spring->stuns)
        dragWhole("Stun Duration (Frames)", spring->stunDuration, 0.4f, 1.f, 180.f);
}

void LevelEditor::showPlayerModPanel(const std::shared_ptr<PlayerMod>& playerMod)
{
    ImGui::DragFloat("width", &playerMod->width, 0.5f, 1.f, 1000.f, "%.3f");
    EditorItemIds::note();
    ImGui::DragFloat("height", &playerMod->height, 0.5f, 1.f, 1000.f, "%.3f");
    EditorItemIds::note();
    if (ImGui::BeginCombo("Modifier Type", PlayerMod::modTypeToString(playerMod->modType).c_str())) {
        // Walks from the first to the last modifier by number; a new one is offered only if its
        // value lies between these two.
        for (std::int32_t type = PlayerMod::STRIP_ITEMS; type <= PlayerMod::LEVEL_UP; ++type) {
            if (ImGui::Selectable(PlayerMod::modTypeToString(type).c_str(), type == playerMod->modType))
                playerMod->modType = type;
        }
        ImGui::EndCombo();
    }
    EditorItemIds::note();
    // The modifiers share their storage: four use the one amount, push and teleport the one pair
    // of x and y. Switching within a group therefore keeps the numbers, which then take on another
    // meaning. The other types show no fields.
    switch (playerMod->modType) {
    case PlayerMod::SET_HP_PERCENT:
    case PlayerMod::SET_HP_VALUE:
    case PlayerMod::LEVEL_UP_TO:
    case PlayerMod::LEVEL_UP:
        dragWhole("Amount: ", playerMod->amount, 0.5f, 1.f, 999.f);
        break;
    case PlayerMod::PUSH:
    case PlayerMod::TELEPORT:
        ImGui::InputInt("x:", &playerMod->vecX, 1, 100);
        EditorItemIds::note("x:");
        ImGui::InputInt("y:", &playerMod->vecY, 1, 100);
        EditorItemIds::note("y:");
        break;
    default:
        break;
    }
}

void LevelEditor::showShopPanel(const std::shared_ptr<Shop>& shop)
{
    // The offset is changed together with the side, 48 for left and -48 for right; setting
    // facingLeft alone would leave the slots where they were.
    if (ImGui::Checkbox("facingLeft", &shop->facingLeft))
        shop->slotOffset = shop->facingLeft ? 48.f : -48.f;
    EditorItemIds::note();
    // Linked items decide the size, and the field for it appears only when there are none.
    if (!shop->links.empty()) {
        // A room file may name more items than a shop has slots; the shop keeps to its largest size.
        const auto linked = static_cast<std::int32_t>(std::min<std::size_t>(shop->links.size(), Shop::MAX_SIZE));
        // This runs on every step, so the shop is set up again only when the number of links calls
        // for another size.
        if (linked != shop->size)
            shop->setShopType(linked);
        ImGui::TextUnformatted("Inventory Size dependent on number of items linked.");
    } else {
        std::int32_t size = shop->size;
        // Works on a copy, because a new size has to go through setShopType and not straight into
        // the field.
        if (dragWhole("inventory size", size, 0.5f, static_cast<float>(Shop::MIN_SIZE),
                static_cast<float>(Shop::MAX_SIZE)))
            shop->setShopType(size);
    }
}

void LevelEditor::showMonsterPanel(const std::shared_ptr<Monster>& monster)
{
    // Any level above 0 shows as ticked, but a click passes only 1 or 0: unticking a monster of
    // level 3 and ticking it again passes 1, not 3.
    bool champion = monster->championLevel > 0;
    if (ImGui::Checkbox("Champion", &champion))
        monster->setChampion(champion ? 1 : 0);
    EditorItemIds::note();
    ImGui::Checkbox("Drops Loot", &monster->dropsLoot);
    EditorItemIds::note();
}
