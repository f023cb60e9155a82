#include "core/Log.h"

int main(int argc, char** argv)
{
    Log::init();
    LOG(L_INFO) << "main: Tarnvel starting";
    Log::shutdown();
    return 0;
}
