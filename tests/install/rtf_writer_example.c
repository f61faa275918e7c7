/* Drives the RTF writer's exports from outside the library: a one-page document with one line
 * of text, written to the file named by the first argument. */
#include <stdio.h>
#include <string.h>

#include <rtfwriter/rtf_model.h>
#include <rtfwriter/rtf_writer.h>
#include <rtfwriter/rtf_cabinet.h>

int main(int argc, char **argv)
{
    const char *text = "Hello from C";
    RtfDocument *document = rtf_document_new();
    RtfPage *page = rtf_page_new();
    RtfElement *block = rtf_element_new(RTF_TEXT_BLOCK);
    RtfRun *run = rtf_run_new();
    FILE *file;
    size_t i;
    uint16_t result;
    if (argc < 2 || !document || !page || !block || !run)
        return 2;
    page->width = 612;
    page->height = 792;
    page->flags = RTF_ABSOLUTE_FRAMES | 2;
    block->x = 72;
    block->y = 72;
    block->width = 300;
    block->height = 20;
    strcpy(run->font_name, "Arial");
    for (i = 0; i < strlen(text); ++i) {
        RtfChar *c = rtf_char_new();
        if (!c)
            return 2;
        c->code = (unsigned char)text[i];
        rtf_run_add_char(run, c);
    }
    rtf_element_add_run(block, run);
    rtf_page_add_element(page, block);
    rtf_document_add_page(document, page);
    file = fopen(argv[1], "wb");
    if (!file)
        return 2;
    result = rtf_document_write(document, file, 0, NULL);
    fclose(file);
    rtf_document_free(document);
    /* Without a cabinet library every cabinet operation answers 0. */
    return result != RTF_OK || cab_destroy(NULL) != 0;
}
