# Writes a text file for Windows readers: every line ends in CR LF, whatever
# the source's line ends were. The text is a file's or, with GROFF, a manual
# page rendered as plain ASCII (no overstrikes, no hyphenation), so the
# manual has one source, the man page.
#
#   cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=PROGRAM] -P windows_text.cmake

if(GROFF)
  execute_process(
    COMMAND "${GROFF}" -man -Tascii -P-cbou -rHY=0 -ww "${INPUT}"
    OUTPUT_VARIABLE text
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${GROFF} on ${INPUT}: status ${status}\n${warnings}")
  endif()
else()
  file(READ "${INPUT}" text)
endif()

string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
