// Stand-ins for the doodad's step and drawing until the replication, drawing and graveyard block joins: the
// step runs the kind's logic in the doodad's order and nothing is drawn.
#include "objects/Doodad.h"

#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

void Doodad::step()
{
    stepKind();
    if (doodadType == DOODAD_ENTRANCE)
        stepEntrance();
    // The branch exit's chains play, then its gate.
    if (doodadType == DOODAD_EXIT_BRANCH && animating && sprite) {
        if (!sprite->isFinished())
            sprite->animate();
        else if (secondSprite && !secondSprite->isFinished())
            secondSprite->animate();
    }
    if (shakeTimer > 0)
        --shakeTimer;
    if (particles)
        particles->step();
    Unit::step();
    ++age;
    steppedOnce = true;
}

void Doodad::draw(sf::RenderTarget&) { }
