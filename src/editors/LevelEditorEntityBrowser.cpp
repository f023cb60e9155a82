// The room editor's Entity Browser (the three entity tools, their help, the palette of what can be placed), the
// property popup of one entity with the small panels of its kind, and the status message over the room.
#include "editors/LevelEditor.h"

#include "base/Log.h"
#include "base/Translation.h"
#include "editors/EditorItemIds.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "level/Trigger.h"
#include "objects/Conveyor.h"
#include "objects/Doodad.h"
#include "objects/ExitDestination.h"
#include "objects/FallingDoor.h"
#include "objects/HoverText.h"
#include "objects/PlayerModifier.h"
#include "objects/Shop.h"
#include "objects/Spring.h"
#include "resources/gfx/Sprite.h"
#include "ui/ImGuiSfml.h"
#include "ui/ImGuiText.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace {

// Start value of statusTimer and also the divisor of the fade, so the message begins fully opaque
// whatever number is set here.
constexpr int STATUS_STEPS = 180;
constexpr float ICON_HEIGHT = 50.f;
// Upper limit of the kind numbers that the link tool tests, which are 0 to 125. A kind numbered
// 126 or higher would be missing from its list until this is raised.
constexpr int KIND_COUNT = 126;

// The palette's filter: one for the whole program, so its text stays between openings.
ImGuiTextFilter& paletteFilter()
{
    static ImGuiTextFilter filter;
    return filter;
}

// Leaves three colours on ImGui's style stack; the caller has to pop exactly three after drawing
// the button.
void pushChosenColours()
{
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.4f, 0.5f, 0.2f, 0.7f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.4f, 0.6f, 0.4f, 0.8f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.4f, 0.7f, 0.4f, 0.9f));
}

// One palette entry's button: the icon scaled to 50 pixels high and tinted, or an empty 50 x 50 button when
// there is no icon. The caller has pushed an identity of the entry's own: icons that share one sheet would
// otherwise share one identity.
bool paletteButton(Sprite* icon)
{
    bool pressed = false;
    if (icon == nullptr) {
        pressed = ImGui::Button("##icon", ImVec2(ICON_HEIGHT, ICON_HEIGHT));
    } else {
        // Comes first because the size and the drawing below depend on the sprite being ready.
        icon->lazyLoadTexture();
        const sf::IntRect rect = icon->getTextureRect();
        // Keeps the proportions: a 32 x 16 icon becomes 100 x 50. A mirrored sprite has a negative
        // width in its rectangle, hence the absolute values, and a height of zero falls back to a
        // square instead of dividing by it.
        const float width = rect.height != 0
            ? static_cast<float>(std::abs(rect.width)) * ICON_HEIGHT / static_cast<float>(std::abs(rect.height))
            : ICON_HEIGHT;
        pressed = ImGuiSfml::imageButton(*icon, sf::Vector2f(width, ICON_HEIGHT), -1, sf::Color::Transparent,
            sf::Color(200, 200, 200, 255));
    }
    EditorItemIds::note();
    return pressed;
}

