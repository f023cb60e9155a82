// Reads a player record from memory the way each side receives one. Byte 0 chooses the record (even: a client's
// record of its own player, applied to the server's copy; odd: a reconnect record, read on the client and applied
// to its own player); the rest is the message payload after the channel header. Whatever the bytes, the server's
// copy keeps its selected skill within its skills, its hook within the hook's link limit and the fatal hit within
// its tables, and a refused record leaves the copy where it was; an accepted reconnect record holds counts and
// types within their tables, and the player rebuilt from it raises no tree past its last level.
#include "base/Log.h"
#include "character/CharacterBackground.h"
#include "combat/Grapple.h"
#include "combat/Skill.h"
#include "entity/Entity.h"
#include "entity/EntityType.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "net/wire/Message.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "player/ReconnectData.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The payload behind an empty channel header, as a received message.
std::unique_ptr<Message> receivedMessage(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(8, 0);
    bytes.insert(bytes.end(), data, data + size);
    auto message = std::make_unique<Message>(bytes.data(), static_cast<int32_t>(bytes.size()));
    message->readBits(32, true);
    message->readBits(32, true);
    return message;
}

void leave(EntityList& entities)
{
    while (!entities.empty()) {
        EntityList leaving;
        leaving.swap(entities);
        for (const std::shared_ptr<Entity>& entity : leaving) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Message::buildHuffmanTree();
    static const bool registered = [] {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        return true;
    }();
    (void)registered;
    if (size < 1)
        return 0;

    const bool clientRecord = data[0] % 2 == 0;
    Level level(1, 1, 20, 10, 0);
    level.isServerSide = clientRecord;
    level.isClientSide = !clientRecord;
    EntityList entities;
    level.setEntities(&entities);
    {
        std::shared_ptr<Player> player = createPlayer(&level, 48.f, 64.f, CLASS_KNIGHT, 0, 0);
        player->networked = true;
        player->addSkill(std::make_unique<Skill>(Skill::FIREBALL), false);
        player->addSkill(std::make_unique<Skill>(Skill::BLINK), false);
        std::unique_ptr<Message> message = receivedMessage(data + 1, size - 1);
        if (clientRecord) {
            const float xBefore = player->x;
            const bool accepted = player->deserializeServerSide(*message);
            if (!accepted)
                check(player->x == xBefore);
            check(player->currentSkill >= 0 && static_cast<size_t>(player->currentSkill) < player->skills.size());
            if (player->grapple)
                check(player->grapple->links.size() <= player->grapple->maxLinkCount());
            check(player->lastDamageType >= 0 && player->lastDamageType <= 7);
            check(player->lastDamageSourceType == 126 || isAssignedEntityType(player->lastDamageSourceType));
        } else if (const std::optional<ReconnectData> record = readReconnectData(*message)) {
            check(record->affinities.size() <= ReconnectData::MAX_AFFINITIES);
            check(record->skills.size() <= ReconnectData::MAX_SKILLS);
            check(record->baseStats.size() == ReconnectData::STAT_COUNT);
            check(record->backgroundType < CharacterBackground::TYPE_COUNT);
            for (const ReconnectData::SkillEntry& skill : record->skills)
                check(skill.type < Skill::KIND_COUNT && skill.level < ReconnectData::MAX_SKILL_LEVEL_RISE);
            player->setReconnectData(*record);
            check(player->affinities.size() == record->affinities.size());
            for (const auto& tree : player->affinities)
                check(tree->level <= tree->maxLevel);
            check(player->skills.size() == record->skills.size());
        }
    }
    leave(entities);
    return 0;
}
