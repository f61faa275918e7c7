// Bounded reading of BER/DER encodings (ASN.1 tag, length, value), for the few structures the
// platform layer takes apart itself. Every read checks its bounds; nothing here allocates
// unless a value is gathered.
#ifndef VELQUIN_PLATFORM_DER_READER_H
#define VELQUIN_PLATFORM_DER_READER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velquin::platform {

namespace asn1 {
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kOctetString = 0x04;
constexpr uint8_t kObjectId = 0x06;
constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kSet = 0x31;
constexpr uint8_t kConstructed = 0x20;
constexpr uint8_t kContextSpecific = 0x80;
} // namespace asn1

// One encoded element. `tag` is the identifier octet (class, constructed bit and number below
// 31; higher tag numbers are not read). `encoding` spans the whole element, end-of-contents
// octets included; `content` spans what lies between the header and the end.
struct DerElement {
    uint8_t tag = 0;
    const uint8_t *encoding = nullptr;
    size_t encodingLength = 0;
    const uint8_t *content = nullptr;
    size_t contentLength = 0;

    bool constructed() const { return tag & asn1::kConstructed; }
};

// Reads consecutive elements of a span (the top level of a message, or an element's content).
class DerReader {
public:
    DerReader(const uint8_t *data, size_t length) : at_(data), end_(data + length) { }
    explicit DerReader(const DerElement &parent) : DerReader(parent.content, parent.contentLength) { }

    bool atEnd() const { return at_ == end_; }
    // The next element; false (and the reader stays put) when it is malformed or runs past the span.
    bool next(DerElement *element);
    // The next element when its tag is `tag`; false otherwise, and nothing is consumed.
    bool nextIf(uint8_t tag, DerElement *element);

private:
    const uint8_t *at_;
    const uint8_t *end_;
};

// The bytes of a string element, primitive or constructed (BER) from primitive pieces.
bool gatherString(const DerElement &element, std::vector<uint8_t> *bytes);

} // namespace velquin::platform

#endif
