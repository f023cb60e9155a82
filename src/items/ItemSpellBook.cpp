// Spell books: the skill a book teaches, its looks, and reading it.
#include "items/Item.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/Skill.h"
#include "level/Level.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "progression/Stats.h"
#include "resources/gfx/Sprite.h"

#include <memory>
#include <utility>

namespace {

constexpr std::int32_t SPELL_BOOK = 216;
constexpr SkillType LAST_BOOK_SKILL = 15;
constexpr std::uint8_t BOOKWORM = 3;
constexpr std::uint8_t ILLITERATE = 5;
constexpr std::uint8_t NO_PLAYER = 4;

// One level more and the tier's charges on top of the limit and of the charges held; the level line follows.
void raise(Skill& skill)
{
    const std::int32_t bonus = Skill::chargesPerLevel(skill.tier);
    ++skill.level;
    skill.maxCharges += bonus;
    skill.charges += bonus;
    skill.updateLevelText();
}

} // namespace

bool Item::setSkill(std::uint8_t skillType)
{
    if (skillType > LAST_BOOK_SKILL) {
        LOG(L_ERROR) << "Item::setSkill"
                     << " Invalid skillType: " << static_cast<int>(skillType);
        return false;
    }
    if (itemType != SPELL_BOOK) {
        LOG(L_ERROR) << "Attempted to set the skill of a non-book item to " << Skill(skillType).name;
        return false;
    }
    skill = std::make_unique<Skill>(skillType);
    updateSpellBookBasedOnSkill();
    // The seed carries the skill in its lowest four bits, so that a book rebuilt from its seed teaches the same.
    if ((seed & 15u) != skillType) {
        const auto c = static_cast<std::uint32_t>(randomInt());
        seed = c - c % 16u + skillType;
        generateCost();
        setNameAndDescription(false);
    }
    return true;
}

void Item::updateSpellBookBasedOnSkill()
{
    if (!skill) {
        baseName = "Spell Book";
        return;
    }
    baseName = skill->getSkillBookName();
    description = skill->description;
    if (isServerSide != isClientSide) {
        LOG_SIDE(isServerSide, isClientSide) << "Item::updateSpellBookBasedOnSkill"
                                             << ": skill=" << baseName << " spellTier=" << skill->tier;
    }
    // Two cells per tier on the books' sheet.
    if (skill->tier >= 0 && skill->tier <= 4) {
        spriteIndex = 2 * skill->tier;
        if (iconSprite)
            iconSprite->setFrame(spriteIndex);
    }
}

bool Item::readSpellBook(Player& reader)
{
    if (reader.hasBackground(ILLITERATE))
        return false;
    if (!skill)
        return true; // a blank book teaches nothing and is used up
    LOG(L_GAME) << reader.getName() << " reads a " << getDisplayName();
    Stats::addInteger("spellbooks_read", 1);
    Stats::addAccumulator("books_read", reader.getPlayerIndex(), 1);
    if (level != nullptr && !isClientSide) {
        std::shared_ptr<Entity> event
            = makeSoundNetEvent("menu/learn_skill_from_book.wav", reader.getCenter(), NO_PLAYER);
        level->addEntity(event);
    }
    for (const std::unique_ptr<Skill>& known : reader.skills) {
        if (known && known->type == skill->type) {
            raise(*known);
            return true;
        }
    }
    auto learnt = std::make_unique<Skill>(skill->type);
    if (reader.hasBackground(BOOKWORM))
        raise(*learnt);
    reader.addSkill(std::move(learnt), true);
    return true;
}
