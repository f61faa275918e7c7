/*
 * Shared writers that send RTF control words straight to a FILE without opening or closing groups,
 * so the caller supplies the braces and the order. Directions are sorted as horizontal or vertical
 * by is_horizontal and is_vertical, and each direction-dependent writer writes nothing for a
 * direction that is neither. Lengths go through twips, while font_size is written doubled for \fs.
 */
#include "rtfwriter/rtf_control_words.h"

#include "rtfwriter/rtf_internal.h"
#include "rtfwriter/rtf_writer.h"

namespace velquin::rtf {

bool is_horizontal(long direction)
{
    return direction == RTF_DIRECTION_LRTB || direction == RTF_DIRECTION_LRTB_V;
}

bool is_vertical(long direction)
{
    return direction == RTF_DIRECTION_TBRL || direction == RTF_DIRECTION_BTLR || direction == RTF_DIRECTION_TBRL_V;
}

void write_alignment(FILE *file, long alignment)
{
    // Any alignment other than left, centre or right falls to \qd.
    fputs(alignment == RTF_ALIGN_LEFT         ? "\\ql"
              : alignment == RTF_ALIGN_CENTER ? "\\qc"
              : alignment == RTF_ALIGN_RIGHT  ? "\\qr"
                                              : "\\qd",
          file);
}

void write_frame_direction(FILE *file, long direction)
{
    if (is_horizontal(direction))
        fputs("\\frmtxlrtb\n", file);
    else if (is_vertical(direction))
        fputs("\\frmtxtbrlv\n", file);
}

void write_line_pitch(FILE *file, const RtfRun *run, long direction)
{
    // Horizontal text spaces its lines by the run's line_height, vertical text by its width; the
    // negative \sl with \slmult0 asks for exactly that spacing.
    if (is_horizontal(direction))
        fprintf(file, "\\sl-%lld\\slmult0", twips(run->line_height));
    else if (is_vertical(direction))
        fprintf(file, "\\sl-%lld\\slmult0", twips(run->width));
}

void write_color_change(FILE *file, uint16_t color_index)
{
    fprintf(file, "\\cf%d", color_index);
}

void write_char_properties(FILE *file, const RtfRun *run)
{
    if (run->font_size != 0)
        fprintf(file, "\\fs%lld", 2LL * run->font_size);
    if (run->font_index > 0)
        fprintf(file, "\\f%d", run->font_index);
    // Index 0 is the colour table's fixed first entry, so no \cf is written for it.
    if (run->color_index > 0)
        write_color_change(file, run->color_index);
    if (run->flags & RTF_BOLD)
        fputs("\\b", file);
    if (run->flags & RTF_ITALIC)
        fputs("\\i", file);
    if (run->flags & RTF_UNDERLINE)
        fputs("\\ul", file);
    if (run->flags & RTF_SUBSCRIPT)
        fputs("\\sub", file);
    if (run->flags & RTF_SUPERSCRIPT)
        fputs("\\super", file);
}

void write_run_text(FILE *file, const RtfRun *run, bool as_bytes)
{
    if (run->charset >= RTF_CHARSET_UNICODE && !as_bytes) {
        // Each character in its own colour: a change of colour within the run's group.
        uint16_t color = run->color_index;
        for (const RtfChar *character = run->chars; character; character = character->next) {
            // The colour starts at the run's own index and changes only when a character has a
            // different nonzero index, so index 0 keeps the current colour.
            if (character->color_index > 0 && character->color_index != color) {
                color = character->color_index;
                write_color_change(file, color);
            }
            // Every escape but the last is followed by '?' as its substitute character; the
            // leading space ends the control word written before it.
            fprintf(file, character->next ? " \\u%d?" : " \\u%d", character->code);
        }
        return;
    }
    // Other charsets: rtf_run_text copies the characters as bytes into a 1024-byte buffer it is
    // given the size of, and the result is written escaped.
    uint8_t text[1024];
    rtf_run_text(run->chars, text, sizeof text);
    fputc(' ', file);
    rtf_write_escaped(file, reinterpret_cast<const char *>(text), 0, 0);
}

void write_page_description_paragraph(FILE *file, const RtfRun *run, long direction, long alignment)
{
    // The left indent is dropped for right-aligned text and the right indent for left-aligned
    // text. Otherwise each is written only when positive, and \li0 or \ri0 resets any inherited
    // value.
    if (alignment != RTF_ALIGN_RIGHT && run->left_indent > 0)
        fprintf(file, "\\li%lld", twips(run->left_indent));
    else
        fputs("\\li0", file);
    if (alignment != RTF_ALIGN_LEFT && run->right_indent > 0)
        fprintf(file, "\\ri%lld", twips(run->right_indent));
    else
        fputs("\\ri0", file);
    if (is_horizontal(direction)) {
        if (run->space_before >= 0)
            fprintf(file, "\\sb%lld", twips(run->space_before));
        else
            fputs("\\sb0", file);
        fprintf(file, "\\sl-%lld\\slmult0", twips(run->line_height));
    } else if (is_vertical(direction)) {
        // The vertical pitch is width plus space_before unless space_before is negative: width 240
        // with space 60 gives twips(300).
        long long pitch = run->space_before >= 0 ? static_cast<long long>(run->width) + run->space_before : run->width;
        fprintf(file, "\\sl-%lld\\slmult0", twips(pitch));
    }
}

} // namespace velquin::rtf