// One section of the palette: its header (open at first or not), then four columns of what passes the filter,
// each entry its name over its button, with a line under every row. An entry without an icon gets an empty
// button only where asked; chosen(i) marks the entry placed now, and a press calls choose(i).
template <class Chosen, class Choose>
void paletteSection(const std::string& label, const char* columnsId, bool openAtFirst, std::size_t count,
    const std::vector<std::string>& names, const std::vector<std::unique_ptr<Sprite>>& icons, bool buttonWithoutIcon,
    const ImGuiTextFilter& filter, Chosen chosen, Choose choose)
{
    // Applies only while ImGui has no stored state for this header, so a section the user opened
    // or closed stays that way.
    ImGui::SetNextItemOpen(openAtFirst, ImGuiCond_FirstUseEver);
    const bool open = ImGui::CollapsingHeader(label.c_str());
    EditorItemIds::note();
    // A collapsed section returns before the columns are begun, so there is nothing to close.
    if (!open)
        return;
    ImGui::Columns(4, columnsId, false);
    int shown = 0;
    // count must not exceed names.size(), because names is read without a check. icons may be
    // shorter: an entry past its end is treated as one without an icon.
    for (std::size_t i = 0; i < count; ++i) {
        if (!filter.PassFilter(names[i].c_str()))
            continue;
        // The identity is the index in the full list, not the position on screen, so an entry
        // keeps it while the filter text changes.
        ImGui::PushID(static_cast<int>(i));
        ImGui::TextUnformatted(names[i].c_str());
        Sprite* icon = i < icons.size() ? icons[i].get() : nullptr;
        if (icon != nullptr || buttonWithoutIcon) {
            // Read once and kept, because choose(i) can change what chosen(i) answers. Asking
            // again after the press could pop colours that were not pushed.
            const bool marked = chosen(i);
            if (marked)
                pushChosenColours();
            if (paletteButton(icon))
                choose(i);
            if (marked)
                ImGui::PopStyleColor(3);
        }
        ImGui::PopID();
        ImGui::NextColumn();
        // Counts only the entries that passed the filter, so rows stay four wide. With six shown,
        // the line comes after the fourth.
        if (++shown % 4 == 0)
            ImGui::Separator();
    }
    // Returns to a single column so that whatever is drawn next is not laid out in four.
    ImGui::Columns(1);
}

std::string kindName(EntityType type)
{
    return Entity::getEntityStringIdentifier(type);
}

} // namespace

// Replaces whatever message is showing and restarts its full time. An error differs only in the
// colour that showStatusMessage picks.
void LevelEditor::setStatusMessage(const std::string& text, bool isError)
{
    statusMessage = text;
    statusIsError = isError;
    statusTimer = STATUS_STEPS;
}

// Reads statusTimer but does not count it down. The square root keeps the text strong for most of
// its time and fades it quickly at the end: at 180 steps left alpha is 1, at 45 it is still 0.5.
// The clamp keeps a negative timer away from the root.
void LevelEditor::showStatusMessage()
{
    const float alpha = std::sqrt(static_cast<float>(std::clamp(statusTimer, 0, STATUS_STEPS)) / STATUS_STEPS);
    const ImGuiIO& io = ImGui::GetIO();
    // The pivot of 0.5, 0.5 puts the window's middle, not its corner, at the centre of the
    // display, whatever size the text gives it.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
        ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowBgAlpha(alpha);
    // NoInputs lets the mouse reach what lies beneath, and NoFocusOnAppearing keeps the keyboard
    // focus where it was, so a message does not interrupt editing.
    ImGui::Begin("Overlay Message", nullptr,
        ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove
            | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs
            | ImGuiWindowFlags_NoFocusOnAppearing);
    // Above every window of the editor (the Entity Browser, the Tile Picker), whichever was used last.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    ImGui::SetWindowFontScale(2.f);
    // Used for both green and blue: 1 gives white, and about 0.55 gives the light red of an error.
    const float green = statusIsError ? 140.f / 255.f : 1.f;
    // Rounds alpha down to a whole step of 255: 0.5 becomes 127 / 255.
    const float textAlpha = std::floor(alpha * 255.f) / 255.f;
    // The message goes through "%s" so that a percent sign in it is printed and not taken as a
    // format.
    ImGui::TextColored(ImVec4(1.f, green, green, textAlpha), "%s", statusMessage.c_str());
    ImGui::SetWindowFontScale(1.f);
    ImGui::End();
}

