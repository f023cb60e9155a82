// The room editor's entity tools on a room of its own: the placement rules, deleting, cloning, linking by
// generated uids, and the property popup's panels built in an ImGui frame without a renderer, where no two
// widgets of one window may share an identity. The editor holds textures, so these run with a display.
#include "combat/Skill.h"
#include "editors/EditorItemIds.h"
#include "editors/LevelEditor.h"
#include "editors/UGCBrowser.h"
#include "entity/Entity.h"
#include "entity/Monster.h"
#include "game/Kinds.h"
#include "input/Input.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"
#include "level/Condition.h"
#include "level/Room.h"
#include "level/Trigger.h"
#include "objects/Conveyor.h"
#include "objects/Doodad.h"
#include "objects/HoverText.h"
#include "objects/PlayerModifier.h"
#include "objects/Shop.h"
#include "support/TempFolderTest.h"
#include "ui/ImGuiText.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <bitset>
#include <cfloat>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int ROOM_W = 20;
constexpr int ROOM_H = 12;
constexpr std::uint8_t DOODAD = static_cast<std::uint8_t>(EntityType::DOODAD);

// Shows the world at twice its size, as the editor's first zoom does (a pixel is half a world unit); never
// drawn into.
class MappingTarget : public sf::RenderTarget {
public:
    MappingTarget() { setView(sf::View(sf::FloatRect(0.f, 0.f, 640.f, 360.f))); }
    sf::Vector2u getSize() const override { return { 1280, 720 }; }
};

std::uint8_t kind(EntityType type)
{
    return static_cast<std::uint8_t>(type);
}

class LevelEditorEntitiesTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        ItemAttribute::initAttributeStrings();
        Skill::initSkillStringIdentifiers();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        input.setKeyboardSource([this](int key) { return key >= 0 && key < 101 && held.test(static_cast<std::size_t>(key)); });
        browser = std::make_unique<UGCBrowser>(window, input);
        editor = std::make_unique<LevelEditor>(window, input, *browser, true);
        editor->target = &mapping;
        Room room(0, 0, 1, 1, ROOM_W, ROOM_H);
        room.uid = "testroom";
        room.setTileLayerIndex(2, 3, 16, 2); // solid
        room.setTileLayerIndex(5, 3, 1, 2); // an exit tile
        room.setTileLayerIndex(6, 3, 0, 2); // the entrance
        editor->setCurrRoom(&room);
        editor->editMode = LevelEditor::EDIT_ENTITIES;
    }
    void TearDown() override
    {
        editor.reset();
        browser.reset();
        TempFolderTest::TearDown();
    }

    // A left press of the New/Delete tool at a world point.
    void clickToPlace(sf::Vector2f point)
    {
        editor->mousePixel = sf::Vector2i(static_cast<int>(point.x * 2.f), static_cast<int>(point.y * 2.f));
        editor->placeEntity();
    }
    // An entity made where the editor makes new ones, as a click of the New/Delete tool makes it.
    std::shared_ptr<Entity> add(EntityType type, float x = 64.f, float y = 64.f)
    {
        std::shared_ptr<Entity> entity = editor->addEntity(kind(type), x, y);
        EXPECT_NE(entity, nullptr) << Entity::getEntityStringIdentifier(type);
        return entity;
    }
    // What the draw leaves when the pointer is over exactly this entity.
    void hover(const std::shared_ptr<Entity>& entity)
    {
        editor->hoveredEntities = { entity };
        editor->hoverIndex = 0;
    }
    // A left drag of the link tool from one entity to another.
    void dragLink(const std::shared_ptr<Entity>& from, const std::shared_ptr<Entity>& to)
    {
        hover(from);
        editor->entityLink(true, false, true);
        hover(to);
        editor->entityLink(true, false, false);
        editor->pendingLinkSource = nullptr; // the step lets go of the source once the button is up
    }
    void holdShift(bool down)
    {
        held.set(sf::Keyboard::LShift, down);
        input.update();
        input.update();
    }

    std::bitset<101> held;
    sf::RenderWindow window; // never opened
    Input input;
    std::unique_ptr<UGCBrowser> browser;
    MappingTarget mapping;
    std::unique_ptr<LevelEditor> editor;
};

