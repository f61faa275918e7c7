// Image exports under an address-space limit, each run in a fresh process of its own: a limit
// that one thread fits in writes every page at full size on eight workers too, and under a
// limit that no page fits in, a page is left out and not counted rather than written blank.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/api/page_pipeline.h"
#include "peer_decoders.h"
#include "pdf_builder.h"
#include "scoped_document.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "velquin.h"

namespace {

constexpr int kPages = 8, kDpi = 150;
constexpr int kPoints = 1200, kSide = 2500; // a page's side, and its pixels at 150 dpi
constexpr long long kMiB = 1LL << 20;
// What a page holds while it renders: its raster (3 bytes a pixel), its alpha plane and the
// image made from it.
constexpr long long kPageMemory = 7LL * kSide * kSide;

std::string squarePages(const std::string &path, int points)
{
    testpdf::PdfBuilder b;
    for (int i = 1; i <= kPages; ++i) {
        testpdf::PageContent p;
        p.mediaBox = "0 0 " + std::to_string(points) + " " + std::to_string(points);
        p.content = "0.2 0.4 0.8 rg 100 100 " + std::to_string(200 * i) + " 600 re f\n";
        b.addPage(p);
    }
    b.write(path);
    return path;
}

long long virtualSize()
{
    std::ifstream in("/proc/self/statm");
    long long pages = 0;
    in >> pages;
    return pages * sysconf(_SC_PAGESIZE);
}

struct Outcome {
    int result = -2;
    int fullPages = 0; // files at the page's full size
    std::string faults; // files of another size, and pages counted without a file
};

// The JPEG export of every page on `workers`, with the address space limited to `limit`
// bytes while it runs.
Outcome exportUnder(VqHandle doc, const std::string &folder, const char *workers, long long limit)
{
    const testpdf::ScopedEnv count("VELQUIN_WORKERS", workers);
    rlimit saved;
    getrlimit(RLIMIT_AS, &saved);
    rlimit lowered = saved;
    lowered.rlim_cur = static_cast<rlim_t>(limit);
    setrlimit(RLIMIT_AS, &lowered);
    Outcome run;
    run.result = PDF2JPG(doc, folder.c_str(), "p", kDpi, kDpi, 1, kPages, nullptr, 90, 0);
    setrlimit(RLIMIT_AS, &saved);
    int files = 0;
    for (int page = 1; page <= kPages; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%04d.jpg", page);
        if (access((folder + name).c_str(), F_OK) != 0)
            continue;
        ++files;
        const peers::Picture picture = peers::jpegPicture(folder + name);
        if (picture.width == kSide && picture.height == kSide)
            ++run.fullPages;
        else
            run.faults +=
                "page " + std::to_string(page) + " is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) + "; ";
    }
    if (files != run.result + 1)
        run.faults += std::to_string(run.result + 1) + " pages counted, " + std::to_string(files) + " files; ";
    return run;
}

// The death test's child: what it prints to stderr is the failure's message.
[[noreturn]] void exitWith(const std::string &faults)
{
    std::fputs(faults.c_str(), stderr);
    std::fflush(stderr);
    _exit(faults.empty() ? 0 : 1);
}

class ImageMemoryLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit here";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no arenas of earlier tests
        velquin::PageScheduler::setWorkersPayFrom(std::chrono::nanoseconds(0)); // workers from the first page
        doc.reset(OpenPDF(squarePages(dir.file("large.pdf"), kPoints).c_str(), nullptr));
        ASSERT_NE(doc.get(), 0);
        // One run first, so that what the process maps for any run (the writer's thread, the
        // fonts) is in the size the limits are set from; at a low resolution, so that the
        // memory its pages leave free for the allocator to reuse is not.
        const testpdf::ScopedEnv one("VELQUIN_WORKERS", "1");
        ASSERT_EQ(PDF2JPG(doc.get(), dir.file("first").c_str(), "p", 10, 10, 1, kPages, nullptr, 90, 0), kPages - 1);
    }
    void TearDown() override
    {
        velquin::PageScheduler::setWorkersPayFrom(kPayFrom);
    }
    static inline const std::chrono::nanoseconds kPayFrom = velquin::PageScheduler::workersPayFrom();
    testpdf::TempDir dir;
    testpdf::ScopedDocument doc;
};

TEST_F(ImageMemoryLimit, EightWorkersWriteEveryPageThatOneWorkerWrites)
{
    EXPECT_EXIT(
        {
            // Room for the caller's page and the one its writer encodes, and a little more.
            const long long limit = virtualSize() + 2 * kPageMemory + 16 * kMiB;
            const Outcome one = exportUnder(doc.get(), dir.file("one"), "1", limit);
            if (one.fullPages != kPages || !one.faults.empty())
                exitWith("one worker does not fit in the limit: " + std::to_string(one.fullPages) + " full pages; " + one.faults);
            const Outcome eight = exportUnder(doc.get(), dir.file("eight"), "8", limit);
            exitWith(eight.fullPages == kPages && eight.result == kPages - 1
                         ? eight.faults
                         : std::to_string(eight.fullPages) + " full pages of " + std::to_string(kPages) + "; " + eight.faults);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ImageMemoryLimit, APageWithoutRoomForItsRasterIsLeftOutNotWrittenBlank)
{
    // Rasters larger than the address space that an allocator arena keeps in reserve (64 MiB),
    // where a failed mapping can still take its memory from.
    const testpdf::ScopedDocument huge(OpenPDF(squarePages(dir.file("huge.pdf"), 4 * kPoints).c_str(), nullptr));
    ASSERT_NE(huge.get(), 0);
    EXPECT_EXIT(
        {
            const long long limit = virtualSize() + kPageMemory;
            std::string faults;
            for (const char *workers : {"1", "8"}) {
                const Outcome run = exportUnder(huge.get(), dir.file(std::string("w") + workers), workers, limit);
                faults += run.faults;
                if (run.result != -1 || run.fullPages != 0)
                    faults += std::string(workers) + " workers: result " + std::to_string(run.result) + "; ";
            }
            exitWith(faults);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