// Draws the window with its tool buttons and the help of the active tool, then the property popup
// outside that window. End is called whatever Begin returned, as ImGui requires.
void LevelEditor::showEntityBrowser()
{
    ImGui::SetNextWindowPos(ImVec2(0.f, 20.f), ImGuiCond_FirstUseEver);
    ImGui::Begin(translateLabel("Entity Browser").c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize);

    const sf::Vector2f tabSize(130.f, 20.f);
    if (layerButton(translateLabel("(Q) New/Delete").c_str(), tabSize, 0, entityTool == TOOL_NEW_DELETE))
        entityTool = TOOL_NEW_DELETE;
    EditorItemIds::note();
    ImGui::SameLine();
    if (layerButton(translateLabel("(W) Move/Modify").c_str(), tabSize, 1, entityTool == TOOL_MOVE_MODIFY))
        entityTool = TOOL_MOVE_MODIFY;
    EditorItemIds::note();
    ImGui::SameLine();
    if (layerButton(translateLabel("(E) Link").c_str(), tabSize, 2, entityTool == TOOL_LINK))
        entityTool = TOOL_LINK;
    EditorItemIds::note();

    // entityTool is read after the buttons, so a tool chosen in this pass shows its help at once.
    if (entityTool == TOOL_MOVE_MODIFY) {
        ImGui::TextWrapped("%s", translate("Left click an entity to move it.").c_str());
        ImGui::TextWrapped("%s", translate("Hold shift and left click to clone an entitiy.").c_str());
        ImGui::TextWrapped("%s", translate("Right click an entity to modify its properties.").c_str());
        ImGui::Separator();
        ImGui::Columns(2, "snapcolumns", false);
        ImGui::SetColumnOffset(1, ImGui::GetColumnOffset(0) + 270.f);
        ImGui::TextUnformatted(translate("Snap moved entities to level grid:").c_str());
        ImGui::NextColumn();
        ImGui::Checkbox("X", &snapMoveX);
        EditorItemIds::note();
        ImGui::SameLine();
        ImGui::Checkbox("Y", &snapMoveY);
        EditorItemIds::note();
        ImGui::Columns(1);
    } else if (entityTool == TOOL_NEW_DELETE) {
        ImGui::TextWrapped("%s", translate("Left click to place a new entity in level.").c_str());
        ImGui::TextWrapped("%s", translate("Right click on existing entities to delete them.").c_str());
        // These three colours cover the whole palette and are popped after EndChild. A marked
        // entry pushes its own three on top and removes them again before the next entry.
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.2f, 0.2f, 0.2f, 0.7f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.4f, 0.5f, 0.4f, 0.8f));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.4f, 0.6f, 0.4f, 0.9f));
        // The fixed size makes the palette scroll inside a window that otherwise grows to fit its
        // content. EndChild has to be reached whatever BeginChild returned.
        ImGui::BeginChild("creatingentities", ImVec2(400.f, 500.f), true);
        ImGuiTextFilter& filter = paletteFilter();
        filter.Draw(translateLabel("Filter").c_str());
        EditorItemIds::note();
        ImGui::Checkbox(translateLabel("Snap to Level Grid").c_str(), &snapToGrid);
        EditorItemIds::note();
        ImGui::Separator();

        // Held as the stored byte so that the two functions below can compare it with placeType
        // and assign it.
        const std::uint8_t doodad = static_cast<std::uint8_t>(EntityType::DOODAD);
        // The position in doodadNames is itself the doodad kind, so the order of that list must
        // match the kind numbers. An entry is marked only while doodads are what is being placed,
        // since placeDoodadKind keeps its value when another entity kind is chosen.
        paletteSection(
            translateLabel("Doodads"), "doodadcolumns", false, doodadNames.size(), doodadNames, doodadIcons, true,
            filter,
            [&](std::size_t kind) { return placeType == doodad && placeDoodadKind == static_cast<std::int32_t>(kind); },
            [&](std::size_t kind) {
                placeType = doodad;
                placeDoodadKind = static_cast<std::int32_t>(kind);
            });
        // An entity kind without an icon is listed by name only.
        paletteSection(
            translateLabel("Entities"), "entitycolumns", true, std::min(editorTypes.size(), typeNames.size()),
            typeNames, typeIcons, false, filter, [&](std::size_t i) { return placeType == editorTypes[i]; },
            [&](std::size_t i) { placeType = editorTypes[i]; });
        ImGui::EndChild();
        ImGui::PopStyleColor(3);
    } else if (entityTool == TOOL_LINK) {
        ImGui::TextWrapped("%s", translate("Left drag between two linkable entities to link and unlink them.").c_str());
        ImGui::TextWrapped("%s", translate("Right click an entity to remove all of its links.").c_str());
        if (const std::shared_ptr<Entity> hovered = getHoveredEntity()) {
            ImGui::Separator();
            ImGui::TextWrapped("%s", translateFormat("{1} is linkable to: ", { kindName(hovered->type) }).c_str());
            // Asks the same question as entityLink, with the hovered entity as the source. The
            // list therefore shows what it can link to, not what can link to it.
            for (int kind = 0; kind < KIND_COUNT; ++kind) {
                if (Entity::isValidEditorLink(hovered->type, static_cast<EntityType>(kind)))
                    ImGui::BulletText("%s", kindName(static_cast<EntityType>(kind)).c_str());
            }
        }
    }
    ImGui::End();

    // True only in the pass that opens the popup; showKindPanel hands it on to the hover text
    // panel.
    bool justOpened = false;
    // Moves the request from contextEntity to editedEntity, so OpenPopup is called once per
    // selection and not on every pass. Both OpenPopup and BeginPopup come after the window's End:
    // ImGui derives a popup's identity from the current window, so moving just one of them inside
    // would stop the names from matching.
    if (contextEntity) {
        ImGui::OpenPopup("entitycontext");
        editedEntity = contextEntity;
        contextEntity = nullptr;
        justOpened = true;
    }
    // editedEntity stays set after the popup has closed; it is BeginPopup returning false that
    // ends the drawing. EndPopup may be called only when BeginPopup returned true.
    if (editedEntity
        && ImGui::BeginPopup("entitycontext", ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar)) {
        // The panels may drop the entity (nothing does today); keep it alive for this frame.
        const std::shared_ptr<Entity> entity = editedEntity;
        showEntityPopup(entity, justOpened);
        ImGui::EndPopup();
    }
}

