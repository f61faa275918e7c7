#include "imaging/palette.h"

#include <algorithm>
#include <cstdlib>

namespace velquin::imaging {

namespace {

constexpr int kCubeSide = 6;
constexpr int kCubeStep = 51;
constexpr int kExtraGreys = 40;

int cubeIndex(int r, int g, int b)
{
    return (r * kCubeSide + g) * kCubeSide + b;
}

int distance2(const Rgb &c, int r, int g, int b)
{
    return (c.r - r) * (c.r - r) + (c.g - g) * (c.g - g) + (c.b - b) * (c.b - b);
}

} // namespace

StandardPalette::StandardPalette()
{
    for (int r = 0; r < kCubeSide; ++r)
        for (int g = 0; g < kCubeSide; ++g)
            for (int b = 0; b < kCubeSide; ++b)
                entries_.push_back(
                    {static_cast<uint8_t>(r * kCubeStep), static_cast<uint8_t>(g * kCubeStep), static_cast<uint8_t>(b * kCubeStep)});
    // Greys between the cube's: 255 × i / 41, none of which is a multiple of 51.
    for (int i = 1; i <= kExtraGreys; ++i) {
        const auto v = static_cast<uint8_t>((255 * i * 2 + 41) / 82);
        entries_.push_back({v, v, v});
    }
    for (int v = 0; v < 256; ++v)
        cubeLevel_[v] = static_cast<uint8_t>((v + kCubeStep / 2) / kCubeStep);

    // Every grey entry (index, level), the cube's greys included.
    std::vector<std::pair<int, int>> greys;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i)
        if (entries_[i].r == entries_[i].g && entries_[i].g == entries_[i].b)
            greys.push_back({i, entries_[i].r});
    // The squared distance of a colour to grey level v is 3 × (m - v)² plus a part that does
    // not depend on v, with m = sum / 3: compare |sum - 3v| instead.
    for (int sum = 0; sum < 766; ++sum) {
        int best = -1, bestIndex = 0;
        for (const auto &[index, level] : greys) {
            const int d = std::abs(sum - 3 * level);
            if (best < 0 || d < best || (d == best && index < bestIndex)) {
                best = d;
                bestIndex = index;
            }
        }
        greyIndex_[sum] = static_cast<uint8_t>(bestIndex);
    }
}

uint8_t StandardPalette::nearest(int r, int g, int b) const
{
    const int cube = cubeIndex(cubeLevel_[r], cubeLevel_[g], cubeLevel_[b]);
    const int grey = greyIndex_[r + g + b];
    const int dc = distance2(entries_[cube], r, g, b);
    const int dg = distance2(entries_[grey], r, g, b);
    if (dg < dc || (dg == dc && grey < cube))
        return static_cast<uint8_t>(grey);
    return static_cast<uint8_t>(cube);
}

const StandardPalette &standard_palette()
{
    static const StandardPalette palette;
    return palette;
}

} // namespace velquin::imaging
