// The RTF export's device: while poppler interprets a page, it fills the RTF page model with
// one page (one-cell-table layout, absolute frames), a text block per run of text and a picture
// element per image, and hands the page to currentRtfDocument when the page ends.
//
// Positions and sizes are device pixels at the export's resolution (96 dpi), truncated; the
// writer reads them as points, so the document shows each page at 4/3 of its PDF size. The
// picture files live in a private folder of the temporary folder until the device is
// destroyed, which must happen after the document has been written.
#ifndef VELQUIN_ENGINE_DEVICES_RTF_OUTPUT_DEV_H
#define VELQUIN_ENGINE_DEVICES_RTF_OUTPUT_DEV_H

#include <vector>

#include "engine/devices/device_image_file.h"
#include "engine/devices/output_dev.h"
#include "engine/devices/page_backdrop.h"
#include "engine/devices/repeated_glyphs.h"
#include "engine/devices/word_gap.h"
#include "rtfwriter/rtf_model.h"

namespace velquin {

// The document the RTF export is filling; set by the export for the length of one call.
extern RtfDocument *currentRtfDocument;

class RtfOutputDev : public OutputDev {
public:
    RtfOutputDev();
    ~RtfOutputDev() override;

    bool isOk() override { return ok; }

    void startPage(int pageNum, GfxState *state, XRef *xref) override;
    void endPage() override;
    void beginString(GfxState *state, const GooString *s) override;
    // Painted paths produce nothing; fills are remembered under the text that follows.
    void fill(GfxState *state) override { backdrop.addFill(state); }
    void eoFill(GfxState *state) override { backdrop.addFill(state); }
    void beginTransparencyGroup(GfxState *, const double *, GfxColorSpace *, bool, bool, bool forSoftMask) override
    {
        backdrop.beginGroup(forSoftMask);
    }
    void endTransparencyGroup(GfxState *) override { backdrop.endGroup(); }
    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX, double originY, CharCode code, int nBytes,
                  const Unicode *u, int uLen) override;
    void drawImageMask(GfxState *state, Object *ref, Stream *str, int width, int height, bool invert, bool interpolate,
                       bool inlineImg) override;
    void drawImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                   const int *maskColors, bool inlineImg) override;
    void drawMaskedImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                         Stream *maskStr, int maskWidth, int maskHeight, bool maskInvert, bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                             Stream *maskStr, int maskWidth, int maskHeight, GfxImageColorMap *maskColorMap, bool maskInterpolate) override;

    // The folder that holds this device's picture files, with a trailing "/"; empty when none
    // could be made (then no picture is written).
    const std::u16string &imageFolder() const { return imageState.imageFolder; }

private:
    struct CharStyle;

    void closeRun();
    void beginRun(const CharStyle &style);
    void setRunWidth(long long width, double pageWidth);
    // Appends one RtfChar of the character's style to the pending run.
    void addChar(const CharStyle &style, int32_t x, int32_t width, char16_t unit);
    void addPicture(const DeviceImageFile &file);
    void addMaskedPicture(GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap, const DeviceImageMask &mask);
    template<typename T>
    static void copyStyle(T &target, const CharStyle &style);

    bool ok = true;
    RtfPage *curPage = nullptr;
    RtfElement *curElement = nullptr;
    RtfRun *curRun = nullptr;
    RtfChar *lastChar = nullptr; // the pending run's last character
    // The block of the same line that the pending run was drawn to the left of, when it was.
    RtfElement *stackBelow = nullptr;
    WordGap wordGap; // the last glyph drawn, for the spaces between words
    RepeatedGlyphs repeatedGlyphs; // fake bold is kept once
    // A reader paints every text frame white, pictures included.
    PageBackdrop backdrop{PageBackdrop::Pictures::Hidden};
    int runFlags = -1;
    bool runSubstitutedFace = false; // the pending run's face stands for its first character's font
    double runStartX = 0;
    double runReachX = 0; // x of the pending run's character farthest from its start
    float runStartY = 0;
    float lastX = 0;
    // Path copies of the picture elements: the model does not own them, so the device does.
    std::vector<void *> pathCopies;
};

} // namespace velquin

#endif
