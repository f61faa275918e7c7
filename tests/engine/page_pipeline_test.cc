// Exports with pages prepared ahead on worker threads write exactly what the single-thread run
// writes, with the same progress calls, also when a stop ends the run early; and the pipeline
// underneath keeps order, bounds what is in flight and falls back to the caller's thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/document_handle.h"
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
// font, a filled path, an image, a turned, a cropped and a larger page. `name` is in every
// page's first line.
std::string mixedDocument(const std::string &path, const std::string &name = "mixed")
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
        p.content = testpdf::textLine("F1", 10 + i, 10, 120, "Page " + std::to_string(i) + " of the " + name + " document") +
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
    // The second export of a handle reuses the workers' copies of the first.
    {"png, then text and png again",
     [](VqHandle d, const std::string &o) {
         const int first = PDF2PNG(d, (o + "/a").c_str(), "p", 72, 72, 1, 99, record);
         const int text = PDF2TXT(d, "1-12", (o + "/t.txt").c_str(), 0, record);
         return first * 10000 + text * 100 + PDF2PNG(d, (o + "/b").c_str(), "p", 90, 90, 2, 11, record);
     }},
};

// One export's result: the return value, the progress calls and every file written.
struct ExportRun {
    int result;
    std::vector<std::vector<int>> calls;
    std::map<std::string, std::string> files;
};

// The first file in which two runs' files differ, and where; empty when they are the same.
std::string firstDifference(const std::map<std::string, std::string> &expected, const std::map<std::string, std::string> &actual)
{
    for (const auto &[name, bytes] : expected) {
        const auto other = actual.find(name);
        if (other == actual.end())
            return name + " is missing";
        if (other->second == bytes)
            continue;
        const auto at = std::mismatch(bytes.begin(), bytes.end(), other->second.begin(), other->second.end());
        return name + " differs from byte " + std::to_string(at.first - bytes.begin()) + " (" + std::to_string(bytes.size()) +
            " bytes, now " + std::to_string(other->second.size()) + ")";
    }
    for (const auto &[name, bytes] : actual)
        if (!expected.count(name))
            return name + " is written too";
    return {};
}

// A run writes what `expected` wrote, with the same result and progress calls.
void expectSameRun(const ExportRun &run, const ExportRun &expected)
{
    EXPECT_EQ(run.result, expected.result);
    EXPECT_EQ(run.calls, expected.calls);
    EXPECT_EQ(firstDifference(expected.files, run.files), "");
}

// Runs an export on a freshly opened document with VELQUIN_WORKERS set to `workers` (unset
// when empty); `afterOpen` runs between the open and the export.
ExportRun runExport(const std::string &pdf, const char *password, const ExportCase &c, const std::string &workers, int stop,
                    const std::function<void()> &afterOpen = {})
{
    const testpdf::ScopedEnv workerCount("VELQUIN_WORKERS", workers.empty() ? nullptr : workers.c_str());
    TempDir out;
    calls.clear();
    stopAt = stop;
    testpdf::ScopedDocument doc(OpenPDF(pdf.c_str(), password));
    EXPECT_GT(doc, 0) << pdf;
    if (afterOpen)
        afterOpen();
    ExportRun run{c.run(doc, out.path()), calls, testpdf::filesBelow(out.path())};
    doc.reset();
    stopAt = 0;
    return run;
}

// Workers start with the pipeline, whatever the pages cost, so that every export runs on them.
class WorkersFromTheStart : public ::testing::Test {
protected:
    void SetUp() override { velquin::PageScheduler::setWorkersPayFrom(std::chrono::nanoseconds(0)); }
    void TearDown() override { velquin::PageScheduler::setWorkersPayFrom(kPayFrom); }
    static inline const std::chrono::nanoseconds kPayFrom = velquin::PageScheduler::workersPayFrom();
};