TEST_F(LevelEditorEntitiesTest, PlacementFollowsTheRulesOfEachKind)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        std::int32_t doodadKind;
        bool snap;
        sf::Vector2f point;
        std::optional<sf::Vector2f> placedAt; // none: nothing is placed
        const char* message; // the refusal shown, or "" for none
    };
    const Case cases[] = {
        { "snapped to the grid", kind(EntityType::CHEST), 0, true, { 37.5f, 20.2f }, sf::Vector2f(32.f, 16.f), "" },
        { "at the exact point", kind(EntityType::CHEST), 0, false, { 37.5f, 20.2f }, sf::Vector2f(38.f, 20.f), "" },
        { "left of the room", kind(EntityType::CHEST), 0, true, { -4.f, 20.f }, std::nullopt, "" },
        { "right of the room", kind(EntityType::CHEST), 0, true, { ROOM_W * 16.f, 20.f }, std::nullopt, "" },
        { "below the room", kind(EntityType::CHEST), 0, true, { 20.f, ROOM_H * 16.f + 3.f }, std::nullopt, "" },
        { "breakable wall on air", kind(EntityType::BREAKABLE_WALL), 0, true, { 20.f, 20.f }, std::nullopt,
            "Breakable Wall must be placed on solid tile." },
        { "breakable wall on rock", kind(EntityType::BREAKABLE_WALL), 0, true, { 2 * 16.f + 9.f, 3 * 16.f + 2.f },
            sf::Vector2f(32.f, 48.f), "" },
        { "exit destination off an exit", kind(EntityType::EXIT_DESTINATION), 0, true, { 20.f, 20.f }, std::nullopt,
            "Exit Destination specifier must be placed on an Exit tile (midground index 1)." },
        { "exit destination on an exit", kind(EntityType::EXIT_DESTINATION), 0, true, { 5 * 16.f + 1.f, 3 * 16.f },
            sf::Vector2f(80.f, 48.f), "" },
        { "level entrance doodad", DOODAD, Doodad::DOODAD_ENTRANCE, true, { 20.f, 20.f }, std::nullopt,
            "This Doodad cannot be placed by hand: paint the entrance marker (midground tile 0) or the exit marker "
            "(midground tile 1) instead." },
        { "level exit doodad", DOODAD, Doodad::DOODAD_EXIT, true, { 20.f, 20.f }, std::nullopt,
            "This Doodad cannot be placed by hand: paint the entrance marker (midground tile 0) or the exit marker "
            "(midground tile 1) instead." },
        { "branch exit doodad", DOODAD, Doodad::DOODAD_EXIT_BRANCH, true, { 20.f, 20.f }, std::nullopt,
            "This Doodad cannot be manually placed. If you'd like to lock a normal exit, use the ExitDestination "
            "entity." },
        { "a torch", DOODAD, Doodad::DOODAD_TORCH, true, { 100.f, 100.f }, sf::Vector2f(96.f, 96.f), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->statusMessage.clear();
        editor->statusTimer = 0;
        editor->statusIsError = false;
        editor->placeType = c.type;
        editor->placeDoodadKind = c.doodadKind;
        editor->snapToGrid = c.snap;
        const std::size_t before = editor->roomEntities.size();
        clickToPlace(c.point);
        EXPECT_EQ(editor->statusMessage, c.message);
        EXPECT_EQ(editor->statusTimer, *c.message ? 180 : 0);
        EXPECT_EQ(editor->statusIsError, *c.message != '\0');
        if (!c.placedAt) {
            EXPECT_EQ(editor->roomEntities.size(), before);
            continue;
        }
        ASSERT_EQ(editor->roomEntities.size(), before + 1);
        const std::shared_ptr<Entity>& placed = editor->roomEntities.back();
        EXPECT_EQ(static_cast<std::uint8_t>(placed->type), c.type);
        EXPECT_EQ(placed->x, c.placedAt->x);
        EXPECT_EQ(placed->y, c.placedAt->y);
        EXPECT_TRUE(placed->uid.empty());
        EXPECT_TRUE(editor->holderEntities.empty());
        if (c.type == DOODAD) {
            EXPECT_EQ(std::dynamic_pointer_cast<Doodad>(placed)->doodadType, c.doodadKind);
        }
    }
}

