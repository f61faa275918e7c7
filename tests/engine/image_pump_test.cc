// Between pages an image export dispatches the calling thread's messages; a window
// procedure that runs there sees how far the export got.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image_test_fixtures.h"
#include "scoped_document.h"
#include "temp_dir.h"
#include "velquin.h"

namespace {

struct Observer {
    std::string folder;
    VqWindow *window = nullptr;
    std::vector<std::string> seen; // per dispatched message: what the folder held
};

Observer *observer = nullptr;

intptr_t VELQUIN_CALL observe(VqWindow *w, unsigned message, uintptr_t wParam, intptr_t)
{
    Observer *o = static_cast<Observer *>(VqGetWindowData(w));
    std::string entry = std::to_string(message) + "@" + std::to_string(wParam) + ":";
    if (message == 2) {
        const std::string path = o->folder + "/m.tif";
        TIFF *tif = std::filesystem::file_size(path) > 0 ? TIFFOpen(path.c_str(), "r") : nullptr;
        entry += tif ? std::to_string(TIFFNumberOfDirectories(tif)) : "none";
        if (tif)
            TIFFClose(tif);
    } else {
        entry += testpdf::listing(o->folder);
    }
    o->seen.push_back(entry);
    return 0;
}

// Posts a message for the page about to be rendered.
int VELQUIN_CALL postPage(int, int, int page)
{
    VqPostMessage(observer->window, 1, static_cast<uintptr_t>(page), 0);
    return 1;
}

int VELQUIN_CALL postTiffPage(int, int, int page)
{
    VqPostMessage(observer->window, 2, static_cast<uintptr_t>(page), 0);
    return 1;
}

TEST(ImagePump, MessagesAreDispatchedBetweenPagesAndSeeEarlierFiles)
{
    imagefixtures::ScratchFolder work("pump");
    const testpdf::ScopedDocument doc(OpenPDF(imagefixtures::smallDocument(work / "d.pdf", 3).c_str(), nullptr));
    ASSERT_GT(doc, 0);
    Observer o;
    o.folder = work / "out";
    o.window = VqCreateWindow(observe, &o);
    observer = &o;

    // Posted before the export: dispatched before the first page is rendered.
    VqPostMessage(o.window, 7, 0, 0);
    VqPostMessage(o.window, 8, 0, 0);
    EXPECT_EQ(PDF2PNG(doc, o.folder.c_str(), nullptr, 72, 72, 1, 3, postPage), 2);
    EXPECT_EQ(o.seen, (std::vector<std::string>{"7@0:", "8@0:", "1@1:", "1@2:0001.png", "1@3:0001.png 0002.png"}));

    // A multi-page file grows page by page.
    o.seen.clear();
    EXPECT_EQ(PDF2TIF(doc, o.folder.c_str(), "m", 72, 72, 1, 3, postTiffPage, 5, 24, 1), 2);
    EXPECT_EQ(o.seen, (std::vector<std::string>{"2@1:none", "2@2:1", "2@3:2"}));

    VqDestroyWindow(o.window);
}

} // namespace
