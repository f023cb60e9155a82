// The character sheet of the player menu: the stats page and the affinities page.
#include "ui/PlayerMenu.h"

void PlayerMenu::drawStatsPage(float, float, sf::RenderTarget&) { }

void PlayerMenu::drawAffinityPage(float, float, sf::RenderTarget&) { }

void PlayerMenu::drawStatEntry(sf::Vector2f, int, int, int32_t, int32_t, const std::string&, const std::string&,
    sf::RenderTarget&)
{
}

void PlayerMenu::drawStatTooltip(sf::Vector2f, const std::string&, const std::string&, sf::RenderTarget&) { }
