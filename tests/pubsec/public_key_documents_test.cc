// Public-key documents opened through the exports: every form standard writers produce opens
// with the user's certificate and reads exactly like its unencrypted original.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <TextOutputDev.h>
#include <XRef.h>
#include <dlfcn.h>
#include <nss.h>
#include <secmod.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/settings/engine_settings.h"
#include "engine/api/document_handle.h"
#include "pdf_builder.h"
#include "pubsec_fixture.h"
#include "scoped_document.h"
#include "velquin.h"

using ::testing::HasSubstr;
using ::testing::Not;

using namespace pubsec_fixture;

namespace {
// Reset by a test before an open and read after it, to count the store openings that the open
// caused.
int storeOpenings = 0;
} // namespace

// Counts how often the certificate store is opened (an NSS user database), then opens it.
extern "C" PK11SlotInfo *SECMOD_OpenUserDB(const char *moduleSpec)
{
    // Defined with C linkage in the test program, so calls to this NSS function reach this
    // definition first. dlsym with RTLD_NEXT finds the next definition in search order, and the
    // static keeps that lookup to the first call.
    ++storeOpenings;
    using Real = PK11SlotInfo *(*)(const char *);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SECMOD_OpenUserDB"));
    return real(moduleSpec);
}

namespace {

bool isHandle(VqHandle h)
{
    return h != -1 && h != -2 && h != 0;
}

// A small document of strings and streams: text on two pages (one turned), an image, an
// information dictionary and an outline.
std::string originalPdf(const TempDir &dir)
{
    // Page one holds a text line and the 8 by 8 RGB image drawn 100 units square. Page two is 300
    // by 500, turned 90 degrees, and shares page one's resources.
    testpdf::PdfBuilder b;
    const int font = b.standardFont("Helvetica");
    const int image = b.rawImage(8, 8, 3, testpdf::gradientSamples(8, 8, 3));
    testpdf::PageContent first;
    first.content = testpdf::textLine("F1", 18, 72, 700, "Sealed for certificate holders") + "q 100 0 0 100 72 500 cm /Im1 Do Q";
    first.resources = "/Font << /F1 " + std::to_string(font) + " 0 R >> /XObject << /Im1 " + std::to_string(image) + " 0 R >>";
    b.addPage(first);
    testpdf::PageContent second;
    second.mediaBox = "0 0 300 500";
    second.rotate = 90;
    second.content = testpdf::textLine("F1", 12, 20, 400, "Second page (turned)");
    second.resources = first.resources;
    b.addPage(second);
    b.setInfo("/Title (A secret title) /Author (Velquin tests)");
    b.setOutline({{"Chapter one", 1, {}}, {"Chapter two", 2, {}}});
    const std::string path = dir.file("original.pdf");
    b.write(path);
    return path;
}

void appendText(void *stream, const char *text, int length)
{
    // TextOutputDev hands its output in pieces. The opaque pointer is the std::string to append
    // them to.
    static_cast<std::string *>(stream)->append(text, length);
}

// What a reader sees of a document: pages, sizes, text, pixels of page 1, the title.
struct Reading {
    int pages = 0;
    std::vector<int> sizes;
    std::string text;
    std::vector<unsigned char> pixels;
    std::string title;

