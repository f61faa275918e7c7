// Runs: flattening their characters into bytes, escaping bytes, and the two run writers.
#include "rtfwriter/rtf_control_words.h"
#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using namespace velquin::rtf;

namespace {

// The run's text in a group of its own, then the paragraph end when another paragraph follows.
void write_run_group(FILE *file, RtfRun *run, bool paragraph_follows)
{
    // The braces keep the run's character properties from reaching the following runs.
    fputc('{', file);
    write_char_properties(file, run);
    write_run_text(file, run, false);
    fputc('}', file);
    if (run->charset >= RTF_CHARSET_UNICODE)
        fputs("{}", file);
    // The paragraph end is written after the group, so it does not take the run's character
    // properties.
    if (paragraph_follows)
        fputs("\\par\n", file);
}

} // namespace

extern "C" {

// Each character's code is written as its bytes from the most significant down, with leading zero
// bytes dropped; for example, 0x8140 gives 0x81, 0x40. Code 10 becomes a space, and code 0 gives
// no bytes. The return counts the terminating zero.
uint16_t rtf_run_text(const RtfChar *first, uint8_t *buffer, int32_t capacity)
{
    // Bad arguments return 0 and leave the buffer untouched.
    if (!first || !buffer || capacity <= 0)
        return 0;
    int32_t length = 0;
    for (const RtfChar *character = first; character; character = character->next) {
        uint8_t bytes[4];
        int count = 0;
        if (character->code == 10) {
            bytes[count++] = 0x20;
        } else {
            uint32_t code = static_cast<uint32_t>(character->code);
            int top = 3;
            while (top >= 0 && ((code >> (8 * top)) & 0xFF) == 0)
                --top;
            for (int i = top; i >= 0; --i)
                bytes[count++] = static_cast<uint8_t>(code >> (8 * i));
        }
        // One byte is always kept for the terminator, and the first character that does not fit
        // whole ends the text. For example, with capacity 4, 'A' then 0x8140 gives length 3, and
        // then 4 with the zero.
        if (length + count + 1 > capacity)
            break;
        for (int i = 0; i < count; ++i)
            buffer[length++] = bytes[i];
    }
    // A code whose low byte is zero, such as 0x4100, already ends the buffer with 0, and no second
    // terminator is added.
    if (length == 0 || buffer[length - 1] != 0)
        buffer[length++] = 0;
    return static_cast<uint16_t>(length);
}

// Bytes from 0x80 up open a two-byte pair. That byte and the next are both written as \'xx,
// whatever the second is, so a trailing 0x5C is not escaped as a backslash. A max_length of 0 or
// less reads up to the terminating zero.
uint16_t rtf_write_escaped(FILE *file, const char *bytes, int32_t max_length, uint8_t doubled_backslashes)
{
    if (!file || !bytes)
        return RTF_OK;
    bool lead = false;
    for (int32_t i = 0; bytes[i] && (max_length <= 0 || i < max_length); ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (lead || byte >= 0x80) {
            fprintf(file, "\\'%02x", byte);
            lead = !lead;
            continue;
        }
        switch (byte) {
        case '\r': break;
        case '\n': fputs("\\par ", file); break;
        // Doubled backslashes suit text inside a quoted field instruction, where each backslash
        // must itself be escaped again.
        case '\\': fputs(doubled_backslashes ? "\\\\\\\\" : "\\\\", file); break;
        case '{':
        case '}':
            fputc('\\', file);
            fputc(byte, file);
            break;
        default: fputc(byte, file); break;
        }
    }
    return RTF_OK;
}

// In the page-description form the run goes straight into a group the caller has opened. Between
// runs, that group is closed, the paragraph ended and a new group opened. Otherwise each run gets
// its own group, with a paragraph end only when another run follows.
uint16_t rtf_write_abs_run(FILE *file, RtfRun *run, uint32_t page_flags)
{
    if (!file || !run || !run->chars)
        return RTF_OK;
    if (page_flags & RTF_PAGE_DESCRIPTION) {
        write_char_properties(file, run);
        write_run_text(file, run, true);
        if (run->next)
            fputs("}\\par\n{", file);
        return RTF_OK;
    }
    write_run_group(file, run, run->next != nullptr);
    return RTF_OK;
}

// A right_indent of 0 or more marks the run that ends its paragraph. A run with a negative one
// continues the paragraph into the next run, so no break is written after it.
uint16_t rtf_write_run(FILE *file, RtfRun *run, uint32_t page_flags, int32_t direction, int32_t alignment)
{
    if (!file || !run || !run->chars)
        return RTF_OK;
    if (page_flags & RTF_PAGE_DESCRIPTION) {
        write_char_properties(file, run);
        write_run_text(file, run, true);
        if (run->next && run->right_indent >= 0) {
            fputs("}\\par\n", file);
            write_page_description_paragraph(file, run->next, direction, alignment);
            fputc('{', file);
        }
        return RTF_OK;
    }
    // A negative space before is written as zero. A negative left indent writes nothing, and a
    // negative right indent is written as -1.
    if (run->space_before >= 0)
        fprintf(file, "\\sb%lld", twips(run->space_before));
    else
        fputs("\\sb0", file);
    if (run->left_indent >= 0)
        fprintf(file, "\\li%lld", twips(run->left_indent));
    if (run->right_indent >= 0)
        fprintf(file, "\\ri%lld", twips(run->right_indent));
    else
        fputs("\\ri-1", file);
    write_line_pitch(file, run, direction);
    write_run_group(file, run, run->next && run->right_indent >= 0);
    return RTF_OK;
}

} // extern "C"
