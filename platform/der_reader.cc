/*
 * Parses BER tag-length-value headers into spans of the caller's buffer without copying.
 * readElement checks one header and its length against the end of the span, DerReader steps
 * through consecutive elements with it, and gatherString copies a string's bytes out. Indefinite
 * lengths are resolved by reading each child up to the end-of-contents octets, so that recursion
 * carries a depth count.
 */
#include "platform/der_reader.h"

namespace velquin::platform {

namespace {

// Nesting deeper than this is refused: CMS structures are shallow, and the limit keeps a
// hostile encoding from recursing without end.
constexpr int kMaxDepth = 32;

// Declared ahead because it and findEndOfContents call each other.
bool readElement(const uint8_t *at, const uint8_t *end, int depth, DerElement *out);

// The end of an indefinite-length content that starts at `at`: the end-of-contents octets.
const uint8_t *findEndOfContents(const uint8_t *at, const uint8_t *end, int depth)
{
    while (end - at >= 2) {
        if (at[0] == 0 && at[1] == 0)
            return at;
        DerElement child;
        if (!readElement(at, end, depth + 1, &child))
            return nullptr;
        at = child.encoding + child.encodingLength;
    }
    return nullptr;
}

bool readElement(const uint8_t *at, const uint8_t *end, int depth, DerElement *out)
{
    // Every header needs at least a tag octet and a length octet; depth grows only through
    // indefinite-length nesting.
    if (depth > kMaxDepth || end - at < 2)
        return false;
    const uint8_t *start = at;
    const uint8_t tag = *at++;
    // Tag number 31 announces a multi-byte tag, which is refused.
    if ((tag & 0x1F) == 0x1F)
        return false;
    const uint8_t first = *at++;
    if (first == 0x80) { // indefinite length: constructed only, ends with 00 00
        if (!(tag & asn1::kConstructed))
            return false;
        const uint8_t *eoc = findEndOfContents(at, end, depth);
        if (!eoc)
            return false;
        *out = {tag, start, size_t(eoc + 2 - start), at, size_t(eoc - at)};
        return true;
    }
    size_t length = first;
    if (first & 0x80) {
        const int count = first & 0x7F;
        // At most sizeof(size_t) - 1 length octets are read, so the shifts cannot overflow. For
        // example, 82 01 00 gives a length of 256.
        if (count > int(sizeof(size_t)) - 1 || end - at < count)
            return false;
        length = 0;
        for (int i = 0; i < count; ++i)
            length = (length << 8) | *at++;
    }
    if (size_t(end - at) < length)
        return false;
    *out = {tag, start, size_t(at + length - start), at, length};
    return true;
}

bool gatherPieces(const DerElement &element, int depth, std::vector<uint8_t> *bytes)
{
    if (!element.constructed()) {
        bytes->insert(bytes->end(), element.content, element.content + element.contentLength);
        return true;
    }
    if (depth > kMaxDepth)
        return false;
    DerReader pieces(element);
    DerElement piece;
    while (!pieces.atEnd()) {
        // Each piece must carry the OCTET STRING number, either primitive or itself constructed
        // from further pieces.
        if (!pieces.next(&piece) || (piece.tag & 0x1F) != asn1::kOctetString || !gatherPieces(piece, depth + 1, bytes))
            return false;
    }
    return true;
}

} // namespace

bool DerReader::next(DerElement *element)
{
    DerElement read;
    // Depth restarts at 0 for each top-level element of this span.
    if (!readElement(at_, end_, 0, &read))
        return false;
    at_ = read.encoding + read.encodingLength;
    *element = read;
    return true;
}

bool DerReader::nextIf(uint8_t tag, DerElement *element)
{
    // Reads with a copy and commits only on a match, so a mismatch consumes nothing.
    DerReader ahead = *this;
    DerElement read;
    if (!ahead.next(&read) || read.tag != tag)
        return false;
    *this = ahead;
    *element = read;
    return true;
}

bool gatherString(const DerElement &element, std::vector<uint8_t> *bytes)
{
    bytes->clear();
    return gatherPieces(element, 0, bytes);
}

} // namespace velquin::platform
