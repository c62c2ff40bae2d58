cmake_minimum_required(VERSION 3.25)
# lansuo-cli.exe's encode and decode carry bytes that a text-mode stream would
# change ("\n", "\r\n", 0x1A) unchanged, into and out of a folder whose name
# the ANSI code page cannot hold.
#   cmake -DEMULATOR=<wine> -DCLI=<lansuo-cli.exe> -DDIR=<scratch folder> -P windows_codec_test.cmake
set(folder "${DIR}/录制脚本")
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${folder}")
string(ASCII 10 26 13 lf_eof_cr)
string(SUBSTRING "${lf_eof_cr}" 0 1 lf)
string(SUBSTRING "${lf_eof_cr}" 1 1 eof)
string(SUBSTRING "${lf_eof_cr}" 2 1 cr)
set(text "a${lf}b${eof}c${cr}${lf}录${lf}")
file(WRITE "${DIR}/in.txt" "${text}")

# The wide command line is what carries the folder's name: Wine makes it from
# the Unix one in the locale's encoding.
set(run ${CMAKE_COMMAND} -E env LANG=C.UTF-8 ${EMULATOR} ${CLI})
execute_process(COMMAND ${run} encode "${folder}/k.l" INPUT_FILE "${DIR}/in.txt"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "encode failed (${rc}): ${err}")
endif()
if(NOT EXISTS "${folder}/k.l")
  file(GLOB made "${DIR}/*" "${DIR}/*/*")
  message(FATAL_ERROR "encode did not write ${folder}/k.l; there is: ${made}")
endif()
file(SIZE "${folder}/k.l" size)
string(LENGTH "${text}" expected)
if(NOT size EQUAL expected)
  message(FATAL_ERROR "encode wrote ${size} bytes for ${expected}")
endif()
execute_process(COMMAND ${run} decode "${folder}/k.l" OUTPUT_FILE "${DIR}/out.txt"
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "decode failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${DIR}/in.txt" "${DIR}/out.txt"
                RESULT_VARIABLE differ)
if(differ)
  file(READ "${DIR}/out.txt" got HEX)
  message(FATAL_ERROR "decode gave other bytes: ${got}")
endif()
file(REMOVE_RECURSE "${DIR}")
