#include "engine/devices/html_output_dev.h"

#include "engine/devices/html_document_frame.h"
#include "engine/devices/html_paths.h"
#include "platform/text_encoding.h"

namespace velquin {

std::u16string htmlWidePath(const char *path)
{
    return platform::utf8_to_utf16(path ? path : "");
}

HtmlOutputDev::HtmlOutputDev(const char16_t *path) : outputPath_(path ? path : u"")
{
    const HtmlPaths paths = htmlPathsFor(outputPath_);
    basePath = paths.basePath;
    imageState.imageFolder = paths.imageFolder;
}

HtmlOutputDev::~HtmlOutputDev()
{
    closeHtmlFile();
}

std::string HtmlOutputDev::imageFolderPath() const
{
    return platform::utf16_to_utf8(imageState.imageFolder);
}

void HtmlOutputDev::openPageFile(int pageNum)
{
    closeHtmlFile(); // only when endPage never came for the page before
    htmlFile = openHtmlPageFile(basePath, pageNum);
}

void HtmlOutputDev::closeHtmlFile()
{
    if (htmlFile)
        writeHtmlFooter(htmlFile);
    htmlFile = nullptr;
}

void HtmlOutputDev::updateCTM(GfxState *, double m11, double m12, double m21, double m22, double, double)
{
    imageState.lastCtmUpdate = {static_cast<float>(m11), static_cast<float>(m12), static_cast<float>(m21),
                                static_cast<float>(m22)};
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

void HtmlOutputDev::drawImageMask(GfxState *state, Object *, Stream *str, int width, int height, bool invert, bool,
                                  bool inlineImg)
{
    DeviceImageFile file;
    if (writeDeviceImageMask(imageState, state, str, width, height, invert, inlineImg, ImageWriteOrder::RectFirst, &file))
        placeImage(file);
}

void HtmlOutputDev::drawImage(GfxState *state, Object *, Stream *str, int width, int height, GfxImageColorMap *colorMap,
                              bool, const int *, bool inlineImg)
{
    DeviceImageFile file;
    if (writeDeviceImage(imageState, state, str, width, height, colorMap, inlineImg, ImageWriteOrder::RectFirst, &file))
        placeImage(file);
}

} // namespace velquin
