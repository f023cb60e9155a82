// Colour roles shared by every figure the generator draws, and the palette groups of palettes.json.
// A palette-swapped sheet may only hold the colours of its group's default palette (the swap stops at the
// first unknown colour), so figures are painted with role colours only: no blending, no shading ramps.
#pragma once

#include "Canvas.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace art {

enum Role {
    OUTLINE,
    BODY_D,
    BODY,
    BODY_L,
    ACC_D,
    ACC,
    ACC_L,
    EYE,
    PUPIL,
    SKIN_D,
    SKIN,
    METAL_D,
    METAL,
    METAL_L,
    GLOW,
    ROLE_COUNT
};

struct Colours {
    std::vector<Rgba> c;
    Rgba operator[](int role) const
    {
        return role >= 0 && role < static_cast<int>(c.size()) ? c[static_cast<size_t>(role)] : rgb(255, 0, 255);
    }
};

// The colours of a creature that belongs to no palette group, from its hue. The same layout as the
// default palettes of palettes.json.
inline Colours coloursFromHue(float h)
{
    Colours p;
    const float v[3] = { 0.35f, 0.6f, 0.85f };
    p.c.push_back(rgb(0, 0, 0));
    for (int i = 0; i < 3; ++i)
        p.c.push_back(hsv(h, i < 2 ? 0.55f : 0.44f, v[i]));
    for (int i = 0; i < 3; ++i)
        p.c.push_back(hsv(h + 150, 0.5f, v[i]));
    p.c.push_back(rgb(250, 240, 180));
    p.c.push_back(rgb(120, 20, 30));
    p.c.push_back(rgb(160, 105, 80));
    p.c.push_back(rgb(225, 170, 130));
    p.c.push_back(rgb(80, 85, 100));
    p.c.push_back(rgb(150, 155, 170));
    p.c.push_back(rgb(220, 225, 235));
    p.c.push_back(hsv(h + 180, 0.45f, 1.0f));
    return p;
}

// The next shade of a role colour along its ramp (dark, mid, light), towards the light for step +1 and away
// from it for -1; a colour of no ramp, or at the end of its ramp, stays. Keeps a palette-swapped sheet within
// its palette.
inline Rgba roleTone(const Colours& p, Rgba c, int step)
{
    static const int ramps[4][3] = { { BODY_D, BODY, BODY_L }, { ACC_D, ACC, ACC_L }, { SKIN_D, SKIN, SKIN },
        { METAL_D, METAL, METAL_L } };
    for (const auto& ramp : ramps)
        for (int i = 0; i < 3; ++i)
            if (p[ramp[i]] == c) {
                const int j = std::clamp(i + step, 0, 2);
                return p[ramp[j]];
            }
    return c;
}

// The lighter or darker shade of a free colour (sheets that no palette swaps).
inline Rgba freeTone(Rgba c, int step)
{
    return step > 0 ? mix(c, rgb(255, 250, 235, c.a), 0.3f) : mix(c, rgb(20, 14, 30, c.a), 0.35f);
}

// group name -> palette name -> colours (the first palette of a group is stored under "" as well).
class PaletteBook {
public:
    bool load(const std::string& path, std::string& error)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open " + path;
            return false;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("palette-groups")
            || !doc["palette-groups"].IsArray()) {
            error = "malformed palette file " + path;
            return false;
        }
        for (const auto& g : doc["palette-groups"].GetArray()) {
            if (!g.IsObject() || !g.HasMember("name") || !g["name"].IsString() || !g.HasMember("palettes")
                || !g["palettes"].IsArray())
                continue;
            auto& group = groups[g["name"].GetString()];
            bool first = true;
            for (const auto& p : g["palettes"].GetArray()) {
                if (!p.IsObject() || !p.HasMember("name") || !p["name"].IsString() || !p.HasMember("colors")
                    || !p["colors"].IsArray())
                    continue;
                Colours cols;
                for (const auto& c : p["colors"].GetArray()) {
                    if (!c.IsArray() || c.Size() != 4)
                        continue;
                    auto ch = [&](rapidjson::SizeType i) { return c[i].IsInt() ? (c[i].GetInt() & 255) : 0; };
                    cols.c.push_back(rgb(ch(0), ch(1), ch(2), ch(3)));
                }
                if (first)
                    group[""] = cols;
                first = false;
                group.emplace(p["name"].GetString(), cols);
            }
        }
        return true;
    }
    const Colours* find(const std::string& group, const std::string& palette) const
    {
        auto g = groups.find(group);
        if (g == groups.end())
            return nullptr;
        auto p = g->second.find(palette);
        return p == g->second.end() ? nullptr : &p->second;
    }

private:
    std::map<std::string, std::map<std::string, Colours>> groups;
};

} // namespace art
