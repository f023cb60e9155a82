// The player's own damage rules.
#include "player/Player.h"

int Player::hurt(DamageInfo& info) { return Unit::hurt(info); }