    // The defaulted comparison covers every field, so a single differing pixel byte or character
    // makes two readings unequal.
    bool operator==(const Reading &) const = default;
};

Reading read(VqHandle handle)
{
    Reading r;
    r.pages = GetPageCount(handle);
    for (int page = 1; page <= r.pages; ++page) {
        // Width and height are pushed in pairs, so for two pages sizes reads width 1, height 1,
        // width 2, height 2.
        r.sizes.push_back(GetPageWidth(handle, page));
        r.sizes.push_back(GetPageHeight(handle, page));
    }
    velquin::initGlobalParams(); // poppler is driven directly here, with the engine's settings
    PDFDoc *doc = velquin::documentFromHandle(handle);
    ::TextOutputDev text(appendText, &r.text, false, 0, false);
    for (int page = 1; page <= r.pages; ++page)
        doc->displayPage(&text, page, 72, 72, 0, true, false, false);

    SplashColor white = {255, 255, 255};
    // Renders page one alone in RGB at 36 dpi. The pixel copy spans row size times height, which
    // includes any row padding.
    SplashOutputDev splash(splashModeRGB8, 4, false, white);
    splash.startDoc(doc);
    doc->displayPage(&splash, 1, 36, 36, 0, true, false, false);
    SplashBitmap *bitmap = splash.getBitmap();
    r.pixels.assign(bitmap->getDataPtr(), bitmap->getDataPtr() + bitmap->getRowSize() * bitmap->getHeight());

    // A missing Title leaves title empty.
    if (auto title = doc->getDocInfoStringEntry("Title"))
        r.title = title->toStr();
    return r;
}

// Key length and algorithm that the cross-reference table decrypts with.
std::pair<int, CryptAlgorithm> installedKey(VqHandle handle)
{
    unsigned char *key = nullptr;
    CryptAlgorithm algorithm = cryptNone;
    int length = -1;
    // Only the reported length and algorithm are returned; the key pointer is ignored. A length of
    // -1 would show the call set nothing.
    velquin::documentFromHandle(handle)->getXRef()->getEncryptionParameters(&key, &algorithm, &length);
    return {length, algorithm};
}

class PublicKeyDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reads the unencrypted original once per test. Every sealed form must then match
        // expected_ field for field.
        original_ = originalPdf(store_.scratch());
        testpdf::ScopedDocument h(OpenPDF(original_.c_str(), nullptr));
        ASSERT_TRUE(isHandle(h));
        expected_ = read(h);
        h.reset();
        ASSERT_EQ(expected_.pages, 2);
        ASSERT_THAT(expected_.text, HasSubstr("Sealed for certificate holders"));
        ASSERT_EQ(expected_.title, "A secret title");
    }

    std::string encrypted(const PublicKeyEncryption &e, ContentCipher cipher = ContentCipher::RC2)
    {
        return desk_.seal(original_, e, cipher);
    }

    // store_, capture_ and ours_ are references into desk_. They are declared after desk_ so that
    // it is constructed before they bind.
    SealingDesk desk_;
    TestCertificateStore &store_ = desk_.store;
    MessageCapture &capture_ = desk_.capture;
    const std::string &ours_ = desk_.reader;
    std::string original_;
    Reading expected_;
};

// The first five fields say how to seal. keyLength, in bytes, and algorithm are what the
// cross-reference table must report after the open.
struct Form {
    const char *name;
    int version;
    int lengthBits;
    const char *method;
    ContentCipher cipher;
    int keyLength;
    CryptAlgorithm algorithm;
};

// V 2 takes the key length from Length: 40 bits gives 5 bytes, 128 gives 16, none gives 5, 256
// stops at 16, and -64 gives 0. V 4 gives 16 bytes for the methods V2 and AESV2, with AES only for
// AESV2. Any other method gives 0. The envelope's own cipher never changes the result.
const Form kForms[] = {
    {"V2_Length40_RC2", 2, 40, "", ContentCipher::RC2, 5, cryptRC4},
    {"V2_Length128_3DES", 2, 128, "", ContentCipher::DES3, 16, cryptRC4},
    {"V2_NoLength_AES", 2, 0, "", ContentCipher::AES128, 5, cryptRC4},
    {"V2_Length128_RC2_40", 2, 128, "", ContentCipher::RC2_40, 16, cryptRC4},
    {"V2_Length256_KeepsSixteenBytes", 2, 256, "", ContentCipher::AES128, 16, cryptRC4},
    {"V2_NegativeLength_NoKeyBytes", 2, -64, "", ContentCipher::AES128, 0, cryptRC4},
    {"V4_CFM_V2_RC2", 4, 128, "V2", ContentCipher::RC2, 16, cryptRC4},
    {"V4_CFM_V2_NoLength", 4, 0, "V2", ContentCipher::DES3, 16, cryptRC4},
    {"V4_CFM_AESV2_AES", 4, 128, "AESV2", ContentCipher::AES128, 16, cryptAES},
    {"V4_CFM_AESV2_RC2", 4, 128, "AESV2", ContentCipher::RC2, 16, cryptAES},
    {"V4_CFM_AESV2_AES256", 4, 128, "AESV2", ContentCipher::AES256, 16, cryptAES},
    {"V4_OtherCFM_KeyLengthZero", 4, 128, "None", ContentCipher::AES128, 0, cryptRC4},
    {"V4_NoCFM_KeyLengthZero", 4, 128, "", ContentCipher::AES128, 0, cryptRC4},
};

