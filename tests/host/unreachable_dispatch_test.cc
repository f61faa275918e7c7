// Where the engine's encryption dispatch is not what poppler calls (the slots could not be
// redirected), a public-key document is refused by poppler's own check; the open then says why
// in one message, and says nothing for any other document.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/poppler_replacements/redirection.h"
#include "pdf_builder.h"
#include "engine/poppler_replacements/encryption_dispatch.h"
#include "pubsec_fixture.h"
#include "temp_dir.h"
#include "velquin.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(UnreachableDispatch, APublicKeyDocumentGetsOneMessageNamingTheLinkOrder)
{
    pubsec_fixture::SealingDesk desk;
    testpdf::PdfBuilder pdf;
    pdf.addPage(testpdf::PageContent{});
    const std::string plain = desk.store.scratch().file("plain.pdf");
    ASSERT_TRUE(pdf.write(plain));
    const std::string sealed = desk.seal(plain, pubsec_fixture::PublicKeyEncryption{});
    const std::string otherFilter = pubsec_fixture::withEncryptEntry(plain, "<< /Filter /Other >>");

    // Opened outside an engine call, as poppler's own check opens it: refused as encrypted.
    PDFDoc refused(std::make_unique<GooString>(sealed));
    PDFDoc other(std::make_unique<GooString>(otherFilter));
    ASSERT_EQ(refused.getErrorCode(), 4);
    PDFDoc unencrypted(std::make_unique<GooString>(plain));

    EXPECT_FALSE(velquin::reportUnreachablePublicKeyDispatch(&refused)) << "in effect here: nothing to say";
    velquin::setReplacementInEffectForTesting(velquin::Replaced::CheckEncryption, false);
    EXPECT_TRUE(velquin::reportUnreachablePublicKeyDispatch(&refused));
    EXPECT_FALSE(velquin::reportUnreachablePublicKeyDispatch(&other));
    EXPECT_FALSE(velquin::reportUnreachablePublicKeyDispatch(&unencrypted));
    velquin::setReplacementInEffectForTesting(velquin::Replaced::CheckEncryption, true);

    ASSERT_EQ(desk.capture.messages().size(), 1u);
    const std::string &m = desk.capture.messages()[0];
    EXPECT_THAT(m, Not(HasSubstr("\n")));
    EXPECT_THAT(m, HasSubstr("certificate holders"));
    EXPECT_THAT(m, HasSubstr("-lvelquin before -lpoppler"));
}

} // namespace

namespace {

void VELQUIN_CALL keepMessage(const char *text, void *messages)
{
    static_cast<std::vector<std::string> *>(messages)->push_back(text);
}

// A redirection that failed at load (or a page left writable) is said once, at the next open.
TEST(UnreachableDispatch, AFailedRedirectionIsReportedOnce)
{
    testpdf::PdfBuilder pdf;
    pdf.addPage(testpdf::PageContent{});
    const testpdf::TempDir dir;
    ASSERT_TRUE(pdf.write(dir.file("plain.pdf")));
    std::vector<std::string> messages;
    VqSetMessageBoxHandler(keepMessage, &messages);
    velquin::setReplacementTroubleForTesting("libvelquin could not redirect");
    for (int i = 0; i < 2; ++i) {
        const VqHandle doc = OpenPDF(dir.file("plain.pdf").c_str(), nullptr);
        EXPECT_GT(doc, 0);
        ClosePDF(doc);
    }
    VqSetMessageBoxHandler(nullptr, nullptr);
    velquin::setReplacementTroubleForTesting("");
    EXPECT_EQ(messages, std::vector<std::string>{"libvelquin could not redirect"});
}

} // namespace
