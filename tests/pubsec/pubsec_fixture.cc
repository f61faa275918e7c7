/*
 * Builds public-key-encrypted PDF files and the certificates needed to open them, for tests.
 * TestCertificateStore runs certutil and openssl to make an NSS database and PEM certificates.
 * envelope wraps a seed-and-permissions string in CMS for those certificates. fileKey hashes the
 * seed and recipient strings into the file key. encryptPdf then has Rewriter parse an unencrypted
 * file and write every object again, encrypting strings and streams with per-object keys and
 * appending the Encrypt dictionary from encryptDictionary. SealingDesk chains these steps for a
 * single reader.
 */
#include "pubsec_fixture.h"

#include <PDFDoc.h>
#include <Stream.h>
#include <XRef.h>
#include <goo/GooString.h>

#include <velquin.h>

#include <nss.h>
#include <pk11pub.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

namespace pubsec_fixture {

namespace {

using testpdf::quoted;
using testpdf::readFile;
using testpdf::writeFile;

// Runs a command line made of our own scratch paths; throws when it fails.
void run(const std::string &command)
{
    // stderr is discarded. A nonzero exit status throws with the full command text, so a failed
    // tool step stops the test instead of leaving missing files.
    if (testpdf::runCommand(command + " 2>/dev/null") != 0)
        throw std::runtime_error("command failed: " + command);
}

// Each byte comes from one random_device call truncated to char. These bytes are used for seeds,
// AES IVs and certutil key noise.
std::string randomBytes(size_t n)
{
    static std::random_device device;
    std::string bytes(n, '\0');
    for (char &c : bytes)
        c = static_cast<char>(device());
    return bytes;
}

// Uppercase hex with two digits per byte, high nibble first, so byte 0x3A becomes "3A". Empty
// input gives an empty string.
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// NSS without a database, for the writer's own hashing and ciphers.
class NssSession {
public:
    // Opens a read-only context with no certificate or module database; it is only used for
    // hashing and ciphers. It throws on failure, so no session ever holds a null context.
    NssSession()
        : context_(NSS_InitContext("", "", "", "", nullptr,
                                   NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB | NSS_INIT_FORCEOPEN | NSS_INIT_NOROOTINIT))
    {
        if (!context_)
            throw std::runtime_error("NSS_InitContext failed");
    }
    ~NssSession() { NSS_ShutdownContext(context_); }

    // Returns 16 bytes for MD5 and 20 for any other tag. That matches the only two algorithms
    // called here, MD5 and SHA-1. The 64-byte buffer has room for larger digests.
    static std::string hash(SECOidTag algorithm, const std::string &data)
    {
        unsigned char digest[64];
        if (PK11_HashBuf(algorithm, digest, reinterpret_cast<const unsigned char *>(data.data()), PRInt32(data.size())) != SECSuccess)
            throw std::runtime_error("PK11_HashBuf failed");
        return std::string(reinterpret_cast<char *>(digest), algorithm == SEC_OID_MD5 ? 16 : 20);
    }