TEST_F(PublicKeyDocuments, EveryFormReadsLikeTheOriginal)
{
    for (const Form &form : kForms) {
        SCOPED_TRACE(form.name);
        PublicKeyEncryption e;
        e.version = form.version;
        e.lengthBits = form.lengthBits;
        e.method = form.method;
        const std::string path = encrypted(e, form.cipher);
        const testpdf::ScopedDocument h(OpenPDF(path.c_str(), nullptr));
        // Streams the handle value itself, so a failure shows which of -1, -2 or 0 came back.
        ASSERT_TRUE(isHandle(h)) << h;
        EXPECT_EQ(installedKey(h), std::make_pair(form.keyLength, form.algorithm));
        EXPECT_TRUE(read(h) == expected_);
    }
    // None of the forms may raise a message.
    EXPECT_TRUE(capture_.messages().empty());
}

TEST_F(PublicKeyDocuments, StreamedEnvelopesOpenToo)
{
    PublicKeyEncryption e;
    e.version = 4;
    e.seed = seedAndPermissions();
    // The last argument asks for the streamed encoding of the envelope. Sealing it over e.seed
    // makes the seed it carries match the document.
    e.recipients = {envelope(store_.scratch(), e.seed, {ours_}, ContentCipher::AES128, true)};
    const testpdf::ScopedDocument h(OpenPDF(encrypted(e).c_str(), nullptr));
    ASSERT_TRUE(isHandle(h));
    EXPECT_TRUE(read(h) == expected_);
}

TEST_F(PublicKeyDocuments, MetadataInTheClearAddsFourBytesToTheKey)
{
    for (bool atTop : {false, true}) {
        for (int version : {4, 2}) {
            SCOPED_TRACE(std::string(atTop ? "flag at the top" : "flag in the crypt filter") + ", V " + std::to_string(version));
            PublicKeyEncryption e;
            e.version = version;
            e.encryptMetadata = false;
            // V 2 has no crypt filter, so there the flag always goes at the top, and both outer
            // passes give the same V 2 dictionary.
            e.metadataFlagAtTop = atTop || version == 2;
            const testpdf::ScopedDocument h(OpenPDF(encrypted(e).c_str(), nullptr));
            ASSERT_TRUE(isHandle(h));
            EXPECT_TRUE(read(h) == expected_);
        }
    }
}

TEST_F(PublicKeyDocuments, OnlyALaterRecipientIsOurs)
{
    const std::string stranger = store_.foreignCertificate("stranger");
    const std::string known = store_.foreignCertificate("known-without-key");
    store_.importCertificateOnly(known, "known");
    PublicKeyEncryption e;
    e.version = 4;
    e.seed = seedAndPermissions();
    // Only the third envelope carries e.seed. The first two carry fresh seeds, and both would fail
    // to open: one is for a certificate that is not in the store, the other for one without a key.
    e.recipients = {
        envelope(store_.scratch(), seedAndPermissions(), {stranger}, ContentCipher::AES128),
        envelope(store_.scratch(), seedAndPermissions(), {known}, ContentCipher::DES3), // certificate in the store, key not
        envelope(store_.scratch(), e.seed, {stranger, ours_}, ContentCipher::RC2), // ours is its second recipient
    };
    // Puts an integer and a name before the recipient strings, so the handler must skip entries
    // that are not strings.
    e.recipientsPrefix = " 42 /NotAString";
    testpdf::ScopedDocument h(OpenPDF(encrypted(e).c_str(), nullptr));
    ASSERT_TRUE(isHandle(h));
    EXPECT_TRUE(read(h) == expected_);
    h.reset();
    // The failed envelopes before ours raise no message, because the open succeeds in the end.
    EXPECT_TRUE(capture_.messages().empty());
}

