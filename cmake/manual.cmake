# The manual page takes its numbers from where the tool takes them: limits and codes from the
# public header's VQ_ constants, exit statuses from the tool's own (tools/cli.h), so that it
# cannot go on telling what an earlier tool did. A name the page asks for that neither
# defines stops the configuration instead of leaving a gap in the text.
set(manual_sources ${PROJECT_SOURCE_DIR}/include/velquin.h ${PROJECT_SOURCE_DIR}/tools/cli.h)
file(STRINGS ${PROJECT_SOURCE_DIR}/include/velquin.h manual_lines REGEX "^#define VQ_[A-Z0-9_]+ [0-9]+(LL)?( |$)")
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/cli.h exit_lines REGEX "^constexpr int kExit[A-Za-z]+ = [0-9]+;")
# A line's ";" splits it into list items: the statement and its comment.
list(APPEND manual_lines ${exit_lines})
foreach(line IN LISTS manual_lines)
  if(line MATCHES "^(#define (VQ_[A-Z0-9_]+)|constexpr int (kExit[A-Za-z]+) =) ([0-9]+)")
    set(${CMAKE_MATCH_2}${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
  endif()
endforeach()

set(manual_in ${PROJECT_SOURCE_DIR}/doc/velquin.1.in)
set(VELQUIN_MANUAL ${PROJECT_BINARY_DIR}/velquin.1)
file(READ ${manual_in} manual_text)
string(REGEX MATCHALL "@[A-Za-z0-9_]+@" manual_names "${manual_text}")
list(REMOVE_DUPLICATES manual_names)
foreach(name IN LISTS manual_names)
  string(REPLACE "@" "" name ${name})
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "${manual_in} names @${name}@, which neither include/velquin.h nor tools/cli.h defines")
  endif()
endforeach()
configure_file(${manual_in} ${VELQUIN_MANUAL} @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manual_sources})
