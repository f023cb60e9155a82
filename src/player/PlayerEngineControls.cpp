// The controls the engine's input routing calls besides movement and the attacks: walking. (The attack, cast and
// cycling controls are in PlayerAttack.cpp and PlayerCastControls.cpp.)
#include "player/Player.h"

void Player::walkHeld()
{
    activeThisStep = true;
}