TEST_F(LevelEditorEntitiesTest, ABookPedestalStandsOnTheFloorOfItsCell)
{
    editor->placeType = DOODAD;
    editor->placeDoodadKind = Doodad::DOODAD_BOOK_PEDESTAL;
    clickToPlace({ 70.f, 70.f });
    ASSERT_EQ(editor->roomEntities.size(), 1u);
    const std::shared_ptr<Entity>& pedestal = editor->roomEntities.back();
    EXPECT_EQ(pedestal->y, 64.f + 16.f - pedestal->height);
    EXPECT_EQ(pedestal->x, 64.f + (16.f - pedestal->width) / 2.f);
}

TEST_F(LevelEditorEntitiesTest, LinksGetUidsOfTheirKindAndToggle)
{
    const auto chestA = add(EntityType::CHEST);
    const auto chestB = add(EntityType::CHEST);
    const auto item = add(EntityType::ITEM);
    editor->entityTool = LevelEditor::TOOL_LINK;
    dragLink(chestA, item);
    dragLink(chestB, item);
    EXPECT_EQ(chestA->uid, "Chest_0");
    EXPECT_EQ(chestB->uid, "Chest_1");
    EXPECT_EQ(item->uid, "Item_0");
    EXPECT_EQ(chestA->links, std::vector<std::string> { "Item_0" });
    EXPECT_EQ(editor->uidMap.at("Chest_1"), chestB);
    EXPECT_TRUE(logContains("LevelEditor::entityLink Added link: Chest_0 -> Item_0"));

    // The same drag again takes the link away; the uids stay.
    const auto first = add(EntityType::TRIGGER);
    const auto second = add(EntityType::TRIGGER);
    dragLink(first, second);
    EXPECT_EQ(first->links, std::vector<std::string> { "Trigger_1" });
    dragLink(first, second);
    EXPECT_TRUE(first->links.empty());
    EXPECT_EQ(first->uid, "Trigger_0");
    EXPECT_EQ(second->uid, "Trigger_1");
    EXPECT_TRUE(logContains("LevelEditor::entityLink Erased link: Trigger_0 -> Trigger_1"));

    // Kinds outside the link table are refused and the drag ends.
    const auto door = add(EntityType::BAT);
    ASSERT_NE(door, nullptr);
    hover(first);
    editor->entityLink(true, false, true);
    hover(door);
    editor->entityLink(true, false, false);
    EXPECT_EQ(editor->pendingLinkSource, nullptr);
    EXPECT_TRUE(first->links.empty());
    EXPECT_TRUE(door->uid.empty());
    EXPECT_TRUE(logContains("LevelEditor::entityLink Invalid link pair: Trigger, Bat"));
    const auto towerDoor = add(EntityType::TOWER_DOOR);
    dragLink(first, towerDoor);
    EXPECT_EQ(first->links, std::vector<std::string> { "TowerDoor_0" });

    // A right click empties the entity's own links only.
    dragLink(second, first);
    hover(first);
    editor->entityLink(false, true, true);
    EXPECT_TRUE(first->links.empty());
    EXPECT_EQ(second->links, std::vector<std::string> { "Trigger_0" });
}

TEST_F(LevelEditorEntitiesTest, UidsSkipThoseTakenInTheRoomAndRunOutAfter101)
{
    for (int i = 0; i <= 100; ++i) {
        SCOPED_TRACE(i);
        const std::string uid = editor->generateUniqueEntityUid(kind(EntityType::LEVER));
        ASSERT_EQ(uid, "Lever_" + std::to_string(i));
        const auto lever = add(EntityType::LEVER);
        lever->uid = uid;
        editor->uidMap[uid] = lever;
    }
    EXPECT_EQ(editor->generateUniqueEntityUid(kind(EntityType::LEVER)), "");
    EXPECT_TRUE(logContains("LevelEditor::generateUniqueEntityUid Unable to generate unique uid, tried 100 times."));
    EXPECT_EQ(editor->generateUniqueEntityUid(kind(EntityType::SIGN)), "Sign_0");
}

