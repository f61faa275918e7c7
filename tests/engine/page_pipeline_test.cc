// Exports with pages prepared ahead on worker threads write exactly what the single-thread run
// writes, with the same progress calls, also when a stop ends the run early; and the pipeline
// underneath keeps order, bounds what is in flight and falls back to the caller's thread.
#include <gtest/gtest.h>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/page_pipeline.h"
#include "engine/settings/engine_settings.h"
#include "pdf_builder.h"
#include "scoped_document.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "velquin.h"

namespace {

using testpdf::TempDir;
using velquin::kMaxExportWorkers;

const std::string kSample = std::string(VELQUIN_SOURCE_DIR) + "/samples/sample.pdf";

// Twelve pages that differ: text in two base-14 fonts and every other page in an embedded Type 1
// font, a filled path, an image, a turned, a cropped and a larger page.
std::string mixedDocument(const std::string &path)
{
    testpdf::PdfBuilder b;
    const int helvetica = b.standardFont("Helvetica");
    const int times = b.standardFont("Times-Roman");
    const int embedded = b.embeddedFont("NimbusSans-Regular", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
    const int picture = b.rawImage(24, 16, 3, testpdf::gradientSamples(24, 16, 3));
    const std::string resources = "/Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " + std::to_string(times) + " 0 R /F3 " +
        std::to_string(embedded) + " 0 R >> /XObject << /Im " + std::to_string(picture) + " 0 R >>";
    for (int i = 1; i <= 12; ++i) {
        testpdf::PageContent p;
        p.mediaBox = i == 7 ? "0 0 500 400" : "0 0 200 150";
        p.resources = resources;
        p.content = testpdf::textLine("F1", 10 + i, 10, 120, "Page " + std::to_string(i) + " of the mixed document") +
            testpdf::textLine("F2", 9, 10, 100, "second line, word" + std::string(static_cast<size_t>(i), 'x')) + "0.2 0.4 " +
            std::to_string(i / 12.0) + " rg 10 10 m " + std::to_string(20 + 10 * i) + " 60 l 150 20 l h f\n" +
            (i % 3 == 0 ? "q 60 0 0 40 120 60 cm /Im Do Q\n" : "") +
            (i % 2 == 0 ? testpdf::textLine("F3", 8, 10, 135, "embedded Nimbus Sans, page " + std::to_string(i)) : "");
        if (i == 4)
            p.rotate = 90;
        if (i == 5)
            p.cropBox = "20 20 180 130";
        b.addPage(p);
    }
    b.write(path);
    return path;
}

// Progress calls of the current run; the run stops when the third argument reaches stopAt.
std::vector<std::vector<int>> calls;
int stopAt = 0;

int VELQUIN_CALL record(int a, int b, int c)
{
    calls.push_back({a, b, c});
    return stopAt && c >= stopAt ? 0 : 1;
}

struct ExportCase {
    const char *name;
    std::function<int(VqHandle, const std::string &)> run; // into an empty folder
};

const ExportCase kExports[] = {
    {"png", [](VqHandle d, const std::string &o) { return PDF2PNG(d, o.c_str(), "p", 150, 150, 1, 99, record); }},
    {"png 60x90 dpi", [](VqHandle d, const std::string &o) { return PDF2PNG(d, o.c_str(), nullptr, 60, 90, 3, 10, record); }},
    {"jpeg", [](VqHandle d, const std::string &o) { return PDF2JPG(d, o.c_str(), "j", 100, 100, 1, 99, record, 75, 0); }},
    {"jpeg grey", [](VqHandle d, const std::string &o) { return PDF2JPG(d, o.c_str(), "g", 100, 100, 2, 9, record, 90, 1); }},
    {"tiff jpeg", [](VqHandle d, const std::string &o) { return PDF2TIF(d, o.c_str(), "t", 100, 100, 1, 99, record, 0, 24, 0); }},
    {"tiff lzw", [](VqHandle d, const std::string &o) { return PDF2TIF(d, o.c_str(), "t", 100, 100, 1, 99, record, 5, 8, 0); }},
    {"tiff g4", [](VqHandle d, const std::string &o) { return PDF2TIF(d, o.c_str(), "t", 100, 100, 1, 99, record, 4, 1, 0); }},
    {"tiff multi-page", [](VqHandle d, const std::string &o) { return PDF2TIF(d, o.c_str(), "m", 100, 100, 1, 99, record, 5, 24, 1); }},
    {"gif", [](VqHandle d, const std::string &o) { return PDF2GIF(d, o.c_str(), "g", 72, 72, 1, 99, record); }},
    {"bmp", [](VqHandle d, const std::string &o) { return PDF2BMP(d, o.c_str(), "b", 72, 72, 1, 99, record); }},
    {"pcx", [](VqHandle d, const std::string &o) { return PDF2PCX(d, o.c_str(), "x", 72, 72, 1, 99, record); }},
    {"tga", [](VqHandle d, const std::string &o) { return PDF2TGA(d, o.c_str(), "a", 72, 72, 1, 99, record); }},
    {"text", [](VqHandle d, const std::string &o) { return PDF2TXT(d, "3,1-12,99,0,2,2", (o + "/t.txt").c_str(), 0, record); }},
    {"text appended",
     [](VqHandle d, const std::string &o) {
         testpdf::writeFile(o + "/t.txt",
                            "\xFF\xFE"
                            "a\0b\0");
         return PDF2TXT(d, "2-4,1", (o + "/t.txt").c_str(), 1, record);
     }},
    {"html positioned", [](VqHandle d, const std::string &o) { return PDF2HTM(d, "1-3", (o + "/h.html").c_str(), 0, 1, record); }},
};

// One export's result: the return value, the progress calls and every file written.
struct ExportRun {
    int result;
    std::vector<std::vector<int>> calls;
    std::map<std::string, std::string> files;
    bool operator==(const ExportRun &) const = default;
};

// Runs an export on a freshly opened document with VELQUIN_WORKERS set to `workers` (unset
// when empty).
ExportRun runExport(const std::string &pdf, const char *password, const ExportCase &c, const std::string &workers, int stop)
{
    const testpdf::ScopedEnv workerCount("VELQUIN_WORKERS", workers.empty() ? nullptr : workers.c_str());
    TempDir out;
    calls.clear();
    stopAt = stop;
    testpdf::ScopedDocument doc(OpenPDF(pdf.c_str(), password));
    EXPECT_GT(doc, 0) << pdf;
    ExportRun run{c.run(doc, out.path()), calls, testpdf::filesBelow(out.path())};
    doc.reset();
    stopAt = 0;
    return run;
}

class PipelineExports : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch = new TempDir;
        mixed = mixedDocument(scratch->file("mixed.pdf"));
        // The same document under the standard handler's ciphers, opened with the owner password.
        for (const char *key : {"128 --use-aes=n", "256"}) {
            const std::string out = scratch->file(std::string("encrypted-") + key[0] + ".pdf");
            const std::string cmd =
                "qpdf --allow-weak-crypto --encrypt user owner " + std::string(key) + " -- '" + mixed + "' '" + out + "'";
            ASSERT_EQ(testpdf::runCommand(cmd), 0) << cmd;
            encrypted.push_back(out);
        }
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        encrypted.clear();
    }
    // Every export of `pdf` with 1, 2 and the default number of workers; with `stop`, the run
    // is stopped at that progress value.
    static void expectSameAcrossWorkers(const std::string &pdf, const char *password, int stop)
    {
        for (const ExportCase &c : kExports) {
            SCOPED_TRACE(std::string(c.name) + " of " + pdf + (stop ? " stopped at " + std::to_string(stop) : ""));
            const ExportRun single = runExport(pdf, password, c, "1", stop);
            EXPECT_TRUE(stop || !single.files.empty());
            for (const std::string workers : {"2", "", "5"}) {
                SCOPED_TRACE("workers " + (workers.empty() ? std::string("default") : workers));
                const ExportRun run = runExport(pdf, password, c, workers, stop);
                EXPECT_EQ(run.result, single.result);
                EXPECT_EQ(run.calls, single.calls);
                EXPECT_TRUE(run.files == single.files);
            }
        }
    }
    static TempDir *scratch;
    static std::string mixed;
    static std::vector<std::string> encrypted;
};

