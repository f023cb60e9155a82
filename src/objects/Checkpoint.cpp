#include "objects/Checkpoint.h"

Checkpoint::Checkpoint(float x, float y)
    : Entity(x, EntityType::CHECKPOINT, y, 16.f, 64.f)
{
}

void Checkpoint::step()
{
    // A checkpoint has no behaviour of its own.
}

void Checkpoint::draw(sf::RenderTarget&)
{
    // A checkpoint has no picture.
}

void Checkpoint::doCollision(const std::shared_ptr<Entity>&)
{
    // Players remember the checkpoint from their side of the contact.
}