    // Imports the raw key into the internal slot and runs one CipherOp over all the data.
    // DigestFinal then flushes any final padded block. The output buffer has 32 spare bytes for
    // padding; for example, 20 bytes under AES-CBC-PAD come out as 32.
    static std::string encrypt(CK_MECHANISM_TYPE mechanism, const std::string &key, const std::string &iv, const std::string &data)
    {
        PK11SlotInfo *slot = PK11_GetInternalSlot();
        SECItem keyItem{siBuffer, reinterpret_cast<unsigned char *>(const_cast<char *>(key.data())), unsigned(key.size())};
        PK11SymKey *symKey = PK11_ImportSymKey(slot, mechanism, PK11_OriginUnwrap, CKA_ENCRYPT, &keyItem, nullptr);
        SECItem ivItem{siBuffer, reinterpret_cast<unsigned char *>(const_cast<char *>(iv.data())), unsigned(iv.size())};
        PK11Context *context = symKey ? PK11_CreateContextBySymKey(mechanism, CKA_ENCRYPT, symKey, &ivItem) : nullptr;
        std::string out(data.size() + 32, '\0');
        int length = 0;
        unsigned finalLength = 0;
        // The chain short-circuits, so a failed key import, context creation or cipher step gives
        // false. The cleanup below still runs before the throw.
        const bool ok = context &&
            PK11_CipherOp(context, reinterpret_cast<unsigned char *>(out.data()), &length, int(out.size()),
                          reinterpret_cast<const unsigned char *>(data.data()), int(data.size())) == SECSuccess &&
            PK11_DigestFinal(context, reinterpret_cast<unsigned char *>(out.data()) + length, &finalLength,
                             unsigned(out.size() - length)) == SECSuccess;
        if (context)
            PK11_DestroyContext(context, PR_TRUE);
        if (symKey)
            PK11_FreeSymKey(symKey);
        PK11_FreeSlot(slot);
        if (!ok)
            throw std::runtime_error("encryption failed");
        // Shrinks the buffer to the bytes actually produced by both steps. For RC4 this equals the
        // input length.
        out.resize(size_t(length) + finalLength);
        return out;
    }

private:
    NSSInitContext *context_;
};

std::string formatReal(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// Writes '#' plus two hex digits for bytes outside 0x21..0x7E and for '#' and the PDF delimiters.
// For example, a space becomes "#20" and '/' becomes "#2F".
std::string escapeName(const char *name)
{
    static const std::string delimiters = "#()<>[]{}/%";
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) {
        if (*p < 0x21 || *p > 0x7E || delimiters.find(char(*p)) != std::string::npos) {
            char code[4];
            std::snprintf(code, sizeof code, "#%02X", *p);
            out += code;
        } else {
            out += char(*p);
        }
    }
    return out;
}

// Writes every object of a parsed document again, optionally encrypting strings and streams
// with the PDF standard's per-object keys.
class Rewriter {
public:
    // Parses the original file once; a file that fails to parse throws. key_ is empty when the
    // rewriter is used without encryption.
    Rewriter(const std::string &originalFile, std::string key, bool aes, bool encryptMetadata)
        : doc_(std::make_unique<GooString>(originalFile)), key_(std::move(key)), aes_(aes), encryptMetadata_(encryptMetadata)
    {
        if (!doc_.isOk())
            throw std::runtime_error("cannot parse " + originalFile);
    }

    // `encrypting` false writes strings and streams as they are.
    std::string write(bool encrypting, const std::string &encryptEntry, const std::string &encryptObject)
    {
        // encrypting_ is set first because encrypt() reads it for every string and stream written
        // below. Objects 1 to size-1 are rewritten, and offsets has one extra slot for the Encrypt
        // object, numbered size.
        encrypting_ = encrypting;
        XRef *xref = doc_.getXRef();
        const int size = xref->getNumObjects();
        // The second line holds bytes above 0x7F, which marks the file as binary.
        std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        std::vector<long> offsets(size + 1, -1);
        for (int num = 1; num < size; ++num) {
            const XRefEntry *entry = xref->getEntry(num);
            if (entry->type == xrefEntryFree)
                continue;
            // For compressed entries the gen field does not hold a generation. Using 0 keeps the
            // object header and the per-object key consistent.
            const Ref ref{num, entry->type == xrefEntryCompressed ? 0 : entry->gen};
            Object object = xref->fetch(ref);
            // Object streams and xref streams are skipped because their objects are written
            // individually and a classic xref table replaces them. Their numbers keep offset -1
            // and are listed as free.
            if (object.isStream() &&
                (object.streamGetDict()->lookup("Type").isName("ObjStm") || object.streamGetDict()->lookup("Type").isName("XRef")))
                continue;
            offsets[num] = long(out.size());
            out += std::to_string(ref.num) + " " + std::to_string(ref.gen) + " obj\n";
            writeTopLevel(object, ref, out);
            out += "\nendobj\n";
        }
        std::string entry = encryptEntry;
        // The Encrypt object takes the number one past the last existing object, and the first '@'
        // in the entry is replaced by its reference. When encryptObject is given the entry must
        // contain '@'; otherwise find returns npos and replace throws std::out_of_range.
        if (!encryptObject.empty()) {
            offsets[size] = long(out.size());
            out += std::to_string(size) + " 0 obj\n" + encryptObject + "\nendobj\n";
            entry.replace(entry.find('@'), 1, std::to_string(size) + " 0 R");
        }

        const long xrefOffset = long(out.size());
        // The subsection starts at object 0, the free-list head, and lists size+1 entries. Every
        // number without an offset is written as free.
        out += "xref\n0 " + std::to_string(size + 1) + "\n0000000000 65535 f \n";
        for (int num = 1; num <= size; ++num) {
            char line[32];
            if (offsets[num] < 0)
                std::snprintf(line, sizeof line, "0000000000 65535 f \n");
            else
                std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets[num]);
            out += line;
        }
        Object *trailer = xref->getTrailerDict();
        out += "trailer\n<< /Size " + std::to_string(size + 1) + " /Root ";
        // Root and Info are written as references, and references are never encrypted, so the
        // dummy Ref {0, 0} never reaches objectKey.
        write(trailer->dictLookupNF("Root"), Ref{0, 0}, out);
        if (trailer->dictLookupNF("Info").isRef()) {
            out += " /Info ";
            write(trailer->dictLookupNF("Info"), Ref{0, 0}, out);
        }
        // The file key from fileKey does not depend on the ID, so fixed values are enough here.
        out += " /ID [<00112233445566778899AABBCCDDEEFF> <00112233445566778899AABBCCDDEEFF>]";
        if (!entry.empty())
            out += " /Encrypt " + entry;
        out += " >>\nstartxref\n" + std::to_string(xrefOffset) + "\n%%EOF\n";
        return out;
    }

private:
    // key = MD5(file key, object number (3 bytes), generation (2 bytes)[, "sAlT"]), at most 16 bytes.
    std::string objectKey(Ref ref) const
    {
        // The object number goes in low byte first (three bytes), then the generation (two bytes);
        // "sAlT" is added only for AES. The key length is the file key length plus 5, capped at
        // 16. A 5-byte file key gives 10 bytes of the MD5, and a 16-byte key gives 16.
        std::string input = key_;
        input += char(ref.num & 0xFF);
        input += char((ref.num >> 8) & 0xFF);
        input += char((ref.num >> 16) & 0xFF);
        input += char(ref.gen & 0xFF);
        input += char((ref.gen >> 8) & 0xFF);
        if (aes_)
            input += "sAlT";
        return NssSession::hash(SEC_OID_MD5, input).substr(0, std::min<size_t>(key_.size() + 5, 16));
    }

