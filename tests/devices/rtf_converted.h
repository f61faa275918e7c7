// The RTF device's model of a PDF, for the device tests: every page interpreted onto a fresh
// RtfOutputDev at 96 dpi, and the text of its runs and blocks.
#ifndef VELQUIN_TESTS_DEVICES_RTF_CONVERTED_H
#define VELQUIN_TESTS_DEVICES_RTF_CONVERTED_H

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/api/page_list.h"
#include "engine/devices/rtf_output_dev.h"
#include "engine/settings/engine_settings.h"

namespace velquin {

// Interprets every page of a PDF onto a fresh RTF device at 96 dpi and keeps the model.
struct Converted {
    RtfDocument *doc = rtf_document_new();
    std::unique_ptr<RtfOutputDev> device = std::make_unique<RtfOutputDev>();
    std::vector<std::string> pictureFiles;

    explicit Converted(const std::string &pdfPath)
    {
        initGlobalParams();
        PDFDoc pdf(std::make_unique<GooString>(pdfPath));
        currentRtfDocument = doc;
        std::vector<int> pages;
        for (int i = 1; i <= pdf.getNumPages(); ++i)
            pages.push_back(i);
        displayPageList(&pdf, device.get(), pages.data(), int(pages.size()), 96, nullptr);
        currentRtfDocument = nullptr;
        for (RtfPage *p = doc ? doc->first_page : nullptr; p; p = p->next)
            for (RtfElement *e = p->elements; e; e = e->next)
                if (e->kind == 2)
                    pictureFiles.push_back(reinterpret_cast<const char *>(e->data));
    }
    ~Converted() { rtf_document_free(doc); }
    RtfPage *page(int n) const
    {
        RtfPage *p = doc->first_page;
        while (p && --n > 0)
            p = p->next;
        return p;
    }
};

inline std::vector<RtfElement *> elements(const RtfPage *page)
{
    std::vector<RtfElement *> out;
    for (RtfElement *e = page ? page->elements : nullptr; e; e = e->next)
        out.push_back(e);
    return out;
}

inline std::u16string runText(const RtfRun *run)
{
    std::u16string s;
    for (const RtfChar *c = run->chars; c; c = c->next)
        s += static_cast<char16_t>(c->code);
    return s;
}

inline std::u16string blockText(const RtfElement *e)
{
    return e && e->kind == 1 && e->runs ? runText(e->runs) : u"";
}

// The text of each element of a page, in list order (empty for elements that are not text).
inline std::vector<std::u16string> blockTexts(const RtfPage *page)
{
    std::vector<std::u16string> texts;
    for (const RtfElement *e : elements(page))
        texts.push_back(blockText(e));
    return texts;
}

} // namespace velquin

#endif
