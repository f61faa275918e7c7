#include "engine/devices/rtf_output_dev.h"

#include <GfxFont.h>
#include <GfxState.h>

#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/devices/font_style.h"
#include "engine/devices/glyph_box.h"
#include "engine/devices/rtf_face.h"
#include "engine/devices/unicode_units.h"
#include "engine/devices/word_gap.h"
#include "platform/file_system.h"
#include "platform/locations.h"
#include "platform/temporary_names.h"
#include "platform/text_encoding.h"

namespace velquin {

RtfDocument *currentRtfDocument = nullptr;

namespace {

constexpr int kRunBreakDistance = 10; // pixels between baselines that begin a new run
constexpr char16_t kNoMapping = 0xFFFD;
// Pixels added to a run's estimated width, and kept clear of the page's right edge by a
// block that would reach past it.
constexpr long long kRunWidthSlack = 15;
constexpr long long kRightEdgeMargin = 15;

// The picture files go to a folder of this device's own: names like "$PDF1.JPG" are predictable,
// and the temporary folder is shared by every user of the machine.
std::u16string makePrivateImageFolder()
{
    std::string pattern = platform::temporary_folder_pattern("velquin-rtf");
    if (!mkdtemp(pattern.data()))
        return {};
    return platform::utf8_to_utf16(pattern + "/");
}

// A longer name is cut to the 63 bytes the field holds.
void copyFaceName(char (&dest)[64], const std::string &face)
{
    const size_t n = std::min(face.size(), sizeof dest - 1);
    std::memcpy(dest, face.data(), n);
    dest[n] = '\0';
}

} // namespace

struct RtfOutputDev::CharStyle {
    double tx, ty;
    int size;
    std::string face;
    int flags;
    uint8_t color[3];
    int top;
    bool substitutedFace; // the face stands for an embedded or nameless font
};

// The style fields a run and each of its characters both carry (RtfRun, RtfChar).
template<typename T>
void RtfOutputDev::copyStyle(T &target, const CharStyle &s)
{
    target.y = s.top;
    target.charset = RTF_CHARSET_UNICODE;
    copyFaceName(target.font_name, s.face);
    target.font_size = s.size;
    target.flags = static_cast<uint32_t>(s.flags);
    std::memcpy(target.color, s.color, 3);
}

RtfOutputDev::RtfOutputDev()
{
    imageState.imageFolder = makePrivateImageFolder();
}

RtfOutputDev::~RtfOutputDev()
{
    const std::u16string &folder = imageState.imageFolder;
    if (!folder.empty()) {
        for (int i = 1; i <= imageState.imageCounter; ++i) {
            const std::string jpeg = platform::utf16_to_utf8(deviceImagePath(folder, i, true));
            if (platform::path_exists(jpeg))
                platform::delete_file(jpeg);
            else
                platform::delete_file(platform::utf16_to_utf8(deviceImagePath(folder, i, false)));
        }
        platform::remove_directory(platform::utf16_to_utf8(folder));
    }
    // A page that was never handed over, with its pending run, is still the device's.
    closeRun();
    rtf_page_free(curPage);
    for (void *p : pathCopies)
        rtf_free(p);
}

void RtfOutputDev::startPage(int pageNum, GfxState *state, XRef *)
{
    closeRun();
    repeatedGlyphs.forget();
    backdrop.forget();
    rtf_page_free(curPage);
    curPage = rtf_page_new();
    if (!curPage)
        return;
    curPage->height = static_cast<uint32_t>(std::max(0, devicePixels(state->getPageHeight())));
    curPage->width = static_cast<uint32_t>(std::max(0, devicePixels(state->getPageWidth())));
    curPage->resolution = 72;
    curPage->page_number = static_cast<int16_t>(pageNum);
    curPage->flags = uint32_t{RTF_LAYOUT_ONE_CELL_TABLES} | RTF_ABSOLUTE_FRAMES;
}

void RtfOutputDev::endPage()
{
    if (!curPage)
        return;
    closeRun();
    if (currentRtfDocument)
        rtf_document_add_page(currentRtfDocument, curPage);
    else
        rtf_page_free(curPage); // nobody would ever release it
    curPage = nullptr;
    runStartY = 0;
}

// Links the pending run into its text block and the block into the page, at the end or just
// before stackBelow.
void RtfOutputDev::closeRun()
{
    if (curElement && curRun && curPage) {
        rtf_element_add_run(curElement, curRun);
        RtfElement **link = &curPage->elements;
        while (stackBelow && *link && *link != stackBelow)
            link = &(*link)->next;
        if (stackBelow && *link) {
            curElement->next = *link;
            *link = curElement;
        } else {
            rtf_page_add_element(curPage, curElement);
        }
    } else {
        rtf_run_free(curRun);
        rtf_element_free(curElement);
    }
    curElement = nullptr;
    curRun = nullptr;
    lastChar = nullptr;
    stackBelow = nullptr;
}

// Makes the run and its text block from the run's first character. When memory runs out,
// neither exists and the characters of this run are dropped.
void RtfOutputDev::beginRun(const CharStyle &s)
{
    curRun = rtf_run_new();
    curElement = rtf_element_new(RTF_TEXT_BLOCK);
    if (!curRun || !curElement) {
        rtf_run_free(curRun);
        rtf_element_free(curElement);
        curRun = nullptr;
        curElement = nullptr;
        return;
    }
    curRun->x = static_cast<int32_t>(s.tx);
    curRun->line_height = s.size;
    copyStyle(*curRun, s);
    curRun->flags |= RTF_CHAR_COLORS; // each character keeps its own colour

    curElement->x = static_cast<uint32_t>(static_cast<int32_t>(s.tx));
    curElement->y = static_cast<uint32_t>(s.top);
    curElement->height = static_cast<uint32_t>(s.size);
    curElement->direction = RTF_DIRECTION_LRTB;
}

void RtfOutputDev::beginString(GfxState *state, const GooString *s)
{
    repeatedGlyphs.beginString(state->getFont().get(), s);
}

void RtfOutputDev::drawChar(GfxState *state, double x, double y, double dx, double dy, double, double, CharCode code, int nBytes,
                            const Unicode *u, int uLen)
{
    if (!curPage)
        return;
    const GlyphExtent glyph = glyphExtent(state, x, y, dx, dy, code, nBytes);
    if (liesOffPage(state, glyph) || repeatedGlyphs.repeats(glyph, code, u, uLen))
        return;
    CharStyle s;
    s.tx = deviceCoordinate(glyph.origin.x);
    s.ty = deviceCoordinate(glyph.origin.y);
    s.size = devicePixels(state->getTransformedFontSize());
    const GfxFont *font = state->getFont().get();
    s.flags = 0;
    s.substitutedFace = !font || font->getEmbeddedFontName() || !font->getName();
    s.face = s.substitutedFace ? substituteFace(font) : *font->getName();
    s.flags = (fontIsBold(font) ? RTF_BOLD : 0) | (fontIsItalic(font) ? RTF_ITALIC : 0);
    const uint32_t color = backdrop.visibleTextColor(fillColor(state), glyphMiddle(glyph));
    s.color[0] = static_cast<uint8_t>(color >> 16);
    s.color[1] = static_cast<uint8_t>(color >> 8);
    s.color[2] = static_cast<uint8_t>(color);
    s.top = std::abs(static_cast<int>(s.ty) - s.size);

    // A new run begins with a line more than 10 pixels away or another style; a change of
    // face, size or colour alone keeps the run. So does a character drawn well to the left of
    // the run: producers that draw a line's right part first (a contents line's leaders and
    // page number, then its title) would otherwise give one frame that starts at the right
    // part, far too narrow for the text before it.
    // A change of style inside a word keeps the run, so that the word stays whole.
    const bool sameStyle =
        s.flags == runFlags || (lastChar && continuesWord(wordGap, glyph, static_cast<char32_t>(lastChar->code), u, uLen));
    const bool sameLine = curRun && std::fabs(runStartY - s.ty) <= kRunBreakDistance && sameStyle;
    const bool drawnBack = sameLine && s.tx < runStartX - std::max(s.size, 1);
    const bool firstOfRun = !sameLine || drawnBack;
    if (firstOfRun) {
        RtfElement *rightPart = drawnBack ? curElement : nullptr;
        runStartX = s.tx;
        runReachX = s.tx;
        runFlags = s.flags;
        runSubstitutedFace = s.substitutedFace;
        closeRun();
        beginRun(s);
        runStartY = static_cast<float>(s.ty);
        // The new block goes below the one at its right: where its frame reaches into that one,
        // the reader then shows the right part's text over the blank end of this frame.
        stackBelow = rightPart;
    }

    // The reach is the x of the previous character: for a run's first, the last one of the run
    // before; within a run, the farthest from its start so far, so that a character drawn back
    // inside the run does not narrow it. Each term is held within the device's range, so the sum
    // cannot overflow.
    const double reach = firstOfRun ? lastX : runReachX;
    const long long w = std::llabs(devicePixels(reach - runStartX)) + static_cast<long long>(devicePixels(dx)) * nBytes +
        devicePixels(state->getCharSpace()) + 3LL * s.size + kRunWidthSlack;
    if (curRun)
        setRunWidth(w, state->getPageWidth());
    lastX = static_cast<float>(s.tx);
    if (std::fabs(lastX - runStartX) > std::fabs(runReachX - runStartX))
        runReachX = lastX;
    if (!curRun)
        return;

    std::u16string units;
    appendUtf16Units(units, u, uLen);
    if (uLen <= 0)
        units.push_back(kNoMapping); // a glyph without a Unicode mapping shows as the replacement character
    // One face serves the whole run: where it stands for the run's fonts, it follows their text.
    if (s.substitutedFace) {
        if (std::any_of(units.begin(), units.end(), isCjkUnit))
            s.face = kCjkFace;
        if (runSubstitutedFace)
            copyFaceName(curRun->font_name, joinedRunFace(curRun->font_name, s.face));
    }
    // A character that does not follow on from the run's last one gets a space first, in the
    // gap. A mapping to U+0000 alone adds no text.
    if (!units.empty() && lastChar && wordGap.separates(glyph) && !isDrawnSpace(static_cast<char32_t>(lastChar->code)) &&
        !isDrawnSpace(units[0])) {
        const GlyphExtent &before = *wordGap.last();
        addChar(s, devicePixels(before.end.x), std::max(0, devicePixels(wordGap.gapBefore(glyph))), u' ');
    }
    for (char16_t unit : units)
        addChar(s, static_cast<int32_t>(s.tx), s.size, unit);
    wordGap.drew(glyph);
}

// The run keeps its full width; its text block ends kRightEdgeMargin pixels before the page's
// right edge, and never wraps below 0 (a block of width 0 is as wide as its text).
void RtfOutputDev::setRunWidth(long long w, double pageWidth)
{
    curRun->width = static_cast<int32_t>(std::clamp<long long>(w, INT32_MIN, INT32_MAX));
    const long long x = static_cast<int32_t>(curElement->x);
    long long width = std::clamp<long long>(w, 0, UINT32_MAX);
    if (static_cast<double>(x + width) > pageWidth)
        width = std::max(0LL, devicePixels(pageWidth) - x - kRightEdgeMargin);
    curElement->width = static_cast<uint32_t>(width);
}

void RtfOutputDev::addChar(const CharStyle &s, int32_t x, int32_t width, char16_t unit)
{
    RtfChar *c = rtf_char_new();
    if (!c)
        return;
    c->x = x;
    c->width = width;
    c->height = s.size;
    copyStyle(*c, s);
    c->code = unit;
    rtf_run_add_char(curRun, c);
    lastChar = c;
}

void RtfOutputDev::addPicture(const DeviceImageFile &file)
{
    closeRun();
    backdrop.addPicture(file.rect);
    RtfElement *e = rtf_element_new(RTF_PICTURE);
    auto *path = static_cast<char *>(rtf_alloc(static_cast<uint32_t>(file.ansiPath.size() + 1)));
    if (e && path && curPage) {
        std::memcpy(path, file.ansiPath.c_str(), file.ansiPath.size() + 1);
        pathCopies.push_back(path);
        e->x = static_cast<uint32_t>(file.rect.x0);
        e->y = static_cast<uint32_t>(file.rect.y0);
        e->width = static_cast<uint32_t>(std::abs(file.rect.x1 - file.rect.x0));
        e->height = static_cast<uint32_t>(std::abs(file.rect.y1 - file.rect.y0));
        e->format = file.isJpeg ? RTF_FORMAT_JPEG : RTF_FORMAT_BMP;
        e->source = RTF_SOURCE_FILE;
        e->data = reinterpret_cast<uint8_t *>(path);
        e->data_length = static_cast<int32_t>(file.widePath.size());
        e->reserved = 1;
        e->wrap = RTF_WRAP_BEHIND;
        rtf_page_add_element(curPage, e);
    } else {
        rtf_element_free(e);
        rtf_free(path);
    }
    runStartY = 0;
}

void RtfOutputDev::drawImageMask(GfxState *state, Object *ref, Stream *str, int width, int height, bool invert, bool interpolate,
                                 bool inlineImg)
{
    if (imageState.imageFolder.empty()) {
        OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg); // skips inline data
        return;
    }
    DeviceImageFile file;
    if (writeDeviceImageMask(imageState, state, str, width, height, invert, inlineImg, ImageWriteOrder::FileFirst, &file))
        addPicture(file);
}

