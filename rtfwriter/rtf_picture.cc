// Picture elements: floating shapes with the picture bytes as hexadecimal, frames in the
// page-description form, and linked pictures as INCLUDEPICTURE fields.
#include <cstring>

#include <sys/stat.h>

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

using velquin::rtf::twips;
using velquin::rtf::write_hex_lines;

void velquin::rtf::write_hex_lines(FILE *file, FILE *source, long count, size_t line_bytes)
{
    unsigned char chunk[1024];
    if (line_bytes == 0 || line_bytes > sizeof chunk)
        return;
    long remaining = count;
    while (remaining > 0) {
        size_t wanted = remaining < static_cast<long>(line_bytes) ? static_cast<size_t>(remaining) : line_bytes;
        size_t got = fread(chunk, 1, wanted, source);
        if (got == 0)
            break;
        for (size_t i = 0; i < got; ++i)
            fprintf(file, "%02x", chunk[i]);
        fputc('\n', file);
        remaining -= static_cast<long>(got);
    }
}

namespace {

bool from_file(const RtfElement *picture)
{
    return (picture->source & RTF_SOURCE_FILE_MASK) != 0;
}

bool linked(const RtfElement *picture)
{
    return (picture->source & RTF_SOURCE_LINKED_MASK) != 0;
}

long file_length(FILE *file)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return 0;
    long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    return length < 0 ? 0 : length;
}

// A BMP file as the metafile form needs one: the file header and a 40-byte (or larger)
// information header.
bool looks_like_bmp(FILE *file)
{
    unsigned char head[18];
    long length = file_length(file);
    bool ok = length >= 54 && fread(head, 1, sizeof head, file) == sizeof head && head[0] == 'B' && head[1] == 'M';
    if (ok) {
        unsigned long infoSize = head[14] | head[15] << 8 | head[16] << 16 | static_cast<unsigned long>(head[17]) << 24;
        ok = infoSize >= 40 && infoSize <= static_cast<unsigned long>(length - 14);
    }
    fseek(file, 0, SEEK_SET);
    return ok;
}

void write_linked(FILE *file, const RtfElement *picture)
{
    fprintf(file, "{\\pard\\posx%lld\\posy%lld", twips(picture->x), twips(picture->y));
    fputs("{\\field\\fldedit{\\*\\fldinst {INCLUDEPICTURE  \\\\d \"", file);
    rtf_write_escaped(file, reinterpret_cast<const char *>(picture->data), 0, 1);
    fputs("\" \\\\* MERGEFORMATINET}}{\\fldrslt {}}}", file);
    fputs("\\par}\n", file);
}

void write_opening(FILE *file, const RtfElement *picture, bool description)
{
    if (description) {
        fprintf(file, "\\pard\\plain\n\\absw%lld\\absh%lld\\posx%lld\\posy%lld\n", twips(picture->width), twips(picture->height),
                twips(picture->x), twips(picture->y));
        if (picture->wrap == RTF_WRAP_BEHIND)
            fputs("{\\*\\flyopaque\\flymaincnt2}\n{\\pict", file);
        else if (picture->wrap == RTF_WRAP_IN_FRONT)
            fputs("{\\*\\flymaincnt2}\n{\\pict", file);
        else
            fputs("{\\pict", file); // no frame wrapping of its own; the closing still matches
        return;
    }
    fprintf(file, "{\\shp{\\*\\shpinst\\shpleft%lld\\shptop%lld\\shpright%lld\\shpbottom%lld", twips(picture->x), twips(picture->y),
            twips(static_cast<long long>(picture->x) + picture->width), twips(static_cast<long long>(picture->y) + picture->height));
    // The position is the page's: by default a shape is placed from its anchor paragraph, and
    // every shape's paragraph pushes the next one down a line.
    fputs("\\shpbxpage\\shpbypage", file);
    // Behind or in front of the text, the text does not wrap around it. The stacking is said
    // by the shape's own word too: readers that ignore fBehindDocument put a picture written
    // after the page's text frames over them.
    if (picture->wrap == RTF_WRAP_BEHIND)
        fputs("\\shpwr3\\shpfblwtxt1", file);
    else if (picture->wrap == RTF_WRAP_IN_FRONT)
        fputs("\\shpwr3\\shpfblwtxt0", file);
    fputs("{\\sp{\\sn shapeType}{\\sv 75}}", file);
    if (picture->wrap == RTF_WRAP_BEHIND)
        fputs("{\\sp{\\sn fBehindDocument}{\\sv 1}}", file);
    else if (picture->wrap == RTF_WRAP_IN_FRONT)
        fputs("{\\sp{\\sn fBehindDocument}{\\sv 0}}", file);
    fputs("{\\sp{\\sn pib}{\\sv", file);
    fputs("{\\pict\\picscalex133\\picscaley133", file);
}

void write_type(FILE *file, int32_t format)
{
    if (format == RTF_FORMAT_JPEG)
        fputs("\\jpegblip", file);
    else if (format == RTF_FORMAT_PNG)
        fputs("\\pngblip", file);
    else if (format == RTF_FORMAT_PICT)
        fputs("\\macpict", file);
    fputc('\n', file);
}

void write_memory(FILE *file, const RtfElement *picture)
{
    for (int32_t i = 0; i < picture->data_length; ++i) {
        fprintf(file, "%02x", picture->data[i]);
        if ((i + 1) % 64 == 0 && i + 1 < picture->data_length)
            fputc('\n', file);
    }
}

void write_file_bytes(FILE *file, FILE *source)
{
    write_hex_lines(file, source, file_length(source), 64);
}

} // namespace

extern "C" {

uint16_t rtf_write_picture(FILE *file, RtfElement *picture, uint32_t page_flags)
{
    if (!file || !picture || picture->kind != RTF_PICTURE || !picture->data)
        return RTF_OK;
    FILE *source = nullptr;
    if (from_file(picture)) {
        // Read only: the picture is copied, never changed.
        source = fopen(reinterpret_cast<const char *>(picture->data), "rb");
        if (!source)
            return RTF_ERR_FILE;
        // A folder or a device opens too, but holds no picture bytes to copy.
        struct stat info;
        if (fstat(fileno(source), &info) != 0 || !S_ISREG(info.st_mode)) {
            fclose(source);
            return RTF_ERR_FILE;
        }
    }
    uint16_t code = RTF_OK;
    bool description = (page_flags & RTF_PAGE_DESCRIPTION) != 0;
    if (linked(picture)) {
        if (picture->format == RTF_FORMAT_BMP || !source)
            code = RTF_ERR_FILE;
        else
            write_linked(file, picture);
    } else if (picture->format == RTF_FORMAT_BMP && (!source || !looks_like_bmp(source))) {
        // The metafile form wraps a BMP file; anything else is left out of the document.
    } else {
        write_opening(file, picture, description);
        write_type(file, picture->format);
        if (picture->format == RTF_FORMAT_BMP)
            rtf_write_bmp_as_wmf(file, picture, source);
        else if (!source)
            write_memory(file, picture);
        else
            write_file_bytes(file, source);
        // A shape's paragraph is one twip high: a page of many pictures would otherwise push
        // their paragraphs past its end, and each picture onto the page its paragraph reaches.
        fputs(description ? "}\\par\\pard\n" : "}}}}\\sl-1\\slmult0\\par}\n", file);
    }
    if (source)
        fclose(source);
    return code;
}

} // extern "C"
