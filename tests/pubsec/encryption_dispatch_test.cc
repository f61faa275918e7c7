// Which Encrypt entries the open treats as encryption, and which filters it serves.
#include <gtest/gtest.h>

#include <string>

#include "pdf_builder.h"
#include "pubsec_fixture.h"
#include "scoped_document.h"
#include "velquin.h"

using namespace pubsec_fixture;

namespace {

// The open answers -1, -2 or 0 when it yields no document. These tests expect -2 for a refused
// encrypted file.
bool isHandle(VqHandle h)
{
    return h != -1 && h != -2 && h != 0;
}

class EncryptionDispatch : public ::testing::Test {
protected:
    // Every case starts from the same two-page unencrypted file, so a page count of 2 shows the
    // document opened as plain.
    void SetUp() override
    {
        testpdf::PdfBuilder b;
        b.addPage({});
        b.addPage({});
        original_ = dir_.file("plain.pdf");
        b.write(original_);
    }

    // Opens the original with the given trailer entry; the open's result.
    VqHandle openWith(const std::string &entry, const std::string &object = "")
    {
        // Incrementing cases_ gives each call its own file, so cases within one test never
        // overwrite one another.
        const std::string path = dir_.file("case" + std::to_string(++cases_) + ".pdf");
        // The entry "@" comes paired with an object body in every case here; the test named for a
        // reference uses that form.
        testpdf::writeFile(path, withEncryptEntry(original_, entry, object));
        return OpenPDF(path.c_str(), "password");
    }

    TempDir dir_;
    std::string original_;
    int cases_ = 0;
    MessageCapture capture_;
};

TEST_F(EncryptionDispatch, AnEncryptEntryThatIsNoDictionaryEncryptsNothing)
{
    // Numbers, names, arrays and strings, written in place or as a separate object, all open as if
    // there were no Encrypt entry.
    for (const auto &[entry, object] : {std::pair<std::string, std::string>{"42", ""},
                                        {"/Standard", ""},
                                        {"[1 2 3]", ""},
                                        {"(Adobe.PubSec)", ""},
                                        {"@", "7"},
                                        {"@", "/Adobe.PubSec"}}) {
        const testpdf::ScopedDocument h(openWith(entry, object));
        ASSERT_TRUE(isHandle(h)) << entry << " " << object;
        EXPECT_EQ(GetPageCount(h), 2);
    }
}

TEST_F(EncryptionDispatch, OtherFiltersAreRefusedWithoutAWord)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<< /Filter /Bogus /V 2 /R 3 >>", ""}, {"@", "<< /Filter /FOPN_foweb /V 1 >>"},
        {"<< /Filter /standard >>", ""}, // names compare case-sensitively
        {"<< /Filter (Standard) >>", ""}, // not a name
        {"<< /V 2 /Length 128 >>", ""}, // no Filter
    };
    for (const auto &[entry, object] : cases) {
        // Capturing stderr around each open shows the refusal prints nothing. The check after the
        // loop shows that no message was raised either.
        testing::internal::CaptureStderr();
        EXPECT_EQ(openWith(entry, object), -2) << entry << " " << object;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << entry;
    }
    EXPECT_TRUE(capture_.messages().empty());
}

TEST_F(EncryptionDispatch, PublicKeyFilterThroughAReferenceReachesTheHandler)
{
    // Pointing the store setting at a path that does not exist makes the public-key handler fail.
    // Its single message shows that the filter reached the handler.
    ScopedStoreSetting store(dir_.file("no-store"));
    EXPECT_EQ(openWith("@", "<< /Filter /Adobe.PubSec /V 2 /Recipients [] >>"), -2);
    EXPECT_EQ(capture_.messages().size(), 1u);
}

TEST_F(EncryptionDispatch, StandardStillTakesThePasswordAsOwnerPasswordOnly)
{
    // Poppler's own password handler answers for "Standard": with a user password set, only
    // the owner password opens.
    const std::string sealed = dir_.file("standard.pdf");
    // Seals a copy with qpdf, using "user" and "owner" as the two passwords and 256-bit keys. The
    // test stops if the command fails.
    ASSERT_EQ(testpdf::runCommand("qpdf --encrypt user owner 256 -- '" + original_ + "' '" + sealed + "'"), 0);
    testpdf::ScopedDocument owner(OpenPDF(sealed.c_str(), "owner"));
    ASSERT_TRUE(isHandle(owner));
    EXPECT_EQ(GetPageCount(owner), 2);
    // Closes the owner's document before the file is opened again.
    owner.reset();
    EXPECT_EQ(OpenPDF(sealed.c_str(), "user"), -2);
    EXPECT_EQ(OpenPDF(sealed.c_str(), nullptr), -2);
    EXPECT_TRUE(capture_.messages().empty());
}

} // namespace