// Needs a valid entity, which the caller guarantees by testing editedEntity. The common parts,
// title, position, hints and links, surround the panel of the entity's kind.
void LevelEditor::showEntityPopup(const std::shared_ptr<Entity>& entity, bool justOpened)
{
    std::string title = entity->getName();
    if (!entity->uid.empty())
        title += " (" + entity->uid + ")";
    ImGui::TextUnformatted(title.c_str());
    ImGui::Text("(%.2f, %.2f)", static_cast<double>(entity->x), static_cast<double>(entity->y));

    showKindPanel(entity, justOpened);

    if (const auto doodad = std::dynamic_pointer_cast<Doodad>(entity)) {
        if (doodad->doodadType == Doodad::DOODAD_BOOK_PEDESTAL || doodad->doodadType == Doodad::DOODAD_ITEM_PEDESTAL)
            ImGui::TextUnformatted(translate("You can link an Item to this pedestal.").c_str());
    }
    if (entity->type == EntityType::SIGN)
        ImGui::TextUnformatted(translate("Link this Sign to a HoverText to define the sign text.").c_str());
    // Only the first entry of modMessages is shown, even when several are waiting.
    if (!modMessages.empty())
        ImGui::TextWrapped("%s", modMessages.front().text.c_str());
    if (!entity->links.empty()) {
        ImGui::Separator();
        ImGui::TextUnformatted(translate("Links:").c_str());
        for (const std::string& link : entity->links) {
            // A link whose uid is not in uidMap, or maps to null, is left out of the display but
            // stays in the entity's list.
            const auto found = uidMap.find(link);
            if (found == uidMap.end() || !found->second)
                continue;
            ImGui::BulletText("%s(%s)", kindName(found->second->type).c_str(), link.c_str());
        }
    }
}