    std::string encrypt(const std::string &data, Ref ref) const
    {
        // Without encryption the data passes through unchanged, which is the path withEncryptEntry
        // uses.
        if (!encrypting_)
            return data;
        if (aes_) {
            // Each string or stream gets a fresh 16-byte IV, stored in front of its ciphertext.
            const std::string iv = randomBytes(16);
            return iv + NssSession::encrypt(CKM_AES_CBC_PAD, objectKey(ref), iv, data);
        }
        // RC4 uses no IV and keeps the length unchanged.
        return NssSession::encrypt(CKM_RC4, objectKey(ref), "", data);
    }

    // Streams are read undecoded, so their filters still apply to the bytes written. The original
    // Length is dropped and rewritten from the final data size, because AES padding and the IV
    // change the size.
    void writeTopLevel(Object &object, Ref ref, std::string &out)
    {
        if (!object.isStream()) {
            write(object, ref, out);
            return;
        }
        Dict *dict = object.streamGetDict();
        Stream *raw = object.getStream()->getUndecodedStream();
        raw->reset();
        std::string data;
        for (int c; (c = raw->getChar()) != EOF;)
            data += char(c);
        raw->close();
        // Metadata streams stay in the clear when encryptMetadata_ is false. Every other stream is
        // passed to encrypt.
        const bool metadata = dict->lookup("Type").isName("Metadata");
        if (!(metadata && !encryptMetadata_))
            data = encrypt(data, ref);
        out += "<<";
        for (int i = 0; i < dict->getLength(); ++i) {
            if (std::string(dict->getKey(i)) == "Length")
                continue;
            out += " /" + escapeName(dict->getKey(i)) + " ";
            // Values in the stream dictionary are written with the stream's own ref, so any
            // strings in it use that object's key.
            write(dict->getValNF(i), ref, out);
        }
        out += " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    }

    // Recursive. The NF getters leave references unresolved, so indirect objects stay separate
    // rather than being inlined. Strings are encrypted first and then written as hex, so any byte
    // value survives. Null and any other type are written as "null".
    void write(const Object &object, Ref ref, std::string &out) const
    {
        switch (object.getType()) {
        case objBool: out += object.getBool() ? "true" : "false"; break;
        case objInt: out += std::to_string(object.getInt()); break;
        case objInt64: out += std::to_string(object.getInt64()); break;
        case objReal: out += formatReal(object.getReal()); break;
        case objString: out += "<" + hex(encrypt(object.getString()->toStr(), ref)) + ">"; break;
        case objName: out += "/" + escapeName(object.getName()); break;
        case objArray:
            out += "[";
            for (int i = 0; i < object.arrayGetLength(); ++i) {
                out += " ";
                write(object.arrayGetNF(i), ref, out);
            }
            out += " ]";
            break;
        case objDict:
            out += "<<";
            for (int i = 0; i < object.dictGetLength(); ++i) {
                out += " /" + escapeName(object.dictGetKey(i)) + " ";
                write(object.dictGetValNF(i), ref, out);
            }
            out += " >>";
            break;
        case objRef: out += std::to_string(object.getRefNum()) + " " + std::to_string(object.getRefGen()) + " R"; break;
        default: out += "null"; break;
        }
    }

    // doc_ owns the parsed document whose XRef write() reads from on each call.
    PDFDoc doc_;
    std::string key_;
    bool aes_;
    bool encryptMetadata_;
    bool encrypting_ = false;
};

// For V 4 and 5 the Recipients array goes inside DefaultCryptFilter with the s5 subfilter, and
// also at the top level when recipientsAlsoAtTop is set. Other versions use s4 with top-level
// Recipients. recipientsPrefix goes into the array as raw text. With the default fields this gives
// "<< /Filter /Adobe.PubSec /V 2 /Length 128 /SubFilter /adbe.pkcs7.s4 /Recipients [ <…> ] >>".
std::string encryptDictionary(const PublicKeyEncryption &e)
{
    std::string recipients = "[" + e.recipientsPrefix;
    for (const std::string &r : e.recipients)
        recipients += " <" + hex(r) + ">";
    recipients += " ]";
    const std::string metadataFlag = e.encryptMetadata ? "" : " /EncryptMetadata false";
    std::string dict = "<< /Filter /Adobe.PubSec /V " + std::to_string(e.version);
    if (e.lengthBits)
        dict += " /Length " + std::to_string(e.lengthBits);
    if (e.metadataFlagAtTop)
        dict += metadataFlag;
    if (e.version == 4 || e.version == 5) {
        dict += " /SubFilter /adbe.pkcs7.s5 /CF << /DefaultCryptFilter << /Type /CryptFilter";
        if (!e.method.empty())
            dict += " /CFM /" + e.method;
        dict += " /Recipients " + recipients + (e.metadataFlagAtTop ? "" : metadataFlag) +
            " >> >> /StmF /DefaultCryptFilter /StrF /DefaultCryptFilter";
        if (e.recipientsAlsoAtTop)
            dict += " /Recipients " + recipients;
    } else {
        dict += " /SubFilter /adbe.pkcs7.s4 /Recipients " + recipients;
    }
    return dict + " >>";
}

} // namespace

// Creates the database folder inside scratch_ and an NSS database in it with an empty password.
TestCertificateStore::TestCertificateStore() : dbFolder_(scratch_.file("nssdb"))
{
    std::filesystem::create_directory(dbFolder_);
    run("certutil -N -d " + quoted(location()) + " --empty-password");
}

// The noise file seeds key generation. Serials start at 1001 and rise by one per call, so
// certificates from one store never share a serial. The certificate is self-signed (-x) with trust
// u,u,u, then exported to PEM (-a).
std::string TestCertificateStore::addCertificate(const std::string &nickname)
{
    const std::string noise = scratch_.file("noise"), pem = scratch_.file(nickname + ".pem");
    writeFile(noise, randomBytes(64));
    run("certutil -S -d " + quoted(location()) + " -n " + quoted(nickname) + " -s " + quoted("CN=" + nickname) +
        " -x -t u,u,u -k rsa -g 2048 -v 12 -m " + std::to_string(++serial_ + 1000) + " -z " + quoted(noise) + " >/dev/null");
    run("certutil -L -d " + quoted(location()) + " -n " + quoted(nickname) + " -a > " + quoted(pem));
    return pem;
}

// Makes a self-signed certificate with an unencrypted key (-nodes). Both files stay in scratch,
// outside the database.
std::string TestCertificateStore::foreignCertificate(const std::string &name)
{
    const std::string pem = scratch_.file(name + ".pem"), key = scratch_.file(name + ".key");
    run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj " + quoted("/CN=" + name) + " -keyout " + quoted(key) + " -out " +
        quoted(pem));
    return pem;
}

