#include "bosses/BossFinal.h"

// The final form's AI: the rise, the rift, the circling, its spells and the three-weapon combo.

void BossFinal::runAI2() { }

void BossFinal::updateComboAnimation() { }

void BossFinal::updateChannelProgress() { }

void BossFinal::chooseFinalFormFlightSprite() { }

void BossFinal::drawChannelGlow(sf::RenderTarget&) { }
