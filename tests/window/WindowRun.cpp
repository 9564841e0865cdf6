/*
 * Runs a command line through the shell and reads back what it wrote, then measures the pictures
 * and JSON it left behind. Colours from Mean can go straight into ChromaDistance. Missing files
 * don't throw here: they come back as empty text, a false Load or a discarded JSON value, so
 * callers check.
 */
#include "WindowRun.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <sys/wait.h>

#include <stb/stb_image.h>

namespace yf::test {

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ProgramRun RunInShell(const std::string& command, const std::filesystem::path& dir) {
    const auto out = dir / "run.out", err = dir / "run.err";
    // The redirections bind to the last command in the line, and a failed cd skips it. A later run
    // in the same directory overwrites both files.
    std::string line = "cd '" + dir.string() + "' && " + command + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int raw = std::system(line.c_str());
    ProgramRun r;
    // -1 means the shell itself did not exit normally.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

bool Image::Load(const std::filesystem::path& path) {
    int channels = 0;
    // Asking for 4 channels makes every pixel four bytes, which the indexing below relies on.
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return false;
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

std::array<double, 3> Image::Mean(int x, int y, int r) const {
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx) {
            // Pixels off the edge are left out of the count too: r = 3 averages 49 pixels inside,
            // but 16 at corner (0, 0).
            if (!Contains(xx, yy)) continue;
            const uint8_t* p = &rgba[(static_cast<size_t>(yy) * width + xx) * 4];
            for (int c = 0; c < 3; ++c) sum[c] += p[c] / 255.0;
            ++n;
        }
    if (n) for (double& v : sum) v /= n;
    return sum;
}

double Image::Difference(const Image& other, int x, int y, int r) const {
    double sum = 0;
    int n = 0;
    for (int yy = y - r; yy <= y + r; ++yy)
        for (int xx = x - r; xx <= x + r; ++xx) {
            if (!Contains(xx, yy) || !other.Contains(xx, yy)) continue;
            // One index serves both images, so their widths must match.
            const size_t i = (static_cast<size_t>(yy) * width + xx) * 4;
            for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(rgba[i + c]) - static_cast<int>(other.rgba[i + c]));
            n += 3;
        }
    return n ? sum / n : 0;
}

double ChromaDistance(std::array<double, 3> a, std::array<double, 3> b) {
    auto mix = [](std::array<double, 3> c) {
        double s = c[0] + c[1] + c[2];
        // Near-black has no usable mix and counts as neutral grey, which also avoids dividing by
        // zero.
        if (s <= 1e-9) return std::array<double, 3>{1 / 3.0, 1 / 3.0, 1 / 3.0};
        return std::array<double, 3>{c[0] / s, c[1] / s, c[2] / s};
    };
    auto ma = mix(a), mb = mix(b);
    return std::sqrt((ma[0] - mb[0]) * (ma[0] - mb[0]) + (ma[1] - mb[1]) * (ma[1] - mb[1]) + (ma[2] - mb[2]) * (ma[2] - mb[2]));
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
    return nlohmann::json::parse(Slurp(path), nullptr, false);
}

}  // namespace yf::test
