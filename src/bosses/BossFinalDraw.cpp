#include "bosses/BossFinal.h"

// How the boss looks and sounds: the sprite of each step, the afterimages, the two looping sounds and the drawing.

void BossFinal::updateSprite() { }

void BossFinal::draw(sf::RenderTarget&) { }

void BossFinal::drawSilhouette(sf::RenderTarget&) { }

void BossFinal::drawEditorInfo(sf::RenderTarget&) { }

void BossFinal::updateAfterimages() { }

void BossFinal::updateLaserLoop() { }

void BossFinal::updateRumbleLoop() { }
