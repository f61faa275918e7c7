// A host's window procedure that VqSendMessage runs uses poppler as the host has it: the host's
// settings object, and the host's documents read afresh however their addresses repeat.
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "letter_font_fixture.h"
#include "temp_dir.h"
#include "velquin.h"

namespace {

constexpr unsigned kReadDocuments = 0x8001;

struct Probe {
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    std::vector<const GlobalParams *> settings;
};

void appendText(void *stream, const char *text, int length)
{
    static_cast<std::string *>(stream)->append(text, static_cast<size_t>(length));
}

// Each document is deleted before the next is opened, so the next may well lie at its address.
intptr_t VELQUIN_CALL readDocuments(VqWindow *window, unsigned message, uintptr_t, intptr_t)
{
    if (message != kReadDocuments)
        return 0;
    auto *probe = static_cast<Probe *>(VqGetWindowData(window));
    for (const std::string &path : probe->paths) {
        PDFDoc doc(std::make_unique<GooString>(path));
        std::string text;
        TextOutputDev device(appendText, &text, false, 0, false);
        doc.displayPage(&device, 1, 72, 72, 0, true, false, false);
        probe->texts.push_back(text.substr(0, text.find_first_of("\n\f")));
        probe->settings.push_back(globalParams.get());
    }
    return 1;
}

TEST(WindowProcedure, ReadsTheHostsDocumentsWithTheHostsPoppler)
{
    const testpdf::TempDir dir;
    Probe probe;
    probe.paths = {dir.file("a.pdf"), dir.file("z.pdf"), dir.file("a.pdf")};
    ASSERT_TRUE(testpdf::writeLetterDocument(probe.paths[0], 'A'));
    ASSERT_TRUE(testpdf::writeLetterDocument(probe.paths[1], 'Z'));
    // The engine's settings are set up by its first open.
    const VqHandle doc = OpenPDF(probe.paths[0].c_str(), nullptr);
    ASSERT_GT(doc, 0);
    ClosePDF(doc);

    GlobalParams *before = globalParams.release();
    globalParams = std::make_unique<GlobalParams>();
    const GlobalParams *host = globalParams.get();
    VqWindow *window = VqCreateWindow(readDocuments, &probe);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VqSendMessage(window, kReadDocuments, 0, 0), 1);
    VqDestroyWindow(window);
    globalParams.reset(before);

    EXPECT_EQ(probe.texts, (std::vector<std::string>{"AAA", "ZZZ", "AAA"}));
    EXPECT_EQ(probe.settings, (std::vector<const GlobalParams *>(3, host)));
}

} // namespace
