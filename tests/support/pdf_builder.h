// A tiny PDF writer for test fixtures: numbered objects, pages with content streams, an
// outline and an information dictionary, and a correct cross-reference table.
#ifndef VELQUIN_TESTS_SUPPORT_PDF_BUILDER_H
#define VELQUIN_TESTS_SUPPORT_PDF_BUILDER_H

#include <string>
#include <vector>

namespace testpdf {

struct PageContent {
    std::string content; // the content stream
    std::string mediaBox = "0 0 612 792";
    std::string cropBox; // none when empty
    int rotate = 0;
    bool hasRotate = false; // write /Rotate even when it is 0
    std::string resources; // the resource dictionary's entries, e.g. "/Font << /F1 5 0 R >>"
    std::string extra; // further page dictionary entries
};

struct OutlineItem {
    std::string title; // written as a PDF literal string (escaped)
    int page = 1; // 1-based target page, /Fit destination
    std::vector<OutlineItem> children;
};

class PdfBuilder {
public:
    PdfBuilder();

    // Adds an object whose body is the given text; returns its number.
    int add(const std::string &body);
    // Adds a stream object: `dict` holds the dictionary's entries without /Length.
    int addStream(const std::string &dict, const std::string &data);
    // Reserves a number whose body is set later with set().
    int reserve();
    void set(int number, const std::string &body);

    // A base-14 font object, e.g. standardFont("Helvetica").
    int standardFont(const std::string &baseFont);
    // A simple font (WinAnsi, codes 32..126, each 600 units wide) that embeds the program in
    // `programPath`: a TrueType font for a ".ttf" file, else a Type 1 font.
    int embeddedFont(const std::string &baseFont, const std::string &programPath);
    // The same with the font's own widths of codes 32..126 (95 values, glyph units), descriptor
    // flags (e.g. 34 for a serif font) and further font dictionary entries (e.g. a /ToUnicode).
    int embeddedFont(const std::string &baseFont, const std::string &programPath, const std::vector<int> &widths, int flags,
                     const std::string &extra = "");
    // An image XObject of 8-bit RGB (or grey when components is 1) samples, uncompressed.
    int rawImage(int width, int height, int components, const std::string &samples);
    // An image XObject holding JPEG (DCT) bytes.
    int jpegImage(int width, int height, int components, const std::string &jpeg);

    int addPage(const PageContent &page);
    void setInfo(const std::string &entries); // e.g. "/Title (T) /Author (A)"
    void setOutline(const std::vector<OutlineItem> &items);
    void setCatalogExtra(const std::string &entries);

    std::string build() const;
    bool write(const std::string &path) const;

    int pagesObject() const { return kPages; }

private:
    int addOutlineItems(const std::vector<OutlineItem> &items, int parent, int *first, int *last);

    static constexpr int kCatalog = 1;
    static constexpr int kPages = 2;
    std::vector<std::string> objects_; // index 0 unused
    std::vector<int> pages_;
    std::vector<int> pageNumbersForOutline_;
    int info_ = 0;
    int outlines_ = 0;
    std::string catalogExtra_;
};

// A PDF literal string with (, ) and \ escaped.
std::string pdfString(const std::string &text);

// A content stream that shows one line of text: BT /F size Tf x y Td (text) Tj ET.
std::string textLine(const std::string &font, double size, double x, double y, const std::string &text);

// Baseline JPEG bytes of an image (components 1 or 3), for DCT fixtures.
std::string encodeJpeg(int width, int height, int components, const std::string &samples, int quality = 90);

// Samples of a smooth test picture: red rises to the right, green downwards.
std::string gradientSamples(int width, int height, int components);

} // namespace testpdf

#endif
