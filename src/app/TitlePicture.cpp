/*
 * Draws the version stamp in the GUI view, and does not itself put the target's earlier view back.
 */
#include "app/TitlePicture.h"

#include "app/Client.h"

#include <SFML/Graphics/RenderTarget.hpp>

TitlePicture::TitlePicture(Client& client, const Config& config)
    : client(client)
    , config(config)
{
}

void TitlePicture::draw(sf::RenderTarget& target, float r)
{
    if (client.screen() != Client::Screen::TITLE)
        return;
    target.setView(client.guiView);
    client.hud.drawVersionStamp(target, false, config);
}
