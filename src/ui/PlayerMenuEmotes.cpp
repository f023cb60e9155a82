// The emote wheel around a player and the emote bubble above its head.
#include "ui/PlayerMenu.h"

void PlayerMenu::drawEmoteWheel(sf::RenderTarget&, Input&, int) { }

void PlayerMenu::drawEmoteBubble(sf::RenderTarget&) { }
