#include "character/Familiar.h"

#include "base/Log.h"
#include "player/Player.h"

#include <mutex>

namespace {

constexpr float FAMILIAR_SIZE = 9.f;
constexpr std::int32_t MELEE_KIND = 2;

// The familiar as the attributes make it, without its behaviour yet.
class WornFamiliar : public Familiar {
public:
    WornFamiliar(float x, float y, std::int32_t kind)
        : Familiar(x, y, FAMILIAR_SIZE, FAMILIAR_SIZE, kind)
    {
        networked = true;
        collidesWithTiles = false;
        invulnerable = true;
        solid = false;
        isMonster = false; // a companion: no kill counts, no loot, never a target of the party
        depth = 6;
        alwaysLit = true;
        collidesWithEntities = kind == MELEE_KIND;
    }

    void step() override
    {
        static std::once_flag warned;
        std::call_once(warned, [] { LOG(L_WARNING) << "Familiar::step: the familiars' behaviour is not built yet"; });
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
};

} // namespace

std::shared_ptr<Familiar> Familiar::make(std::int32_t kind, const Player* player)
{
    float px = 0.f;
    float py = 0.f;
    if (player != nullptr) {
        px = player->getCenter().x;
        py = player->y;
    }
    return std::make_shared<WornFamiliar>(px, py, kind);
}
