/*
 * Shared base of the HTML devices. The constructor derives basePath and the image folder from the
 * output path; openPageFile and closeHtmlFile manage the one open HTML file; and appendCharText
 * builds pendingText, which subclasses flush. Painted paths only flush the pending text. Each
 * image call hands the stream to the image pipeline with imageState and
 * ImageWriteOrder::RectFirst, then passes a written file to the subclass's placeImage. finish
 * closes the last file and reports whether any write was lost.
 */
#include "engine/devices/html_output_dev.h"

#include <GfxFont.h>

#include "engine/devices/html_document_frame.h"
#include "engine/devices/html_paths.h"
#include "engine/devices/unicode_units.h"
#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace velquin {

std::u16string htmlWidePath(const char *path)
{
    return platform::utf8_to_utf16(path ? path : "");
}

// A null path becomes empty; outputPath_ is set in the initialiser list because the body derives
// the other paths from it.
HtmlOutputDev::HtmlOutputDev(const char16_t *path) : outputPath_(path ? path : u"")
{
    const HtmlPaths paths = htmlPathsFor(outputPath_);
    basePath = paths.basePath;
    imageState.imageFolder = paths.imageFolder;
}

HtmlOutputDev::~HtmlOutputDev()
{
    // Completes a file still open; a failure here only sets writeFailed.
    closeHtmlFile();
}

std::string HtmlOutputDev::imageFolderPath() const
{
    return platform::utf16_to_utf8(imageState.imageFolder);
}

void HtmlOutputDev::openPageFile(int pageNum)
{
    closeHtmlFile(); // only when endPage never came for the page before
    // A failed open leaves htmlFile null, so the page's text and images go nowhere, and ok false
    // ends the export.
    htmlFile = pageFile_.open(htmlPageFileName(basePath, pageNum));
    if (!htmlFile)
        ok = false;
}

void HtmlOutputDev::closeHtmlFile()
{
    if (!htmlFile)
        return;
    // A file owned by pageFile_ gets its footer and is committed or put back by pageFile_.close.
    // Any other open file gets the footer here, and a failed close only sets writeFailed, leaving
    // ok as it is.
    if (htmlFile == pageFile_.get()) {
        if (!pageFile_.close()) {
            writeFailed = true;
            ok = false;
        }
    } else {
        writeHtmlFooter(htmlFile);
        if (!platform::close_written_file(htmlFile))
            writeFailed = true;
    }
    // Cleared in both branches, so a second call does nothing.
    htmlFile = nullptr;
}

void HtmlOutputDev::appendCharText(const Unicode *u, int uLen, bool separate)
{
    // The space is inserted at start, before the new character's units, and is skipped when
    // nothing was pending or the character added no units. For example, pending "ab" plus a
    // separated "c" gives "ab c", but gives "abc" when "b" is a drawn space.
    const size_t start = pendingText.size();
    appendUtf16Units(pendingText, u, uLen);
    if (!separate || start == 0 || start == pendingText.size())
        return;
    if (isDrawnSpace(pendingText[start - 1]) || isDrawnSpace(pendingText[start]))
        return;
    pendingText.insert(pendingText.begin() + static_cast<std::ptrdiff_t>(start), u' ');
}

bool HtmlOutputDev::finish()
{
    closeHtmlFile();
    // writeFailed accumulates over every page, so one lost page makes finish false.
    return !writeFailed;
}

void HtmlOutputDev::beginString(GfxState *state, const GooString *s)
{
    // Tells repeatedGlyphs which font and string begin, so drawChar can skip the glyphs it reports
    // as repeats.
    repeatedGlyphs.beginString(state->getFont().get(), s);
}

void HtmlOutputDev::stroke(GfxState *)
{
    flushPendingText();
}

void HtmlOutputDev::fill(GfxState *)
{
    flushPendingText();
}

void HtmlOutputDev::eoFill(GfxState *)
{
    flushPendingText();
}

void HtmlOutputDev::drawImageMask(GfxState *state, Object *, Stream *str, int width, int height, bool invert, bool, bool inlineImg)
{
    DeviceImageFile file;
    // placeImage runs only when the pipeline reports that it wrote a file; file then holds its
    // name and device rect.
    if (writeDeviceImageMask(imageState, state, str, width, height, invert, inlineImg, ImageWriteOrder::RectFirst, &file))
        placeImage(file);
}

void HtmlOutputDev::drawImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool,
                              const int *maskColors, bool inlineImg)
{
    DeviceImageFile file;
    if (writeDeviceImage(imageState, state, str, width, height, colorMap, maskColors, inlineImg, ImageWriteOrder::RectFirst, &file))
        placeImage(file);
}

void HtmlOutputDev::drawMaskedImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool,
                                    Stream *maskStr, int maskWidth, int maskHeight, bool maskInvert, bool)
{
    // A stencil mask has no colour map of its own and carries maskInvert; the soft mask below has
    // a colour map and no invert.
    placeMaskedImage(state, str, width, height, colorMap, {maskStr, maskWidth, maskHeight, nullptr, maskInvert});
}

void HtmlOutputDev::drawSoftMaskedImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool,
                                        Stream *maskStr, int maskWidth, int maskHeight, GfxImageColorMap *maskColorMap, bool)
{
    placeMaskedImage(state, str, width, height, colorMap, {maskStr, maskWidth, maskHeight, maskColorMap, false});
}

void HtmlOutputDev::placeMaskedImage(GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                                     const DeviceImageMask &mask)
{
    DeviceImageFile file;
    if (writeDeviceMaskedImage(imageState, state, str, width, height, colorMap, mask, ImageWriteOrder::RectFirst, &file))
        placeImage(file);
}

} // namespace velquin