TEST_F(LevelEditorEntitiesTest, LinksByUidSurviveSavingTheRoomAndOpeningItAgain)
{
    const auto lever = add(EntityType::LEVER, 32.f, 32.f);
    const auto trigger = add(EntityType::TRIGGER, 96.f, 32.f);
    const auto text = add(EntityType::HOVER_TEXT, 160.f, 32.f);
    dragLink(lever, trigger);
    dragLink(trigger, text);

    editor->currRoom->storeEntities(editor->roomEntities);
    editor->setCurrRoom(editor->currRoom.get());
    ASSERT_EQ(editor->roomEntities.size(), 3u);
    ASSERT_EQ(editor->uidMap.count("Lever_0"), 1u);
    ASSERT_EQ(editor->uidMap.count("Trigger_0"), 1u);
    ASSERT_EQ(editor->uidMap.count("HoverText_0"), 1u);
    EXPECT_EQ(editor->uidMap.at("Lever_0")->links, std::vector<std::string> { "Trigger_0" });
    EXPECT_EQ(editor->uidMap.at("Trigger_0")->links, std::vector<std::string> { "HoverText_0" });
    EXPECT_EQ(editor->uidMap.at("HoverText_0")->x, 160.f);

    // A new entity of a kind already in the room takes the next free number.
    const auto another = add(EntityType::TRIGGER);
    dragLink(another, editor->uidMap.at("HoverText_0"));
    EXPECT_EQ(another->uid, "Trigger_1");
}

TEST_F(LevelEditorEntitiesTest, ShiftDragClonesAnItemWithItsCurseAndAttributes)
{
    const auto item = std::dynamic_pointer_cast<Item>(add(EntityType::ITEM, 48.f, 80.f));
    ASSERT_NE(item, nullptr);
    item->itemType = 45; // a sword
    ASSERT_TRUE(item->setNameAndDescription(false));
    item->clearAttributes();
    item->addAttribute(ItemAttribute::make(3.f, ATTRIBUTE_LIFE_STEAL));
    item->addAttribute(ItemAttribute::make(2.f, ATTRIBUTE_STR));
    item->addAttribute(ItemAttribute::make(1.f, ATTRIBUTE_KNOCKBACK));
    item->setCursed(true, true);
    item->uid = "Item_0";
    editor->uidMap["Item_0"] = item;
    item->links = { "Doodad_0" };

    editor->entityTool = LevelEditor::TOOL_MOVE_MODIFY;
    holdShift(true);
    hover(item);
    editor->mousePixel = sf::Vector2i(100, 170); // (50, 85) in the world
    editor->entityMove(true);
    ASSERT_EQ(editor->roomEntities.size(), 2u);
    const auto clone = std::dynamic_pointer_cast<Item>(editor->dragEntity);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, item);
    EXPECT_EQ(clone->itemType, 45);
    EXPECT_EQ(clone->count, item->count);
    EXPECT_TRUE(clone->cursed);
    EXPECT_TRUE(clone->godCursed);
    ASSERT_EQ(clone->attributes.size(), item->attributes.size());
    for (std::size_t i = 0; i < item->attributes.size(); ++i) {
        EXPECT_EQ(clone->attributes[i].type, item->attributes[i].type);
        EXPECT_EQ(clone->attributes[i].value, item->attributes[i].value);
    }
    // The copy has no uid and no links of its own; the source stays where it was.
    EXPECT_TRUE(clone->uid.empty());
    EXPECT_TRUE(clone->links.empty());
    EXPECT_EQ(clone->x, 48.f);
    EXPECT_EQ(editor->dragOffset, sf::Vector2f(2.f, 5.f));
    EXPECT_EQ(item->x, 48.f);
    editor->entityMove(false);
    EXPECT_EQ(editor->dragEntity, nullptr);

    // A kind without its own copy rule is copied with its defaults.
    const auto text = add(EntityType::HOVER_TEXT);
    hover(text);
    editor->entityMove(true);
    EXPECT_NE(editor->dragEntity, text);
    EXPECT_EQ(editor->dragEntity->type, EntityType::HOVER_TEXT);
    EXPECT_TRUE(logContains("LevelEditor::cloneEntity No clone function defined for entity HoverText"));

    // Without shift the entity itself is dragged.
    holdShift(false);
    editor->entityMove(true);
    EXPECT_EQ(editor->dragEntity, text);
}

