// LibreOffice places what our RTF holds where the PDF has it: a page converted to RTF, laid out
// by LibreOffice as PDF and rendered by pdftoppm, shows its picture and its text line at the
// places pdftoppm shows them in the original (the RTF page is 4/3 of the PDF page, so the
// original is rendered at 96 dpi and LibreOffice's page at 72).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "pdf_builder.h"
#include "platform/text_encoding.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

using namespace testpdf;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct Raster {
    int width = 0, height = 0;
    std::string rgb;
    const unsigned char *at(int x, int y) const
    {
        return reinterpret_cast<const unsigned char *>(rgb.data()) + (size_t(y) * width + x) * 3;
    }
};

// pdftoppm's rendering of one page as raw RGB (a binary PPM).
Raster render(const std::string &pdf, int dpi, const std::string &outBase, int page = 1)
{
    Raster r;
    const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    if (runCommand("pdftoppm -r " + std::to_string(dpi) + range + " -singlefile '" + pdf + "' '" + outBase + "'") != 0)
        return r;
    const std::string ppm = readFile(outBase + ".ppm");
    int maxval = 0, consumed = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &consumed) != 3)
        return r;
    r.rgb = ppm.substr(consumed + 1);
    return r;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The bounding box of the pixels a predicate picks.
template<typename Pick>
Box boxOf(const Raster &r, Pick pick)
{
    Box b;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (pick(r.at(x, y))) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

void expectSameBox(const Box &got, const Box &want, int tolerance)
{
    EXPECT_NEAR(got.x0, want.x0, tolerance);
    EXPECT_NEAR(got.y0, want.y0, tolerance);
    EXPECT_NEAR(got.x1, want.x1, tolerance);
    EXPECT_NEAR(got.y1, want.y1, tolerance);
}

bool isRed(const unsigned char *p)
{
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

bool isDark(const unsigned char *p)
{
    return p[0] < 100 && p[1] < 100 && p[2] < 100;
}

bool isBlue(const unsigned char *p)
{
    return p[0] < 60 && p[1] < 60 && p[2] > 200;
}

// The RTF of the listed pages laid out by LibreOffice as PDF: the path of its layout.
std::string layOut(const TempDir &dir, const std::string &pdf, const std::string &stem, const char *pages)
{
    ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    if (doc <= 0)
        return "";
    const std::string rtf = dir.file(stem + ".rtf");
    if (PDF2RTFW(doc, pages, velquin::platform::utf8_to_utf16(rtf).c_str(), nullptr) != 0)
        return "";
    if (runCommand("cd '" + dir.path() + "' && HOME='" + dir.path() + "' soffice --headless -env:UserInstallation=file://" + dir.path() +
                   "/lo-profile --convert-to pdf --outdir '" + dir.path() + "/lo' '" + rtf + "' >/dev/null 2>&1") != 0)
        return "";
    return dir.file("lo/" + stem + ".pdf");
}

std::string pageText(const std::string &pdf, int page)
{
    std::string text;
    runCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -", &text);
    return text;
}

int pageCount(const std::string &pdf)
{
    std::string info;
    runCommand("pdfinfo '" + pdf + "'", &info);
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

std::string jpegOf(int width, int height, const char rgb[3])
{
    std::string samples;
    for (int i = 0; i < width * height; ++i)
        samples.append(rgb, 3);
    return encodeJpeg(width, height, 3, samples);
}

struct Word {
    double x0, y0, x1, y1;
    std::string text;
};

// The words of a page as pdftotext places them (points from the top left).
std::vector<Word> pageWords(const std::string &pdf, int page)
{
    std::string html;
    runCommand("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -", &html);
    static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
        out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return out;
}

// The words pdftotext places on the line of a word whose top is y0, in its order; leader dots
// are left out with withoutLeaders.
std::string lineAt(const std::vector<Word> &words, double y0, bool withoutLeaders = false)
{
    std::string line;
    for (const Word &w : words)
        if (std::abs(w.y0 - y0) < 3 && !(withoutLeaders && w.text.find('.') != std::string::npos))
            line += (line.empty() ? "" : " ") + w.text;
    return line;
}

// Whether a word shows whole in a 72-dpi rendering (one pixel a point): dark ink in each third
// of its box (of words of three letters or more), so that a word that another frame or a
// picture covers in part is told apart.
bool showsWhole(const Raster &r, const Word &w)
{
    const int parts = w.text.size() < 3 ? 1 : 3;
    const double third = (w.x1 - w.x0) / parts;
    for (int part = 0; part < parts; ++part) {
        bool inked = false;
        for (int y = static_cast<int>(w.y0); y <= static_cast<int>(w.y1) && y < r.height && !inked; ++y)
            for (int x = static_cast<int>(w.x0 + part * third); x <= static_cast<int>(w.x0 + (part + 1) * third) && x < r.width; ++x)
                if (isDark(r.at(x, y))) {
                    inked = true;
                    break;
                }
        if (!inked)
            return false;
    }
    return true;
}

} // namespace

TEST(RtfLayoutLibreOffice, PictureAndTextLandWhereThePdfHasThem)
{
    TempDir dir;
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    std::string red;
    for (int i = 0; i < 32 * 16; ++i)
        red += std::string("\xFF\x00\x00", 3);
    const int image = b.jpegImage(32, 16, 3, encodeJpeg(32, 16, 3, red));
    PageContent p;
    p.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Im " + std::to_string(image) + " 0 R >>";
    p.content = textLine("F1", 18, 72, 700, "Text above the red picture") + "q 216 0 0 108 144 400 cm /Im Do Q\n";
    b.addPage(p);
    const std::string pdf = dir.file("layout.pdf");
    b.write(pdf);

    ScopedDocument doc(OpenPDF(pdf.c_str(), nullptr));
    ASSERT_GT(doc, 0);
    const std::string rtf = dir.file("layout.rtf");
    ASSERT_EQ(PDF2RTFW(doc, "1", velquin::platform::utf8_to_utf16(rtf).c_str(), nullptr), 0);
    doc.reset();
    ASSERT_EQ(runCommand("cd '" + dir.path() + "' && HOME='" + dir.path() + "' soffice --headless -env:UserInstallation=file://" +
                         dir.path() + "/lo-profile --convert-to pdf --outdir '" + dir.path() + "/lo' '" + rtf + "' >/dev/null 2>&1"),
              0);

    const Raster original = render(pdf, 96, dir.file("original"));
    const Raster laidOut = render(dir.file("lo/layout.pdf"), 72, dir.file("laidout"));
    ASSERT_GT(original.width, 0);
    ASSERT_NEAR(laidOut.width, original.width, 1) << "the RTF page is 4/3 of the PDF page";
    ASSERT_NEAR(laidOut.height, original.height, 1);

    const Box want = boxOf(original, isRed), got = boxOf(laidOut, isRed);
    ASSERT_FALSE(got.empty()) << "the picture is missing";
    expectSameBox(got, want, 3);

    // The text line: LibreOffice draws it with a font of its own, so only its band is compared.
    const Box textWant = boxOf(original, isDark), textGot = boxOf(laidOut, isDark);
    ASSERT_FALSE(textGot.empty()) << "the text is missing";
    EXPECT_NEAR(textGot.x0, textWant.x0, 6);
    EXPECT_NEAR((textGot.y0 + textGot.y1) / 2, (textWant.y0 + textWant.y1) / 2, 12);
}

// A page that draws its picture before its text, and a page of many small pictures: each page's
// text stays on its page, and every picture at its place.
TEST(RtfLayoutLibreOffice, EveryPageKeepsItsTextAndPictures)
{
    TempDir dir;
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    const int red = b.jpegImage(32, 16, 3, jpegOf(32, 16, "\xFF\x00\x00"));
    const int blue = b.jpegImage(8, 8, 3, jpegOf(8, 8, "\x00\x00\xFF"));
    const std::string resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /R " + std::to_string(red) + " 0 R /B " +
        std::to_string(blue) + " 0 R >>";
    PageContent first;
    first.resources = resources;
    first.content = "q 216 0 0 108 72 620 cm /R Do Q\n";
    for (int line = 0; line < 3; ++line)
        first.content += textLine("F1", 14, 72, 560 - 20 * line, "Alpha line " + std::to_string(line + 1) + " under the picture");
    b.addPage(first);
    PageContent icons;
    icons.resources = resources;
    const int columns = 8, rows = 4;
    for (int i = 0; i < columns * rows; ++i)
        icons.content +=
            "q 24 0 0 24 " + std::to_string(72 + 60 * (i % columns)) + " " + std::to_string(660 - 60 * (i / columns)) + " cm /B Do Q\n";
    icons.content += textLine("F1", 14, 72, 380, "Bravo caption under the icons");
    b.addPage(icons);
    const std::string pdf = dir.file("pages.pdf");
    b.write(pdf);

    const std::string laidOut = layOut(dir, pdf, "pages", "1-2");
    ASSERT_FALSE(laidOut.empty());
    ASSERT_EQ(pageCount(laidOut), 2);
    const std::string one = pageText(laidOut, 1), two = pageText(laidOut, 2);
    for (const char *line : {"Alpha line 1", "Alpha line 2", "Alpha line 3"}) {
        EXPECT_THAT(one, HasSubstr(line)) << line << " is not on page 1";
        EXPECT_THAT(two, Not(HasSubstr(line))) << line << " is on page 2";
    }
    EXPECT_THAT(two, HasSubstr("Bravo caption"));
    EXPECT_THAT(one, Not(HasSubstr("Bravo")));

    const Raster original = render(pdf, 96, dir.file("o1")), laid = render(laidOut, 72, dir.file("l1"));
    const Box want = boxOf(original, isRed), got = boxOf(laid, isRed);
    ASSERT_FALSE(got.empty()) << "the picture of page 1 is missing";
    expectSameBox(got, want, 3);

    const Raster icons96 = render(pdf, 96, dir.file("o2"), 2), icons72 = render(laidOut, 72, dir.file("l2"), 2);
    ASSERT_NEAR(icons72.width, icons96.width, 1);
    ASSERT_NEAR(icons72.height, icons96.height, 1);
    const Box all = boxOf(icons96, isBlue), allGot = boxOf(icons72, isBlue);
    expectSameBox(allGot, all, 3);
    // Each icon's centre (PDF points to 96-dpi pixels, y from the top) is blue in LibreOffice's page.
    int missing = 0;
    for (int i = 0; i < columns * rows; ++i) {
        const int x = (72 + 60 * (i % columns) + 12) * 4 / 3, y = (792 - (660 - 60 * (i / columns) + 12)) * 4 / 3;
        ASSERT_TRUE(isBlue(icons96.at(x, y))) << i;
        missing += isBlue(icons72.at(x, y)) ? 0 : 1;
    }
    EXPECT_EQ(missing, 0) << "icons not at their places";
}

// A contents page drawn as some producers draw it, each line's leaders and page number before its
// title, and lines of text on a picture: in LibreOffice's layout every line shows whole, its
// title and page number on one line, and no word is covered by the picture or another frame.
TEST(RtfLayoutLibreOffice, ContentsDrawnRightPartFirstAndTextOnAPictureShowWhole)
{
    TempDir dir;
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    const int pale = b.jpegImage(16, 16, 3, jpegOf(16, 16, "\xFF\xEB\xA0"));
    const std::string resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /P " + std::to_string(pale) + " 0 R >>";
    const std::vector<std::string> titles = {"Introduction", "Getting started with the toolkit", "Paragraphs and styles",
                                             "Appendix with a long title running well across"};
    PageContent contents;
    contents.resources = resources;
    for (size_t i = 0; i < titles.size(); ++i) {
        const int y = 700 - 24 * static_cast<int>(i);
        const double leaders = 72 + 7.0 * titles[i].size();
        std::string dots;
        for (double x = leaders; x < 480; x += 6.7)
            dots += " .";
        contents.content += textLine("F1", 12, leaders, y, dots) + textLine("F1", 12, 500, y, std::to_string(3 * i + 1)) +
            textLine("F1", 12, 72, y, titles[i]);
    }
    b.addPage(contents);
    PageContent onPicture;
    onPicture.resources = resources;
    onPicture.content = "q 468 0 0 300 72 400 cm /P Do Q\n";
    const std::vector<std::string> lines = {"Chapter one under a textured background", "Chapter two on the same picture",
                                            "Chapter three closes the box"};
    for (size_t i = 0; i < lines.size(); ++i)
        onPicture.content += textLine("F1", 16, 100, 660 - 40 * static_cast<int>(i), lines[i]);
    b.addPage(onPicture);
    const std::string pdf = dir.file("contents.pdf");
    b.write(pdf);

    const std::string laidOut = layOut(dir, pdf, "contents", "1-2");
    ASSERT_FALSE(laidOut.empty());
    ASSERT_EQ(pageCount(laidOut), 2);
    const auto lineOf = [](const std::vector<Word> &words, const std::string &first) -> const Word * {
        for (const Word &w : words)
            if (w.text == first)
                return &w;
        return nullptr;
    };

    const std::vector<Word> one = pageWords(laidOut, 1);
    const Raster page1 = render(laidOut, 72, dir.file("lo1"), 1);
    for (size_t i = 0; i < titles.size(); ++i) {
        const Word *start = lineOf(one, titles[i].substr(0, titles[i].find(' ')));
        const Word *number = lineOf(one, std::to_string(3 * i + 1));
        ASSERT_NE(start, nullptr) << titles[i];
        ASSERT_NE(number, nullptr) << titles[i];
        // Every word of the title, then the page number, on the title's line.
        EXPECT_EQ(lineAt(one, start->y0, true), titles[i] + " " + std::to_string(3 * i + 1));
        EXPECT_GT(number->x0, start->x1);
    }
    for (const Word &w : one) {
        if (w.text.find('.') == std::string::npos) {
            EXPECT_TRUE(showsWhole(page1, w)) << w.text << " is covered";
        }
    }

    const std::vector<Word> two = pageWords(laidOut, 2);
    const Raster page2 = render(laidOut, 72, dir.file("lo2"), 2);
    std::string text;
    for (const Word &w : two) {
        text += w.text + " ";
        EXPECT_TRUE(showsWhole(page2, w)) << w.text << " is covered";
    }
    for (const std::string &l : lines)
        EXPECT_THAT(text, HasSubstr(l));
}

// A page of body text in an embedded serif font, its lines close together: in LibreOffice's
// layout each line keeps its words on one line and none is covered. A face much wider than the
// PDF's would overflow each line's frame, wrap it over the line below and hide that line's text.
TEST(RtfLayoutLibreOffice, LinesInAnEmbeddedSerifFontStayWhole)
{
    const std::string program = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular";
    std::vector<int> widths(95, 0);
    static const std::regex metric(R"(C (\d+) ; WX (\d+) ;)");
    const std::string afm = readFile(program + ".afm");
    for (auto it = std::sregex_iterator(afm.begin(), afm.end(), metric); it != std::sregex_iterator(); ++it) {
        const int code = std::stoi((*it)[1]);
        if (code >= 32 && code <= 126)
            widths[code - 32] = std::stoi((*it)[2]);
    }
    ASSERT_EQ(widths['A' - 32], 722) << "the font's metrics are missing";

    TempDir dir;
    PdfBuilder b;
    const int font = b.embeddedFont("ABCDEF+NimbusRoman-Regular", program + ".t1", widths, 34);
    PageContent p;
    p.resources = "/Font << /T1 " + std::to_string(font) + " 0 R >>";
    const std::vector<std::string> words = {"the",   "quick", "brown", "fox", "jumps", "over", "a",     "lazy", "dog",
                                            "while", "every", "line",  "of",  "this",  "page", "keeps", "its",  "words"};
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) {
        std::string line = "Row" + std::to_string(i + 1);
        for (size_t k = 0; k < words.size(); ++k)
            line += " " + words[(k + i) % words.size()];
        lines.push_back(line);
        p.content += textLine("T1", 11, 72, 720 - 13 * i, line);
    }
    b.addPage(p);
    const std::string pdf = dir.file("body.pdf");
    b.write(pdf);

    const std::string laidOut = layOut(dir, pdf, "body", "1");
    ASSERT_FALSE(laidOut.empty());
    ASSERT_EQ(pageCount(laidOut), 1);
    const std::vector<Word> got = pageWords(laidOut, 1);
    const Raster page = render(laidOut, 72, dir.file("lo"), 1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string first = "Row" + std::to_string(i + 1);
        const auto start = std::find_if(got.begin(), got.end(), [&](const Word &w) { return w.text == first; });
        ASSERT_NE(start, got.end()) << first;
        EXPECT_EQ(lineAt(got, start->y0), lines[i]);
    }
    for (const Word &w : got)
        EXPECT_TRUE(showsWhole(page, w)) << w.text << " is covered";
}

// Text whose colour only showed against what lies under it: white text on a dark-blue banner, a
// white number on a red box starting a dark-blue line, and red and blue words in a black line.
// In LibreOffice's layout each word shows in a colour that shows on its white frame: the banner's
// text in the banner's blue, the number in its box's red, every other word in its own colour.
TEST(RtfLayoutLibreOffice, LightTextOnFillsAndEachCharacterInItsColourShow)
{
    TempDir dir;
    PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    PageContent p;
    p.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >>";
    p.content = "0.1216 0.3059 0.4745 rg 72 590 400 40 re f 1 1 1 rg " + textLine("F1", 18, 80, 604, "Transect Retreat Slope") +
        "0.8 0 0 rg 70 492 16 24 re f\n"
        "BT /F1 18 Tf 72 498 Td 1 1 1 rg (7) Tj 0 0 0.7 rg (  Introduction) Tj ET\n"
        "BT /F1 18 Tf 72 420 Td 0 g (Black ) Tj 1 0 0 rg (red) Tj 0 g ( and ) Tj 0 0 1 rg (blue) Tj 0 g ( words) Tj ET\n";
    b.addPage(p);
    const std::string pdf = dir.file("colours.pdf");
    b.write(pdf);

    const std::string laidOut = layOut(dir, pdf, "colours", "1");
    ASSERT_FALSE(laidOut.empty());
    const std::vector<Word> words = pageWords(laidOut, 1);
    const Raster page = render(laidOut, 72, dir.file("lo"), 1);
    const auto count = [&](const std::string &text, bool (*pick)(const unsigned char *)) {
        for (const Word &w : words) {
            if (w.text != text)
                continue;
            int n = 0;
            for (int y = int(w.y0); y <= int(w.y1) && y < page.height; ++y)
                for (int x = int(w.x0); x <= int(w.x1) && x < page.width; ++x)
                    n += pick(page.at(x, y)) ? 1 : 0;
            return n;
        }
        return -1; // not laid out at all
    };
    const auto bannerBlue = [](const unsigned char *p) { return p[2] > p[0] + 40 && p[2] < 180 && p[0] < 90; };
    const auto darkBlue = [](const unsigned char *p) { return p[0] < 60 && p[1] < 60 && p[2] > 110 && p[2] < 220; };
    const auto redInk = [](const unsigned char *p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; };
    for (const char *word : {"Transect", "Retreat", "Slope"})
        EXPECT_GT(count(word, bannerBlue), 10) << word << " is white on white";
    EXPECT_GT(count("7", redInk), 3) << "the number is not in its box's red";
    EXPECT_GT(count("Introduction", darkBlue), 20) << "the title lost its blue";
    EXPECT_GT(count("red", redInk), 5);
    EXPECT_GT(count("blue", isBlue), 5);
    EXPECT_GT(count("words", isDark), 5);
}
