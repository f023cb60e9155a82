/*
 * Loads the manifest into a vector of Entry records. readManifest splits a line on tabs, checks
 * its numbers through parseInt, refuses names that are empty, start with a slash or hold two dots,
 * unpacks the hints into a map and appends the entry; the first bad line ends the reading with a
 * message in err.
 */
#pragma once

// The art manifest: one line per image the game loads, tab-separated: name, set, frame width and height, frame
// count, columns (0: all frames in one row), kind, hints ("key=value;..."), tasks and size. Read by the
// generator, the contact sheets and the catalogue test.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace art {

struct Entry {
    std::string name, set, kind, tasks, size;
    int fw = 0, fh = 0, frames = 0, cols = 0;
    std::map<std::string, std::string> hints;
    std::string hint(const std::string& k, const std::string& d = "") const
    {
        auto it = hints.find(k);
        return it == hints.end() ? d : it->second;
    }
};

// True only when the whole string is one number: 12x stops stoi at position 2 of 3 and fails, and
// what stoi throws for empty or overflowing text becomes false too.
inline bool parseInt(const std::string& s, int& out)
{
    try {
        size_t pos = 0;
        out = std::stoi(s, &pos);
        return pos == s.size();
    } catch (...) {
        return false;
    }
}

// Entries are appended and out is not cleared, so after a failure it still holds those read before
// the bad line.
inline bool readManifest(const std::string& path, std::vector<Entry>& out, std::string& err)
{
    std::ifstream in(path);
    if (!in) {
        err = "cannot open manifest " + path;
        return false;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            f.push_back(cell);
        // getline yields no cell after a final tab, so a line whose last field is empty counts
        // nine and is refused.
        if (f.size() != 10) {
            err = "line " + std::to_string(lineNo) + ": expected 10 fields";
            return false;
        }
        Entry e;
        e.name = f[0], e.set = f[1], e.kind = f[6], e.tasks = f[8], e.size = f[9];
        if (!parseInt(f[2], e.fw) || !parseInt(f[3], e.fh) || !parseInt(f[4], e.frames) || !parseInt(f[5], e.cols)
            || e.fw <= 0 || e.fh <= 0 || e.frames <= 0 || e.cols < 0 || e.fw > 1024 || e.fh > 1024 || e.frames > 1024) {
            err = "line " + std::to_string(lineNo) + ": bad frame geometry";
            return false;
        }
        if (e.name.empty() || e.name.find("..") != std::string::npos || e.name[0] == '/') {
            err = "line " + std::to_string(lineNo) + ": bad image name";
            return false;
        }
        std::stringstream hs(f[7]);
        std::string kv;
        while (std::getline(hs, kv, ';')) {
            const auto eq = kv.find('=');
            if (eq != std::string::npos)
                e.hints[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        out.push_back(std::move(e));
    }
    return true;
}

} // namespace art