// Trust ",," sets no trust flags. Only the certificate is imported, with no private key.
void TestCertificateStore::importCertificateOnly(const std::string &pemFile, const std::string &nickname)
{
    run("certutil -A -d " + quoted(location()) + " -n " + quoted(nickname) + " -t ,, -a -i " + quoted(pemFile));
}

// The static counter gives each call its own input file, even across different stores. The legacy
// provider is loaded for the RC2 options, and -binary keeps the content bytes unchanged. Each PEM
// file becomes one recipient.
std::string envelope(const TempDir &scratch, const std::string &content, const std::vector<std::string> &certificates, ContentCipher cipher,
                     bool streamed)
{
    static int counter = 0;
    const std::string in = scratch.file("content" + std::to_string(++counter)), out = in + ".p7m";
    writeFile(in, content);
    const char *option = "";
    switch (cipher) {
    case ContentCipher::RC2: option = " -rc2-128"; break;
    case ContentCipher::RC2_40: option = " -rc2-40"; break;
    case ContentCipher::DES3: option = " -des3"; break;
    case ContentCipher::AES128: option = " -aes128"; break;
    case ContentCipher::AES256: option = " -aes256"; break;
    }
    std::string command = "openssl cms -encrypt -binary -outform DER -provider legacy -provider default";
    command += option;
    if (streamed)
        command += " -stream";
    command += " -in " + quoted(in) + " -out " + quoted(out);
    for (const std::string &c : certificates)
        command += " " + quoted(c);
    run(command);
    return readFile(out);
}