TEST_F(PublicKeyDocuments, ManyRecipientsOpenTheStoreOnce)
{
    const std::string stranger =
        envelope(store_.scratch(), seedAndPermissions(), {store_.foreignCertificate("stranger")}, ContentCipher::AES128);
    PublicKeyEncryption e;
    e.seed = seedAndPermissions();
    // Forty copies of an envelope that cannot be opened, so a search that reopened the store per
    // recipient would count 40 or more.
    e.recipients.assign(40, stranger);
    const std::string unopenable = encrypted(e);
    e.recipients.push_back(envelope(store_.scratch(), e.seed, {ours_}, ContentCipher::RC2));
    const std::string opens = encrypted(e);

    storeOpenings = 0;
    testpdf::ScopedDocument h(OpenPDF(opens.c_str(), nullptr));
    ASSERT_TRUE(isHandle(h));
    EXPECT_TRUE(read(h) == expected_);
    h.reset();
    // The store is opened once per open, not once per recipient.
    EXPECT_EQ(storeOpenings, 1);

    storeOpenings = 0;
    EXPECT_EQ(OpenPDF(unopenable.c_str(), nullptr), -2);
    EXPECT_EQ(storeOpenings, 1);
    // Only the failed open raises a message, so the count is one over both opens.
    EXPECT_EQ(capture_.messages().size(), 1u);
}

TEST_F(PublicKeyDocuments, PasswordsMakeNoDifference)
{
    const std::string path = encrypted(PublicKeyEncryption{});
    // The cast gives the braced list one element type, const char *, which the bare nullptr would
    // not.
    for (const char *password : {static_cast<const char *>(nullptr), "", "owner", "user"}) {
        const testpdf::ScopedDocument h(OpenPDF(path.c_str(), password));
        ASSERT_TRUE(isHandle(h)) << (password ? password : "(null)");
        EXPECT_TRUE(read(h) == expected_);
    }
}

TEST_F(PublicKeyDocuments, OpensWhileTheHostProcessUsesNssWithADatabaseOfItsOwn)
{
    const std::string path = encrypted(PublicKeyEncryption{});
    TestCertificateStore hostStore;
    // The host's read-only context stays open across the whole open and read. It is shut down only
    // after the document is closed.
    NSSInitContext *host = NSS_InitContext(hostStore.location().c_str(), "", "", "", nullptr, NSS_INIT_READONLY | NSS_INIT_NOROOTINIT);
    ASSERT_NE(host, nullptr);
    testpdf::ScopedDocument h(OpenPDF(path.c_str(), nullptr));
    EXPECT_TRUE(isHandle(h));
    if (isHandle(h)) {
        EXPECT_TRUE(read(h) == expected_);
    }
    h.reset();
    NSS_ShutdownContext(host);
}

TEST_F(PublicKeyDocuments, NoRecipientOursShowsOneMessageAndStaysEncrypted)
{
    const std::string stranger = store_.foreignCertificate("stranger");
    PublicKeyEncryption e;
    e.seed = seedAndPermissions();
    e.recipients = {envelope(store_.scratch(), e.seed, {stranger}, ContentCipher::RC2),
                    envelope(store_.scratch(), e.seed, {stranger}, ContentCipher::AES128)};
    // A password is passed to show that it does not help when no recipient is ours.
    EXPECT_EQ(OpenPDF(encrypted(e).c_str(), "any password"), -2);
    ASSERT_EQ(capture_.messages().size(), 1u);
    // The message must begin with the fixed prefix that the handler's failures carry.
    EXPECT_EQ(capture_.messages()[0].rfind("错误代码:\t", 0), 0u) << capture_.messages()[0];
}

