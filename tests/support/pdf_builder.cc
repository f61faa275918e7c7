/*
 * Assembles a PDF file as text in memory for tests. add, addStream and reserve hand out object
 * numbers in order, and the font, image and page helpers build their dictionaries on top of them,
 * pointing at earlier objects by number. build() fills objects 1 (catalog) and 2 (page tree) only
 * at the end, from the recorded pages_, outlines_, info_ and catalogExtra_, then writes every
 * object with a cross-reference table of byte offsets. Add pages before calling setOutline,
 * because outline destinations are looked up in pages_ when the outline is made.
 */
#include "pdf_builder.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <jpeglib.h>

namespace testpdf {

PdfBuilder::PdfBuilder()
{
    // Index 0 is never written as an object, so the first add() returns 3.
    objects_.resize(3); // 1 catalog, 2 pages: filled by build()
}

int PdfBuilder::add(const std::string &body)
{
    objects_.push_back(body);
    // The number is the vector index, so numbers are handed out in call order with no gaps.
    return static_cast<int>(objects_.size()) - 1;
}

int PdfBuilder::addStream(const std::string &dict, const std::string &data)
{
    // The length counts the raw bytes of `data`, not the newline around them; for example, dict ""
    // and data "abc" give "<<  /Length 3 >>".
    return add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
}

int PdfBuilder::reserve()
{
    // The "null" body keeps the number valid in build() even when set() is never called for it.
    return add("null");
}

void PdfBuilder::set(int number, const std::string &body)
{
    objects_.at(number) = body;
}

int PdfBuilder::standardFont(const std::string &baseFont)
{
    return add("<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont + " /Encoding /WinAnsiEncoding >>");
}

int PdfBuilder::embeddedFont(const std::string &baseFont, const std::string &programPath)
{
    // 95 widths cover codes 32..126, and flags 32 mark a nonsymbolic font.
    return embeddedFont(baseFont, programPath, std::vector<int>(95, 600), 32);
}

int PdfBuilder::embeddedFont(const std::string &baseFont, const std::string &programPath, const std::vector<int> &widths, int flags,
                             const std::string &extra)
{
    std::ifstream in(programPath, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string program = read.str();
    // The suffix match is case-sensitive, so "a.TTF" is embedded as Type 1.
    const bool trueType = programPath.size() > 4 && programPath.compare(programPath.size() - 4, 4, ".ttf") == 0;
    int file;
    if (trueType) {
        file = addStream("/Length1 " + std::to_string(program.size()), program);
    } else {
        // Type 1: the clear-text part runs to "eexec" and its line end, the rest is encrypted.
        const size_t eexec = program.find("eexec");
        // The clear part ends after the newline run that follows "eexec". For example, "eexec" at
        // 100 followed by "\r\n" gives 107. With no "eexec", or only newlines after it, Length1 is
        // the whole program and Length2 is 0.
        const size_t clear = eexec == std::string::npos ? program.size() : program.find_first_not_of("\r\n", eexec + 5);
        const size_t length1 = clear == std::string::npos ? program.size() : clear;
        file = addStream("/Length1 " + std::to_string(length1) + " /Length2 " + std::to_string(program.size() - length1) + " /Length3 0",
                         program);
    }
    const int descriptor = add("<< /Type /FontDescriptor /FontName /" + baseFont + " /Flags " + std::to_string(flags) +
                               " /FontBBox [-1021 -463 1793 1232] /ItalicAngle 0 /Ascent 928 "
                               "/Descent -236 /CapHeight 730 /StemV 80 " +
                               (trueType ? "/FontFile2 " : "/FontFile ") + std::to_string(file) + " 0 R >>");
    std::string widthList;
    for (int w : widths)
        widthList += " " + std::to_string(w);
    // LastChar is derived from the width count: 95 widths give 31 + 95 = 126.
    return add("<< /Type /Font /Subtype " + std::string(trueType ? "/TrueType" : "/Type1") + " /BaseFont /" + baseFont +
               " /FirstChar 32 /LastChar " + std::to_string(31 + widths.size()) + " /Widths [" + widthList +
               "] /Encoding /WinAnsiEncoding /FontDescriptor " + std::to_string(descriptor) + " 0 R " + extra + ">>");
}

int PdfBuilder::rawImage(int width, int height, int components, const std::string &samples)
{
    return addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                         " /ColorSpace " + (components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8",
                     samples);
}

int PdfBuilder::jpegImage(int width, int height, int components, const std::string &jpeg)
{
    return addStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                         " /ColorSpace " + (components == 1 ? "/DeviceGray" : "/DeviceRGB") + " /BitsPerComponent 8 /Filter /DCTDecode",
                     jpeg);
}

int PdfBuilder::addPage(const PageContent &page)
{
    // Each page gets its own content stream, even when two pages share the same text.
    const int content = addStream("", page.content);
    std::string body = "<< /Type /Page /Parent 2 0 R /MediaBox [" + page.mediaBox + "]";
    if (!page.cropBox.empty())
        body += " /CropBox [" + page.cropBox + "]";
    // A nonzero rotation is always written; hasRotate forces an explicit "/Rotate 0".
    if (page.rotate || page.hasRotate)
        body += " /Rotate " + std::to_string(page.rotate);
    body += " /Resources << " + page.resources + " >> /Contents " + std::to_string(content) + " 0 R " + page.extra + " >>";
    const int number = add(body);
    pages_.push_back(number);
    return number;
}

void PdfBuilder::setInfo(const std::string &entries)
{
    info_ = add("<< " + entries + " >>");
}

void PdfBuilder::setCatalogExtra(const std::string &entries)
{
    catalogExtra_ = entries;
}

// All numbers of one level are reserved first so that /Prev and /Next can point forward. Children
// are then added recursively, so they get numbers after their whole parent level. The return value
// counts only the direct items, not their descendants. An empty list gives 0 for both `first` and
// `last`.
int PdfBuilder::addOutlineItems(const std::vector<OutlineItem> &items, int parent, int *first, int *last)
{
    std::vector<int> numbers;
    for (size_t i = 0; i < items.size(); ++i)
        numbers.push_back(reserve());
    int count = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const OutlineItem &item = items[i];
        std::string body = "<< /Title " + pdfString(item.title) + " /Parent " + std::to_string(parent) + " 0 R";
        if (i > 0)
            body += " /Prev " + std::to_string(numbers[i - 1]) + " 0 R";
        if (i + 1 < items.size())
            body += " /Next " + std::to_string(numbers[i + 1]) + " 0 R";
        // A page outside 1..pages_.size() just gets no /Dest, rather than an error.
        if (item.page >= 1 && size_t(item.page) <= pages_.size())
            body += " /Dest [" + std::to_string(pages_[item.page - 1]) + " 0 R /Fit]";
        if (!item.children.empty()) {
            int f = 0, l = 0;
            const int n = addOutlineItems(item.children, numbers[i], &f, &l);
            body += " /First " + std::to_string(f) + " 0 R /Last " + std::to_string(l) + " 0 R /Count " + std::to_string(n);
        }
        body += " >>";
        set(numbers[i], body);
        ++count;
    }
    *first = numbers.empty() ? 0 : numbers.front();
    *last = numbers.empty() ? 0 : numbers.back();
    return count;
}

void PdfBuilder::setOutline(const std::vector<OutlineItem> &items)
{
    // The outline root is reserved before its items, so each top item can name it as /Parent.
    outlines_ = reserve();
    int first = 0, last = 0;
    const int count = addOutlineItems(items, outlines_, &first, &last);
    set(outlines_,
        "<< /Type /Outlines /First " + std::to_string(first) + " 0 R /Last " + std::to_string(last) + " 0 R /Count " +
            std::to_string(count) + " >>");
}

std::string PdfBuilder::build() const
{
    // build() works on a copy, so it stays const and can be called again with the same result.
    std::vector<std::string> objs = objects_;
    std::string kids;
    for (int p : pages_)
        kids += std::to_string(p) + " 0 R ";
    objs[kPages] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>";
    // /PageMode /UseOutlines is only added when setOutline was called, since outlines_ stays 0
    // otherwise.
    objs[kCatalog] = "<< /Type /Catalog /Pages 2 0 R" +
        (outlines_ ? " /Outlines " + std::to_string(outlines_) + " 0 R /PageMode /UseOutlines" : std::string()) + " " + catalogExtra_ +
        " >>";

    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets(objs.size(), 0);
    for (size_t i = 1; i < objs.size(); ++i) {
        // Each offset is the byte position of the "N 0 obj" line, which is what the xref entry
        // must hold.
        offsets[i] = out.size();
        out += std::to_string(i) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // The subsection starts at 0 and counts object 0 as well. Every entry, including the free head
    // "0000000000 65535 f \n", is exactly 20 bytes, as the table format requires.
    out += "xref\n0 " + std::to_string(objs.size()) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t i = 1; i < objs.size(); ++i) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[i]);
        out += line;
    }
    // /Size equals the xref entry count; for example, objects 1..5 plus entry 0 give /Size 6.
    out += "trailer\n<< /Size " + std::to_string(objs.size()) + " /Root 1 0 R" +
        (info_ ? " /Info " + std::to_string(info_) + " 0 R" : std::string()) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

