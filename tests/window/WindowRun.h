#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace yf::test {

// One run of a program in a shell, with what it wrote.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `command` (a shell line) in `dir`, standard output and error caught.
ProgramRun RunInShell(const std::string& command, const std::filesystem::path& dir);

// An RGBA image read from a PNG, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool Load(const std::filesystem::path& path);
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The mean colour (0 to 1) of the square of half-side `r` around (x, y), within the image.
    std::array<double, 3> Mean(int x, int y, int r) const;
    // The mean absolute difference per channel (0 to 255) to another image over that square.
    double Difference(const Image& other, int x, int y, int r) const;
};

// Colours as a mix of red, green and blue that ignores brightness: light and shadow change a
// surface's brightness much more than its hue. The distance between two such mixes.
double ChromaDistance(std::array<double, 3> a, std::array<double, 3> b);

nlohmann::json ReadJson(const std::filesystem::path& path);

}  // namespace yf::test