TempDir *PipelineExports::scratch = nullptr;
std::string PipelineExports::mixed;
std::vector<std::string> PipelineExports::encrypted;

TEST_F(PipelineExports, WriteTheSameFilesAndCallsAsOneThread)
{
    expectSameAcrossWorkers(mixed, nullptr, 0);
    expectSameAcrossWorkers(kSample, nullptr, 0);
}

TEST_F(PipelineExports, EncryptedDocumentsDecryptTheSameInEveryWorker)
{
    for (const std::string &pdf : encrypted)
        expectSameAcrossWorkers(pdf, "owner", 0);
}

// Pages prepared ahead of a stop are neither written nor counted.
TEST_F(PipelineExports, AStopEndsAfterTheSamePage)
{
    for (int stop : {1, 2, 6})
        expectSameAcrossWorkers(mixed, nullptr, stop);
}

// Real documents named in VELQUIN_PIPELINE_DOCUMENTS (colon-separated); none in CI.
TEST_F(PipelineExports, RealDocumentsGiveTheSameBytes)
{
    const char *list = std::getenv("VELQUIN_PIPELINE_DOCUMENTS");
    if (!list || !*list)
        GTEST_SKIP() << "set VELQUIN_PIPELINE_DOCUMENTS to check real documents";
    std::string rest = list;
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        expectSameAcrossWorkers(rest.substr(0, colon), nullptr, 0);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
}