class PipelineExports : public WorkersFromTheStart {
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
                expectSameRun(runExport(pdf, password, c, workers, stop), single);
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

const ExportCase &exportCase(const std::string &name)
{
    return *std::find_if(std::begin(kExports), std::end(kExports), [&](const ExportCase &c) { return name == c.name; });
}

// Whatever the document's name names by the time of the export, its workers read the file the
// caller opened, or the caller's thread does their pages.
TEST_F(PipelineExports, WorkersReadTheFileTheCallerOpened)
{
    const std::string other = mixedDocument(scratch->file("other.pdf"), "other");
    const std::string opened = scratch->file("opened.pdf");
    const struct {
        const char *name;
        std::function<void()> change;
        bool convertsNothing; // the export notices the change at its first page
    } changes[] = {
        {"another file renamed over its name",
         [&] {
             std::filesystem::copy_file(other, opened + ".new");
             std::filesystem::rename(opened + ".new", opened);
         },
         false},
        {"its file removed", [&] { std::filesystem::remove(opened); }, false},
        {"its file written over in place", [&] { testpdf::writeFile(opened, testpdf::readFile(other)); }, true},
    };
    for (const auto &change : changes)
        for (const char *name : {"text", "png"}) {
            SCOPED_TRACE(std::string(name) + ", " + change.name);
            const auto run = [&](const char *workers) {
                std::filesystem::copy_file(mixed, opened, std::filesystem::copy_options::overwrite_existing);
                return runExport(opened, nullptr, exportCase(name), workers, 0, change.change);
            };
            const ExportRun single = run("1");
            if (change.convertsNothing)
                EXPECT_EQ(single.result, -1);
            else
                EXPECT_FALSE(single.files.empty());
            expectSameRun(run("4"), single);
        }
    // The caller's document reads its own file to the end when it is replaced by name.
    std::filesystem::copy_file(mixed, opened, std::filesystem::copy_options::overwrite_existing);
    const ExportRun replaced = runExport(opened, nullptr, exportCase("text"), "4", 0, changes[0].change);
    const std::string text = replaced.files.begin()->second;
    EXPECT_THAT(text, ::testing::HasSubstr(std::string("m\0i\0x\0e\0d\0", 10)));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr(std::string("o\0t\0h\0e\0r\0", 10))));
}

// A damaged file: page 1's contents are not where the cross-reference table says, so that
// reading them makes poppler rebuild the table from the file's objects, and the table gives
// for page 3's contents an earlier, empty version of them, which the rebuilt table replaces.
std::string repairedWhileRead(const std::string &path)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R 5 0 R 6 0 R 7 0 R] /Count 4 /MediaBox [0 0 200 100] "
        "/Resources << /Font << /F1 3 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (int page = 0; page < 4; ++page)
        objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(8 + page) + " 0 R >>");
    for (int page = 1; page <= 4; ++page) {
        const std::string text =
            testpdf::textLine("F1", 12, 10, 50, "text of page " + std::to_string(page)) + "0 0 1 rg 10 10 50 20 re f\n";
        objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    const long long stale = static_cast<long long>(pdf.size());
    pdf += "10 0 obj\n<< /Length 0 >>\nstream\n\nendstream\nendobj\n";
    std::vector<long long> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(static_cast<long long>(pdf.size()));
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    offsets[7] = offsets[6]; // page 1's contents: another object there
    offsets[9] = stale; // page 3's contents: the earlier version
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const long long offset : offsets) {
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    testpdf::writeFile(path, pdf);
    return path;
}