void RtfOutputDev::drawImage(GfxState *state, Object *ref, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool interpolate,
                             const int *maskColors, bool inlineImg)
{
    if (imageState.imageFolder.empty()) {
        OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
        return;
    }
    DeviceImageFile file;
    if (writeDeviceImage(imageState, state, str, width, height, colorMap, maskColors, inlineImg, ImageWriteOrder::FileFirst, &file))
        addPicture(file);
}

void RtfOutputDev::drawMaskedImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool,
                                   Stream *maskStr, int maskWidth, int maskHeight, bool maskInvert, bool)
{
    addMaskedPicture(state, str, width, height, colorMap, {maskStr, maskWidth, maskHeight, nullptr, maskInvert});
}

void RtfOutputDev::drawSoftMaskedImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *colorMap, bool,
                                       Stream *maskStr, int maskWidth, int maskHeight, GfxImageColorMap *maskColorMap, bool)
{
    addMaskedPicture(state, str, width, height, colorMap, {maskStr, maskWidth, maskHeight, maskColorMap, false});
}

void RtfOutputDev::addMaskedPicture(GfxState *state, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                                    const DeviceImageMask &mask)
{
    // Masked images are never inline: without a folder nothing needs reading.
    DeviceImageFile file;
    if (!imageState.imageFolder.empty() &&
        writeDeviceMaskedImage(imageState, state, str, width, height, colorMap, mask, ImageWriteOrder::FileFirst, &file))
        addPicture(file);
}

} // namespace velquin
