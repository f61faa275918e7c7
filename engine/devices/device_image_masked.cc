/*
 * Lays masked or colour-keyed images over white. readAlphaPlane turns a mask stream into one
 * opacity byte per sample. writeImageOnPaper then sizes the file to cover both image and mask,
 * maps each file pixel to its nearest image and mask sample, reads image rows forward only as they
 * are needed, blends each channel with white, and stores rows through BmpTarget.
 */
#include "engine/devices/device_image_masked.h"

#include <algorithm>
#include <new>

#include <GfxState.h>
#include <Stream.h>

#include "engine/devices/device_image_bmp.h"
#include "engine/devices/device_image_writers.h"
#include "imaging/bmp_header.h"

namespace velquin {

namespace {

constexpr int kOpaque = 255;

uint8_t onPaper(uint8_t colour, int alpha)
{
    // Blends with rounding. For example, colour 0 at alpha 128 gives (0 + 255 × 127 + 127) / 255 =
    // 127. Alpha 255 returns the colour unchanged, and alpha 0 gives 255, paper.
    return static_cast<uint8_t>((colour * alpha + 255 * (kOpaque - alpha) + 127) / 255);
}

// For each of `count` places in the file, the sample of a row of `samples` it shows.
std::vector<int> nearestSamples(int count, int samples)
{
    std::vector<int> at(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        at[i] = static_cast<int>(static_cast<long long>(i) * samples / count);
    return at;
}

} // namespace

bool AlphaPlane::opaque() const
{
    // True for an empty plane as well.
    return std::all_of(alpha.begin(), alpha.end(), [](uint8_t a) { return a == kOpaque; });
}

bool readAlphaPlane(const DeviceImageMask &mask, AlphaPlane *plane)
{
    if (!mask.str || mask.width < 1 || mask.height < 1)
        return false;
    const unsigned long long samples = static_cast<unsigned long long>(mask.width) * static_cast<unsigned>(mask.height);
    // The limit is tested before allocating, so an oversized mask fails without memory being
    // taken.
    if (samples * 3 > kMaxDeviceImageFileBytes) // the file holds at least three bytes a sample
        return false;
    try {
        plane->alpha.assign(samples, kOpaque); // data that ends early hides nothing
    } catch (const std::bad_alloc &) {
        return false;
    }
    plane->width = mask.width;
    plane->height = mask.height;
    // A stencil lets the image through where its sample is 0 (1 when inverted).
    const unsigned char through = mask.invert ? 1 : 0;
    // The mask is read as one component: with the soft mask's own bit depth, or one bit for a
    // stencil.
    ImageStream samplesIn(mask.str, mask.width, 1, mask.colorMap ? mask.colorMap->getBits() : 1);
    samplesIn.reset();
    unsigned char pix[gfxColorMaxComps];
    // Stops at the sample count or when the stream runs out, whichever comes first.
    for (unsigned long long i = 0; i < samples && samplesIn.getPixel(pix); ++i) {
        if (mask.colorMap) {
            GfxGray grey;
            mask.colorMap->getGray(pix, &grey);
            // The soft mask's grey is taken as the opacity.
            plane->alpha[i] = bmpComponent(grey);
        } else {
            plane->alpha[i] = pix[0] == through ? kOpaque : 0;
        }
    }
    samplesIn.close();
    return true;
}

bool writeImageOnPaper(Stream *str, const std::string &path, int width, int height, GfxImageColorMap *colorMap, const AlphaPlane *mask,
                       const int *maskColors, bool *dataRead)
{
    // Stays false until the BMP is open, so a failure before then leaves the stream unread for the
    // caller to skip.
    if (dataRead)
        *dataRead = false;
    // For example, a 1 by 1 image under a 100 by 100 mask gives a 100 by 100 file, each pixel the
    // single colour at its own opacity.
    const int fileWidth = mask ? std::max(width, mask->width) : width;
    const int fileHeight = mask ? std::max(height, mask->height) : height;
    BmpTarget bmp;
    if (!str || !colorMap || width < 1 || height < 1 || !bmp.open(path, fileWidth, fileHeight, 24, imaging::kBmpHeadersSize))
        return false;
    if (dataRead)
        *dataRead = true;
    const std::vector<int> imageX = nearestSamples(fileWidth, width);
    const std::vector<int> maskX = mask ? nearestSamples(fileWidth, mask->width) : std::vector<int>();
    // keyAlpha starts opaque and is handed to readBgrRow together with maskColors.
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * 3), keyAlpha(static_cast<size_t>(width), kOpaque);
    ImageStream pixels(str, width, colorMap->getNumPixelComps(), colorMap->getBits());
    pixels.reset();
    bool more = true;
    int imageRow = -1;
    for (int y = 0; y < fileHeight; ++y) {
        // Image rows are read until the row this file row needs is current, so enlarged rows
        // repeat without rereading. For example, height 2 over fileHeight 4 wants rows 0, 0, 1, 1.
        // Once `more` turns false, each later row stays black.
        for (const int want = static_cast<int>(static_cast<long long>(y) * height / fileHeight); imageRow < want; ++imageRow) {
            std::fill(bgr.begin(), bgr.end(), 0); // truncated data: black, as in the plain files
            more = more && readBgrRow(&pixels, colorMap, width, bgr.data(), maskColors, keyAlpha.data());
        }
        const uint8_t *maskRow =
            mask ? mask->alpha.data() + static_cast<size_t>(static_cast<long long>(y) * mask->height / fileHeight) * mask->width : nullptr;
        uint8_t *out = bmp.row(y);
        for (int x = 0; x < fileWidth; ++x) {
            const int ix = imageX[x];
            // With a mask, its opacity decides; otherwise the image sample's colour-key opacity
            // does.
            const int alpha = maskRow ? maskRow[maskX[x]] : keyAlpha[ix];
            for (int k = 0; k < 3; ++k)
                out[3 * x + k] = onPaper(bgr[3 * ix + k], alpha);
        }
    }
    pixels.close();
    // Data that ends early does not fail the file; only the header and array writes do.
    return bmp.finishWith(true);
}

} // namespace velquin
