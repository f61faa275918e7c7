// Fixtures and peers for the text tests: a font whose text comes from a ToUnicode map (any
// script, characters outside the BMP included), the text of UTF-16LE files, and pdftotext's
// words for the same pages.
#ifndef VELQUIN_TESTS_SUPPORT_TEXT_FIXTURES_H
#define VELQUIN_TESTS_SUPPORT_TEXT_FIXTURES_H

#include <string>
#include <vector>

#include "pdf_builder.h"

namespace testpdf {

// A Type0 font (Identity-H, not embedded) with a ToUnicode map for the given characters (each
// distinct one gets a two-byte code). poppler extracts its text without any font file.
class UnicodeFont {
public:
    UnicodeFont(PdfBuilder &pdf, const std::u32string &characters);
    int object() const { return object_; }
    // A hex string operand that shows `text`; every character must be one of the font's.
    std::string show(const std::u32string &text) const;
    // The page's resource entry that names the font /U.
    std::string resources() const;
    // A text object that shows `text` in /U at (x, y).
    std::string line(double size, double x, double y, const std::u32string &text) const;

private:
    std::u32string alphabet_;
    int object_;
};

// The UTF-16LE bytes of ASCII text, as the text export writes it.
std::string utf16LeBytes(const std::string &ascii);

// The 16-bit units of UTF-16LE bytes (an odd final byte is ignored).
std::u16string utf16LeUnits(const std::string &bytes);

// The words of a text: runs of characters between ASCII blanks and form feeds.
std::vector<std::string> splitWords(const std::string &utf8);

// pdftotext's words for pages first..last of a PDF file, reading the crop box as the engine
// does.
std::vector<std::string> pdftotextWords(const std::string &pdfPath, int first, int last);

// Writes a document of `pages` pages, each of `lines` numbered lines of Helvetica text: slow
// enough to convert that a run can be stopped or met by another, with more text than a pipe
// holds.
bool writeLinesDocument(const std::string &path, int pages, int lines);

} // namespace testpdf

#endif