TEST_F(LevelEditorEntitiesTest, DeletingAnEntityTakesItsLinksAndEveryReferenceToItAway)
{
    const auto trigger = add(EntityType::TRIGGER);
    const auto text = add(EntityType::HOVER_TEXT);
    const auto sign = add(EntityType::SIGN);
    dragLink(trigger, text);
    dragLink(sign, text);

    // The popup, a drag and a link in progress all name the text.
    editor->entityTool = LevelEditor::TOOL_MOVE_MODIFY;
    hover(text);
    editor->selectHoveredEntity(true);
    EXPECT_EQ(editor->contextEntity, text);
    editor->editedEntity = text; // the Entity Browser takes it over for its popup
    editor->entityMove(true);
    editor->entityLink(true, false, true);
    ASSERT_EQ(editor->dragEntity, text);
    ASSERT_EQ(editor->pendingLinkSource, text);

    editor->entityTool = LevelEditor::TOOL_NEW_DELETE;
    editor->deleteHoveredEntity();
    EXPECT_EQ(editor->roomEntities.size(), 2u);
    EXPECT_TRUE(trigger->links.empty());
    EXPECT_TRUE(sign->links.empty());
    EXPECT_EQ(editor->uidMap.count("HoverText_0"), 0u);
    EXPECT_EQ(editor->contextEntity, nullptr);
    EXPECT_EQ(editor->editedEntity, nullptr);
    EXPECT_EQ(editor->dragEntity, nullptr);
    EXPECT_EQ(editor->pendingLinkSource, nullptr);
    EXPECT_TRUE(editor->hoveredEntities.empty());
    EXPECT_EQ(text->level, nullptr);

    // Deleting a source takes its own links with it and leaves its target alone.
    hover(trigger);
    editor->deleteHoveredEntity();
    EXPECT_EQ(editor->roomEntities, std::vector<std::shared_ptr<Entity>> { sign });
}

TEST_F(LevelEditorEntitiesTest, AShopTakesAtMostFiveLinkedItems)
{
    const auto shop = add(EntityType::SHOP);
    for (int i = 0; i < 5; ++i)
        dragLink(shop, add(EntityType::ITEM));
    ASSERT_EQ(shop->links.size(), 5u);
    EXPECT_TRUE(editor->statusMessage.empty());

    const auto sixth = add(EntityType::ITEM);
    dragLink(shop, sixth);
    EXPECT_EQ(shop->links.size(), 5u);
    EXPECT_EQ(editor->statusMessage, "A shop holds at most 5 items.");
    EXPECT_TRUE(editor->statusIsError);
    // Taking one away still works, and makes room again.
    dragLink(shop, editor->uidMap.at("Item_0"));
    EXPECT_EQ(shop->links.size(), 4u);
    dragLink(shop, sixth);
    EXPECT_EQ(shop->links.size(), 5u);
}

// ---- the property popup in an ImGui frame without a renderer ----

class LevelEditorPanelsTest : public LevelEditorEntitiesTest {
protected:
    void SetUp() override
    {
        LevelEditorEntitiesTest::SetUp();
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280.f, 720.f);
        io.DeltaTime = 1.f / 60.f;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        EditorItemIds::watch(true);
    }
    void TearDown() override
    {
        EditorItemIds::watch(false);
        ImGui::DestroyContext(context);
        LevelEditorEntitiesTest::TearDown();
    }
    // One frame of the Entity Browser with the popup open on the entity, as a right click of the Move/Modify
    // tool opens it.
    void showPopupOn(const std::shared_ptr<Entity>& entity)
    {
        editor->entityTool = LevelEditor::TOOL_MOVE_MODIFY;
        hover(entity);
        editor->contextEntity = nullptr;
        editor->selectHoveredEntity(true);
        frame();
        EXPECT_EQ(editor->editedEntity, entity);
    }
    void frame()
    {
        ImGui::NewFrame();
        EditorItemIds::newFrame();
        editor->showEntityBrowser();
        ImGui::Render();
    }
    // The open popup, or (with a name) the child region of that name inside it.
    static ImGuiWindow* popupWindow(const char* child = nullptr)
    {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        if (g.OpenPopupStack.empty() || g.OpenPopupStack.back().Window == nullptr)
            return nullptr;
        ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        if (child == nullptr)
            return popup;
        for (ImGuiWindow* window : g.Windows)
            if (window->ParentWindow == popup && std::strstr(window->Name, child) != nullptr)
                return window;
        return nullptr;
    }
    // A left click at a point, as the player makes it: the pointer moves there, the button goes down in one
    // frame and up in the next.
    void clickAt(ImVec2 point)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = point;
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        frame();
    }
    // A left click on a widget of the open popup (or of its child region); false when the last frame showed no
    // such widget.
    bool click(const char* label, const char* child = nullptr)
    {
        ImGuiWindow* window = popupWindow(child);
        float rect[4] = {};
        if (window == nullptr || !EditorItemIds::rectOf(window->ID, window->GetID(label), rect))
            return false;
        clickAt(ImVec2((rect[0] + rect[2]) / 2.f, (rect[1] + rect[3]) / 2.f));
        return true;
    }
    // A click on a widget of the open popup that stands inside an identity of its index (a list entry).
    bool clickEntry(const char* label, int index)
    {
        ImGuiWindow* window = popupWindow();
        float rect[4] = {};
        if (window == nullptr || !EditorItemIds::rectOf(window->ID, ImHashStr(label, 0, window->GetID(index)), rect))
            return false;
        clickAt(ImVec2((rect[0] + rect[2]) / 2.f, (rect[1] + rect[3]) / 2.f));
        return true;
    }
    // A click on the "+" (up) or "-" button of an integer field of the open popup.
    bool clickStep(const char* label, bool up)
    {
        ImGuiWindow* window = popupWindow();
        float rect[4] = {};
        if (window == nullptr || !EditorItemIds::rectOf(window->ID, window->GetID(label), rect))
            return false;
        // The field, then "-", then "+", then the label.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float button = ImGui::GetFontSize() + style.FramePadding.y * 2.f;
        const float right = rect[2] - ImGui::CalcTextSize(label, nullptr, true).x - style.ItemInnerSpacing.x;
        const float x = up ? right - button / 2.f : right - button - style.ItemInnerSpacing.x - button / 2.f;
        clickAt(ImVec2(x, rect[1] + button / 2.f));
        return true;
    }
    void expectNoClash(const char* what)
    {
        for (const EditorItemIds::Clash& clash : EditorItemIds::clashes())
            ADD_FAILURE() << what << ": two widgets share the identity " << clash.item << " in window '"
                          << clash.windowName << "'";
    }

    ImGuiContext* context = nullptr;
};

