#include "app/FixedStep.h"
#include "input/EJoystick.h"
#include "input/Input.h"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>

// The cost of the main loop around the game: the timing of one pass alone, and one whole empty pass without
// the window (joystick hand-over and poll, timing, and the step's input update with no keys down). And, with
// a display, the drawing of one full 1280 x 720 screen of 16 x 16 sprites into an off-screen target, the
// size of a frame the world pass draws.

namespace {

void BM_MainLoop_FixedStepPass(benchmark::State& state)
{
    FixedStep timing;
    timing.start();
    int64_t steps = 0;
    for (auto _ : state) {
        timing.advance();
        if (timing.takeStep())
            ++steps;
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_MainLoop_FixedStepPass);

void BM_MainLoop_EmptyPassWithoutWindow(benchmark::State& state)
{
    EJoystick::initialize(nullptr, false);
    Input input;
    input.setKeyboardSource([](int) { return false; });
    FixedStep timing;
    timing.start();
    for (auto _ : state) {
        EJoystick::handOverEvents(input);
        EJoystick::poll();
        timing.advance();
        // Every pass steps here, the worst case of a pass.
        input.update();
        benchmark::DoNotOptimize(input.getActionMask());
    }
    EJoystick::cleanUp();
}
BENCHMARK(BM_MainLoop_EmptyPassWithoutWindow);

void BM_MainLoop_FullScreenOfSprites(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("needs a display");
        return;
    }
    sf::Image image;
    image.create(64, 64, sf::Color(200, 120, 40));
    sf::Texture texture;
    texture.loadFromImage(image);
    sf::RenderTexture target;
    if (!target.create(1280, 720)) {
        state.SkipWithError("no render texture");
        return;
    }
    sf::Sprite sprite(texture, sf::IntRect(0, 0, 16, 16));
    for (auto _ : state) {
        target.clear();
        for (int y = 0; y < 720; y += 16)
            for (int x = 0; x < 1280; x += 16) {
                sprite.setPosition(static_cast<float>(x), static_cast<float>(y));
                target.draw(sprite);
            }
        target.display();
    }
    state.counters["sprites"] = 80 * 45;
}
BENCHMARK(BM_MainLoop_FullScreenOfSprites)->Unit(benchmark::kMillisecond);

} // namespace
