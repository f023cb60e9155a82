// The utility skills: Fire Shield, Blink, Charm, Summon Monster and Spirits, the miscast and skill refills.
#include "player/Player.h"

bool Player::castFireShield(float, std::int32_t) { return false; }
bool Player::castBlink(float) { return false; }
bool Player::castCharm(float) { return false; }
bool Player::castSpirits(float) { return false; }
bool Player::castSummonMonster(Skill&, float) { return false; }
void Player::miscast() { }
sf::Vector2i Player::getBlinkDestination(float) { return {}; }
void Player::addSummon(const std::shared_ptr<Monster>&) { }
void Player::refreshAllSkills() { }
