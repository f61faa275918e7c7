/*
 * Feeds poppler's TextPage as a device: drawn characters pass through ActualText into the page
 * model, and each page end coalesces the page and dumps it as UTF-16 units to an appended file or
 * a caller's function. The file constructors go through init, which opens the file before
 * initPage; the function constructor calls initPage directly. Asking for physical layout or raw
 * order leaves text null, so every page hook does nothing and isOk reports false.
 */
#include "engine/devices/text_output_dev.h"

#include <TextOutputDev.h>

#include "platform/file_system.h"
#include "platform/text_encoding.h"

namespace velquin {

namespace {
constexpr const char *kAppendMode = "ab";
constexpr double kNoFixedPitch = 0;
constexpr bool kNoHtmlExtras = false;
} // namespace

TextOutputDev::TextOutputDev(const char *fileName, bool physLayout, bool rawOrder, bool /*append*/)
{
    init(fileName, physLayout, rawOrder);
}

TextOutputDev::TextOutputDev(const char16_t *fileName, bool physLayout, bool rawOrder, bool /*append*/)
{
    // File names are UTF-8 on this platform (_wfopen).
    init(fileName ? platform::utf16_to_utf8(fileName).c_str() : nullptr, physLayout, rawOrder);
}

TextOutputDev::TextOutputDev(TextOutputFunc func, void *stream, bool physLayout, bool rawOrder)
{
    outputFunc = func;
    outputStream = stream;
    initPage(physLayout, rawOrder);
}

void TextOutputDev::init(const char *fileName, bool physLayout, bool rawOrder)
{
    // With physLayout or rawOrder set no file is opened, since initPage rejects those anyway; a
    // null name leaves outputStream null, so endPage writes nothing.
    if (fileName && !physLayout && !rawOrder) {
        outputStream = std::fopen(fileName, kAppendMode);
        if (!outputStream) {
            ok = false;
            return;
        }
        needClose = true;
        outputFunc = writeUtf16LeUnits;
    }
    initPage(physLayout, rawOrder);
}

void TextOutputDev::initPage(bool physLayout, bool rawOrder)
{
    // Only the reading order is written; the other layouts are not offered.
    if (physLayout || rawOrder) {
        ok = false;
        return;
    }
    // rawOrder is always false here, so the page model sorts its text into reading order.
    text.reset(new TextPage(rawOrder));
    actualText = std::make_unique<ActualText>(text.get());
}

bool TextOutputDev::close()
{
    // A second call, the destructor's call after an explicit close, and a function-fed device
    // whose stream it does not own all return true.
    if (!needClose)
        return true;
    needClose = false;
    return platform::close_written_file(static_cast<std::FILE *>(outputStream));
}

TextOutputDev::~TextOutputDev()
{
    close();
}

void TextOutputDev::TextPageRelease::operator()(TextPage *page) const
{
    page->decRefCnt();
}

void TextOutputDev::startPage(int, GfxState *state, XRef *)
{
    if (text)
        text->startPage(state);
}

void TextOutputDev::endPage()
{
    if (!text)
        return;
    text->endPage();
    // Coalescing builds the flows, blocks and lines that readingOrderUnits walks.
    text->coalesce(false, kNoFixedPitch, kNoHtmlExtras);
    if (outputStream)
        dumpTextPage(*text, outputFunc, outputStream);
}

void TextOutputDev::restoreState(GfxState *state)
{
    if (text)
        text->updateFont(state);
}

void TextOutputDev::updateFont(GfxState *state)
{
    if (text)
        text->updateFont(state);
}

void TextOutputDev::drawChar(GfxState *state, double x, double y, double dx, double dy, double, double, CharCode c, int nBytes,
                             const Unicode *u, int uLen)
{
    if (actualText)
        actualText->addChar(state, x, y, dx, dy, c, nBytes, u, uLen);
}

void TextOutputDev::beginActualText(GfxState *state, const GooString *actual)
{
    if (actualText)
        actualText->begin(state, actual);
}

void TextOutputDev::endActualText(GfxState *state)
{
    if (actualText)
        actualText->end(state);
}

} // namespace velquin
