#include "app/TitlePicture.h"

#include "app/Client.h"
#include "resources/ResourceManager.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <cmath>

TitlePicture::TitlePicture(Client& client, const Config& config)
    : client(client)
    , config(config)
{
}

void TitlePicture::draw(sf::RenderTarget& target, float r)
{
    if (client.screen() != Client::Screen::TITLE)
        return;
    drawPicture(target);
    client.hud.drawVersionStamp(target, false, config);
}

void TitlePicture::drawPicture(sf::RenderTarget& target)
{
    sf::Texture* title = ResourceManager::getTexture("gui/title.png");
    if (!title)
        return;
    const sf::View& guiView = client.guiView;
    target.setView(guiView);
    sf::Sprite sprite(*title);
    const sf::Vector2u size = title->getSize();
    sprite.setOrigin(static_cast<float>(size.x) / 2.0f, static_cast<float>(size.y) / 2.0f);
    sprite.setPosition(std::round(guiView.getSize().x / 2.0f), std::round(guiView.getSize().y / 3.0f));
    target.draw(sprite);
}
