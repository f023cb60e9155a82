// Casting, aiming and cycling weapons and skills.
#include "player/Player.h"

Skill* Player::getCurrentSkill() { return nullptr; }
