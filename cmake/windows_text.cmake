# Writes a text file for Windows readers: every line ends in CR LF, whatever
# the source's line ends were. The text is a file's or, with GROFF, a manual
# page rendered as plain ASCII (no overstrikes, no hyphenation) in its
# Windows form: man/plain-text.tmac is read right after the page's .TH line
# (it sets the register windows, which picks the page's Windows text, and
# puts the placeholders in angle brackets), and the page header .TH prints
# is dropped, so the text opens with its NAME. So the Unix and the Windows
# manual have one source, the man page.
#
#   cmake -DINPUT=FILE -DOUTPUT=FILE [-DGROFF=PROGRAM] -P windows_text.cmake

if(GROFF)
  file(READ "${INPUT}" page)
  file(READ "${CMAKE_CURRENT_LIST_DIR}/../man/plain-text.tmac" plain)
  string(REGEX MATCH "(^|\n)\\.TH [^\n]*\n" title "${page}")
  if(title STREQUAL "")
    message(FATAL_ERROR "${INPUT} has no .TH line")
  endif()
  string(FIND "${page}" "${title}" at)
  string(LENGTH "${title}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${page}" 0 ${after} head)
  string(SUBSTRING "${page}" ${after} -1 tail)
  set(source "${OUTPUT}.man")
  file(WRITE "${source}" "${head}${plain}${tail}")
  execute_process(
    COMMAND "${GROFF}" -man -Tascii -P-cbou -rHY=0 -ww "${source}"
    OUTPUT_VARIABLE text
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
  file(REMOVE "${source}")
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "${GROFF} on ${INPUT}: status ${status}\n${warnings}")
  endif()
  string(FIND "${text}" "\nNAME\n" name)
  if(name LESS 0)
    message(FATAL_ERROR "${INPUT} renders without a NAME")
  endif()
  math(EXPR name "${name} + 1")
  string(SUBSTRING "${text}" ${name} -1 text)
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
else()
  file(READ "${INPUT}" text)
endif()

string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