TEST_F(LevelEditorPanelsTest, NoTwoWidgetsOfAPanelShareAnIdentity)
{
    // A condition tree whose nodes would meet the same numbers if children were numbered from their parent.
    const auto trigger = std::dynamic_pointer_cast<Trigger>(add(EntityType::TRIGGER));
    Condition orNode;
    orNode.type = Condition::OR;
    orNode.subConditions = { Condition {}, Condition {} };
    Condition andNode;
    andNode.type = Condition::AND;
    andNode.subConditions = { Condition {}, Condition {} };
    trigger->condition.type = Condition::AND;
    trigger->condition.subConditions = { andNode, orNode, Condition {} };

    // A sword with one attribute twice, once blessed.
    const auto sword = std::dynamic_pointer_cast<Item>(add(EntityType::ITEM));
    sword->itemType = 45;
    sword->setNameAndDescription(false);
    sword->addAttribute(ItemAttribute::make(2.f, ATTRIBUTE_STR));
    ItemAttribute blessed = ItemAttribute::make(1.f, ATTRIBUTE_STR);
    blessed.blessed = true;
    sword->addAttribute(blessed);
    const auto book = std::dynamic_pointer_cast<Item>(add(EntityType::ITEM));
    book->itemType = 216;
    book->setNameAndDescription(false);
    const auto push = std::dynamic_pointer_cast<PlayerMod>(add(EntityType::PLAYER_MOD));
    push->modType = PlayerMod::PUSH;
    const auto shop = add(EntityType::SHOP);
    dragLink(shop, add(EntityType::ITEM));

    const std::vector<std::pair<const char*, std::shared_ptr<Entity>>> panels = {
        { "trigger", trigger },
        { "sword", sword },
        { "spell book", book },
        { "potion", [&] {
             const auto potion = std::dynamic_pointer_cast<Item>(add(EntityType::ITEM));
             potion->itemType = 1;
             potion->setNameAndDescription(false);
             return std::shared_ptr<Entity>(potion);
         }() },
        { "hover text", add(EntityType::HOVER_TEXT) },
        { "exit destination", add(EntityType::EXIT_DESTINATION) },
        { "spring", add(EntityType::SPRING) },
        { "player modifier", push },
        { "shop", shop },
        { "goblin", add(EntityType::GOBLIN) },
        { "falling door", add(EntityType::FALLING_DOOR) },
        { "conveyor", add(EntityType::CONVEYOR) },
        { "sign", add(EntityType::SIGN) },
    };
    for (const auto& [name, entity] : panels) {
        SCOPED_TRACE(name);
        ASSERT_NE(entity, nullptr);
        EditorItemIds::watch(true);
        showPopupOn(entity);
        expectNoClash(name);
        EXPECT_GT(EditorItemIds::noted(), 3u);
    }

    // The browser's own tools, with the palette.
    for (const LevelEditor::EntityTool tool :
        { LevelEditor::TOOL_NEW_DELETE, LevelEditor::TOOL_MOVE_MODIFY, LevelEditor::TOOL_LINK }) {
        EditorItemIds::watch(true);
        editor->entityTool = tool;
        hover(trigger);
        frame();
        expectNoClash("browser");
    }
}

