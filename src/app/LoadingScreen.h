#pragma once

#include <memory>

namespace sf {
class RenderWindow;
class Sprite;
} // namespace sf

// The picture shown while the resource manager loads at start-up: "gui/loading.png" at the bottom right
// (16 pixels from the corner), once faint over its whole width and once at full strength over the fraction
// of loading tasks finished.
class LoadingScreen {
public:
    static constexpr int MARGIN = 16;
    static constexpr int FAINT_ALPHA = 50;

    LoadingScreen();
    ~LoadingScreen();

    // The width of the full-strength part of a picture W pixels wide: W x (finished / total), the quotient
    // in single precision and the width truncated. 0 while the total is not known (0 or less), and never
    // outside 0..W.
    static int progressWidth(int width, int finishedTasks, int totalTasks);

    // Shows the screen until the resource manager reports that loading is complete: runs
    // finishInitialization on this thread once every loader thread has ended; a close event cancels the
    // loading and closes the window. Leaves at once when the window is not open or with ignoreLoadScreen.
    void run(sf::RenderWindow& window, bool ignoreLoadScreen);
    // One frame: clear, and the picture once it is loaded (nothing is drawn in the pass that finds it).
    void draw(sf::RenderWindow& window);

private:
    std::unique_ptr<sf::Sprite> sprite_;
    int width_ = 0;
    int height_ = 0;
};