TEST(ExportWorkerCount, ReadsTheSettingElseTheCores)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const struct {
        const char *value;
        int expected;
    } cases[] = {{"1", 1},       {"3", 3},      {"64", 64}, {"100000", kMaxExportWorkers}, {"0", cores}, {"-2", cores},
                 {"two", cores}, {"4x", cores}, {"", cores}};
    for (const auto &c : cases) {
        const testpdf::ScopedEnv workerCount("VELQUIN_WORKERS", c.value);
        EXPECT_EQ(velquin::exportWorkerCount(), std::min(c.expected, kMaxExportWorkers)) << '"' << c.value << '"';
    }
    const testpdf::ScopedEnv unset("VELQUIN_WORKERS", nullptr);
    EXPECT_EQ(velquin::exportWorkerCount(), std::min(cores, kMaxExportWorkers));
}

// The pipeline on its own, with jobs that sleep a little so that workers overtake each other.
class Pipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        velquin::initGlobalParams();
        testpdf::PdfBuilder b;
        for (int i = 0; i < 3; ++i)
            b.addPage({});
        b.write(dir.file("doc.pdf"));
        doc = std::make_unique<PDFDoc>(std::make_unique<GooString>(dir.file("doc.pdf")));
        ASSERT_TRUE(doc->isOk());
    }
    TempDir dir;
    std::unique_ptr<PDFDoc> doc;
};

using velquin::PagePipeline;
using velquin::StopFlag;

TEST_F(Pipeline, ResultsComeInOrderAndAtMostTwoPerWorkerAreInFlight)
{
    for (int threads : {2, 3, 8}) {
        constexpr int kJobs = 60;
        std::atomic<int> started{0}, mostAhead{0}, taken{0};
        std::atomic<bool> ranHere{false};
        {
            PagePipeline<int> p(doc.get(), kJobs, threads, [&](PDFDoc *d, const StopFlag &) {
                if (d == doc.get())
                    ranHere = true;
                return [&](int job) {
                    const int ahead = ++started - taken;
                    for (int m = mostAhead; ahead > m && !mostAhead.compare_exchange_weak(m, ahead);) { }
                    std::this_thread::sleep_for(std::chrono::microseconds((job * 7919) % 900));
                    return job * job;
                };
            });
            for (int job = 0; job < kJobs; ++job) {
                ASSERT_EQ(p.take(job), job * job);
                ++taken;
            }
        }
        EXPECT_EQ(started, kJobs) << threads;
        // One more than the window: `taken` counts a job a moment after the pipeline released it.
        EXPECT_LE(mostAhead, 2 * threads + 1) << threads;
        EXPECT_FALSE(ranHere) << threads;
    }
}

