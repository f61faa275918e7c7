// PDF2TXT and PDF2TXTW: the listed pages' text in one UTF-16LE file.
#include <PDFDoc.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/document_handle.h"
#include "engine/api/export_guard.h"
#include "engine/api/page_pipeline.h"
#include "engine/api/page_list.h"
#include "engine/devices/text_output_dev.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/owned_file.h"
#include "platform/text_encoding.h"

namespace velquin {
namespace {

constexpr int kFailed = -1;
constexpr double kTextDpi = 72;

// Creates or truncates the file with the byte-order mark FF FE, unless it exists and the text
// is to be appended. A file that cannot be created is left to the device, which then fails too;
// false when the mark could not be written.
bool prepareFile(const std::string &path, bool append)
{
    if (append && platform::path_exists(path))
        return true;
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return true;
    std::fprintf(file, "%c%c", 255, 254);
    return platform::close_written_file(file);
}

void appendUnits(void *text, const char16_t *units, int count)
{
    static_cast<std::u16string *>(text)->append(units, static_cast<size_t>(count));
}

// One page's text, or none when the page tree does not yield the page.
struct PageText {
    bool loaded = false;
    std::u16string units;
};

// The listed pages' text, interpreted ahead on worker threads when there are workers and they
// pay (page_pipeline.h), appended here in list order, with the progress calls of
// displayPageList. A page is written only once its text is known to come from the file as it
// was opened; the pages poppler cannot load are left out.
int exportPages(PDFDoc *doc, const std::string &utf8Path, const PageArray &pages, int count, ProgressCallback progress, int threads)
{
    platform::OwnedFile file(std::fopen(utf8Path.c_str(), "ab"));
    if (!file)
        return kFailed;
    const int pageCount = doc->getNumPages();
    std::vector<int> listed; // the pages that exist, in list order
    int lastPage = 0;
    for (int i = 0; i < count; ++i)
        if (pages[i] >= 1 && pages[i] <= pageCount) {
            listed.push_back(pages[i]);
            lastPage = pages[i] > lastPage ? pages[i] : lastPage;
        }
    PagesLeftOut leftOut(doc);
    {
        PagePipeline<PageText> pipeline(
            doc, static_cast<int>(listed.size()), threads,
            [&listed](PDFDoc *d, StopFlag &stop) {
                auto text = std::make_shared<std::u16string>();
                auto device = std::make_shared<TextOutputDev>(appendUnits, text.get(), false, false);
                return [d, &stop, &listed, text, device](int job) {
                    if (!d->getPage(listed[job]))
                        return PageText{};
                    text->clear();
                    d->displayPage(device.get(), listed[job], kTextDpi, kTextDpi, 0, false, true, false, stopRequested, &stop);
                    return PageText{true, *text};
                };
            },
            {}, lastPage);
        int job = 0;
        for (int i = 1; i <= count; ++i) {
            if (pages[i - 1] < 1 || pages[i - 1] > pageCount)
                continue;
            if (progress && progress(1, count, i) == 0)
                break;
            const PageText page = pipeline.take(job++);
            if (leftOut.inputChanged())
                break;
            if (!page.loaded)
                leftOut.unreadable();
            else
                writeUtf16LeUnits(file.get(), page.units.data(), static_cast<int>(page.units.size()));
        }
    }
    return platform::close_written_file(file.release()) && leftOut.none() ? 0 : kFailed;
}

// `named`: the caller gave a file name (`utf8Path` is empty for none).
int exportText(VqHandle handle, const char *pageList, const std::string &utf8Path, bool named, int append, ProgressCallback progress)
{
    PDFDoc *doc = documentFromHandle(handle);
    if (!doc || !named || isDocumentFile(doc, utf8Path))
        return kFailed;
    if (!prepareFile(utf8Path, append != 0))
        return kFailed;
    PageArray pages;
    const int count = parsePageList(pages, pageList);
    return exportPages(doc, utf8Path, pages, count, progress, exportWorkerCount());
}

} // namespace
} // namespace velquin

extern "C" {

VELQUIN_API int VELQUIN_CALL PDF2TXT(VqHandle doc, const char *pageList, const char *fileName, int append, ProgressCallback progress)
{
    return velquin::exportGuard(velquin::kFailed, [&] {
        return velquin::exportText(doc, pageList, fileName ? fileName : "", fileName != nullptr, append, progress);
    });
}

VELQUIN_API int VELQUIN_CALL PDF2TXTW(VqHandle doc, const char *pageList, const VqWChar *fileName, int append, ProgressCallback progress)
{
    return velquin::exportGuard(velquin::kFailed, [&] {
        // File names are UTF-8 on this platform (_waccess, _wfopen).
        const std::string path = fileName ? velquin::platform::utf16_to_utf8(fileName) : std::string();
        return velquin::exportText(doc, pageList, path, fileName != nullptr, append, progress);
    });
}

} // extern "C"
