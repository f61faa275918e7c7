/* Compiled as C99 with -pedantic-errors: the public header must stay plain C. */
#include <stddef.h>
#include <stdio.h>

#include "velquin.h"
#include "velquin_plugin.h"

/* The plug-in layouts: pointer-sized addresses in the documented field order. */
static int plugin_layouts_hold(void)
{
    return offsetof(PlugEntry, factory) == 32 && sizeof(PlugEntry) == 32 + sizeof(void *) &&
        offsetof(PlugRegistry, count) == 256 * sizeof(PlugEntry) && offsetof(PlugManager, registry) == sizeof(void *) &&
        offsetof(PlugModuleOps, Release) == 2 * sizeof(void *) && offsetof(PlugModuleOps, Run) == 4 * sizeof(void *);
}

int main(int argc, char **argv)
{
    VqHandle doc;
    int pages;
    if (argc < 2)
        return 2;
    if (!plugin_layouts_hold())
        return 1;
    if (OpenPDF("", NULL) != -1 || ClosePDF(0) != -1 || GetPageCount(0) != -1)
        return 1;
    doc = OpenPDF(argv[1], NULL);
    if (doc == -1 || doc == -2)
        return 1;
    pages = GetPageCount(doc);
    printf("pages: %d, first page %d x %d\n", pages, GetPageWidth(doc, 1), GetPageHeight(doc, 1));
    return pages > 0 && ClosePDF(doc) == 0 ? 0 : 1;
}