TEST_F(LevelEditorPanelsTest, SubConditionsAreDeletedAndAddedByTheirButtons)
{
    const auto trigger = std::dynamic_pointer_cast<Trigger>(add(EntityType::TRIGGER));
    Condition chest;
    chest.type = Condition::TOUCHING_CHEST_CLOSED;
    trigger->condition.type = Condition::AND;
    trigger->condition.subConditions = { Condition {}, chest };
    showPopupOn(trigger);
    frame(); // the popup takes its size
    frame();

    ASSERT_TRUE(click(translateLabel("Delete##delete1").c_str()));
    ASSERT_EQ(trigger->condition.subConditions.size(), 1u);
    EXPECT_EQ(trigger->condition.subConditions[0].type, Condition::TOUCHING_CHEST_CLOSED);

    ASSERT_TRUE(click(translateLabel("Add Subcondition##0").c_str()));
    ASSERT_EQ(trigger->condition.subConditions.size(), 2u);
    EXPECT_EQ(trigger->condition.subConditions[1].type, Condition::TOUCHING_PLAYER);
    EXPECT_FALSE(trigger->condition.subConditions[1].negation);
    EXPECT_TRUE(trigger->condition.subConditions[1].subConditions.empty());
    // Only AND and OR nodes offer the button.
    EXPECT_FALSE(click(translateLabel("Add Subcondition##1").c_str()));
    expectNoClash("trigger");
}

TEST_F(LevelEditorPanelsTest, TheItemPanelKeepsTheCurseRulesAndComposesAttributes)
{
    const auto sword = std::dynamic_pointer_cast<Item>(add(EntityType::ITEM));
    sword->itemType = 45;
    ASSERT_TRUE(sword->setNameAndDescription(false));
    sword->clearAttributes();
    showPopupOn(sword);
    frame();
    frame();

    ASSERT_TRUE(click(translateLabel("God Cursed").c_str()));
    EXPECT_TRUE(sword->godCursed);
    EXPECT_TRUE(sword->cursed);
    ASSERT_TRUE(click(translateLabel("Cursed").c_str()));
    EXPECT_TRUE(sword->cursed); // a god-cursed item stays cursed
    ASSERT_TRUE(click(translateLabel("God Cursed").c_str()));
    EXPECT_FALSE(sword->godCursed);
    EXPECT_TRUE(sword->cursed);
    ASSERT_TRUE(click(translateLabel("Cursed").c_str()));
    EXPECT_FALSE(sword->cursed);

    ASSERT_TRUE(click(translateLabel("Add New Attribute").c_str()));
    ASSERT_NE(editor->newAttribute, nullptr);
    EXPECT_EQ(editor->newAttribute->type, ATTRIBUTE_LIFE_STEAL);
    EXPECT_EQ(editor->newAttribute->value, 0.f);
    editor->newAttribute->value = 3.f; // typed into "val"
    ASSERT_TRUE(click(translateLabel("Add").c_str(), "attrChild"));
    EXPECT_EQ(editor->newAttribute, nullptr);
    ASSERT_EQ(sword->attributes.size(), 1u);
    EXPECT_EQ(sword->attributes[0].type, ATTRIBUTE_LIFE_STEAL);
    EXPECT_EQ(sword->attributes[0].value, 3.f);
    ASSERT_TRUE(clickEntry("-##ATTRIBUTE_LIFE_STEAL", 0));
    EXPECT_TRUE(sword->attributes.empty());
    expectNoClash("sword");
}

