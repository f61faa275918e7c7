// What the flowing and the positioned HTML devices have in common: the files they derive from
// the output path, the image pipeline's state, the open HTML file, the pending text, and the
// overrides that only end the pending text (painted paths) or hand an image to the pipeline.
#ifndef VELQUIN_ENGINE_DEVICES_HTML_OUTPUT_DEV_H
#define VELQUIN_ENGINE_DEVICES_HTML_OUTPUT_DEV_H

#include <cstdio>
#include <string>

#include "engine/devices/device_image_file.h"
#include "engine/devices/html_page_file.h"
#include "engine/devices/output_dev.h"
#include "engine/devices/repeated_glyphs.h"
#include "engine/devices/word_gap.h"

namespace velquin {

class HtmlOutputDev : public OutputDev {
public:
    ~HtmlOutputDev() override;

    HtmlOutputDev(const HtmlOutputDev &) = delete;
    HtmlOutputDev &operator=(const HtmlOutputDev &) = delete;

    bool isOk() override { return ok; }
    // Completes and closes the file still open; false when some of the HTML written to any of
    // the device's files was lost (a full disk).
    bool finish();

    // A painted path ends the pending text; the path itself is not written.
    void stroke(GfxState *state) override;
    void fill(GfxState *state) override;
    void eoFill(GfxState *state) override;

    void beginString(GfxState *state, const GooString *s) override;
    void endString(GfxState *) override { }
    void endTextObject(GfxState *) override { }

    void drawImageMask(GfxState *state, Object *ref, Stream *str, int width, int height, bool invert, bool interpolate,
                       bool inlineImg) override;
    void drawImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                   const int *maskColors, bool inlineImg) override;
    void drawMaskedImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                         Stream *maskStr, int maskWidth, int maskHeight, bool maskInvert, bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                             Stream *maskStr, int maskWidth, int maskHeight, GfxImageColorMap *maskColorMap, bool maskInterpolate) override;

protected:
    // Derives basePath and the image folder from the output path (UTF-16).
    explicit HtmlOutputDev(const char16_t *path);

    // Writes the pending paragraph or run.
    virtual void flushPendingText() = 0;
    // Writes the line or div of an image the pipeline wrote.
    virtual void placeImage(const DeviceImageFile &file) = 0;
    void placeMaskedImage(GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap, const DeviceImageMask &mask);

    // Opens the page file of pageNum and writes its header; completes a page left open first.
    void openPageFile(int pageNum);
    // Writes the footer and closes the file, when one is open. A page file that could not be
    // opened or written whole ends the device (isOk): the export stops there.
    void closeHtmlFile();

    // Appends a character's text (every unit of its mapping) to pendingText, and one space
    // before it when it does not follow on from the text before it (`separate`), unless the
    // pending text is empty or a space the PDF drew stands on either side.
    void appendCharText(const Unicode *u, int uLen, bool separate);

    // The output path as given, and the image folder in the narrow code page.
    const std::u16string &outputPath() const { return outputPath_; }
    std::string imageFolderPath() const;

    bool ok = true;
    std::u16string basePath;
    FILE *htmlFile = nullptr;
    bool writeFailed = false;
    std::u16string pendingText;
    WordGap wordGap; // the last glyph drawn, for the spaces between words
    RepeatedGlyphs repeatedGlyphs; // fake bold is written once

private:
    std::u16string outputPath_;
    HtmlPageFile pageFile_; // htmlFile while a page file is open
};

// The UTF-16 form of a narrow (UTF-8) output path, for the narrow constructors.
std::u16string htmlWidePath(const char *path);

} // namespace velquin

#endif