bool PdfBuilder::write(const std::string &path) const
{
    std::ofstream f(path, std::ios::binary);
    // A failed open leaves the stream failed, so the write does nothing and the function returns
    // false.
    const std::string data = build();
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

std::string pdfString(const std::string &text)
{
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

std::string textLine(const std::string &font, double size, double x, double y, const std::string &text)
{
    std::ostringstream s;
    // ostringstream's default formatting drops a trailing ".0", so size 12 is written as "12".
    s << "BT /" << font << " " << size << " Tf " << x << " " << y << " Td " << pdfString(text) << " Tj ET\n";
    return s.str();
}

std::string encodeJpeg(int width, int height, int components, const std::string &samples, int quality)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and grows it; it is copied into `out` and then released
    // with free.
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // Rows are read top-down from `samples`, which must hold width*height*components bytes;
        // for example, row 2 of a 4-wide RGB image starts at byte 24.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char *>(samples.data()) + size_t(c.next_scanline) * width * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<char *>(mem), size);
    free(mem);
    return out;
}

std::string gradientSamples(int width, int height, int components)
{
    std::string s;
    s.reserve(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Values spread evenly from 0 to 255 across the width; a width of 3 gives 0, 127, 255.
            // A width of 1 divides by 1 and yields 0.
            const char r = static_cast<char>(x * 255 / (width > 1 ? width - 1 : 1));
            const char g = static_cast<char>(y * 255 / (height > 1 ? height - 1 : 1));
            if (components == 1) {
                // Casting to unsigned char first makes 255 average as 255, not as -1, wherever
                // char is signed.
                s += static_cast<char>((static_cast<unsigned char>(r) + static_cast<unsigned char>(g)) / 2);
            } else {
                s += r;
                s += g;
                // Blue is a constant mid value, so only red and green vary.
                s += static_cast<char>(128);
            }
        }
    return s;
}

} // namespace testpdf
