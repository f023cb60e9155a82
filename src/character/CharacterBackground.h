#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A character's background: the life story chosen with the class at creation, with its advantages (pros) and
// drawbacks (cons). The record holds the type and the texts that character creation and the player menu show;
// what a background does is not here: each place it changes asks the player for the type (Player::hasBackground).
class CharacterBackground {
public:
    // Background types 0 to 31; 0 is no particular background.
    static constexpr std::uint8_t TYPE_COUNT = 32;
    // The context under which the texts are translated.
    static constexpr const char* TEXT_CONTEXT = "Character background";

    // Stores the type and fills the texts.
    explicit CharacterBackground(std::uint8_t backgroundType = 0);

    // Refills the texts from the type, in the current language: a type of 32 or more shows the undefined texts
    // with no lines. Run again after a change of type or language.
    void setTexts();
    void addPro(const std::string& line) { pros.push_back(line); }
    void addCon(const std::string& line) { cons.push_back(line); }

    // Other values stay stored and show the undefined texts.
    std::uint8_t type = 0;
    std::string name;
    std::string description;
    std::vector<std::string> pros;
    std::vector<std::string> cons;
};
