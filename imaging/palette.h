// The kit's standard 256-colour palette: a 6 × 6 × 6 colour cube (levels 0, 51, ..., 255)
// followed by 40 further greys. Both parts are regular, so the nearest entry of a colour
// (least squared distance, the lower index on a tie) is found without a search: the
// nearest cube entry channel by channel, the nearest grey from the channel sum, and the
// closer of the two.
#ifndef VELQUIN_IMAGING_PALETTE_H
#define VELQUIN_IMAGING_PALETTE_H

#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace velquin::imaging {

class StandardPalette {
public:
    StandardPalette();
    const std::vector<Rgb> &entries() const { return entries_; }
    uint8_t nearest(int r, int g, int b) const;

private:
    std::vector<Rgb> entries_;
    uint8_t cubeLevel_[256]; // channel value -> nearest cube level 0..5
    uint8_t greyIndex_[766]; // r + g + b -> nearest grey entry (cube greys included)
};

const StandardPalette &standard_palette();

} // namespace velquin::imaging

#endif