std::string seedAndPermissions()
{
    // 24 bytes in total: 20 random seed bytes followed by the four permission bytes.
    return randomBytes(20) + std::string("\xFF\xFF\xFF\xFC", 4);
}

std::string fileKey(const PublicKeyEncryption &e)
{
    // A seed shorter than 20 bytes is padded with zeros, and only the first 20 bytes are ever
    // used.
    std::string input = e.seed.substr(0, 20);
    input.resize(20, '\0');
    for (const std::string &r : e.recipients)
        input += r;
    if (!e.encryptMetadata)
        input += std::string(4, '\xFF');
    NssSession nss;
    const std::string digest = NssSession::hash(SEC_OID_SHA1, input);
    int length = 0;
    // Traces: V 2 with Length 128 gives 16 bytes; Length 0 counts as 40 bits and gives 5. V 4 with
    // AESV2 gives 16, and any other method gives 0. Any other version, such as 5, gives 5. The
    // clamp turns V 2 with Length 256 (32 bytes) into 16.
    if (e.version == 2)
        length = (e.lengthBits ? e.lengthBits : 40) / 8;
    else if (e.version == 4)
        length = (e.method == "V2" || e.method == "AESV2") ? 16 : 0;
    else
        length = 5;
    return digest.substr(0, size_t(std::clamp(length, 0, 16)));
}

std::string encryptPdf(const std::string &originalFile, const PublicKeyEncryption &encryption)
{
    // The session stays open for the whole rewrite, because Rewriter hashes and encrypts through
    // NSS. AES is chosen only for V 4 with AESV2; every other combination uses RC4.
    const std::string key = fileKey(encryption);
    NssSession nss;
    Rewriter rewriter(originalFile, key, encryption.version == 4 && encryption.method == "AESV2", encryption.encryptMetadata);
    return rewriter.write(true, "@", encryptDictionary(encryption));
}

std::string withEncryptEntry(const std::string &originalFile, const std::string &encryptEntry, const std::string &encryptObject)
{
    // With no key and encrypting false, every object is copied unchanged; only the trailer gets
    // the given Encrypt entry.
    Rewriter rewriter(originalFile, "", false, true);
    return rewriter.write(false, encryptEntry, encryptObject);
}

MessageCapture::MessageCapture()
{
    // The lambda captures nothing, so it converts to a plain function pointer, and this is passed
    // as its context. The destructor clears the handler so it never refers to a destroyed capture.
    VqSetMessageBoxHandler([](const char *text, void *self) { static_cast<MessageCapture *>(self)->messages_.push_back(text); }, this);
}

MessageCapture::~MessageCapture()
{
    VqSetMessageBoxHandler(nullptr, nullptr);
}

// reader is declared after store, so the store already exists when the certificate is added.
SealingDesk::SealingDesk() : reader(store.addCertificate("reader")) { }

// e is taken by value, so filling in the seed and the single recipient envelope never changes the
// caller's struct. files_ gives each sealed file its own path.
std::string SealingDesk::seal(const std::string &original, PublicKeyEncryption e, ContentCipher cipher)
{
    if (e.seed.empty())
        e.seed = seedAndPermissions();
    if (e.recipients.empty())
        e.recipients.push_back(envelope(store.scratch(), e.seed, {reader}, cipher));
    const std::string path = store.scratch().file("sealed" + std::to_string(++files_) + ".pdf");
    writeFile(path, encryptPdf(original, e));
    return path;
}

} // namespace pubsec_fixture