// Workers' copies were not repaired as the caller's document was: what they make of the pages
// from the repair on, in this export or a later one of the same document, is not used.
TEST_F(PipelineExports, AFileRepairedWhileReadGivesWhatOneWorkerGives)
{
    const std::string damaged = repairedWhileRead(scratch->file("damaged.pdf"));
    const ExportCase twice = {"text, then png", [](VqHandle d, const std::string &o) {
                                  const int text = PDF2TXT(d, "1-4", (o + "/t.txt").c_str(), 0, record);
                                  return text * 100 + PDF2PNG(d, o.c_str(), "p", 72, 72, 1, 4, record);
                              }};
    for (const ExportCase &c : {exportCase("text"), exportCase("png"), twice}) {
        SCOPED_TRACE(c.name);
        const ExportRun single = runExport(damaged, nullptr, c, "1", 0);
        for (const char *workers : {"2", "4"}) {
            SCOPED_TRACE(std::string(workers) + " workers");
            expectSameRun(runExport(damaged, nullptr, c, workers, 0), single);
        }
    }
    const ExportRun text = runExport(damaged, nullptr, exportCase("text"), "4", 0);
    EXPECT_THAT(text.files.begin()->second, ::testing::HasSubstr(std::string("p\0a\0g\0e\0 \0\x33\0", 12)));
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
class Pipeline : public WorkersFromTheStart {
protected:
    // The document an open call made, as the exports get it (workers copy only those).
    struct OpenDocument {
        testpdf::ScopedDocument handle;
        PDFDoc *get() const { return velquin::documentFromHandle(handle); }
    };
    void SetUp() override
    {
        WorkersFromTheStart::SetUp();
        testpdf::PdfBuilder b;
        for (int i = 0; i < 3; ++i)
            b.addPage({});
        b.write(dir.file("doc.pdf"));
        doc.handle.reset(OpenPDF(dir.file("doc.pdf").c_str(), nullptr));
        ASSERT_NE(doc.get(), nullptr);
    }
    TempDir dir;
    OpenDocument doc;
};

using velquin::PagePipeline;
using velquin::StopFlag;

TEST_F(Pipeline, ResultsComeInOrderAndAtMostTwoPerWorkerAreInFlight)
{
    for (int threads : {2, 3, 8}) {
        constexpr int kJobs = 60;
        std::atomic<int> started{0}, mostAhead{0}, taken{0};
        std::atomic<int> onWorkers{0};
        std::atomic<bool> workerReady{false};
        {
            PagePipeline<int> p(doc.get(), kJobs, threads, [&](PDFDoc *d, const StopFlag &) {
                const bool worker = d != doc.get();
                if (worker)
                    workerReady = true;
                return [&, worker](int job) {
                    // On a busy machine the caller could run every job before a worker is
                    // ready: the first waits for one.
                    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                         job == 0 && !workerReady && std::chrono::steady_clock::now() < until;)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    onWorkers += worker;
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
        EXPECT_GT(onWorkers, 0) << threads; // and the caller those no worker had started
    }
}

// Workers that are slow to get ready (a copy of a long document walks its page tree) cost the
// caller nothing: it runs every job no worker has started, without waiting for them.
TEST_F(Pipeline, TheCallerDoesNotWaitForWorkersThatAreNotReady)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex m;
    std::condition_variable done;
    bool callerDone = false;
    std::atomic<int> onWorkers{0};
    {
        PagePipeline<int> p(doc.get(), 20, 4, [&](PDFDoc *d, const StopFlag &) {
            if (d != doc.get()) {
                std::unique_lock lock(m);
                done.wait_for(lock, std::chrono::seconds(10), [&] { return callerDone; });
            }
            return [&](int job) {
                onWorkers += std::this_thread::get_id() != caller;
                return job;
            };
        });
        for (int job = 0; job < 20; ++job)
            EXPECT_EQ(p.take(job), job);
        {
            const std::lock_guard lock(m);
            callerDone = true;
        }
        done.notify_all();
    }
    EXPECT_EQ(onWorkers, 0);
}

// Runs `busy(job)` of processor time on whichever thread runs the job.
void burn(std::chrono::nanoseconds busy)
{
    for (const auto until = velquin::threadTime() + busy; velquin::threadTime() < until;) { }
}

// With the default threshold, jobs that take less processor time than workers cost never start
// them, and slower ones do, after the first jobs; one slow job among the first, as when the
// process first grows its heap, does not.
TEST_F(Pipeline, WorkersStartOnlyForJobsThatPayForThem)
{
    velquin::PageScheduler::setWorkersPayFrom(kPayFrom);
    const struct {
        const char *jobs;
        std::function<std::chrono::nanoseconds(int job)> busy;
        bool workers;
    } cases[] = {
        {"cheap", [](int) { return std::chrono::nanoseconds(0); }, false},
        {"slow", [](int) { return 4 * kPayFrom; }, true},
        {"the second slow", [](int job) { return job == 1 ? 4 * kPayFrom : std::chrono::nanoseconds(0); }, false},
    };
    for (const auto &c : cases) {
        constexpr int kJobs = 60;
        std::atomic<int> copies{0};
        {
            PagePipeline<int> p(doc.get(), kJobs, 4, [&](PDFDoc *d, const StopFlag &) {
                copies += d != doc.get();
                return [&](int job) {
                    burn(c.busy(job));
                    return job;
                };
            });
            for (int job = 0; job < kJobs; ++job)
                EXPECT_EQ(p.take(job), job);
        }
        EXPECT_EQ(copies > 0, c.workers) << c.jobs;
    }
}

// Workers that started because the caller's jobs were slow, but then keep it waiting longer than
// their jobs would take it (a busy machine, a worker's copy slower than the caller's document),
// take no further jobs after a few, and the caller runs the rest; jobs that wait as long on
// either side (as on a slow disk) keep their workers.
TEST_F(Pipeline, WorkersThatKeepTheCallerWaitingStopTakingJobs)
{
    velquin::PageScheduler::setWorkersPayFrom(kPayFrom);
    constexpr int kJobs = 100, kThreads = 4;
    const struct {
        const char *jobs;
        std::chrono::nanoseconds callerBusy, callerSleeps, workerBusy, workerSleeps;
        bool workersStay;
    } cases[] = {
        {"slower on workers", 2 * kPayFrom, {}, {}, 20 * kPayFrom, false},
        {"waiting on either side", 2 * kPayFrom, 40 * kPayFrom, 2 * kPayFrom, 40 * kPayFrom, true},
    };
    for (const auto &c : cases) {
        std::atomic<int> onWorkers{0};
        {
            PagePipeline<int> p(doc.get(), kJobs, kThreads, [&](PDFDoc *d, const StopFlag &) {
                const bool worker = d != doc.get();
                return [&, worker](int job) {
                    onWorkers += worker;
                    burn(worker ? c.workerBusy : c.callerBusy);
                    std::this_thread::sleep_for(worker ? c.workerSleeps : c.callerSleeps);
                    return job;
                };
            });
            for (int job = 0; job < kJobs; ++job)
                ASSERT_EQ(p.take(job), job);
        }
        // The few the caller may lose time on, and what was in flight then (two a worker, one
        // more each being handed over).
        constexpr int kJudged = 4 + 3 * kThreads;
        EXPECT_GT(onWorkers, 0) << c.jobs;
        EXPECT_EQ(onWorkers > kJudged, c.workersStay) << c.jobs << ": " << onWorkers << " jobs on workers";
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

// A job that runs out of memory on a worker ends that worker and runs again on the caller's
// thread; one that runs out there too ends every worker, lets the caller give back what it
// holds, and runs once more on the caller's thread, as does every job after it; what fails
// that time as well reaches the caller, and the jobs after it still run.
TEST_F(Pipeline, JobsOutOfMemoryRunAgainOnFewerThreads)
{
    const std::thread::id caller = std::this_thread::get_id();
    constexpr int kJobs = 40, kFailsEverywhere = 12, kFailsOnce = 20;
    const auto failsOnWorkers = [](int job) { return job % 5 == 3 || job == kFailsEverywhere; };
    std::mutex m;
    std::condition_variable workerStarted;
    int tick = 0, firstGiveBack = 0, callerTries = 0, givenBack = 0;
    std::map<std::thread::id, std::vector<std::pair<int, int>>> jobsOf; // (tick, job) of each start
    std::vector<int> results;
    {
        velquin::MemoryBudget budget;
        budget.giveBack = [&] {
            const std::lock_guard lock(m);
            firstGiveBack = firstGiveBack ? firstGiveBack : ++tick;
            ++givenBack;
        };
        PagePipeline<int> p(
            doc.get(), kJobs, 4,
            [&](PDFDoc *, const StopFlag &) {
                return [&](int job) {
                    const bool here = std::this_thread::get_id() == caller;
                    int tries = 0;
                    {
                        std::unique_lock lock(m);
                        jobsOf[std::this_thread::get_id()].emplace_back(++tick, job);
                        tries = callerTries += here && job == kFailsOnce;
                        workerStarted.notify_all();
                        // On a loaded machine the caller could run every job before a worker
                        // starts one; the first job waits for a worker, so that workers are tested.
                        if (here && job == 0)
                            workerStarted.wait_for(lock, std::chrono::seconds(10), [&] { return jobsOf.size() > 1; });
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds((job * 7919) % 500));
                    if ((!here && failsOnWorkers(job)) || job == kFailsEverywhere || (job == kFailsOnce && tries == 1))
                        throw std::bad_alloc();
                    return job;
                };
            },
            std::move(budget));
        for (int job = 0; job < kJobs; ++job) {
            try {
                results.push_back(p.take(job));
            } catch (const std::bad_alloc &) {
                results.push_back(-job);
            }
        }
    }
    for (int job = 0; job < kJobs; ++job)
        EXPECT_EQ(results[static_cast<size_t>(job)], job == kFailsEverywhere ? -job : job) << job;
    EXPECT_EQ(callerTries, 2);
    EXPECT_EQ(givenBack, 2); // for job 12, and for job 20
    size_t workers = 0;
    for (const auto &[thread, jobs] : jobsOf) {
        if (thread == caller)
            continue;
        ++workers;
        for (size_t i = 0; i + 1 < jobs.size(); ++i)
            EXPECT_FALSE(failsOnWorkers(jobs[i].second)) << "a worker went on after job " << jobs[i].second;
        for (const auto &[at, job] : jobs)
            EXPECT_LT(at, firstGiveBack) << "job " << job << " started on a worker after the caller ran out of memory";
    }
    EXPECT_GT(workers, 0u);
}