TEST_F(LevelEditorPanelsTest, SteppingTheItemTypeSkipsKindsWithoutADefinition)
{
    const auto item = std::dynamic_pointer_cast<Item>(add(EntityType::ITEM));
    showPopupOn(item);
    // The last defined kind below a gap of undefined ones, and the first defined one after it.
    std::int32_t below = -1;
    std::int32_t above = -1;
    for (std::size_t type = 0; type + 1 < editor->itemTypeList.size() && below < 0; ++type) {
        if (editor->itemTypeList[type].baseName == "UNK" || editor->itemTypeList[type + 1].baseName != "UNK")
            continue;
        for (std::size_t next = type + 2; next < editor->itemTypeList.size() && next <= type + 11; ++next) {
            if (editor->itemTypeList[next].baseName != "UNK") {
                below = static_cast<std::int32_t>(type);
                above = static_cast<std::int32_t>(next);
                break;
            }
        }
    }
    if (below < 0)
        GTEST_SKIP() << "the kind table has no gap of undefined kinds";
    item->itemType = below;
    ASSERT_TRUE(item->setNameAndDescription(false));
    frame();
    frame();
    ASSERT_TRUE(clickStep("itemType", true));
    EXPECT_EQ(item->itemType, above);
    ASSERT_TRUE(clickStep("itemType", false));
    EXPECT_EQ(item->itemType, below);
}

TEST_F(LevelEditorPanelsTest, AConveyorKeepsItsWidthAndAShopItsSizeInTheirLimits)
{
    const auto belt = std::dynamic_pointer_cast<ConveyorBelt>(add(EntityType::CONVEYOR));
    belt->tileW = 7;
    showPopupOn(belt);
    frame();
    frame();
    ASSERT_TRUE(clickStep("width", true));
    EXPECT_EQ(belt->tileW, 7);
    EXPECT_EQ(belt->width, 7 * 16.f);
    belt->tileW = 3;
    ASSERT_TRUE(clickStep("width", false));
    EXPECT_EQ(belt->tileW, 3);
    ASSERT_TRUE(clickStep("width", true));
    EXPECT_EQ(belt->tileW, 4);
    EXPECT_EQ(belt->width, 4 * 16.f);

    // A shop with linked items has as many slots as items.
    const auto shop = std::dynamic_pointer_cast<Shop>(add(EntityType::SHOP));
    for (int i = 0; i < 3; ++i)
        dragLink(shop, add(EntityType::ITEM));
    showPopupOn(shop);
    EXPECT_EQ(shop->size, 3);
    expectNoClash("conveyor and shop");
}

TEST_F(LevelEditorPanelsTest, ARefusalShowsInARedColourThatFadesOut)
{
    editor->placeType = kind(EntityType::BREAKABLE_WALL);
    clickToPlace({ 20.f, 20.f });
    ASSERT_EQ(editor->statusTimer, 180);
    // The colours of the message's glyphs in one frame of the message window.
    const auto textColours = [this] {
        ImGui::NewFrame();
        editor->showStatusMessage();
        ImGui::Render();
        std::set<ImU32> colours;
        ImGuiWindow* window = ImGui::FindWindowByName("Overlay Message");
        if (window != nullptr)
            for (const ImDrawVert& vertex : window->DrawList->VtxBuffer)
                colours.insert(vertex.col);
        return colours;
    };
    textColours(); // the window takes its size
    EXPECT_EQ(textColours().count(IM_COL32(255, 140, 140, 255)), 1u);
    editor->statusTimer = 45; // a quarter of the time left: alpha sqrt(1/4), cut to 127 of 255
    EXPECT_EQ(textColours().count(IM_COL32(255, 140, 140, 127)), 1u);
}

TEST_F(LevelEditorPanelsTest, TheHoverTextBufferTakesAtMost255BytesOfALongerText)
{
    const auto text = std::dynamic_pointer_cast<HoverText>(add(EntityType::HOVER_TEXT));
    std::string wide;
    for (int i = 0; i < 150; ++i)
        wide += "\xc3\xa9"; // 300 bytes of two-byte characters
    text->text = wide;
    std::memset(editor->hoverTextBuf.data(), 'x', editor->hoverTextBuf.size());
    showPopupOn(text);
    const std::string shown(editor->hoverTextBuf.data());
    EXPECT_EQ(shown.size(), 254u); // 127 whole characters; the 128th would not fit with the terminator
    EXPECT_EQ(shown, wide.substr(0, 254));
    EXPECT_EQ(text->text, wide); // untouched until it is edited

    text->text = std::string(255, 'a');
    showPopupOn(add(EntityType::SIGN)); // another entity first, so the text's popup opens anew
    showPopupOn(text);
    EXPECT_EQ(std::string(editor->hoverTextBuf.data()), std::string(255, 'a'));
}

} // namespace