// With a memory budget, the jobs in flight hold no more than it allows, besides the one the
// caller takes next, which starts in any case: a job larger than the whole budget still runs.
TEST_F(Pipeline, AMemoryBudgetBoundsWhatTheJobsInFlightHold)
{
    constexpr int kJobs = 40;
    constexpr long long kBudget = 100;
    const auto cost = [](int job) -> long long { return job == 7 ? 1000 : 30 + (job % 3) * 10; };
    std::mutex m;
    long long held = 0, mostHeld = 0;
    std::vector<char> started(kJobs, 0);
    {
        velquin::MemoryBudget budget{kBudget, [&](PDFDoc *d, int job) {
                                         EXPECT_NE(d, doc.get()); // worked out with the worker's own copy
                                         return cost(job);
                                     }};
        PagePipeline<int> p(
            doc.get(), kJobs, 6,
            [&](PDFDoc *, const StopFlag &) {
                return [&](int job) {
                    {
                        const std::lock_guard lock(m);
                        started[static_cast<size_t>(job)] = 1;
                        held += cost(job);
                        mostHeld = std::max(mostHeld, held);
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds((job * 7919) % 700));
                    return job;
                };
            },
            std::move(budget));
        for (int job = 0; job < kJobs; ++job) {
            ASSERT_EQ(p.take(job), job);
            const std::lock_guard lock(m);
            held -= cost(job);
        }
    }
    EXPECT_EQ(std::count(started.begin(), started.end(), 1), kJobs);
    // The budget, plus the largest job the caller was due to take when the others held it, plus
    // one job more: this test counts a job as taken a moment after the pipeline released it.
    EXPECT_LE(mostHeld, kBudget + 1000 + 50);
    EXPECT_GE(mostHeld, 1000); // job 7 ran although it alone passes the budget
}

// Leaving early: the destructor stops the workers and returns without running the rest.
TEST_F(Pipeline, ADestroyedPipelineRunsNoFurtherJobs)
{
    std::atomic<int> started{0};
    {
        PagePipeline<int> p(doc.get(), 1000, 4, [&](PDFDoc *, const StopFlag &stop) {
            return [&](int job) {
                ++started;
                while (!stop && job > 2)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a page that only a stop ends
                return job;
            };
        });
        EXPECT_EQ(p.take(0), 0);
    }
    EXPECT_LE(started, 1 + 2 * 4);
}

// Workers that cannot be made, and jobs that throw, run on the caller's thread with the
// caller's document; what the caller's own run throws reaches the caller.
TEST_F(Pipeline, FailedWorkersAndJobsRunOnTheCallersThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    {
        PagePipeline<int> p(doc.get(), 5, 4, [&](PDFDoc *d, const StopFlag &) -> PagePipeline<int>::Work {
            if (d != doc.get())
                throw std::runtime_error("no worker");
            return [&](int job) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                return job + 1;
            };
        });
        for (int job = 0; job < 5; ++job)
            EXPECT_EQ(p.take(job), job + 1);
    }
    {
        PagePipeline<int> p(doc.get(), 6, 3, [&](PDFDoc *d, const StopFlag &) {
            const bool here = d == doc.get();
            return [&, here](int job) {
                if (!here && job % 2)
                    throw std::runtime_error("worker page fails");
                if (here && job == 5)
                    throw std::runtime_error("fails here too");
                return job;
            };
        });
        for (int job = 0; job < 5; ++job)
            EXPECT_EQ(p.take(job), job);
        EXPECT_THROW(p.take(5), std::runtime_error);
    }
}

} // namespace