// Picks at most one panel, and the first test that matches decides. Each branch returns even if
// its cast fails, so an entity whose type and class disagree gets no panel instead of falling
// through to a later one.
void LevelEditor::showKindPanel(const std::shared_ptr<Entity>& entity, bool justOpened)
{
    if (entity->type == EntityType::SHOP) {
        if (const auto shop = std::dynamic_pointer_cast<Shop>(entity))
            showShopPanel(shop);
        return;
    }
    if (entity->type == EntityType::HOVER_TEXT) {
        if (const auto hoverText = std::dynamic_pointer_cast<HoverText>(entity))
            showHoverTextPanel(hoverText, justOpened);
        return;
    }
    if (entity->type == EntityType::TRIGGER) {
        if (const auto trigger = std::dynamic_pointer_cast<Trigger>(entity))
            showTriggerPanel(trigger);
        return;
    }
    if (entity->type == EntityType::ITEM) {
        if (const auto item = std::dynamic_pointer_cast<Item>(entity))
            showItemPanel(item);
        return;
    }
    if (entity->type == EntityType::FALLING_DOOR) {
        if (const auto door = std::dynamic_pointer_cast<FallingDoor>(entity)) {
            // The widgets write straight into the entity's fields, so a change counts at once and
            // there is no confirm step.
            ImGui::Checkbox("canRaiseAndFall", &door->canRaiseAndFallFlag);
            EditorItemIds::note();
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s",
                    translate("If this is checked, this FallingDoor will drop and raise depending on trigger input.")
                        .c_str());
            // The step is 1, or 100 with ImGui's fast step. The value is not limited here.
            ImGui::InputInt("damage", &door->contactDamage, 1, 100);
            EditorItemIds::note("damage");
        }
        return;
    }
    if (entity->type == EntityType::EXIT_DESTINATION) {
        if (const auto exit = std::dynamic_pointer_cast<ExitDestination>(entity))
            showExitDestinationPanel(exit);
        return;
    }
    if (entity->type == EntityType::SPRING) {
        if (const auto spring = std::dynamic_pointer_cast<Spring>(entity))
            showSpringPanel(spring);
        return;
    }
    if (entity->type == EntityType::PLAYER_MOD) {
        if (const auto playerMod = std::dynamic_pointer_cast<PlayerMod>(entity))
            showPlayerModPanel(playerMod);
        return;
    }
    // Tests a flag and not a type, so it covers all monster kinds except those a branch above has
    // already handled.
    if (entity->isMonster) {
        if (const auto monster = std::dynamic_pointer_cast<Monster>(entity))
            showMonsterPanel(monster);
        return;
    }
    if (entity->type == EntityType::CONVEYOR) {
        if (const auto belt = std::dynamic_pointer_cast<ConveyorBelt>(entity)) {
            // Typing 12 gives 7 tiles and a width of 112; typing 1 gives 3 tiles and 48. width is
            // recomputed together with tileW because the two must agree, as in cloneEntity.
            if (ImGui::InputInt("width", &belt->tileW, 1, 100)) {
                belt->tileW = std::clamp(belt->tileW, 3, 7);
                belt->width = static_cast<float>(belt->tileW) * 16.f;
            }
            EditorItemIds::note("width");
            ImGui::Checkbox("left", &belt->facingLeft);
            EditorItemIds::note();
        }
        return;
    }
    // Last resort for kinds without a panel of their own. The text returned by editorMod is queued
    // in modMessages, whose first entry showEntityPopup prints below the panel.
    if (entity->hasEditorMod()) {
        if (ImGui::Button("Mod+"))
            modMessages.push_back({ entity->editorMod(), 255 });
        EditorItemIds::note();
        ImGui::SameLine();
        // Every kind that reaches these buttons has one modify action, which both buttons make.
        if (ImGui::Button("Mod-"))
            modMessages.push_back({ entity->editorMod(), 255 });
        EditorItemIds::note();
    }
}
