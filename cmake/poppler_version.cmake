# The engine redefines some of poppler's internal functions (engine/poppler_replacements/replaced_functions.h)
# as poppler 22.12 has them: whom they are called by, what they call, the references poppler
# makes up for fonts. Against another poppler they could misread documents, so the build refuses.
set(VELQUIN_POPPLER_SERIES 22.12)
if(NOT POPPLER_VERSION MATCHES "^22\\.12(\\.|$)")
  message(FATAL_ERROR "velquin is written for poppler ${VELQUIN_POPPLER_SERIES} and found poppler ${POPPLER_VERSION}: "
    "the engine redefines some of poppler's internal functions as poppler ${VELQUIN_POPPLER_SERIES} has them. "
    "Install poppler ${VELQUIN_POPPLER_SERIES} (Debian 12: libpoppler-private-dev) or point PKG_CONFIG_PATH at it.")
endif()
