// A program that leaves the process-wide achievements object in place when it returns, as the game does. It
// names the achievements before anything of Steam, so the linker lays out (and starts) the achievements' file
// before the Steam facade's: at exit the facade's statics are destroyed first, the order that once made the
// achievements unregister from a listener list already gone. Under the sanitizers any touch of freed memory
// fails the run.
#include "progression/Achievements.h"
#include "progression/Stats.h"

int main()
{
    Achievements::create();
    Stats::addInteger("deaths", 1);
    return Achievements::exists() ? 0 : 1;
}
