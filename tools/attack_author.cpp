// attack_author: writes the game's attack scripts and weapons into "attacks.json".
//
//   attack_author <art manifest.tsv> <audio list> <output attacks.json>
//
// Every script and weapon is checked against the art catalogue (the sheets and frame sizes it names) and the
// sound list before anything is written; a record that fails stops the program with a message naming it and
// nothing is written. The text is the game's own writer's, so it reads back exactly as the attack editor would
// save it; the same inputs always give the same bytes. The file is written beside the target and moved into
// place.

#include "attacks/AttackAuthor.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

bool readWhole(const char* path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: attack_author <art manifest.tsv> <audio list> <output attacks.json>\n";
        return 2;
    }
    std::string manifest, audio;
    if (!readWhole(argv[1], manifest) || !readWhole(argv[2], audio)) {
        std::cerr << "attack_author: cannot read " << argv[1] << " or " << argv[2] << "\n";
        return 1;
    }
    const attackauthor::AttackSet set = attackauthor::authorAttacks();
    const std::vector<std::string> problems = attackauthor::checkAttacks(
        set, attackauthor::readArtCatalogue(manifest), attackauthor::readSoundNames(audio));
    if (!problems.empty()) {
        for (const std::string& problem : problems)
            std::cerr << "attack_author: " << problem << "\n";
        std::cerr << "attack_author: " << problems.size() << " problems; nothing written\n";
        return 1;
    }
    std::string error;
    if (!attackauthor::writeAttacks(set, argv[3], error)) {
        std::cerr << "attack_author: " << error << "\n";
        return 1;
    }
    return 0;
}
