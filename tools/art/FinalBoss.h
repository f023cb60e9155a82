// The last boss, painted sheet by sheet from its name: the first form (FinalBossFirst.h) under "first/", the final
// form and the transformation between them (FinalBossSecond.h) under "second/".
#pragma once

#include "FinalBossFirst.h"
#include "FinalBossSecond.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace finalboss {

// The aura of fog that gathers about the boss as it transforms: a texture the game repeats and drifts across the
// aura's disc, tinting it. Soft wisps of pale, faintly violet mist over thinner haze, as layered cloud noise on a
// lattice that wraps at the edges, so the texture tiles without a seam.
inline void drawFog(Canvas& c, int w, int h)
{
    auto lattice = [](int x, int y, int period, int salt) {
        x = ((x % period) + period) % period, y = ((y % period) + period) % period;
        return grain(x, y, salt);
    };
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    auto noise = [&](float x, float y, int period, int salt) {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
        const float a = lattice(x0, y0, period, salt), b = lattice(x0 + 1, y0, period, salt);
        const float q = lattice(x0, y0 + 1, period, salt), d = lattice(x0 + 1, y0 + 1, period, salt);
        return (a + (b - a) * fx) + ((q + (d - q) * fx) - (a + (b - a) * fx)) * fy;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float v = 0.0f, amp = 0.55f;
            int period = 4;
            for (int o = 0; o < 4; ++o) {
                const float sx = static_cast<float>(x) * static_cast<float>(period) / static_cast<float>(w);
                const float sy = static_cast<float>(y) * static_cast<float>(period) / static_cast<float>(h);
                v += noise(sx, sy, period, 17 + o) * amp;
                amp *= 0.5f;
                period *= 2;
            }
            // wisps: the denser half of the noise stands out, the rest stays a thin haze
            const float wisp = std::clamp((v - 0.38f) / 0.4f, 0.0f, 1.0f);
            const int alpha = static_cast<int>(50.0f + 195.0f * wisp * wisp);
            c.set(x, y, withAlpha(mix(rgb(214, 204, 236), rgb(255, 255, 255), wisp), alpha));
        }
}

inline void drawFinalBoss(Frame& fr, const std::string& file)
{
    if (has(file, "/second/"))
        drawDemon(fr, file);
    else
        drawWanderer(fr, file);
}

} // namespace finalboss

} // namespace art