TEST_F(PublicKeyDocuments, AesTwoHundredFiftySixIsRefused)
{
    // Refused, never opened with a wrong key: also when the recipients stand at the top of the
    // Encrypt dictionary as well as in the crypt filter.
    for (bool atTop : {false, true}) {
        PublicKeyEncryption e;
        e.version = 5;
        e.method = "AESV3";
        e.lengthBits = 256;
        // With atTop the recipients also stand at the top of the Encrypt dictionary, so neither
        // place may open the file.
        e.recipientsAlsoAtTop = atTop;
        const size_t before = capture_.messages().size();
        EXPECT_EQ(OpenPDF(encrypted(e).c_str(), nullptr), -2) << atTop;
        EXPECT_EQ(capture_.messages().size(), before + 1) << atTop;
    }
}

TEST_F(PublicKeyDocuments, MissingOrUnreadableStoreShowsOneMessage)
{
    const std::string path = encrypted(PublicKeyEncryption{});
    const std::string garbage = store_.scratch().file("garbage-db");
    std::filesystem::create_directory(garbage);
    testpdf::writeFile(garbage + "/cert9.db", "this is not a database");
    testpdf::writeFile(garbage + "/key4.db", "nor is this");
    for (const std::string &location :
         {store_.scratch().file("no-such-db"), "sql:" + store_.scratch().file("no-such-db"), "sql:" + garbage}) {
        ScopedStoreSetting elsewhere(location);
        const size_t before = capture_.messages().size();
        EXPECT_EQ(OpenPDF(path.c_str(), nullptr), -2) << location;
        EXPECT_EQ(capture_.messages().size(), before + 1) << location;
    }
}

TEST_F(PublicKeyDocuments, TheStoreIsOnlyRead)
{
    const std::string path = encrypted(PublicKeyEncryption{});
    // Cuts the location's first four characters, leaving the folder that the listing walks.
    const std::string folder = store_.location().substr(4);
    auto listing = [&] {
        std::vector<std::pair<std::string, std::filesystem::file_time_type>> entries;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            entries.emplace_back(entry.path().filename().string(), entry.last_write_time());
        // Sorting makes the listing independent of directory order. Equal listings then mean no
        // file was added, removed or rewritten.
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    const auto before = listing();
    testpdf::ScopedDocument h(OpenPDF(path.c_str(), nullptr));
    // On failure, also prints the first message, if any, to say why.
    ASSERT_TRUE(isHandle(h)) << h << (capture_.messages().empty() ? "" : capture_.messages()[0]);
    h.reset();
    EXPECT_EQ(listing(), before);
}

TEST_F(PublicKeyDocuments, TheCommandLineCallerReadsThemWithTheStoreFromTheSetting)
{
    const std::string path = encrypted(PublicKeyEncryption{});
    std::string plain, sealed;
    ASSERT_EQ(testpdf::runCommand(std::string(VELQUIN_CLI) + " pages '" + original_ + "'", &plain), 0);
    // The store is given only through the VELQUIN_NSS_DB environment variable, and the sealed file
    // must print the same as the original.
    ASSERT_EQ(testpdf::runCommand("VELQUIN_NSS_DB='" + store_.location() + "' " + VELQUIN_CLI + " pages '" + path + "'", &sealed), 0);
    EXPECT_EQ(sealed, plain);

    std::string message;
    // 2>&1 folds the tool's error output into message, and the exit status must be nonzero.
    EXPECT_NE(testpdf::runCommand("VELQUIN_NSS_DB='" + store_.scratch().file("none") + "' " + VELQUIN_CLI + " pages '" + path + "' 2>&1",
                                  &message),
              0);
    // One line of the tool's own, naming the store it searched, not the password advice.
    EXPECT_EQ(message,
              "velquin: " + path + " is encrypted for certificate holders, and no certificate of the store " +
                  store_.scratch().file("none") + " (VELQUIN_NSS_DB) opens it (error " + message.substr(message.rfind(' ') + 1));
    EXPECT_THAT(message, Not(HasSubstr("--password")));
}

} // namespace
